#pragma once
// The simulated service's wealth products: the catalogue with what is still open, the
// customers that applied for the service, their investments with the repayment each
// brings at its end date, and the red envelope an investment in an envelope product
// earns. The caller serialises access and keeps the book's state in its store.
// Amounts are integer fen; dates are yyyyMMdd on the service's clock (China time).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <deque>
#include <vector>

namespace sim::payment {

inline constexpr const char* kWealthMerchantId = "9175213499";
inline constexpr const char* kWealthProductId = "0000000001";
inline constexpr const char* kWealthEnvelopeMerchantId = "3835896754";
// The daily end of every product's sale, seconds after midnight China time.
inline constexpr int64_t kWealthSaleEndSeconds = 22 * 3600;

struct WealthProduct {
  std::string productId;
  std::string name;
  int64_t rate = 0;  // hundredths of a percent a year
  std::string productType;
  std::string termType;  // "M" months, "D" days
  std::string minTerm;
  std::string maxTerm;
  int64_t startPriceFen = 0;
  int64_t priceFen = 0;
  int64_t surplusFen = 0;
  int saleRatio = 0;  // percent sold as the service states it
  std::string redPacketFlag;
  std::string pdesc;
  std::string timesDesc;
  bool soldOut() const { return surplusFen <= 0; }
  // Days the money is held: months of 30 days; nothing for a term that is a range.
  std::optional<int64_t> days() const;
};

struct WealthInvestment {
  std::string orderId;
  std::string customerId;
  std::string mobileNo;      // the buyer's login name, by which investments are found
  std::string customerName;  // the buyer's real name
  std::string customerType;  // "00" individual, "01" merchant
  std::string productId;
  int64_t amountFen = 0;
  int64_t incomeFen = 0;
  std::string tradeDate;  // yyyyMMdd
  std::string endDate;    // yyyyMMdd: principal and income are repaid on this day
  std::string paidAt;      // yyyyMMddHHmmss
  bool repaid = false;
  std::string repaidAt;  // yyyyMMddHHmmss
};

// A user's wealth card: status "1" bound, "2" a change under review (the new card then
// waits in pending until its review time).
struct WealthCard {
  std::string bankId;  // head office
  std::string branchId;
  std::string cardNo;
  std::string status = "1";
  std::string statusDesc = "已绑定";
};

// The envelope an investment earned: offered once, then ordered and paid from the
// service's promotion funds, then opened by five passwords.
struct WealthEnvelope {
  std::string investmentOrderId;
  int64_t redMoneyFen = 0;
  std::string envelopeOrderId;  // "" until ordered
  bool paid = false;
  std::vector<std::string> keys;
};

// Income of an amount held for a number of days at a rate: a day less than the term
// earns, on a 365-day year, cut down to whole fen; never below zero.
int64_t wealthIncomeFen(int64_t amountFen, int64_t rate, int64_t days);
// yyyyMMdd plus a number of days.
std::string wealthAddDays(const std::string& date, int64_t days);

class WealthBook final {
public:
  WealthBook();

  const std::vector<WealthProduct>& products() const { return products_; }
  WealthProduct* product(const std::string& productId);

  bool hasApplied(const std::string& mobileNo) const { return applied_.count(mobileNo) != 0; }
  void apply(const std::string& mobileNo) { applied_.insert(mobileNo); }

  // The investment an order paid, with its income and end date; lowers what is open.
  // Nothing when the product cannot take the amount (the caller checked before paying).
  std::optional<WealthInvestment> invest(WealthInvestment investment);
  std::vector<WealthInvestment> investmentsOf(const std::string& mobileNo) const;
  std::vector<WealthInvestment> buyersOf(const std::string& productId) const;
  const WealthInvestment* investment(const std::string& orderId) const;
  // The investments of the user whose end date has come and that are not repaid
  // yet; markRepaid records the repayment.
  std::vector<WealthInvestment> dueRepayments(const std::string& mobileNo, const std::string& today) const;
  void markRepaid(const std::string& orderId, const std::string& at);

  // The user's wealth card; a change whose review time has come is made first.
  std::optional<WealthCard> card(const std::string& mobileNo, int64_t nowMs);
  void setCard(const std::string& mobileNo, WealthCard card) { cards_[mobileNo] = std::move(card); }
  // Puts a change under review: the new card replaces the old at reviewDueMs.
  void requestChange(const std::string& mobileNo, WealthCard newCard, int64_t reviewDueMs);

  WealthEnvelope* envelopeOf(const std::string& investmentOrderId);
  WealthEnvelope* envelopeByOrder(const std::string& envelopeOrderId);
  WealthEnvelope& addEnvelope(WealthEnvelope envelope);

  // The book's changing state as JSON (WealthState.cpp), card numbers through seal; the
  // book made again from such a state, card numbers through open (false, the book
  // unchanged, when the state does not read).
  using Seal = std::function<std::string(const std::string&)>;
  using Open = std::function<std::optional<std::string>(const std::string&)>;
  nlohmann::json state(const Seal& seal) const;
  bool restore(const nlohmann::json& state, const Open& open);

private:
  std::vector<WealthProduct> products_;
  std::set<std::string> applied_;
  std::deque<WealthInvestment> investments_;
  std::deque<WealthEnvelope> envelopes_;
  std::map<std::string, WealthCard> cards_;
  std::map<std::string, std::pair<WealthCard, int64_t>> changes_;  // the new card and its review time
};

}  // namespace sim::payment
