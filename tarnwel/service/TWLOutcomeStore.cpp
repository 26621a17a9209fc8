#include "tarnwel/service/TWLOutcomeStore.h"

#include "tarnwel/service/ServiceContext.h"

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

nlohmann::json parsed(const std::string& text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

}  // namespace

TWLOutcomeStore::TWLOutcomeStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

TWLOutcomeStore::~TWLOutcomeStore() {
  if (db_) sqlite3_close(db_);
}

bool TWLOutcomeStore::open() {
  if (db_) return true;
  if (failed_ || folder_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::string path = (folder_ / kFileName).string();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    logOnce(std::string("cannot open ") + kFileName + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // A write-ahead log synced at each commit: a row is on the disk when put returns, and
  // costs the row's own pages, not the file's.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS outcome(user TEXT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL,"
      " value TEXT NOT NULL, PRIMARY KEY(user, kind, key)) WITHOUT ROWID;";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    logOnce(std::string("cannot set up ") + kFileName + ": " + sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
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
