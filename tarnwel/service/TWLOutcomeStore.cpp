#include "tarnwel/service/TWLOutcomeStore.h"

#include "tarnwel/service/ServiceContext.h"

#include "kit/core/Dates.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace tarnwel {

namespace {

std::string memoryKey(const std::string& user, const std::string& kind, const std::string& key) {
  return user + '\x1f' + kind + '\x1f' + key;
}

// One prepared statement, finalised when it goes out of scope.
class Statement final {
public:
  Statement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int at, const std::string& text) {
    if (stmt_) sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string column(int at) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, at));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, at))) : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A row's value as found: read within the limits of any outside JSON, null when it is no
// JSON or goes beyond them (a row edited by hand, nested thousands deep).
nlohmann::json parsed(const std::string& text) { return kit::parseJson(text).value_or(nlohmann::json()); }

}  // namespace

TWLOutcomeStore::TWLOutcomeStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

TWLOutcomeStore::~TWLOutcomeStore() { close(); }

bool TWLOutcomeStore::openAt(const std::string& path, std::string& why) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    why = std::string("cannot open ") + kFileName + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // Read before anything is written to it, so that a file that is not ours is set aside
  // as it was found: pages that do not hold together (or no database at all), or a table
  // of the store's name but another shape (another program's file, an edit by hand),
  // which would take rows it cannot key, or none.
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok() || check.step() != SQLITE_ROW || check.column(0) != "ok") {
      why = std::string("cannot set up ") + kFileName + ": " + (check.ok() ? check.column(0) : sqlite3_errmsg(db_));
      close();
      return false;
    }
    Statement shape(db_,
                    "SELECT count(*), group_concat(name || ':' || pk, ',') FROM"
                    " (SELECT name, pk FROM pragma_table_info('outcome') ORDER BY cid)");
    if (!shape.ok() || shape.step() != SQLITE_ROW ||
        (shape.column(0) != "0" && shape.column(1) != "user:1,kind:2,key:3,value:0")) {
      why = std::string("cannot set up ") + kFileName + ": its table is not the outcome store's";
      close();
      return false;
    }
  }
  // A write-ahead log synced at each commit: a row is on the disk when put returns, and
  // costs the row's own pages, not the file's.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS outcome(user TEXT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL,"
      " value TEXT NOT NULL, PRIMARY KEY(user, kind, key)) WITHOUT ROWID;";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = std::string("cannot set up ") + kFileName + ": " + sqlite3_errmsg(db_);
    close();
    return false;
  }
  return true;
}

void TWLOutcomeStore::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool TWLOutcomeStore::open() {
  if (db_) return true;
  if (failed_ || folder_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::filesystem::path file = folder_ / kFileName;
  // A file left by an earlier build may be open to others: it is the owner's only.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, error);
  std::string why;
  if (openAt(file.string(), why)) return true;
  // A file that cannot be opened as the store is set aside (never deleted: what it holds
  // may still be read by hand) and the store made anew, so that what is kept from now on
  // is on the disk again; the person is told once that the earlier rows could not be read.
  if (std::filesystem::exists(file, error)) {
    const std::filesystem::path aside = setAside(file);
    if (!aside.empty()) {
      std::string again;
      if (openAt(file.string(), again)) {
        if (ServiceContext::exists())
          ServiceContext::current().log("stored outcomes: " + why + "; set aside as " + aside.filename().string() +
                                        " and made anew");
        put("", kNoticeKind, kDamagedKey, aside.filename().string());
        return true;
      }
      why = again;
    }
  }
  logOnce(why);
  failed_ = true;
  return false;
}

std::filesystem::path TWLOutcomeStore::setAside(const std::filesystem::path& file) {
  std::string stamp = "unknown";
  if (kit::Runtime::exists())
    stamp = kit::formatDate(kit::Runtime::current().now(), "yyyyMMddHHmmss", kit::TimeZone::china());
  std::error_code error;
  std::filesystem::path aside = file.string() + ".damaged-" + stamp;
  for (int n = 2; std::filesystem::exists(aside, error) && n < 1000; ++n)
    aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  std::filesystem::rename(file, aside, error);
  if (error) {
    logOnce(std::string("cannot set ") + kFileName + " aside: " + error.message());
    return {};
  }
  // Its log and index go with it: kept beside the new file, they would be read as its own.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(file.string() + suffix, ignored))
      std::filesystem::rename(file.string() + suffix, aside.string() + suffix, ignored);
  }
  return aside;
}

