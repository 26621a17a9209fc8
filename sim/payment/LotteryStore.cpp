// The lottery of the payment store: the calendar of issues, the winning numbers of an
// issue, the prize rules, the saved and paid bets with their lines, and the draws with
// the settlement of the bets they decide.
#include "sim/payment/LotteryStore.h"
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

namespace sim::payment {
namespace {

// Added to files of every schema version; IF NOT EXISTS and OR IGNORE keep what a file
// already holds.
const char* kLotterySchema = R"sql(
CREATE TABLE IF NOT EXISTS lottery_bets(
  id INTEGER PRIMARY KEY,
  message_id TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL,
  issue TEXT NOT NULL,
  sales_end TEXT NOT NULL,
  total_fen INTEGER NOT NULL CHECK (total_fen > 0),
  times_count INTEGER NOT NULL CHECK (times_count BETWEEN 1 AND 99),
  status TEXT NOT NULL DEFAULT '0',
  order_id TEXT NOT NULL DEFAULT '',
  paid_at TEXT NOT NULL DEFAULT '',
  settled INTEGER NOT NULL DEFAULT 0,
  award_fen INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS lottery_bets_by_customer ON lottery_bets(customer_id, status);
CREATE INDEX IF NOT EXISTS lottery_bets_by_issue ON lottery_bets(issue, status, settled);
CREATE TABLE IF NOT EXISTS lottery_bet_lines(
  id INTEGER PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES lottery_bets(message_id),
  line_no INTEGER NOT NULL,
  code TEXT NOT NULL,
  sale_id TEXT NOT NULL,
  invest_count INTEGER NOT NULL,
  money_fen INTEGER NOT NULL,
  award_status TEXT NOT NULL DEFAULT '9',
  award_fen INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS lottery_lines_by_bet ON lottery_bet_lines(message_id);
CREATE TABLE IF NOT EXISTS lottery_draws(
  issue TEXT PRIMARY KEY,
  code TEXT NOT NULL);
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('doublecolorball.info', '双色球玩法', '每注从1到33号红球中选6个，从1到16号蓝球中选1个，每注2元。多选红球或蓝球为复式投注。每天19:30停止销售，21:15开奖。一等奖：6红+1蓝；二等奖：6红；三等奖：5红+1蓝，3000元；四等奖：5红或4红+1蓝，200元；五等奖：4红或3红+1蓝，10元；六等奖：只中蓝球，5元。'),
  ('lotteryagreement.info', '投注委托协议', '您委托本平台代为购买福利彩票。投注在付款成功后生效，付款截止时间为当期销售截止时间。万元以下奖金自动存入您的账户余额，万元以上奖金由专人通知领取。');
)sql";

constexpr int kLsSeededDraws = 25;
// Seeded bets use the same day offsets as the seeded draws, so this count must not exceed
// kLsSeededDraws or a settled bet would have no draw row.
constexpr int kLsSeededBets = 12;

// Fixed-width decimal.
std::string lsDigits(int64_t value, int width) {
  // The width is a minimum: shorter numbers get leading zeros, longer ones are written in full and
  // not cut.
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

// The numbers are written in the order given. lotteryCodeNumbers accepts ascending numbers only,
// so callers sort first.
std::string lsCodeOf(const std::vector<int>& reds, const std::vector<int>& blues) {
  std::string code;
  for (int red : reds) code += lsDigits(red, 2);
  code += "|";
  for (int blue : blues) code += lsDigits(blue, 2);
  return code;
}

// The prize of one single bet in yuan by red and blue hits.
int64_t lsSinglePrizeYuan(int redHits, bool blueHit) {
  // A case not listed falls through to the last line: up to two reds pay 5 yuan with the blue, up
  // to three reds pay nothing without it.
  if (redHits == 6) return blueHit ? 5000000 : 100000;
  if (redHits == 5) return blueHit ? 3000 : 200;
  if (redHits == 4) return blueHit ? 200 : 10;
  if (redHits == 3 && blueHit) return 10;
  return blueHit ? 5 : 0;
}

// The binomial coefficient. After step i the value is C(n - k + i, i), so each division is exact:
// C(7, 6) runs 2, 3, 4, 5, 6, 7. Out-of-range arguments give 0, which lotteryLinePrizeFen uses to
// drop impossible hit counts.
int64_t lsChoose(int n, int k) {
  if (k < 0 || n < k) return 0;
  int64_t value = 1;
  for (int i = 1; i <= k; ++i) value = value * (n - k + i) / i;
  return value;
}

}  // namespace

// ---- The calendar and the rules.

std::string lotteryIssueOfDay(std::chrono::sys_days day) {
  const std::chrono::year_month_day date{day};
  const std::chrono::sys_days newYear{date.year() / std::chrono::January / 1};
  // January 1 is day 001, hence the + 1; 12 December 2026 gives "2026346". The fixed widths make
  // text order equal date order, which the ORDER BY issue queries rely on.
  return lsDigits(static_cast<int>(date.year()), 4) + lsDigits((day - newYear).count() + 1, 3);
}

// The inverse of lotteryIssueOfDay; text that is not seven digits naming a real day gives nothing.
// Checking the digits first keeps std::stoi from throwing.
std::optional<std::chrono::sys_days> lotteryDayOfIssue(const std::string& issue) {
  if (issue.size() != 7 || !std::all_of(issue.begin(), issue.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int year = std::stoi(issue.substr(0, 4));
  const int dayOfYear = std::stoi(issue.substr(4));
  const std::chrono::sys_days newYear{std::chrono::year(year) / std::chrono::January / 1};
  const std::chrono::sys_days day = newYear + std::chrono::days(dayOfYear - 1);
  // The year check catches day 366 of a common year: "2026366" would land on 1 January 2027.
  if (dayOfYear < 1 || std::chrono::year_month_day{day}.year() != std::chrono::year(year)) return std::nullopt;
  return day;
}

std::chrono::sys_days lotteryChinaDay(std::chrono::system_clock::time_point moment, int64_t& secondsIntoDay) {
  // China time is UTC+8 all year, so a fixed shift is enough. The returned sys_days is therefore a
  // China calendar day and not a UTC one: 11:30 UTC becomes 19:30, or 70200 seconds into the day.
  const auto china = std::chrono::floor<std::chrono::seconds>(moment + std::chrono::hours(8));
  const auto day = std::chrono::floor<std::chrono::days>(china);
  secondsIntoDay = (china - day).count();
  return day;
}

// Expects seconds from 0 to 86399; 70200 gives the time part "193000". Every field has a fixed
// width, so stamps compare as text in time order, which settleLotteryBet uses against sales_end.
std::string lotteryStamp(std::chrono::sys_days day, int64_t secondsIntoDay) {
  const std::chrono::year_month_day date{day};
  return lsDigits(static_cast<int>(date.year()), 4) + lsDigits(static_cast<unsigned>(date.month()), 2) +
         lsDigits(static_cast<unsigned>(date.day()), 2) + lsDigits(secondsIntoDay / 3600, 2) +
         lsDigits(secondsIntoDay / 60 % 60, 2) + lsDigits(secondsIntoDay % 60, 2);
}

// Deterministic: the same issue gives the same numbers on every call, so the seeded draws and the
// seeded bets agree without sharing state. Changing any step here changes the numbers of every
// issue.
std::string lotteryDrawCode(const std::string& issue) {
  // Numbers from the SHA-256 of the game and issue, rehashed as long as values are needed.
  unsigned char digest[EVP_MAX_MD_SIZE];
  // Zero forces the first call of next to hash before it reads the digest.
  unsigned int length = 0;
  std::string seed = std::string(kLotteryId) + "|" + issue;
  size_t used = 0;
  auto next = [&]() -> unsigned {
    // A digest of 32 bytes yields 16 two-byte values. Seven are needed here, so the rehash of the
    // previous digest is only a reserve.
    if (used + 2 > length) {
      EVP_Digest(seed.data(), seed.size(), digest, &length, EVP_sha256(), nullptr);
      seed.assign(reinterpret_cast<const char*>(digest), length);
      used = 0;
    }
    const unsigned value = digest[used] << 8 | digest[used + 1];
    used += 2;
    return value;
  };
  std::vector<int> pool;
  for (int i = 1; i <= 33; ++i) pool.push_back(i);
  std::vector<int> reds;
  for (int i = 0; i < 6; ++i) {
    // Removing each drawn number from the pool keeps the reds distinct; the modulus shrinks with
    // the pool, from 33 to 28.
    const size_t at = next() % pool.size();
    reds.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The numbers come out in random order, but a code must be ascending to be read back by
  // lotteryCodeNumbers.
  std::sort(reds.begin(), reds.end());
  return lsCodeOf(reds, {static_cast<int>(next() % 16) + 1});
}

// Clears both outputs first, and on failure may leave them partly filled, so callers use them only
// after true.
bool lotteryCodeNumbers(const std::string& code, std::vector<int>& reds, std::vector<int>& blues) {
  reds.clear();
  blues.clear();
  const size_t bar = code.find('|');
  if (bar == std::string::npos) return false;
  auto read = [](const std::string& part, int highest, std::vector<int>& out) {
    if (part.empty() || part.size() % 2 != 0) return false;
    for (size_t i = 0; i < part.size(); i += 2) {
      const char a = part[i], b = part[i + 1];
      if (a < '0' || a > '9' || b < '0' || b > '9') return false;
      const int number = (a - '0') * 10 + (b - '0');
      // Requiring each number to exceed the one before it rules out duplicates as well as
      // disorder.
      if (number < 1 || number > highest || (!out.empty() && number <= out.back())) return false;
      out.push_back(number);
    }
    return true;
  };
  // A second bar ends up in the blue part and fails there as a non-digit.
  return read(code.substr(0, bar), 33, reds) && read(code.substr(bar + 1), 16, blues);
}

// Each choice of six reds is combined with each blue: 7 reds and 2 blues make 7 x 2 = 14 single
// bets. Too few reds or no blue make none.
int64_t lotteryBetCount(int reds, int blues) { return reds < 6 || blues < 1 ? 0 : lsChoose(reds, 6) * blues; }

// Counts a compound line's single bets by their number of red hits instead of listing them. With 7
// reds of which 5 hit, and one blue that hits, 2 single bets have five hits and 5 have four: 2 x
// 3000 + 5 x 200 = 7000 yuan, returned as 700000 fen. An unreadable code wins 0.
int64_t lotteryLinePrizeFen(const std::string& code, const std::string& drawCode) {
  std::vector<int> reds, blues, drawReds, drawBlues;
  if (!lotteryCodeNumbers(code, reds, blues) || !lotteryCodeNumbers(drawCode, drawReds, drawBlues) ||
      drawBlues.size() != 1)
    return 0;
  int hits = 0;
  for (int red : reds) hits += std::count(drawReds.begin(), drawReds.end(), red) > 0 ? 1 : 0;
  const int blueHit = std::count(blues.begin(), blues.end(), drawBlues[0]) > 0 ? 1 : 0;
  const int size = static_cast<int>(reds.size());
  int64_t yuan = 0;
  for (int k = 0; k <= 6; ++k) {
    // Ways to take k of the hitting reds and fill the other 6 - k places from the missed ones.
    const int64_t ways = lsChoose(hits, k) * lsChoose(size - hits, 6 - k);
    if (ways == 0) continue;
    // At most one chosen blue can match, so the remaining blues are paid at the rate without a
    // blue hit.
    yuan += ways * (blueHit * lsSinglePrizeYuan(k, true) +
                    (static_cast<int64_t>(blues.size()) - blueHit) * lsSinglePrizeYuan(k, false));
  }
  return yuan * 100;
}

// Text that does not parse as a code is returned unchanged.
std::string lotteryDrawText(const std::string& drawCode) {
  std::vector<int> reds, blues;
  if (!lotteryCodeNumbers(drawCode, reds, blues)) return drawCode;
  std::string text;
  for (size_t i = 0; i < reds.size(); ++i) text += (i ? " " : "") + lsDigits(reds[i], 2);
  text += "|";
  for (size_t i = 0; i < blues.size(); ++i) text += (i ? " " : "") + lsDigits(blues[i], 2);
  return text;
}

// ---- The store.

bool PaymentStore::createLotteryTables(const std::string& createdAt) {
  // Schema and seed rows share one transaction, so a failure leaves neither a half-made schema nor
  // a partly seeded history.
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = exec(kLotterySchema);
  // A new file gets the past draws and the demonstration user's past bets.
  Statement drawn(db_, "SELECT COUNT(*) FROM lottery_draws");
  // An empty draw table marks a new file. A file that already has draws is not seeded again.
  const bool fresh = ok && drawn.step() == SQLITE_ROW && drawn.integer(0) == 0;
  if (fresh && createdAt.size() >= 8) {
    const std::chrono::sys_days today{std::chrono::year(std::stoi(createdAt.substr(0, 4))) /
                                      std::chrono::month(static_cast<unsigned>(std::stoi(createdAt.substr(4, 2)))) /
                                      std::chrono::day(static_cast<unsigned>(std::stoi(createdAt.substr(6, 2))))};
    // Starts at yesterday, so today's issue is not drawn by the seeding.
    for (int i = 1; ok && i <= kLsSeededDraws; ++i) {
      const std::string issue = lotteryIssueOfDay(today - std::chrono::days(i));
      Statement insert(db_, "INSERT INTO lottery_draws(issue, code) VALUES (?, ?)");
      ok = insert.bind(1, issue).bind(2, lotteryDrawCode(issue)).step() == SQLITE_DONE;
    }
    Statement demo(db_, "SELECT customer_id FROM users WHERE mobile_no = ?");
    // Without the demonstration user the id stays empty and the bets are skipped, while the draws
    // are still committed.
    const std::string customerId = demo.bind(1, std::string(kDemoMobileNo)).step() == SQLITE_ROW ? demo.text(0) : "";
    for (int i = 1; ok && !customerId.empty() && i <= kLsSeededBets; ++i) {
      const std::chrono::sys_days day = today - std::chrono::days(i);
      const std::string issue = lotteryIssueOfDay(day);
      std::vector<int> drawReds, drawBlues;
      lotteryCodeNumbers(lotteryDrawCode(issue), drawReds, drawBlues);
      std::vector<int> missed;
      for (int n = 1; n <= 33; ++n)
        if (std::find(drawReds.begin(), drawReds.end(), n) == drawReds.end()) missed.push_back(n);
      // Bets 1, 4 and 7 win (4 reds and the blue; 3 reds and the blue, twice; the blue
      // alone), bet 2 is void, bet 3 a lost compound bet of 7 reds; the rest lose.
      const int hits = i == 1 ? 4 : i == 4 ? 3 : 0;
      const int size = i == 3 ? 7 : 6;
      // The wanted hits come from the front of the drawn reds and the rest from numbers not drawn,
      // so the hit count is exact.
      std::vector<int> reds(drawReds.begin(), drawReds.begin() + hits);
      reds.insert(reds.end(), missed.begin(), missed.begin() + (size - hits));
      std::sort(reds.begin(), reds.end());
      // The losing blue is the next number, wrapping 16 to 1, so it stays in range and differs
      // from the drawn one.
      const int blue = i == 1 || i == 4 || i == 7 ? drawBlues[0] : drawBlues[0] % 16 + 1;
      LotteryBetRecord bet;
      // The "D" keeps these ids apart from those of saveLotteryBet, which have only digits after
      // the issue.
      bet.messageId = "LT" + issue + "D" + lsDigits(i, 2);
      bet.customerId = customerId;
      bet.issue = issue;
      bet.salesEnd = lotteryStamp(day, kLotterySalesEndSeconds);
      bet.timesCount = i == 4 ? 2 : 1;
      bet.status = i == 2 ? "2" : "1";
      bet.orderId = "L" + issue + lsDigits(i, 2);
      // From 10:01 on the issue's own day, well before its sales close.
      bet.paidAt = lotteryStamp(day, 10 * 3600 + i * 60);
      // Marked settled so that drawLottery leaves these bets alone. Their awards are recorded here
      // without a credit to the account.
      bet.settled = true;
      LotteryBetLine line;
      line.code = lsCodeOf(reds, {blue});
      line.investCount = lotteryBetCount(size, 1);
      line.saleId = line.investCount > 1 ? "1" : "0";
      line.moneyFen = line.investCount * 200;
      // Bet 1 wins 20000 fen, bet 4 wins 1000 x 2 = 2000 and bet 7 wins 500.
      line.awardFen = bet.status == "2" ? 0 : lotteryLinePrizeFen(line.code, lotteryDrawCode(issue)) * bet.timesCount;
      line.awardStatus = line.awardFen > 0 ? "1" : "0";
      bet.awardFen = line.awardFen;
      // The line's money is for multiple 1 and the bet's total includes the multiple. Bet 3 costs
      // 7 x 200 = 1400 fen.
      bet.totalFen = line.moneyFen * bet.timesCount;
      bet.lines.push_back(line);
      ok = insertLotteryBet(bet);
    }
  }
  return endLotteryTransaction(ok);
}

// Ends the transaction its callers opened: commits if all went well, otherwise, or if the commit
// fails, rolls back and returns false.
bool PaymentStore::endLotteryTransaction(bool ok) {
  if (ok && exec("COMMIT")) return true;
  // Kept aside because the ROLLBACK may overwrite lastError_, and the caller should see the first
  // failure.
  std::string reason = lastError_;
  exec("ROLLBACK");
  lastError_ = reason;
  return false;
}

// Opens no transaction itself. Callers hold one, so that a failed line also takes back the bet row
// and the lines before it.
bool PaymentStore::insertLotteryBet(const LotteryBetRecord& bet) {
  Statement insert(db_,
                   "INSERT INTO lottery_bets(message_id, customer_id, issue, sales_end, total_fen, times_count, "
                   "status, order_id, paid_at, settled, award_fen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, bet.messageId).bind(2, bet.customerId).bind(3, bet.issue).bind(4, bet.salesEnd);
  insert.bind(5, bet.totalFen).bind(6, bet.timesCount).bind(7, bet.status).bind(8, bet.orderId);
  insert.bind(9, bet.paidAt).bind(10, int64_t{bet.settled ? 1 : 0}).bind(11, bet.awardFen);
  if (insert.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  for (size_t i = 0; i < bet.lines.size(); ++i) {
    const LotteryBetLine& line = bet.lines[i];
    Statement add(db_,
                  "INSERT INTO lottery_bet_lines(message_id, line_no, code, sale_id, invest_count, money_fen, "
                  "award_status, award_fen) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // The line number is the index in the vector, from 0; drawLottery finds a line's row again by
    // that index.
    add.bind(1, bet.messageId).bind(2, static_cast<int64_t>(i)).bind(3, line.code).bind(4, line.saleId);
    add.bind(5, line.investCount).bind(6, line.moneyFen).bind(7, line.awardStatus).bind(8, line.awardFen);
    if (add.step() != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

// Works on its own copy: the message id, status and settled flag are set here whatever the caller
// passed, and the other fields are stored as given.
std::optional<std::string> PaymentStore::saveLotteryBet(LotteryBetRecord bet) {
  // Taking the write lock before MAX(id) is read keeps another connection from arriving at the
  // same number.
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  Statement next(db_, "SELECT COALESCE(MAX(id), 0) + 1 FROM lottery_bets");
  bool ok = next.step() == SQLITE_ROW;
  if (ok) {
    bet.messageId = "LT" + bet.issue + lsDigits(next.integer(0), 8);
    bet.status = "0";
    bet.settled = false;
    ok = insertLotteryBet(bet);
  }
  if (!endLotteryTransaction(ok)) return std::nullopt;
  return bet.messageId;
}

// Gives nothing both for an unknown id and for a failed read.
std::optional<LotteryBetRecord> PaymentStore::lotteryBet(const std::string& messageId) {
  Statement select(db_,
                   "SELECT message_id, customer_id, issue, sales_end, total_fen, times_count, status, order_id, "
                   "paid_at, settled, award_fen FROM lottery_bets WHERE message_id = ?");
  if (select.bind(1, messageId).step() != SQLITE_ROW) return std::nullopt;
  LotteryBetRecord bet;
  bet.messageId = select.text(0);
  bet.customerId = select.text(1);
  bet.issue = select.text(2);
  bet.salesEnd = select.text(3);
  bet.totalFen = select.integer(4);
  bet.timesCount = select.integer(5);
  bet.status = select.text(6);
  bet.orderId = select.text(7);
  bet.paidAt = select.text(8);
  bet.settled = select.integer(9) != 0;
  bet.awardFen = select.integer(10);
  // Ordered by line number, so that positions in the vector match line_no when drawLottery updates
  // the lines.
  Statement lines(db_,
                  "SELECT code, sale_id, invest_count, money_fen, award_status, award_fen FROM lottery_bet_lines "
                  "WHERE message_id = ? ORDER BY line_no");
  lines.bind(1, messageId);
  while (lines.step() == SQLITE_ROW) {
    bet.lines.push_back({lines.text(0), lines.text(1), lines.integer(2), lines.integer(3), lines.text(4),
                         lines.integer(5)});
  }
  return bet;
}

std::optional<LotteryPage<LotteryBetRecord>> PaymentStore::lotteryBets(const std::string& customerId, int64_t offset,
                                                                       int pageSize) {
  Statement select(db_,
                   "SELECT message_id FROM lottery_bets WHERE customer_id = ? AND status IN ('1', '2') "
                   "ORDER BY paid_at DESC, id DESC LIMIT ? OFFSET ?");
  // One row more than the page is asked for; its presence shows that another page follows. Unpaid
  // bets are left out by the query, and id orders bets paid in the same second.
  select.bind(1, customerId).bind(2, int64_t{pageSize} + 1).bind(3, offset);
  std::vector<std::string> ids;
  int step = SQLITE_ROW;
  while ((step = select.step()) == SQLITE_ROW) ids.push_back(select.text(0));
  if (step != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  LotteryPage<LotteryBetRecord> page;
  page.last = ids.size() <= static_cast<size_t>(pageSize);
  // The extra row only answers the question of a further page and belongs to the next one.
  if (!page.last) ids.pop_back();
  for (const std::string& id : ids) {
    std::optional<LotteryBetRecord> bet = lotteryBet(id);
    // A bet that cannot be loaded fails the whole page instead of shortening it.
    if (!bet) return std::nullopt;
    page.rows.push_back(std::move(*bet));
  }
  return page;
}

std::optional<LotteryPage<LotteryDraw>> PaymentStore::lotteryDraws(int64_t offset, int pageSize) {
  Statement select(db_, "SELECT issue, code FROM lottery_draws ORDER BY issue DESC LIMIT ? OFFSET ?");
  // Asks for one row beyond the page, as lotteryBets does, to set page.last.
  select.bind(1, int64_t{pageSize} + 1).bind(2, offset);
  LotteryPage<LotteryDraw> page;
  int step = SQLITE_ROW;
  while ((step = select.step()) == SQLITE_ROW) page.rows.push_back({select.text(0), select.text(1)});
  if (step != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  page.last = page.rows.size() <= static_cast<size_t>(pageSize);
  if (!page.last) page.rows.pop_back();
  return page;
}

std::optional<std::string> PaymentStore::lastLotteryDraw() {
  Statement select(db_, "SELECT issue FROM lottery_draws ORDER BY issue DESC LIMIT 1");
  const int step = select.step();
  if (step == SQLITE_ROW) return select.text(0);
  // No draw yet is an empty string, while nothing is returned only when the query fails.
  if (step == SQLITE_DONE) return std::string();
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Records the draws and settles their paid bets in a single transaction, so a failure at any bet
// undoes every draw and credit of the call.
bool PaymentStore::drawLottery(const std::vector<LotteryDraw>& draws) {
  if (draws.empty()) return true;
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (const LotteryDraw& draw : draws) {
    if (!ok) break;
    // An issue already drawn keeps its stored numbers, and the repeat is not an error.
    Statement insert(db_, "INSERT OR IGNORE INTO lottery_draws(issue, code) VALUES (?, ?)");
    ok = insert.bind(1, draw.issue).bind(2, draw.code).step() == SQLITE_DONE;
    // The settled flag keeps a repeated draw from crediting a bet twice. Unpaid and void bets are
    // not picked.
    Statement due(db_, "SELECT message_id FROM lottery_bets WHERE issue = ? AND status = '1' AND settled = 0");
    due.bind(1, draw.issue);
    // The ids are collected first, so the updates below do not change rows the query is still
    // walking through.
    std::vector<std::string> ids;
    while (ok && due.step() == SQLITE_ROW) ids.push_back(due.text(0));
    for (const std::string& id : ids) {
      std::optional<LotteryBetRecord> bet = ok ? lotteryBet(id) : std::nullopt;
      if (!bet) {
        ok = false;
        break;
      }
      int64_t total = 0;
      for (size_t i = 0; ok && i < bet->lines.size(); ++i) {
        // The line prize is for multiple 1, so the bet's multiple is applied here.
        const int64_t award = lotteryLinePrizeFen(bet->lines[i].code, draw.code) * bet->timesCount;
        total += award;
        Statement line(db_, "UPDATE lottery_bet_lines SET award_status = ?, award_fen = ? WHERE message_id = ? "
                            "AND line_no = ?");
        line.bind(1, std::string(award > 0 ? "1" : "0")).bind(2, award).bind(3, id).bind(4, static_cast<int64_t>(i));
        ok = line.step() == SQLITE_DONE;
      }
      Statement settled(db_, "UPDATE lottery_bets SET settled = 1, award_fen = ? WHERE message_id = ?");
      ok = ok && settled.bind(1, total).bind(2, id).step() == SQLITE_DONE;
      // The limit applies to the total of the bet, not to each line. A total of 700000 fen is
      // credited; the same lines at multiple 2 make 1400000, which is recorded as the award but
      // not added to the balance.
      if (ok && total > 0 && total < kLotteryBalancePrizeLimitFen) {
        Statement credit(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
        ok = credit.bind(1, total).bind(2, bet->customerId).step() == SQLITE_DONE;
      }
    }
  }
  // Read before the rollback, whose own result would replace SQLite's message.
  if (!ok) lastError_ = sqlite3_errmsg(db_);
  return endLotteryTransaction(ok);
}

SettleResult PaymentStore::settleLotteryBet(const Settlement& settlement) {
  const OrderRecord& order = settlement.payment.order;
  // Orders of other merchants have no bet to settle, so they count as settled at once.
  if (order.merchantId != kLotteryMerchantId) return SettleResult::Settled;
  // Paid once, by its owner, for its total, before its issue's sales close.
  Statement paid(db_,
                 "UPDATE lottery_bets SET status = '1', order_id = ?, paid_at = ? WHERE message_id = ? AND "
                 "customer_id = ? AND status = '0' AND total_fen = ? AND sales_end > ?");
  // The order's description carries the message id of the bet. All conditions sit in the one
  // UPDATE, so checking and marking cannot be separated by another payment. The comparison with
  // sales_end is strict: a payment stamped exactly 19:30:00 is too late.
  paid.bind(1, order.orderId).bind(2, settlement.payment.paidAt).bind(3, order.orderDesc).bind(4, order.customerId);
  paid.bind(5, order.orderAmtFen).bind(6, settlement.payment.paidAt);
  if (paid.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return SettleResult::Failed;
  }
  // One changed row means the bet met every condition; the message id is unique, so there cannot
  // be more.
  if (sqlite3_changes(db_) == 1) return SettleResult::Settled;
  // The UPDATE does not tell which condition failed, so the bet is read again to tell one no
  // longer open for payment from the other refusals.
  std::optional<LotteryBetRecord> bet = lotteryBet(order.orderDesc);
  if (bet && bet->status != "0") return SettleResult::AlreadyPaid;
  // Also reached when the bet is not found, belongs to another customer or has a different total.
  lastError_ = "the bet " + order.orderDesc + " cannot be paid (its issue's sales have closed)";
  return SettleResult::Failed;
}

}  // namespace sim::payment
