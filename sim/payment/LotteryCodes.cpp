// The lottery requests: the current issue ("GetLotteryCurrentPeriod"), the draws
// ("GetLotteryAwardNumber"), saving a bet ("SaveLotteryBetOrder"), the check of a
// lottery order ("RequestOrder" for "0004000002"), the user's bets
// ("GetUserLotteryBetRecord"), and the draws that fall due on the service's clock.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include <nlohmann/json.hpp>

namespace sim::payment {
namespace {

// A bet that is missing, belongs to another customer or is no longer in status "0" gets the same
// kLtUnknownBet reply; only the log text tells more.
inline constexpr ReplyCode kLtBadBet{"5201", "投注信息有误"};
inline constexpr ReplyCode kLtClosed{"5202", "本期已截止销售"};
inline constexpr ReplyCode kLtUnknownBet{"5203", "投注订单不存在或已支付"};
inline constexpr ReplyCode kLtWrongAmount{"5204", "订单金额与投注金额不符"};

// Rows per page for both the draws and the user's bets.
constexpr int kLtPageSize = 10;
constexpr size_t kLtMaxGroups = 10;
// Together with 10 groups and a timesCount of at most 99 this bounds a bet's total: 10 * 10000 *
// 99 * 200 fen is 1,980,000,000 fen, far inside int64_t.
constexpr int64_t kLtMaxBetsPerGroup = 10000;
// Issues drawn at once when the clock has moved far: older ones are left undrawn.
constexpr int kLtMaxCatchUpDays = 400;

// Turns the client's 1-based offset into the 0-based one the store takes: "1" gives 0, "11" gives
// 10. The digit check has to come first, because std::stoll throws on text that is no number or is
// out of range. On false the output is left untouched.
bool ltOffset(const std::string& text, int64_t& offset) {
  if (!allDigits(text, 1, 9) || std::stoll(text) < 1) return false;
  offset = std::stoll(text) - 1;
  return true;
}

// A value that is not a JSON string, or is absent, becomes a text that equals no expected value.
// So an investCount sent as the number 7 instead of "7" fails the comparison in
// saveLotteryBetOrder rather than throwing.
std::string ltText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : "\x01"; }

// The open issue at the moment and its sales end; the issue closed last with its end.
struct LtIssues {
  std::string open, openEnd, closed, closedEnd;
};
// There is one issue per China day. From the very second sales end, the open issue is the next
// day's and the closed one is today's; before that they are today's and yesterday's. The order and
// payment checks use the same boundary by refusing when the stamp equals salesEnd.
LtIssues ltIssues(std::chrono::system_clock::time_point moment) {
  int64_t seconds = 0;
  std::chrono::sys_days day = lotteryChinaDay(moment, seconds);
  if (seconds >= kLotterySalesEndSeconds) day += std::chrono::days(1);
  const std::chrono::sys_days before = day - std::chrono::days(1);
  return {lotteryIssueOfDay(day), lotteryStamp(day, kLotterySalesEndSeconds), lotteryIssueOfDay(before),
          lotteryStamp(before, kLotterySalesEndSeconds)};
}

// Builds one bet for the reply, with amounts as decimal fen text. The key spellings,
// "award_ststus" included, are part of the reply's format and must stay as they are.
nlohmann::json ltRecord(const LotteryBetRecord& bet, const std::string& drawCode) {
  nlohmann::json order = {{"orderId", bet.orderId},
                          {"lottery_Id", kLotteryId},
                          {"issue", bet.issue},
                          {"betDate", bet.paidAt},
                          {"orderAmount", std::to_string(bet.totalFen)},
                          {"getOrderStatus", bet.status},
                          {"awardAmt", std::to_string(bet.awardFen)},
                          {"awardNumber", drawCode}};
  nlohmann::json lines = nlohmann::json::array();
  for (const LotteryBetLine& line : bet.lines) {
    // timesCount is kept once per bet and repeated on each line, since saving demands the same
    // value in all groups. A line's own award status shows only when the bet is settled or has
    // status "2"; until then it reads "9".
    lines.push_back({{"code", line.code},
                     {"lotterySaleId", line.saleId},
                     {"invest_count", std::to_string(line.investCount)},
                     {"timesCount", std::to_string(bet.timesCount)},
                     {"award_ststus", bet.settled || bet.status == "2" ? line.awardStatus : "9"}});
  }
  return {{"orderInfo", order}, {"detailInfo", lines}};
}

}  // namespace

