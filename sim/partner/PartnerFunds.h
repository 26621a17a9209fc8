#pragma once
// The members' account at the simulated partner beside their balances (which the member
// record keeps, one place for every move of money): the bound bank card, the avatar, the
// bills of every movement and the messages the service sends, and the paths that act on
// them (card binding by SMS code, charges, withdrawals, bills, messages, trade and
// objection records, feedback, avatar).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::partner {

// Bill types of "/fund/trade/orders" and the movement (fundCommand) of each bill.
enum class BillType : int { Charge = 1, Withdrawal = 2, Deposit = 3, Fee = 4, Profit = 5, Loss = 6 };
inline constexpr int kCommandCharge = 1;
inline constexpr int kCommandWithdrawal = 2;
inline constexpr int kCommandFreeze = 5;    // a deposit frozen, a loss taken
inline constexpr int kCommandRelease = 6;   // a deposit released
inline constexpr int kCommandFee = 7;
inline constexpr int kCommandProfit = 8;
// Bill states: 0 under way, 1 done, 2 failed.
inline constexpr int kBillPending = 0;
inline constexpr int kBillDone = 1;
inline constexpr int kBillFailed = 2;

struct FundBill {
  int64_t id = 0;
  BillType type = BillType::Charge;
  int fundCommand = 0;
  std::string name;
  int64_t amountFen = 0;  // never negative; the command gives the direction
  int status = kBillDone;
  int64_t at = 0;  // seconds since the epoch
};

struct MemberMessage {
  int64_t id = 0;
  std::string title;
  std::string summary;
  int64_t at = 0;
};

struct BoundCard {
  int32_t cardId = 0;
  std::string cardNo, bankCode, bankName, province, city, mobile;
};

struct MemberFunds {
  // Kept in the state as it always was; the profile's "stockIncome" is worked out from
  // the held orders at the latest prices instead (PartnerService::holdingsProfitFen).
  int64_t stockIncomeFen = 0;
  int64_t yesterdayIncomeFen = 0;
  int64_t sevenDayIncomeFen = 0;
  int64_t totalIncomeFen = 0;
  std::string mobile;
  std::string idNo;
  std::string realName;
  std::string avatarName;  // the picture served under "/avatars/"; empty without one
  std::optional<BoundCard> card;
  bool charged = false;  // a charge has succeeded: no longer a first charge
  std::vector<FundBill> bills;        // oldest first
  std::vector<MemberMessage> messages;  // oldest first
};

// One bank of the areas list and the cities it serves.
struct SimBank {
  const char* code;
  const char* name;
};
struct SimCity {
  const char* code;
  const char* name;
  std::vector<SimBank> banks;
};
struct SimProvince {
  const char* code;
  const char* name;
  std::vector<SimCity> cities;
};
const std::vector<SimProvince>& simProvinces();

// Amount rules shared by the charge and withdrawal paths.
inline constexpr int64_t kFirstChargeMaxFen = 500000;
inline constexpr int64_t kOnceChargeMaxFen = 2000000;
inline constexpr int64_t kDailyChargeMaxFen = 5000000;
inline constexpr int64_t kMinChargeFen = 1000;
inline constexpr int64_t kWithdrawMaxFen = 5000000;

// A yuan amount with at most two decimals as fen; nothing for a negative, a non-finite
// value or one with a third decimal.
std::optional<int64_t> fundsFenOf(double yuan);

}  // namespace sim::partner
