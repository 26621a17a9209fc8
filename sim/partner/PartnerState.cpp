// The parts of the simulated partner outside the market: the state database that keeps
// the members' data (SQLite in write-ahead-log mode, readable by its owner only; each
// request's changes committed in one transaction before it is answered), the money
// requests carried out recently, by which their repeats are refused, and the plain
// pages and banner pictures of the partner's site.
#include "sim/partner/PartnerService.h"

#include "sim/SqlStatement.h"
#include "sim/partner/PartnerFields.h"

#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/ImageCodec.h"

#include <sqlite3.h>

#include <cstdio>
#include <iterator>

namespace sim::partner {
namespace {

using nlohmann::json;

// The pages of the partner's site by name: title and body text.
struct SitePage {
  // The last part of the address, without ".html". servePage compares it whole, both for "/pages/"
  // paths and for the names its alias table yields, so renaming a page here means changing its
  // alias too.
  const char* name;
  // Plain text, not markup: it is escaped on output and used both as the document's title and as
  // its heading.
  const char* title;
  const char* body;
};
// An entry here is enough to serve a page at "/pages/<name>.html". The titles of the three banner
// entries are written out again in servePage for the pictures, so a changed title has to be
// changed in both places.
constexpr SitePage kSitePages[] = {
    {"help", "帮助中心", "沛立炒股为您提供沪深两市股票的行情浏览与实盘交易。如有疑问，请致电客服 400-000-0000。"},
    {"invest-agreement", "投资协议", "本协议由您与沛立炒股平台订立，约定实盘方案的出资、风控与结算规则。"},
    {"trade-rules", "交易规则", "交易时间为交易日 09:30-11:30、13:00-15:00；买入以 100 股为一手。"},
    {"card-agreement", "银行卡绑定协议", "您同意将本人名下银行卡绑定至沛立炒股账户，用于充值与提现。"},
    {"limits", "银行限额说明", "各银行单笔与单日充值限额以银行公布为准。"},
    {"profile", "个人主页", "这里展示您的交易记录与收益。"},
    {"weixin", "关注微信", "在微信中搜索公众号“沛立炒股”并关注，即可收到交易与资金提醒。"},
    {"banner1", "新手指南", "三步开始：设置昵称，选择股票，选择实盘方案。"},
    {"banner2", "沛众热买", "看看沛众会员正在买入的股票。"},
    {"banner3", "交易规则", "交易时间为交易日 09:30-11:30、13:00-15:00。"},
};

// Goes byte by byte, which is sound for UTF-8: every byte of a multi-byte character is 0x80 or
// above and so can't be taken for one of the four characters replaced. An apostrophe passes
// unchanged, so the result suits element text and double-quoted attributes.
std::string partnerHtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Reads a width or height from the query. An absent value and an unusable one both give nothing,
// so the caller's default applies to either. The upper bound also limits how large a canvas one
// request can have drawn.
std::optional<int> partnerPixels(const QueryFields& query, const char* key) {
  auto it = query.find(key);
  // At most four characters, digits only, is what keeps std::stoi below from throwing. "0640"
  // passes and reads as 640, "-5" and "64px" stop here, and "5000" gets through only to fail the
  // range check.
  if (it == query.end() || it->second.empty() || it->second.size() > 4 ||
      it->second.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int value = std::stoi(it->second);
  if (value < 1 || value > 4096) return std::nullopt;
  return value;
}

}  // namespace

// Tries the members' avatars first, then the text pages, then the banner pictures. An empty result
// means that nothing is served under this path, and the caller has to answer that itself.
std::optional<Answer> PartnerService::servePage(std::string_view path, const QueryFields& query) {
  {
    // The lock covers the avatar lookup alone. Everything after this block works from constants
    // and the query, so drawing and encoding a picture doesn't hold up requests that need the
    // members' data.
    std::lock_guard lock(mutex_);
    if (auto picture = serveAvatar(path, query)) return picture;
  }
  constexpr std::string_view kPages = "/pages/";
  constexpr std::string_view kPictures = "/pictures/banner";
  // The module's help, agreement, rules, card and limit pages, under the paths it asks for.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"/help/help_sdk.html", "help"},
      {"/protocol/protocol.html", "invest-agreement"},
      {"/protocol/rule.html", "trade-rules"},
      {"/protocol/bindcard.html", "card-agreement"},
      {"/limit.html", "limits"},
      {"/spread/weixin.html", "weixin"},
  };
  // Stays empty when no alias path matches, which is how the code below tells an alias from a
  // "/pages/" path. Alias paths must match in full, and the query plays no part in it.
  std::string_view alias;
  for (const auto& [aliasPath, name] : kAliases) {
    if (path == aliasPath) alias = name;
  }
  if (!alias.empty() || (path.starts_with(kPages) && path.ends_with(".html"))) {
    // The 5 is the length of ".html": "/pages/help.html" has 16 characters, less 7 for the prefix
    // and 5 for the ending leaves the 4 of "help". The subtraction can't go below zero, because
    // the prefix ends in a slash and the ending holds none, so the two can't overlap.
    // "/pages/.html" gives an empty name, which matches no page.
    std::string_view name = !alias.empty() ? alias : path.substr(kPages.size(), path.size() - kPages.size() - 5);
    for (const SitePage& page : kSitePages) {
      if (name != page.name) continue;
      const std::string title = partnerHtmlEscape(page.title);
      Answer answer;
      answer.contentType = "text/html; charset=UTF-8";
      answer.content = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                       "content=\"width=device-width\"><title>" +
                       title + "</title></head>\n<body><h1>" + title + "</h1><p>" + partnerHtmlEscape(page.body) +
                       "</p></body></html>\n";
      return answer;
    }
    // A name that isn't in the table ends the search here, as no path that reaches this branch
    // could be a banner picture.
    return std::nullopt;
  }
  // The exact length leaves room for one character between prefix and ending, 1 + 4 for ".png".
  // "/pictures/banner2.png" has 16 + 5 characters and passes, while "/pictures/banner12.png" does
  // not.
  if (path.starts_with(kPictures) && path.size() == kPictures.size() + 5 && path.ends_with(".png")) {
    const char digit = path[kPictures.size()];
    // Keeps the index computed below within the two arrays of three. A fourth banner needs this
    // bound, a colour and a title changed together.
    if (digit < '1' || digit > '3') return std::nullopt;
    // The picture is drawn at the size asked for: a coloured field with the banner's title.
    const int width = partnerPixels(query, "width").value_or(640);
    // Width and height fall back separately, so a request that gives only a width is drawn at that
    // width and 258 high; the proportions are not kept.
    const int height = partnerPixels(query, "height").value_or(258);
    static constexpr kit::Color kColours[] = {kit::Color::rgb(234, 0, 20), kit::Color::rgb(255, 140, 0),
                                              kit::Color::rgb(36, 110, 200)};
    static constexpr const char* kTitles[] = {"新手指南", "沛众热买", "交易规则"};
    const int index = digit - '1';
    kit::CairoCanvas canvas(width, height);
    canvas.setFillColor(kColours[index]);
    canvas.fillRect({0, 0, static_cast<double>(width), static_cast<double>(height)});
    // The text is a fifth of the picture's height but at least 12: a height of 258 gives 51.6,
    // while a height of 40 would give 8 and is raised to 12.
    const double size = std::max(12.0, height / 5.0);
    // The text box is 1.2 times the font size high and centred vertically. At the default height
    // of 258 it is 61.92 high and starts at 98.04.
    canvas.drawText(kTitles[index], kit::Rect{0, (height - size * 1.2) / 2, static_cast<double>(width), size * 1.2},
                    kit::Font::boldSystem(size), kit::Color::white(), kit::TextAlignment::Center);
    kit::Bytes png = kit::encodePng(canvas.image());
    // An empty result from the encoder is treated as a failure and gives no answer, rather than a
    // picture with an empty body.
    if (png.empty()) return std::nullopt;
    Answer answer;
    answer.contentType = "image/png";
    answer.content.assign(png.begin(), png.end());
    return answer;
  }
  return std::nullopt;
}

namespace {

// Marks the file as this simulator's state ("PRTN") and the layout of its tables.
constexpr int64_t kStateApplicationId = 0x5052544E;
// Raising this takes three changes together: the new layout in kStateSchema for fresh files, a
// step at the end of kStateUpgrades for existing ones, and any statement or reader that touches
// the changed table.
constexpr int64_t kStateVersion = 3;

// Run only on a fresh file; an older one reaches the same layout through kStateUpgrades. Most of
// the save statements name no columns and bind by position, so the order of columns here must
// match the order of values in takeChanges. Inserting a column in the middle would shift every
// value after it.
const char* kStateSchema = R"sql(
CREATE TABLE members(
  member_id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  nick_name TEXT NOT NULL,
  available_fen INTEGER NOT NULL,
  frozen_fen INTEGER NOT NULL,
  mobile TEXT NOT NULL,
  id_no TEXT NOT NULL,
  real_name TEXT NOT NULL,
  stock_income_fen INTEGER NOT NULL,
  total_income_fen INTEGER NOT NULL,
  charged INTEGER NOT NULL,
  avatar_name TEXT NOT NULL,
  card_id INTEGER NOT NULL,
  card_no TEXT NOT NULL,
  bank_code TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  province TEXT NOT NULL,
  city TEXT NOT NULL,
  card_mobile TEXT NOT NULL);
CREATE TABLE favourites(
  member_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  market INTEGER NOT NULL,
  code TEXT NOT NULL,
  PRIMARY KEY (member_id, position));
CREATE TABLE bills(
  id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  type INTEGER NOT NULL,
  command INTEGER NOT NULL,
  name TEXT NOT NULL,
  fen INTEGER NOT NULL CHECK (fen >= 0),
  status INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE messages(
  id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  summary TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE orders(
  order_id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  scheme_id INTEGER NOT NULL,
  market INTEGER NOT NULL,
  code TEXT NOT NULL,
  quantity_buy INTEGER NOT NULL,
  price_buy_fen INTEGER NOT NULL,
  quantity_hold INTEGER NOT NULL,
  quantity_sell INTEGER NOT NULL,
  price_sell_fen INTEGER NOT NULL,
  status INTEGER NOT NULL,
  bought_at INTEGER NOT NULL,
  sold_at INTEGER NOT NULL,
  margin_fen INTEGER NOT NULL,
  fee_fen INTEGER NOT NULL,
  reason_sell INTEGER NOT NULL,
  termination_day INTEGER NOT NULL,
  buy_filled INTEGER NOT NULL,
  partner_profit_fen INTEGER NOT NULL,
  investor_profit_fen INTEGER NOT NULL,
  filled_at INTEGER NOT NULL,
  settled_at INTEGER NOT NULL,
  buy_objection_id INTEGER NOT NULL,
  sell_objection_id INTEGER NOT NULL);
CREATE TABLE objections(
  objection_id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  order_id INTEGER NOT NULL,
  trade_type TEXT NOT NULL,
  content TEXT NOT NULL,
  submitted_at INTEGER NOT NULL);
CREATE TABLE charges(
  order_id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  card_id INTEGER NOT NULL,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0),
  state INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE avatars(
  name TEXT PRIMARY KEY,
  member_id INTEGER NOT NULL,
  jpeg BLOB NOT NULL);
CREATE TABLE sessions(
  token_digest TEXT PRIMARY KEY,
  member_id INTEGER NOT NULL,
  view_digest TEXT NOT NULL,
  last_used INTEGER NOT NULL);
CREATE TABLE money_requests(
  key_digest TEXT PRIMARY KEY,
  at INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE feedback(
  id INTEGER PRIMARY KEY,
  member_id INTEGER NOT NULL,
  content TEXT NOT NULL);
CREATE TABLE counters(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  next_user_id INTEGER NOT NULL,
  next_order_id INTEGER NOT NULL,
  next_objection_id INTEGER NOT NULL,
  next_card_id INTEGER NOT NULL,
  next_charge_id INTEGER NOT NULL,
  next_funds_id INTEGER NOT NULL);
)sql";

// What the tables of each earlier version need to become the current ones, from the
// first version on.
const char* const kStateUpgrades[] = {
    // The first version kept each money request's first answer for its repeats; only
    // when each was carried out is needed now.
    "CREATE TABLE money_requests(key_digest TEXT PRIMARY KEY, at INTEGER NOT NULL);"
    "CREATE INDEX money_requests_by_time ON money_requests(at);"
    "INSERT INTO money_requests SELECT key_digest, at FROM first_answers;"
    "DROP TABLE first_answers;",
    // A commit writes fewer pages: the money requests are kept by their key alone (and
    // pruned now and then by reading them all rather than through an index by time),
    // and the bills no longer have an index by member, which nothing read.
    "DROP INDEX bills_by_member;"
    "CREATE TABLE money_requests_by_key(key_digest TEXT PRIMARY KEY, at INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT INTO money_requests_by_key SELECT key_digest, at FROM money_requests;"
    "DROP TABLE money_requests;"
    "ALTER TABLE money_requests_by_key RENAME TO money_requests;",
};
// Entry i turns version i + 1 into version i + 2, so version 3 needs exactly two entries. Raising
// the version without adding a step then fails to compile instead of indexing past the array.
static_assert(std::size(kStateUpgrades) == kStateVersion - 1);

using Clock = std::chrono::system_clock;

// Times are stored as whole milliseconds since the clock's epoch. Anything finer is dropped, so a
// time read back can be slightly earlier than the one that was saved. A default time point is
// stored as 0 and comes back as the same default.
int64_t stMillis(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}
Clock::time_point stTime(int64_t millis) { return Clock::time_point(std::chrono::milliseconds(millis)); }

// Runs one or more statements separated by semicolons and stops at the first that fails. What ran
// before the failure stays in effect, including an open transaction, so a caller that began one
// has to roll it back.
bool stExec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite may give no message of its own, for instance when memory is short; the connection's
  // last error then serves. Copying the text into the string comes before freeing it.
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// Opens the database and makes it this simulator's: nothing, with the reason, for a file
// that is not a SQLite database or is another program's.
sqlite3* stOpen(const std::string& path, std::string& error) {
  // Done before SQLite opens the path, so a file whose access can't be restricted never has
  // members' data written to it.
  if (!restrictToOwner(path, error)) return nullptr;
  sqlite3* db = nullptr;
  // With SQLITE_OPEN_NOMUTEX SQLite doesn't serialise calls on this connection, so two threads
  // must never use it at the same time; whoever holds it has to see to that.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open";
    // A failed open usually still hands back a connection, needed for the message and owed a
    // close. Closing null does nothing, so both cases go through here.
    sqlite3_close(db);
    return nullptr;
  }
  // A lock held by another connection is waited for up to five seconds before a statement fails as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  auto fail = [&](std::string why) -> sqlite3* {
    error = std::move(why);
    // The plain sqlite3_close would refuse while a statement is still open, and the check of the
    // first read below calls this lambda with its statement alive. The _v2 form puts the close off
    // until that statement is gone.
    sqlite3_close_v2(db);  // closed once the statement reading it is finalised
    return nullptr;
  };
  // Only this connection ever uses the file, from its first read on: SQLite then takes
  // its file locks once and keeps the log's index in its own memory rather than in a
  // shared file, and a second simulator started on the same file finds it locked.
  std::string why;
  if (path != ":memory:" && !stExec(db, "PRAGMA locking_mode = EXCLUSIVE", why)) return fail(why);
  int64_t application = 0, version = 0, tables = 0;
  {
    // Opening a database doesn't yet read it, so a file that isn't SQLite's first shows itself at
    // this step. One statement fetches all three values, and its block finalises it before the
    // journal mode is changed and the tables are made.
    Statement read(db, "SELECT (SELECT application_id FROM pragma_application_id), "
                       "(SELECT user_version FROM pragma_user_version), "
                       "(SELECT count(*) FROM sqlite_master)");
    if (read.step() != SQLITE_ROW) return fail(std::string("not a state database: ") + sqlite3_errmsg(db));
    application = read.integer(0);
    version = read.integer(1);
    tables = read.integer(2);
  }
  // A new or empty file reports zero for all three. A database with both ids at zero but with
  // tables in it belongs to some other program, and the check below turns it away.
  const bool fresh = application == 0 && version == 0 && tables == 0;
  // A version above the current one is refused as well: only steps forward exist, and the readers
  // here wouldn't know a later layout.
  if (!fresh && (application != kStateApplicationId || version < 1 || version > kStateVersion))
    return fail("not a state file of this simulator");
  // Every commit is in the log on disk before the answer goes (synced here, or in
  // batches by the store, see openState); a kill loses nothing committed, a power cut
  // neither. Deleted rows are overwritten, not left in free pages.
  if (path != ":memory:" && !stExec(db, "PRAGMA journal_mode = WAL", why)) return fail(why);
  if (!stExec(db, "PRAGMA synchronous = FULL; PRAGMA secure_delete = ON", why)) return fail(why);
  if (fresh) {
    // Tables, first counters and both marks go in one transaction. SQLite keeps the two marks in
    // the file's header, which is covered by it, so a kill halfway leaves a file that still counts
    // as fresh. The counters follow the table's columns: after the row id 1, the first user is
    // 10001, order 1001, objection 1, card 501, charge 70001 and funds entry 1.
    const std::string make = std::string("BEGIN IMMEDIATE;") + kStateSchema +
                             "INSERT INTO counters VALUES (1, 10001, 1001, 1, 501, 70001, 1);"
                             "PRAGMA application_id = " + std::to_string(kStateApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kStateVersion) + "; COMMIT;";
    if (!stExec(db, make.c_str(), why)) {
      // The rollback has its own error string so that it can't replace the reason worth reporting.
      // It may fail harmlessly, as some errors make SQLite end the transaction by itself.
      std::string ignored;
      stExec(db, "ROLLBACK", ignored);
      return fail("cannot make the tables: " + why);
    }
  } else if (version < kStateVersion) {
    std::string upgrade = "BEGIN IMMEDIATE;";
    // A file at version 1 gets entries 0 and 1 in turn, one at version 2 only entry 1. All steps
    // and the new version number share one transaction, so the file ends up either fully current
    // or as it was.
    for (int64_t from = version; from < kStateVersion; ++from) upgrade += kStateUpgrades[from - 1];
    upgrade += "PRAGMA user_version = " + std::to_string(kStateVersion) + "; COMMIT;";
    if (!stExec(db, upgrade.c_str(), why)) {
      std::string ignored;
      stExec(db, "ROLLBACK", ignored);
      return fail("cannot bring the tables up to date: " + why);
    }
  }
  return db;
}

}  // namespace

// Picks the database the simulator runs on: the file named in the options if it opens and loads,
// otherwise one in memory. A bad file therefore doesn't stop the simulator; it shows only in
// stateError_, and what members do then lasts no longer than the process.
void PartnerService::openState() {
  store_.onWriteFailed = [this] { readBackAfterFailedWrite(); };
  store_.slowWritesBy(options_.slowStateWrites);
  std::string error;
  if (!options_.statePath.empty()) {
    sqlite3* db = stOpen(options_.statePath, error);
    // The store has to hold the connection before loadState runs, since that reads through
    // store_.db(). A null connection is adopted too and leads to the fallback below.
    store_.adopt(db);
    if (db && !loadState(error)) {
      // Takes the unreadable file's connection out of the store, so that the check further down
      // finds none and puts the in-memory database in its place.
      store_.adopt(nullptr);
      db = nullptr;
    }
    if (db) {
      // The log is copied into the database (a checkpoint, which syncs both files) once
      // it holds some 40 MB rather than SQLite's 4: the copy holds up the writing of
      // every request queued meanwhile, and a busy service changes the same few pages
      // over and over, so one large copy costs little more than one small one.
      std::string why;
      // Counted in pages: at SQLite's default of 4096 bytes, 10000 pages come to about 41 MB. A
      // failure is passed over, because it would only leave the default interval in force.
      stExec(db, "PRAGMA wal_autocheckpoint = 10000", why);
      // A commit then goes to the log without waiting for the disk, and the store
      // syncs the log for many commits at once before they are answered. Without the
      // log at hand SQLite goes on syncing each commit itself.
      if (store_.syncLogThrough(options_.statePath + "-wal") && !stExec(db, "PRAGMA synchronous = NORMAL", why))
        store_.syncLogThrough("");
    } else {
      stateError_ = options_.statePath + ": " + error;
      clearWorkingCopy();
    }
  }
  // Without a file (or with one that is not this simulator's, left untouched) the same
  // database lives in memory.
  if (!store_.db()) store_.adopt(stOpen(":memory:", error));
  if (!store_.db() && onLog) onLog("state: no database at all: " + error);
}

// Empties everything loadState fills except the id counters, which keep their values until a load
// reads them from the database.
void PartnerService::clearWorkingCopy() {
  members_.clear();
  orders_.clear();
  objections_.clear();
  charges_.clear();
  avatars_.clear();
  sessions_.clear();
  moneyRequests_.clear();
  feedback_.clear();
  // Pending changes name entries that have just been dropped, so they have to go with them.
  changes_ = Changes{};
}

// Replaces the working copy with what the database holds, all or nothing. The reads are chained
// with &&, so the first failure skips the rest. Members come first because favourites, bills and
// messages are attached to members already loaded. The store must hold a connection.
bool PartnerService::loadState(std::string& error) {
  clearWorkingCopy();
  // Feeds each row to the reader and is true only when the query ran to its end. A reader that
  // returns false stops the load and gives its own reason in error.
  auto rows = [&](const char* sql, const std::function<bool(const Statement&)>& read) {
    Statement query(store_.db(), sql);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
      if (!read(query)) return false;
    // A reason already present is kept, as the earliest one is the closest to the cause.
    if (rc != SQLITE_DONE && error.empty()) error = sqlite3_errmsg(store_.db());
    return rc == SQLITE_DONE;
  };
  bool ok = rows("SELECT member_id, user_id, nick_name, available_fen, frozen_fen, mobile, id_no, real_name, "
                 "stock_income_fen, total_income_fen, charged, avatar_name, card_id, card_no, bank_code, bank_name, "
                 "province, city, card_mobile FROM members",
                 [&](const Statement& r) {
                   Member member;
                   member.memberId = static_cast<int32_t>(r.integer(0));
                   member.userId = static_cast<int32_t>(r.integer(1));
                   member.nickName = r.text(2);
                   member.availableFen = r.integer(3);
                   member.frozenFen = r.integer(4);
                   MemberFunds& funds = member.funds;
                   funds.mobile = r.text(5);
                   funds.idNo = r.text(6);
                   funds.realName = r.text(7);
                   funds.stockIncomeFen = r.integer(8);
                   funds.totalIncomeFen = r.integer(9);
                   funds.charged = r.integer(10) != 0;
                   funds.avatarName = r.text(11);
                   // The table has no nulls, so a member without a card is stored with a blank one
                   // and told apart by its id. Real ids start at 501, so anything not above zero
                   // means no card.
                   if (r.integer(12) > 0) {
                     funds.card = BoundCard{static_cast<int32_t>(r.integer(12)), r.text(13), r.text(14), r.text(15),
                                            r.text(16), r.text(17), r.text(18)};
                   }
                   members_[member.memberId] = std::move(member);
                   return true;
                 }) &&
            rows("SELECT member_id, market, code FROM favourites ORDER BY member_id, position", [&](const Statement& r) {
              // A row whose member isn't in the members table is skipped rather than failing the
              // load; the same goes for bills and messages below.
              auto member = members_.find(static_cast<int32_t>(r.integer(0)));
              if (member != members_.end())
                member->second.favourites.push_back(StockKey{static_cast<int>(r.integer(1)), r.text(2)});
              return true;
            }) &&
            rows("SELECT id, member_id, type, command, name, fen, status, at FROM bills ORDER BY id",
                 [&](const Statement& r) {
                   auto member = members_.find(static_cast<int32_t>(r.integer(1)));
                   if (member != members_.end())
                     member->second.funds.bills.push_back(FundBill{r.integer(0), static_cast<BillType>(r.integer(2)),
                                                                   static_cast<int>(r.integer(3)), r.text(4),
                                                                   r.integer(5), static_cast<int>(r.integer(6)),
                                                                   r.integer(7)});
                   return true;
                 }) &&
            rows("SELECT id, member_id, title, summary, at FROM messages ORDER BY id", [&](const Statement& r) {
              auto member = members_.find(static_cast<int32_t>(r.integer(1)));
              if (member != members_.end())
                member->second.funds.messages.push_back(MemberMessage{r.integer(0), r.text(2), r.text(3), r.integer(4)});
              return true;
            }) &&
            rows("SELECT order_id, member_id, scheme_id, market, code, quantity_buy, price_buy_fen, quantity_hold, "
                 "quantity_sell, price_sell_fen, status, bought_at, sold_at, margin_fen, fee_fen, reason_sell, "
                 "termination_day, buy_filled, partner_profit_fen, investor_profit_fen, filled_at, settled_at, "
                 "buy_objection_id, sell_objection_id FROM orders",
                 [&](const Statement& r) {
                   Order order;
                   order.orderId = r.integer(0);
                   order.memberId = static_cast<int32_t>(r.integer(1));
                   order.wfdSchemeId = static_cast<int32_t>(r.integer(2));
                   // The order keeps a pointer to the catalogue's stock, not a copy, so the
                   // catalogue has to outlive the orders. takeChanges follows that pointer without
                   // checking it, which is why an order without a known stock can't be let in.
                   order.stock = catalogue_.find(static_cast<int>(r.integer(3)), r.text(4));
                   if (!order.stock) {
                     error = "an order names a stock this catalogue does not list (another seed?)";
                     // One such order gives up the whole load, so openState falls back to memory
                     // rather than run with part of a member's orders missing.
                     return false;
                   }
                   order.quantityOfBuy = static_cast<int32_t>(r.integer(5));
                   order.priceOfBuyFen = r.integer(6);
                   order.quantityOfHold = static_cast<int32_t>(r.integer(7));
                   order.quantityOfSell = static_cast<int32_t>(r.integer(8));
                   order.priceOfSellFen = r.integer(9);
                   order.status = static_cast<int>(r.integer(10));
                   order.boughtAt = stTime(r.integer(11));
                   order.soldAt = stTime(r.integer(12));
                   order.marginFen = r.integer(13);
                   order.feeFen = r.integer(14);
                   order.reasonOfSell = static_cast<int>(r.integer(15));
                   order.terminationDay = r.integer(16);
                   order.buyFilled = r.integer(17) != 0;
                   order.partnerProfitFen = r.integer(18);
                   order.investorProfitFen = r.integer(19);
                   order.filledAt = stTime(r.integer(20));
                   order.settledAt = stTime(r.integer(21));
                   order.buyObjectionId = static_cast<int32_t>(r.integer(22));
                   order.sellObjectionId = static_cast<int32_t>(r.integer(23));
                   orders_[order.orderId] = order;
                   return true;
                 }) &&
            rows("SELECT objection_id, member_id, order_id, trade_type, content, submitted_at FROM objections",
                 [&](const Statement& r) {
                   Objection objection{static_cast<int32_t>(r.integer(0)), static_cast<int32_t>(r.integer(1)),
                                       r.integer(2), r.text(3), r.text(4), stTime(r.integer(5))};
                   objections_[objection.objectionId] = objection;
                   return true;
                 }) &&
            rows("SELECT order_id, member_id, card_id, amount_fen, state, at FROM charges", [&](const Statement& r) {
              ChargeOrder order;
              order.orderId = r.integer(0);
              order.memberId = static_cast<int32_t>(r.integer(1));
              order.cardId = static_cast<int32_t>(r.integer(2));
              order.amountFen = r.integer(3);
              order.state = static_cast<int>(r.integer(4));
              order.at = stTime(r.integer(5));
              charges_[order.orderId] = order;
              return true;
            }) &&
            rows("SELECT name, jpeg FROM avatars", [&](const Statement& r) {
              avatars_[r.text(0)] = r.blob(1);
              return true;
            }) &&
            rows("SELECT token_digest, member_id, view_digest, last_used FROM sessions", [&](const Statement& r) {
              const auto used = stTime(r.integer(3));
              // Both time fields start at the stored value, because at this moment the working
              // copy and the database agree on when the session was last used.
              sessions_[r.text(0)] = Session{static_cast<int32_t>(r.integer(1)), used, used, r.text(2)};
              return true;
            }) &&
            rows("SELECT key_digest, at FROM money_requests", [&](const Statement& r) {
              moneyRequests_[r.text(0)] = stTime(r.integer(1));
              return true;
            }) &&
            rows("SELECT member_id, content FROM feedback ORDER BY id DESC LIMIT 1000", [&](const Statement& r) {
              // The query picks the newest 1000 entries, newest first; inserting each at the front
              // turns them round. Ids 3, 2, 1 end up as 1, 2, 3, the order in which they were
              // given. Older entries stay in the database.
              feedback_.emplace(feedback_.begin(), static_cast<int32_t>(r.integer(0)), r.text(1));
              return true;
            }) &&
            rows("SELECT next_user_id, next_order_id, next_objection_id, next_card_id, next_charge_id, next_funds_id "
                 "FROM counters",
                 [&](const Statement& r) {
                   nextUserId_ = static_cast<int32_t>(r.integer(0));
                   nextOrderId_ = r.integer(1);
                   nextObjectionId_ = static_cast<int32_t>(r.integer(2));
                   nextCardId_ = static_cast<int32_t>(r.integer(3));
                   nextChargeId_ = r.integer(4);
                   nextFundsId_ = r.integer(5);
                   return true;
                 });
  // A load that failed midway may have filled some of the maps already; none of that may be taken
  // for the real state.
  if (!ok) clearWorkingCopy();
  return ok;
}

namespace {

// The statements that write the working copy's changes.
constexpr const char* kSaveMember =
    "INSERT OR REPLACE INTO members VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
    "?17, ?18, ?19)";
constexpr const char* kClearFavourites = "DELETE FROM favourites WHERE member_id = ?";
constexpr const char* kAddFavourite = "INSERT INTO favourites VALUES (?, ?, ?, ?)";
// A plain INSERT, unlike the OR REPLACE of members and orders: bills and messages are only ever
// added, so an id used twice should fail the commit instead of overwriting an entry.
constexpr const char* kAddBill = "INSERT INTO bills VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kAddMessage = "INSERT INTO messages VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSaveOrder =
    "INSERT OR REPLACE INTO orders VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
    "?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)";
constexpr const char* kSaveObjection = "INSERT OR REPLACE INTO objections VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kSaveCharge = "INSERT OR REPLACE INTO charges VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kDropAvatar = "DELETE FROM avatars WHERE name = ?";
constexpr const char* kAddAvatar = "INSERT OR REPLACE INTO avatars VALUES (?, ?, ?)";
constexpr const char* kDropAllSessions = "DELETE FROM sessions";
constexpr const char* kDropSession = "DELETE FROM sessions WHERE token_digest = ?";
constexpr const char* kSaveSession = "INSERT OR REPLACE INTO sessions VALUES (?, ?, ?, ?)";
// SQLite assigns the id, normally one above the highest present, which is what lets loadState pick
// the newest entries by id.
constexpr const char* kAddFeedback = "INSERT INTO feedback(member_id, content) VALUES (?, ?)";
constexpr const char* kPruneMoneyRequests = "DELETE FROM money_requests WHERE at < ?";
constexpr const char* kAddMoneyRequest = "INSERT OR REPLACE INTO money_requests VALUES (?, ?)";
constexpr const char* kSaveCounters =
    "UPDATE counters SET next_user_id = ?, next_order_id = ?, next_objection_id = ?, next_card_id = ?, "
    "next_charge_id = ?, next_funds_id = ? WHERE id = 1";

}  // namespace

// Turns the recorded changes into rows for the store and starts a fresh record. Most changes are
// kept as ids only, and the values are taken from the working copy now, so several changes to one
// member in a request become a single row. As it reads and alters the working copy, it belongs
// under the lock that guards it.
std::vector<PartnerStore::Row> PartnerService::takeChanges() {
  std::vector<PartnerStore::Row> rows;
  // Code that alters the working copy must set this flag besides recording what it touched; a
  // record without it is discarded here and never reaches the database.
  if (!changes_.any) {
    changes_ = Changes{};
    return rows;
  }
  auto row = [&](const char* sql, std::initializer_list<PartnerStore::Value> values) {
    rows.push_back(PartnerStore::Row{sql, values});
  };
  for (int32_t id : changes_.members) {
    auto it = members_.find(id);
    // An id may have been recorded for an entry that is gone by now, in which case there is
    // nothing to write.
    if (it == members_.end()) continue;
    const Member& member = it->second;
    const MemberFunds& funds = member.funds;
    const BoundCard card = funds.card.value_or(BoundCard{});
    row(kSaveMember, {int64_t{member.memberId}, int64_t{member.userId}, member.nickName, member.availableFen,
                      member.frozenFen, funds.mobile, funds.idNo, funds.realName, funds.stockIncomeFen,
                      funds.totalIncomeFen, int64_t{funds.charged}, funds.avatarName, int64_t{card.cardId}, card.cardNo,
                      card.bankCode, card.bankName, card.province, card.city, card.mobile});
  }
  for (int32_t id : changes_.favourites) {
    auto it = members_.find(id);
    if (it == members_.end()) continue;
    // The list is rewritten as a whole, since removing one favourite moves all those after it.
    // With positions 0, 1, 2 and the first removed, the others become 0 and 1, which would collide
    // with the old rows under the table's key if these weren't deleted first.
    row(kClearFavourites, {int64_t{id}});
    int64_t position = 0;
    for (const StockKey& key : it->second.favourites)
      row(kAddFavourite, {int64_t{id}, position++, int64_t{key.market}, key.code});
  }
  // Bills and messages are recorded as whole entries rather than ids, so they are written from the
  // record without a look at the member.
  for (const auto& [memberId, bill] : changes_.bills) {
    row(kAddBill, {bill.id, int64_t{memberId}, int64_t{static_cast<int>(bill.type)}, int64_t{bill.fundCommand},
                   bill.name, bill.amountFen, int64_t{bill.status}, bill.at});
  }
  for (const auto& [memberId, message] : changes_.messages)
    row(kAddMessage, {message.id, int64_t{memberId}, message.title, message.summary, message.at});
  for (int64_t id : changes_.orders) {
    auto it = orders_.find(id);
    if (it == orders_.end()) continue;
    const Order& o = it->second;
    // Only the stock's market and code are stored; loadState looks the stock up again by these
    // two.
    row(kSaveOrder, {o.orderId, int64_t{o.memberId}, int64_t{o.wfdSchemeId}, int64_t{o.stock->market}, o.stock->code,
                     int64_t{o.quantityOfBuy}, o.priceOfBuyFen, int64_t{o.quantityOfHold}, int64_t{o.quantityOfSell},
                     o.priceOfSellFen, int64_t{o.status}, stMillis(o.boughtAt), stMillis(o.soldAt), o.marginFen,
                     o.feeFen, int64_t{o.reasonOfSell}, o.terminationDay, int64_t{o.buyFilled}, o.partnerProfitFen,
                     o.investorProfitFen, stMillis(o.filledAt), stMillis(o.settledAt), int64_t{o.buyObjectionId},
                     int64_t{o.sellObjectionId}});
  }
  for (int32_t id : changes_.objections) {
    auto it = objections_.find(id);
    if (it == objections_.end()) continue;
    const Objection& o = it->second;
    row(kSaveObjection, {int64_t{o.objectionId}, int64_t{o.memberId}, o.orderId, o.tradeType, o.content,
                         stMillis(o.submittedAt)});
  }
  for (int64_t id : changes_.charges) {
    auto it = charges_.find(id);
    if (it == charges_.end()) continue;
    const ChargeOrder& c = it->second;
    row(kSaveCharge, {c.orderId, int64_t{c.memberId}, int64_t{c.cardId}, c.amountFen, int64_t{c.state}, stMillis(c.at)});
  }
  // Removals go before additions, so a name that is both removed and added in one request ends up
  // present.
  for (const std::string& name : changes_.avatarsRemoved) row(kDropAvatar, {name});
  for (const auto& [name, memberId] : changes_.avatarsAdded) {
    auto it = avatars_.find(name);
    if (it != avatars_.end()) row(kAddAvatar, {name, int64_t{memberId}, PartnerStore::Blob{it->second}});
  }
  // The order matters: first the sweep of all sessions, then single removals, then saves. A
  // session begun after a sweep within the same batch is thus kept, where the reverse order would
  // delete it.
  if (changes_.allSessionsRemoved) row(kDropAllSessions, {});
  for (const std::string& digest : changes_.sessionsRemoved) row(kDropSession, {digest});
  for (const std::string& digest : changes_.sessions) {
    auto it = sessions_.find(digest);
    if (it == sessions_.end()) continue;
    row(kSaveSession, {digest, int64_t{it->second.memberId}, it->second.viewDigest, stMillis(it->second.lastUsed)});
    // Should the commit fail, the working copy is read back from the database.
    it->second.savedLastUsed = it->second.lastUsed;
  }
  for (const auto& [memberId, content] : changes_.feedback) row(kAddFeedback, {int64_t{memberId}, content});
  // Pruning comes before the new entries are added and takes the same cutoff the working copy was
  // pruned by, so both sides drop the same old requests.
  if (changes_.moneyRequestsBefore) row(kPruneMoneyRequests, {stMillis(*changes_.moneyRequestsBefore)});
  for (const auto& [key, at] : changes_.moneyRequests) row(kAddMoneyRequest, {key, stMillis(at)});
  // Written with every set of changes, whether or not a counter moved, so an id handed out and the
  // entry that uses it are committed together and the id isn't given out again after a restart.
  row(kSaveCounters, {int64_t{nextUserId_}, nextOrderId_, int64_t{nextObjectionId_}, int64_t{nextCardId_},
                      nextChargeId_, nextFundsId_});
  changes_ = Changes{};
  return rows;
}

// Waits for the outcome of the write behind the ticket. Anything short of durable is only logged,
// so a caller of this method isn't told of the failure.
void PartnerService::saveChanges(const PartnerStore::Ticket& ticket) {
  std::string why;
  if (store_.settle(ticket, why) != PartnerStore::Outcome::Durable && onLog) onLog("state: " + why);
}

// After a failed write the working copy holds changes the database never got. Queued writes were
// built on that state, so they are dropped first, and then everything is read anew. If that fails
// too, loadState leaves the working copy empty.
void PartnerService::readBackAfterFailedWrite() {
  std::lock_guard lock(mutex_);
  store_.dropQueued();
  std::string reload;
  if (!loadState(reload) && onLog) onLog("state: cannot read the database back: " + reload);
}

// ---- repeats of money requests ----------------------------------------------------

Answer PartnerService::moneyRequestOnce(int32_t memberId, std::string_view method, std::string_view path,
                                        const ReceivedEnvelope& envelope, std::string& problem,
                                        const std::function<Answer()>& carryOut) {
  const std::string key = repeatKey(memberId, method, path, envelope);
  const auto time = now();
  auto it = moneyRequests_.find(key);
  // The window runs from the request that was carried out, and a refused repeat doesn't extend it.
  // The comparison is strict: a repeat exactly as old as the window is carried out again.
  if (it != moneyRequests_.end() && time - it->second < options_.repeatWindow) {
    // Only this copy is refused: what the first one did stands, and the member's
    // records and orders tell it.
    Answer refusal = failureAnswer(kRepeatedRequest);
    // Rounded up so that the wait named in the message is never too short: a window of 1500 ms is
    // given as 2 seconds.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(options_.repeatWindow).count();
    refusal.body["message"] = std::string(kRepeatedRequest.message) + "；如需再做一次，请" + std::to_string(seconds) + "秒后再试";
    problem = "a repeat of a request carried out moments ago, not carried out";
    return refusal;
  }
  Answer result = carryOut();
  // A refused request moved nothing: its repeat is judged afresh.
  if (!result.succeeded()) return result;
  // Requests past the window go from the working copy and the database whenever the
  // working copy has doubled.
  if (moneyRequests_.size() >= moneyRequestsPruneAt_) {
    const auto cutoff = time - options_.repeatWindow;
    std::erase_if(moneyRequests_, [&](const auto& entry) { return entry.second < cutoff; });
    // The next pruning waits until the count has doubled, which keeps its cost small per request:
    // with 700 left it comes at 1400, with 100 left at the minimum of 1024.
    moneyRequestsPruneAt_ = std::max<size_t>(1024, 2 * moneyRequests_.size());
    // Only the cutoff is recorded here; takeChanges makes the matching DELETE from it, which
    // likewise removes strictly older rows.
    changes_.moneyRequestsBefore = cutoff;
  }
  // An expired entry may still be present under this key; assigning overwrites its time, as the OR
  // REPLACE of the saved row does in the database.
  moneyRequests_[key] = time;
  changes_.moneyRequests.emplace_back(key, time);
  // Set here as well, so that the record of this request is saved in the same set as whatever
  // carryOut changed.
  changes_.any = true;
  return result;
}

std::string PartnerService::repeatKey(int32_t memberId, std::string_view method, std::string_view path,
                                      const ReceivedEnvelope& envelope) const {
  // The env's "transaction" and "distribute" are the client's channels, the same on
  // every request: they name no one request and are no part of the key.
  const std::string request = std::to_string(memberId) + " " + std::string(method) + " " + std::string(path);
  // Two requests count as the same when member, method, path and the data text all match exactly;
  // the same values written in another order make a different key. Hashing gives keys of one
  // length and keeps the request's contents out of the table.
  return sha256Hex("request " + request + " " + envelope.dataText.value_or(""));
}

}  // namespace sim::partner
