/*
 * Keeps the list of stocks in a SQLite file, together with the member's marks on them (favourite,
 * searched, viewed) and a separate table of named outcome records. Public operations take mutex_,
 * open the file on first use through openLocked, and run their SQL through a local Statement; the
 * private helpers expect the lock to be held already. The stock list is refilled once a day:
 * syncStockDatabase checks the date, asks the server without the lock, and refillWithItems writes
 * the answer under it. A mark is a number that both flags a row and orders it, with zero for
 * unmarked.
 */
#include "stock/foundation/JQStockDBManager.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQValue.h"

#include <sqlite3.h>

#include <charconv>

namespace stock {
namespace {

// No constraint keeps market and code unique; the refill does so by updating before it inserts.
// ensureTable looks for the table's name alone, so a column added here does not reach a file that
// already has the table.
constexpr char kCreateTable[] =
    "create table stock_index(stockMarket INTEGER, stockCode TEXT, stockName TEXT, pinyin TEXT, date TEXT, "
    "searchTime INTEGER, viewTime INTEGER, fav INTERGER)";
// Serves the statements that find a row by market and code, which the refill runs for each item.
constexpr char kCreateIndex[] = "CREATE INDEX idx_market_code on stock_index (stockMarket, stockCode)";
constexpr char kCountOfDay[] = "select count(1) from stock_index where date = ?";
// Leaves searchTime, viewTime and fav out, so the member's marks survive the daily refill.
constexpr char kRefillUpdate[] =
    "update stock_index set stockName = ?, pinyin = ?, date = ? where stockMarket = ? and stockCode = ?";
// The three zeros mean never searched, never viewed and no favourite; the lists select only values
// above zero.
constexpr char kRefillInsert[] =
    "insert into stock_index (stockMarket, stockCode, stockName, pinyin, date, searchTime, viewTime, fav) "
    "values(?,?,?,?,?,0,0,0)";
// Like every select given to selectStocks, it must start with market, code and name in this order,
// as they are read by position.
constexpr char kQueryStock[] =
    "select stockMarket, stockCode, stockName, pinyin from stock_index where stockCode like ? or pinyin like ? or "
    "stockName like ?";
constexpr char kSearchHistory[] =
    "select stockMarket, stockCode, stockName, pinyin from stock_index where searchTime > 0 order by searchTime desc "
    "limit 0,?";
constexpr char kUpdateSearchTime[] = "update stock_index set searchTime = ? where stockMarket = ? and stockCode = ?";
constexpr char kSelectFav[] = "select fav from stock_index where stockMarket = ? and stockCode = ?";
constexpr char kSetFav[] = "update stock_index set fav = ? where stockMarket = ? and stockCode = ?";
constexpr char kClearFav[] = "update stock_index set fav = 0 where stockMarket = ? and stockCode = ?";
constexpr char kClearAllFav[] = "update stock_index set fav = 0";
constexpr char kClearMemberMarks[] = "update stock_index set fav = 0, searchTime = 0, viewTime = 0";
constexpr char kFavourites[] =
    "select stockMarket, stockCode, stockName, pinyin, date, searchTime, viewTime, fav from stock_index  where fav >= "
    "1 order by fav desc limit ?, ?";
constexpr char kViewed[] =
    "select stockMarket, stockCode, stockName, pinyin, date, searchTime, viewTime, fav from stock_index  where "
    "viewTime > 0 order by viewTime desc limit ?, ?";
constexpr char kUpdateViewTime[] = "update stock_index set viewTime = ? where stockMarket = ? and stockCode = ?";

// The primary key is what makes "insert or replace" overwrite: there is one record for each pair
// of name and member.
constexpr char kCreateKept[] =
    "create table if not exists kept_outcome(name TEXT NOT NULL, member TEXT NOT NULL, record TEXT NOT NULL, "
    "primary key(name, member))";
constexpr char kKeepOutcome[] = "insert or replace into kept_outcome (name, member, record) values(?,?,?)";
constexpr char kKeptOutcome[] = "select record from kept_outcome where name = ? and member = ?";
constexpr char kForgetOutcome[] = "delete from kept_outcome where name = ? and member = ?";

// The first server favourite's mark; each next one is one less.
constexpr int64_t kFirstRemoteFavourite = 50000;

// Owns one prepared statement and finalizes it when it leaves scope. Check ok() before binding or
// stepping, and let it end before the connection closes.
class Statement final {
public:
  // When preparing fails, stmt_ is null, and finalizing a null statement does nothing.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return stmt_; }