// Catches up from the day after the last recorded draw to the latest day whose draw time has
// passed. With the 10th drawn last and the clock on the 13th before draw time, latest is the 12th
// and the issues of the 11th and 12th are drawn. A repeated call then finds day past latest and
// does nothing.
void PaymentService::drawDueLotteryIssues(Effects& effects) {
  int64_t seconds = 0;
  std::chrono::sys_days latest = lotteryChinaDay(now(), seconds);
  if (seconds < kLotteryDrawSeconds) latest -= std::chrono::days(1);
  std::optional<std::string> last = store_->lastLotteryDraw();
  if (!last) return;
  std::optional<std::chrono::sys_days> from = lotteryDayOfIssue(*last);
  // When the last draw's text names no day, only the latest due issue is drawn, not a history
  // before it.
  std::chrono::sys_days day = from ? *from + std::chrono::days(1) : latest;
  // The loop includes both ends, so a run cut short here draws 401 issues.
  if (latest - day > std::chrono::days(kLtMaxCatchUpDays)) day = latest - std::chrono::days(kLtMaxCatchUpDays);
  std::vector<LotteryDraw> draws;
  for (; day <= latest; day += std::chrono::days(1)) {
    const std::string issue = lotteryIssueOfDay(day);
    // userLotteryBetRecord calls lotteryDrawCode again instead of reading the stored draw, so the
    // function must keep giving the same code for an issue, or a user's history would differ from
    // what was drawn.
    draws.push_back({issue, lotteryDrawCode(issue)});
  }
  if (draws.empty()) return;
  if (!store_->drawLottery(draws)) {
    effects.log.push_back("lottery draw failed: " + store_->lastError());
    return;
  }
  effects.log.push_back("lottery drawn: " + draws.back().issue + " " + lotteryDrawText(draws.back().code));
}

std::string PaymentService::lotteryCurrentPeriod(const ReceivedRequest& request, const UserRecord& user,
                                                 Effects& effects) {
  // The clock is read once, so the open and closed issues in the reply always belong together,
  // even at the moment sales end.
  const LtIssues issues = ltIssues(now());
  nlohmann::json entries = nlohmann::json::array();
  entries.push_back({{"lottery_Id", "F3"}, {"issue", issues.open}, {"status", "4"}, {"end_Time", issues.openEnd}});
  entries.push_back(
      {{"lottery_Id", kLotteryId}, {"issue", issues.closed}, {"status", "3"}, {"end_Time", issues.closedEnd}});
  entries.push_back({{"lottery_Id", kLotteryId}, {"issue", issues.open}, {"status", "4"}, {"end_Time", issues.openEnd}});
  effects.log.push_back("GetLotteryCurrentPeriod 0000 " + user.mobileNo + " " + issues.open);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", entries}})}});
}