bool TWLOutcomeStore::takeDamageNotice() {
  if (!get("", kNoticeKind, kDamagedKey)) return false;
  erase("", kNoticeKind, kDamagedKey);
  return true;
}

void TWLOutcomeStore::logOnce(const std::string& what) const {
  if (logged_) return;
  logged_ = true;
  if (ServiceContext::exists()) ServiceContext::current().log("stored outcomes: " + what + "; kept for this run");
}

bool TWLOutcomeStore::put(const std::string& user, const std::string& kind, const std::string& key,
                          const nlohmann::json& value) {
  const std::string text = value.dump();
  if (open()) {
    Statement insert(db_, "INSERT OR REPLACE INTO outcome(user, kind, key, value) VALUES(?1, ?2, ?3, ?4)");
    if (insert.ok() && insert.bind(1, user).bind(2, kind).bind(3, key).bind(4, text).step() == SQLITE_DONE) {
      memory_.erase(memoryKey(user, kind, key));
      return true;
    }
    logOnce(std::string("cannot write a row: ") + sqlite3_errmsg(db_));
  }
  memory_[memoryKey(user, kind, key)] = value;
  return false;
}

void TWLOutcomeStore::erase(const std::string& user, const std::string& kind, const std::string& key) {
  memory_.erase(memoryKey(user, kind, key));
  if (!open()) return;
  Statement remove(db_, "DELETE FROM outcome WHERE user = ?1 AND kind = ?2 AND key = ?3");
  if (!remove.ok() || remove.bind(1, user).bind(2, kind).bind(3, key).step() != SQLITE_DONE)
    logOnce(std::string("cannot remove a row: ") + sqlite3_errmsg(db_));
}

std::optional<nlohmann::json> TWLOutcomeStore::get(const std::string& user, const std::string& kind,
                                                   const std::string& key) const {
  if (auto it = memory_.find(memoryKey(user, kind, key)); it != memory_.end()) return it->second;
  if (!const_cast<TWLOutcomeStore*>(this)->open()) return std::nullopt;
  Statement select(db_, "SELECT value FROM outcome WHERE user = ?1 AND kind = ?2 AND key = ?3");
  if (!select.ok() || select.bind(1, user).bind(2, kind).bind(3, key).step() != SQLITE_ROW) return std::nullopt;
  return parsed(select.column(0));
}

std::vector<TWLOutcomeStore::Row> TWLOutcomeStore::rows(const std::string& user, const std::string& kind) const {
  std::map<std::string, nlohmann::json> found;
  if (const_cast<TWLOutcomeStore*>(this)->open()) {
    Statement select(db_, "SELECT key, value FROM outcome WHERE user = ?1 AND kind = ?2 ORDER BY key");
    if (select.ok()) {
      select.bind(1, user).bind(2, kind);
      while (select.step() == SQLITE_ROW) found[select.column(0)] = parsed(select.column(1));
    }
  }
  const std::string prefix = memoryKey(user, kind, "");
  for (auto it = memory_.lower_bound(prefix); it != memory_.end() && it->first.starts_with(prefix); ++it)
    found[it->first.substr(prefix.size())] = it->second;
  std::vector<Row> rows;
  rows.reserve(found.size());
  for (auto& [key, value] : found) rows.push_back({key, std::move(value)});
  return rows;
}

}  // namespace tarnwel