  // Binds the values as they come: integers, reals, texts, booleans as 0/1, others null.
  void bind(const std::vector<nlohmann::json>& values) {
    // SQLite refuses new bindings on a statement that was stepped and not reset. Resetting here
    // lets the refill and the favourites loop reuse one statement for many rows.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // SQLite numbers its parameters from 1, so the first value belongs to the first question mark.
    int i = 1;
    for (const auto& v : values) {
      if (v.is_number_integer()) {
        sqlite3_bind_int64(stmt_, i, jqvalue::longValue(v));
      } else if (v.is_number_float()) {
        sqlite3_bind_double(stmt_, i, v.get<double>());
      } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporary lists that are
        // destroyed when bind returns, before step reads the values.
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      } else if (v.is_boolean()) {
        sqlite3_bind_int(stmt_, i, v.get<bool>() ? 1 : 0);
      } else {
        sqlite3_bind_null(stmt_, i);
      }
      ++i;
    }
  }
  int step() { return sqlite3_step(stmt_); }
  std::string text(int column) const {
    // The text is fetched before its byte count, because fetching may convert the column and
    // change its length. A null column gives an empty string.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Runs the body between BEGIN IMMEDIATE and COMMIT; rolls back when the body says so or
// the commit fails. A failed COMMIT leaves SQLite's transaction open; on the one shared
// connection every later write (a favourite marked, a search stamped) would then join
// it and be lost when the connection closes, so it is rolled back rather than ignored.
template <class Body>
bool inTransaction(sqlite3* db, Body&& body) {
  // IMMEDIATE takes the write lock at once, so another process's write stops the work here and not
  // halfway through the body.
  if (!exec(db, "BEGIN IMMEDIATE")) {
    JQ_LOG(std::string("db transaction error:") + sqlite3_errmsg(db));
    return false;
  }
  if (!body()) {
    exec(db, "ROLLBACK");
    return false;
  }
  if (!exec(db, "COMMIT")) {
    JQ_LOG(std::string("db transaction error:") + sqlite3_errmsg(db));
    exec(db, "ROLLBACK");
    return false;
  }
  return true;
}

// Copies the view into a JSON string, so that bind treats the code as text and leading zeros stay.
nlohmann::json codeValue(std::string_view code) { return std::string(code); }

}  // namespace

// Only keeps the path; the file is opened or created by the first operation that needs it.
JQStockDBManager::JQStockDBManager(std::filesystem::path file) : file_(std::move(file)) {}

JQStockDBManager::~JQStockDBManager() {
  // SQLite does not close a connection that still has statements; here they are all locals of
  // methods, finalized before the method returns.
  if (db_) sqlite3_close(db_);
}

JQStockDBManager& JQStockDBManager::sharedInstance() { return JQContext::current().database(); }

// Call with mutex_ held. After a failure db_ stays null, so the next operation tries to open the
// file again.
bool JQStockDBManager::openLocked() {
  if (db_) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite can hand out a connection even when opening fails, and it must be closed to release
    // its memory.
    sqlite3_close(db);
    return false;
  }
  // No busy wait: a statement refused because another process holds the file is
  // dropped like any other failed statement.
  db_ = db;
  // Needs db_ to be set already. Its outcome is not passed on: without the table, later statements
  // fail to prepare and their ok() is false.
  ensureTable();
  return true;
}

// The first opener of the file makes the table, whoever it is (a search or a mark may
// come before the day's refill), so that no statement runs against a missing table: a
// favourite marked before the first refill would otherwise be lost. The refill then
// finds it made and has no creation failure to log.
void JQStockDBManager::ensureTable() {
  // If this check itself fails, creation is tried anyway; a table that exists then makes it fail,
  // which is logged and rolled back.
  Statement exists(db_, "select count(1) from sqlite_master where type = 'table' and name = 'stock_index'");
  if (exists.ok() && exists.step() == SQLITE_ROW && sqlite3_column_int(exists.get(), 0) > 0) return;
  // Table and index together, in one write to the file.
  inTransaction(db_, [&] {
    if (!exec(db_, kCreateTable)) {
      JQ_LOG(std::string("创建表错误，或许已经存在:") + sqlite3_errmsg(db_));
      return false;
    }
    // The result is not checked, because the table works without the index, only with slower
    // lookups.
    exec(db_, kCreateIndex);
    return true;
  });
}

// Gives the time as a number that sorts like the time: 09:30:05 ends in 093005 and 09:31:00 in
// 093100, after the digits of the date. Two marks within one second get equal stamps. Text that
// does not parse leaves 0, the value for unmarked.
int64_t JQStockDBManager::stampNow() const {
  std::string text = kit::formatDate(kit::Runtime::current().now(), "yyyyMMddHHmmss");
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void JQStockDBManager::syncStockDatabase() {
  // Fixed before the request, so an answer that arrives after midnight is stored under the day it
  // was asked for, and the new day still gets its own refill.
  std::string today = kit::formatDate(kit::Runtime::current().now(), "yyyyMMdd");
  {
    // The lock ends with this block, before the request goes out, because refillWithItems takes
    // the same mutex when the answer comes.
    std::lock_guard lock(mutex_);
    if (!openLocked()) {
      JQ_LOG("无法打开数据库:" + file_.string());
      return;
    }
    Statement count(db_, kCountOfDay);
    if (!count.ok()) return;
    count.bind({today});
    if (count.step() != SQLITE_ROW) return;
    // One row of today is enough: the refill commits its rows in a single transaction, so no
    // half-finished one is visible here.
    if (sqlite3_column_int64(count.get(), 0) > 0) return;
  }
  JQApi api;
  // The pending request does not keep the manager alive. weak_from_this works only when a
  // shared_ptr owns the manager; otherwise the answer would be dropped.
  std::weak_ptr<JQStockDBManager> weak = weak_from_this();
  api.get("/stocks", JQApiRequest::newBuilder().defaultEnv().build(), [weak, today](const JQApiResponse& response) {
    if (!response.succeeded()) return;
    const nlohmann::json& items = jqvalue::field(response.response, "items");
    // An empty list writes nothing, so no row carries today's date and the next call asks again.
    if (!items.is_array() || items.empty()) return;
    if (auto self = weak.lock()) self->refillWithItems(items, today);
  });
}

// Updates or adds a row per item and returns whether the whole was committed. Stocks absent from
// the list are not deleted; they keep their older date and their marks.
bool JQStockDBManager::refillWithItems(const nlohmann::json& items, const std::string& today) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return false;
  // Both statements are prepared once and bound anew for each item.
  Statement update(db_, kRefillUpdate);
  Statement insert(db_, kRefillInsert);
  if (!update.ok() || !insert.ok()) return false;
  return inTransaction(db_, [&] {
    for (const auto& item : items) {
      const auto& market = jqvalue::field(item, "stockMarket");
      const auto& code = jqvalue::field(item, "stockCode");
      // A row is found by market and code; an item without them has no row.
      if (market.is_null() || code.is_null()) continue;
      const auto& name = jqvalue::field(item, "stockName");
      const auto& pinyin = jqvalue::field(item, "pinyin");
      // The order follows the question marks of each SQL text: the update has market and code
      // last, in its where clause, while the insert has them first.
      update.bind({name, pinyin, today, market, code});
      // SQLite counts a matched row as changed even when its values stay the same, so zero means
      // there is no such row. A stock listed twice is inserted once, since its second update finds
      // the new row.
      if (update.step() == SQLITE_DONE && sqlite3_changes(db_) > 0) continue;
      insert.bind({market, code, name, pinyin, today});
      // A row that fails to insert is passed over, and the other items still go in.
      insert.step();
    }
    return true;
  });
}

// Call with mutex_ held. Nothing means that the query failed, while an empty list means that it
// ran and matched no row.
std::optional<std::vector<JQStock>> JQStockDBManager::selectStocks(const char* sql,
                                                                   const std::vector<nlohmann::json>& arguments) {
  Statement statement(db_, sql);
  if (!statement.ok()) return std::nullopt;
  statement.bind(arguments);
  std::vector<JQStock> stocks;
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) {
    JQStock stock = JQStock::instanceWithMarket(sqlite3_column_int(statement.get(), 0), statement.text(1));
    stock.stockName = statement.text(2);
    stocks.push_back(std::move(stock));
  }
  // Only SQLITE_DONE marks the end of the rows. On any other code the rows read so far are
  // discarded, so a partial list never passes for a full one.
  if (rc != SQLITE_DONE) return std::nullopt;
  return stocks;
}