std::string PaymentService::lotteryAwardNumber(const ReceivedRequest& request, const UserRecord& user,
                                               Effects& effects) {
  if (request.field("lotteryId") != kLotteryId) return refuse(request, kBadField, "lotteryId", effects);
  const std::string flag = request.field("queryFlag");
  int64_t offset = 0;
  if ((flag != "0" && flag != "1") || !ltOffset(request.field("offset"), offset)) {
    return refuse(request, kBadField, "queryFlag or offset", effects);
  }
  // Flag "0" asks for a single row from the start and ignores the offset's value, though the
  // offset must still be well formed. Flag "1" pages through the draws from the offset.
  std::optional<LotteryPage<LotteryDraw>> page = store_->lotteryDraws(flag == "0" ? 0 : offset, flag == "0" ? 1 : kLtPageSize);
  if (!page) return refuse(request, kSystemError, "cannot read the draws: " + store_->lastError(), effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const LotteryDraw& draw : page->rows) {
    rows.push_back({{"lottery_Id", kLotteryId}, {"issue", draw.issue}, {"award_Number", lotteryDrawText(draw.code)}});
  }
  // The single-row query is always reported as the last page, so the client does not ask for more.
  const bool last = flag == "0" || page->last;
  nlohmann::json data = {{"SUMMARY", {{"isLast", last ? "1" : "0"}}}, {"resultBean", {{"TX_RECORD_SET", rows}}}};
  effects.log.push_back("GetLotteryAwardNumber 0000 " + user.mobileNo + " " + flag + " offset " +
                        request.field("offset") + ": " + std::to_string(rows.size()));
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

// Recomputes every count and price from the number codes and only compares the client's figures
// with them; what is saved is the service's own result. One bad group refuses the whole bet, and
// nothing is stored before all checks have passed.
std::string PaymentService::saveLotteryBetOrder(const ReceivedRequest& request, const UserRecord& user,
                                                Effects& effects) {
  if (request.field("lotteryId") != kLotteryId) return refuse(request, kBadField, "lotteryId", effects);
  const LtIssues issues = ltIssues(now());
  if (request.field("issue") != issues.open) {
    return refuse(request, kLtClosed, "issue " + request.field("issue") + " is not the open " + issues.open, effects);
  }
  // With exceptions turned off, malformed JSON yields a discarded value, which is not an array and
  // so is refused below.
  nlohmann::json groups = nlohmann::json::parse(request.field("betData"), nullptr, false);
  if (!groups.is_array() || groups.empty() || groups.size() > kLtMaxGroups) {
    return refuse(request, kLtBadBet, "betData is not 1 to 10 groups", effects);
  }
  LotteryBetRecord bet;
  bet.customerId = user.customerId;
  bet.issue = issues.open;
  bet.salesEnd = issues.openEnd;
  std::string times;
  int64_t bets = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    const nlohmann::json& group = groups[i];
    const std::string where = "group " + std::to_string(i + 1) + ": ";
    if (!group.is_object()) return refuse(request, kLtBadBet, where + "not an object", effects);
    LotteryBetLine line;
    line.code = ltText(group.value("code", nlohmann::json()));
    std::vector<int> reds, blues;
    if (!lotteryCodeNumbers(line.code, reds, blues) || reds.size() < 6 || reds.size() > 16) {
      return refuse(request, kLtBadBet, where + "code " + line.code, effects);
    }
    // The price is 200 fen per bet, before timesCount: a group of 7 bets must state investCount
    // "7" and money "1400". Sale id "0" is for exactly six reds and one blue, "1" for any larger
    // choice.
    line.investCount = lotteryBetCount(static_cast<int>(reds.size()), static_cast<int>(blues.size()));
    line.moneyFen = line.investCount * 200;
    line.saleId = reds.size() == 6 && blues.size() == 1 ? "0" : "1";
    if (line.investCount > kLtMaxBetsPerGroup) return refuse(request, kLtBadBet, where + "over 10 000 bets", effects);
    if (ltText(group.value("investCount", nlohmann::json())) != std::to_string(line.investCount) ||
        ltText(group.value("money", nlohmann::json())) != std::to_string(line.moneyFen) ||
        ltText(group.value("lotterySaleId", nlohmann::json())) != line.saleId ||
        ltText(group.value("investType", nlohmann::json())) != "0") {
      return refuse(request, kLtBadBet, where + "investCount, money, lotterySaleId or investType", effects);
    }
    const std::string groupTimes = ltText(group.value("timesCount", nlohmann::json()));
    // The first group sets the value that the others must repeat; its form is checked once, after
    // the loop.
    if (i > 0 && groupTimes != times) return refuse(request, kLtBadBet, where + "another timesCount", effects);
    times = groupTimes;
    bets += line.investCount;
    bet.lines.push_back(line);
  }
  if (!allDigits(times, 1, 2) || std::stoi(times) < 1) return refuse(request, kLtBadBet, "timesCount " + times, effects);
  bet.timesCount = std::stoi(times);
  // Groups of 1 and 7 bets with timesCount 3 make 8 * 3 * 200 = 4800 fen, which totalAmt must
  // equal exactly.
  bet.totalFen = bets * bet.timesCount * 200;
  std::optional<int64_t> total = parseFen(request.field("totalAmt"));
  if (!total || *total != bet.totalFen) {
    return refuse(request, kLtWrongAmount, "totalAmt " + request.field("totalAmt") + " for " +
                                               std::to_string(bet.totalFen), effects);
  }
  std::optional<std::string> messageId = store_->saveLotteryBet(bet);
  if (!messageId) return refuse(request, kSystemError, "cannot save the bet: " + store_->lastError(), effects);
  effects.log.push_back("SaveLotteryBetOrder 0000 " + user.mobileNo + " " + *messageId + " " + yuanText(bet.totalFen));
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", {{"messageId", *messageId}}}})}});
}

