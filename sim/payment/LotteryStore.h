#pragma once
// The double-colour-ball lottery ("F001") the payment store keeps. One issue a day on
// the service's clock (China time): sales close at 19:30, the draw is at 21:15. An
// issue is named by its year and its day of the year ("2026346"). Its winning numbers
// follow from the issue alone. A bet is saved unpaid under a message id, becomes paid
// with its lottery order ("0004000002"), and is settled when its issue is drawn: each
// single bet of its lines wins by the prize table, times the multiple; a prize under
// 10 000 yuan is paid into the balance.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::payment {

inline constexpr const char* kLotteryMerchantId = "0004000002";
inline constexpr const char* kLotteryId = "F001";
// Prizes from this amount on are announced in person and not paid into the balance.
inline constexpr int64_t kLotteryBalancePrizeLimitFen = 1000000;

struct LotteryBetLine {
  std::string code;     // "010203040506|01": reds run together, "|", blues run together
  std::string saleId;   // "0" single bet, "1" compound
  int64_t investCount = 0;
  int64_t moneyFen = 0;
  std::string awardStatus = "9";  // "9" awaiting the draw, "0" not won, "1" won
  int64_t awardFen = 0;
};

struct LotteryBetRecord {
  std::string messageId;  // made by the store
  std::string customerId;
  std::string issue;
  std::string salesEnd;  // yyyyMMddHHmmss: the bet is paid before this or not at all
  int64_t totalFen = 0;
  int64_t timesCount = 1;
  std::string status = "0";  // "0" saved, "1" paid, "2" void
  std::string orderId;       // the paid lottery order
  std::string paidAt;        // yyyyMMddHHmmss
  bool settled = false;
  int64_t awardFen = 0;
  std::vector<LotteryBetLine> lines;
};

struct LotteryDraw {
  std::string issue;
  std::string code;  // as a bet line's code
};

template <class T>
struct LotteryPage {
  std::vector<T> rows;
  bool last = true;
};

// --- The calendar and the rules (pure).
// A day (days since the epoch, China time) and its issue; the day of an issue text.
std::string lotteryIssueOfDay(std::chrono::sys_days day);
std::optional<std::chrono::sys_days> lotteryDayOfIssue(const std::string& issue);
// The China-time day and seconds into it of a moment.
std::chrono::sys_days lotteryChinaDay(std::chrono::system_clock::time_point moment, int64_t& secondsIntoDay);
// The yyyyMMddHHmmss stamp of a China-time day at seconds into it.
std::string lotteryStamp(std::chrono::sys_days day, int64_t secondsIntoDay);
inline constexpr int64_t kLotterySalesEndSeconds = 19 * 3600 + 30 * 60;
inline constexpr int64_t kLotteryDrawSeconds = 21 * 3600 + 15 * 60;
// The winning numbers of an issue: 6 distinct reds, ascending, and one blue.
std::string lotteryDrawCode(const std::string& issue);
// The reds and blues of a code: two-digit numbers, distinct and ascending, 1 to 33 and
// 1 to 16; false for anything else.
bool lotteryCodeNumbers(const std::string& code, std::vector<int>& reds, std::vector<int>& blues);
// Single bets of r reds and b blues (C(r, 6) x b).
int64_t lotteryBetCount(int reds, int blues);
// What a line wins at multiple 1 against the winning code, in fen.
int64_t lotteryLinePrizeFen(const std::string& code, const std::string& drawCode);
// The winning numbers as the draw lists show them: "03 08 15 21 27 33|07".
std::string lotteryDrawText(const std::string& drawCode);

}  // namespace sim::payment