// For writes whose failure is simply dropped: nothing is reported to the caller. Call with mutex_
// held.
void JQStockDBManager::execute(const char* sql, const std::vector<nlohmann::json>& arguments) {
  Statement statement(db_, sql);
  if (!statement.ok()) return;
  statement.bind(arguments);
  statement.step();
}

std::optional<std::vector<JQStock>> JQStockDBManager::queryStock(std::string_view keyword) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return std::nullopt;
  // The keyword may stand anywhere: "005" becomes "%005%" and finds both 000050 and 600519 only if
  // those digits occur in sequence, so it finds 600519 and 000050 alike. An empty keyword gives
  // "%%", which matches any text.
  std::string pattern = "%" + std::string(keyword) + "%";
  // A failed query shows as an empty list; nothing is returned only when the file cannot be
  // opened.
  return selectStocks(kQueryStock, {pattern, pattern, pattern}).value_or(std::vector<JQStock>{});
}

std::optional<std::vector<JQStock>> JQStockDBManager::querySearchHistoryStock(int64_t n) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return std::nullopt;
  // The most recently searched come first. SQLite reads a negative n as no limit.
  return selectStocks(kSearchHistory, {n}).value_or(std::vector<JQStock>{});
}

void JQStockDBManager::updateSearchTimeForStock(int32_t market, std::string_view code) {
  std::lock_guard lock(mutex_);
  if (openLocked()) execute(kUpdateSearchTime, {stampNow(), market, codeValue(code)});
}