// Returns nothing for other merchants' orders, so they pass untouched. For the lottery, orderDesc
// must name a saved bet of the same customer, still in status "0", and the amount must be that
// bet's total.
std::optional<std::string> PaymentService::lotteryOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                               Effects& effects) {
  if (order.merchantId != kLotteryMerchantId) return std::nullopt;
  std::optional<LotteryBetRecord> bet = store_->lotteryBet(order.orderDesc);
  if (!bet || bet->customerId != order.customerId || bet->status != "0") {
    return refuse(request, kLtUnknownBet, "orderDesc " + order.orderDesc, effects);
  }
  if (order.productId != "0000000000") return refuse(request, kBadField, "productId", effects);
  if (order.orderAmtFen != bet->totalFen) {
    return refuse(request, kLtWrongAmount, "orderAmt for a bet of " + std::to_string(bet->totalFen), effects);
  }
  // This is a text comparison, so stamp() and salesEnd must share one fixed-width format with the
  // largest unit first.
  if (stamp() >= bet->salesEnd) return refuse(request, kLtClosed, "issue " + bet->issue + " closed", effects);
  return std::nullopt;
}

// Repeats the bet and sales-end checks at payment, because the bet's status may have changed or
// sales may have ended since the order was placed. Product and amount are compared only in
// lotteryOrderRefusal.
std::optional<std::string> PaymentService::lotteryPaymentRefusal(const ReceivedRequest& request,
                                                                 const OrderRecord& order, Effects& effects) {
  if (order.merchantId != kLotteryMerchantId) return std::nullopt;
  std::optional<LotteryBetRecord> bet = store_->lotteryBet(order.orderDesc);
  if (!bet || bet->customerId != order.customerId || bet->status != "0") {
    return refuse(request, kLtUnknownBet, "order " + order.orderId + " names no unpaid bet", effects);
  }
  if (stamp() >= bet->salesEnd) return refuse(request, kLtClosed, "issue " + bet->issue + " closed", effects);
  return std::nullopt;
}

std::string PaymentService::userLotteryBetRecord(const ReceivedRequest& request, const UserRecord& user,
                                                 Effects& effects) {
  int64_t offset = 0;
  if (!ltOffset(request.field("offset"), offset)) return refuse(request, kBadField, "offset", effects);
  std::optional<LotteryPage<LotteryBetRecord>> page = store_->lotteryBets(user.customerId, offset, kLtPageSize);
  if (!page) return refuse(request, kSystemError, "cannot read the bets: " + store_->lastError(), effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const LotteryBetRecord& bet : page->rows) {
    std::string drawCode;
    // Other bets keep an empty awardNumber in the reply.
    if (bet.settled && bet.status == "1") drawCode = lotteryDrawCode(bet.issue);
    rows.push_back(ltRecord(bet, drawCode));
  }
  nlohmann::json data = {{"SUMMARY", {{"isLast", page->last ? "1" : "0"}}}, {"resultBean", {{"TX_RECORD_SET", rows}}}};
  effects.log.push_back("GetUserLotteryBetRecord 0000 " + user.mobileNo + " offset " + request.field("offset") + ": " +
                        std::to_string(rows.size()));
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

}  // namespace sim::payment