// False stands for unmarked, for a stock without a row and for a failed read alike.
bool JQStockDBManager::favedStock(int32_t market, std::string_view code) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return false;
  Statement statement(db_, kSelectFav);
  if (!statement.ok()) return false;
  statement.bind({market, codeValue(code)});
  return statement.step() == SQLITE_ROW && sqlite3_column_int64(statement.get(), 0) > 0;
}

void JQStockDBManager::favStock(int32_t market, std::string_view code) {
  std::lock_guard lock(mutex_);
  // The stamp serves as the mark, so marking a stock again moves it to the front of the
  // favourites.
  if (openLocked()) execute(kSetFav, {stampNow(), market, codeValue(code)});
}

void JQStockDBManager::deFavStock(int32_t market, std::string_view code) {
  std::lock_guard lock(mutex_);
  // Sets the mark to zero and keeps the row, so the stock can still be searched and its search and
  // view times stay.
  if (openLocked()) execute(kClearFav, {market, codeValue(code)});
}

// The first argument counts rows, not pages: with 20 to a page, the third page needs offset 40 and
// count 20. Unlike queryStock, a failed query returns nothing here, so the caller can tell it from
// having no favourites.
std::optional<std::vector<JQStock>> JQStockDBManager::findLocalFavedStockListWithPageIndex(int64_t offset,
                                                                                           int64_t count) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return std::nullopt;
  return selectStocks(kFavourites, {offset, count});
}

std::optional<std::vector<JQStock>> JQStockDBManager::findViewedStockListWithPageIndex(int64_t offset,
                                                                                       int64_t count) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return std::nullopt;
  // Works like the favourites list, but ordered by viewTime, so the stock viewed last comes first.
  return selectStocks(kViewed, {offset, count});
}

// The server's list replaces the local favourites: a local one that is not in it loses its mark,
// and an empty list clears them all.
void JQStockDBManager::updateFavFromRemote(const std::vector<JQStock>& stocks) {
  std::lock_guard lock(mutex_);
  if (!openLocked()) return;
  // Statement by statement, each result ignored: every mark is cleared, then the list's
  // stocks get 50000, 49999, ... in order (one less per stock, whether a row matched).
  execute(kClearAllFav, {});
  Statement mark(db_, kSetFav);
  if (!mark.ok()) return;
  // Counting down keeps the server's order under the descending sort: three stocks get 50000,
  // 49999 and 49998. A stock marked locally afterwards carries a fourteen-digit stamp, far larger,
  // and so comes before them. Marks stay above zero for up to 50000 stocks.
  int64_t value = kFirstRemoteFavourite;
  for (const auto& stock : stocks) {
    mark.bind({value--, stock.stockMarket, stock.stockCode});
    mark.step();
  }
}

// One update resets all three marks on every row. The stocks themselves and the kept outcomes are
// untouched.
void JQStockDBManager::forgetMemberMarks() {
  std::lock_guard lock(mutex_);
  if (openLocked()) execute(kClearMemberMarks, {});
}

// Call with mutex_ held and the file open. Kept apart from ensureTable, which returns early when
// stock_index exists and so would never add this table to such a file. Only success is remembered;
// a failure is tried again at the next call.
bool JQStockDBManager::ensureKeptTable() {
  if (keptTable_) return true;
  keptTable_ = exec(db_, kCreateKept);
  if (!keptTable_) JQ_LOG(std::string("kept_outcome:") + sqlite3_errmsg(db_));
  return keptTable_;
}

// Returns true only once the record is written, so a caller can hold back its request otherwise.
// An earlier record of the same name and member is replaced.
bool JQStockDBManager::keepOutcome(const std::string& name, const std::string& member, const std::string& record) {
  std::lock_guard lock(mutex_);
  if (!openLocked() || !ensureKeptTable()) return false;
  // One statement outside any transaction is committed (and synced, the connection's
  // default) before step returns: a kill right after the request goes out keeps it.
  Statement statement(db_, kKeepOutcome);
  if (!statement.ok()) return false;
  statement.bind({name, member, record});
  return statement.step() == SQLITE_DONE;
}

std::optional<std::string> JQStockDBManager::keptOutcome(const std::string& name, const std::string& member) {
  std::lock_guard lock(mutex_);
  if (!openLocked() || !ensureKeptTable()) return std::nullopt;
  Statement statement(db_, kKeptOutcome);
  if (!statement.ok()) return std::nullopt;
  statement.bind({name, member});
  // No record and a failed read both give nothing; a record stored as empty text comes back as an
  // empty string.
  if (statement.step() != SQLITE_ROW) return std::nullopt;
  return statement.text(0);
}

bool JQStockDBManager::forgetOutcome(const std::string& name, const std::string& member) {
  std::lock_guard lock(mutex_);
  if (!openLocked() || !ensureKeptTable()) return false;
  Statement statement(db_, kForgetOutcome);
  if (!statement.ok()) return false;
  statement.bind({name, member});
  // Deleting a pair that has no record also ends in SQLITE_DONE, so true means that none is left,
  // not that there was one.
  return statement.step() == SQLITE_DONE;
}

void JQStockDBManager::updateViewTime(int32_t market, std::string_view code) {
  std::lock_guard lock(mutex_);
  // Viewing a stock again overwrites its stamp, which moves it to the front of the viewed list.
  if (openLocked()) execute(kUpdateViewTime, {stampNow(), market, codeValue(code)});
}

}  // namespace stock
