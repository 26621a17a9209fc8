#pragma once
// The service identities of credit-card repayment and bank transfer: per service
// ("GetRepaymentFees" flag "10" repayment, "11" transfer) a fast tier with a fee and an
// ordinary one without; the older repayment screens' third mode orders under its own
// product. Card banks by issuer prefix.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sim::payment {

struct RepaymentTier {
  const char* flag;
  const char* name;
  const char* merchantId;
  const char* productId;
  const char* merchantName;
  bool fast;
  bool offered;  // one of the two tiers "GetRepaymentFees" lists
};

inline constexpr std::array<RepaymentTier, 5> kRepaymentTiers{{
    {"10", "即时还款", "0002000001", "0000000002", "信用卡还款", true, true},
    {"10", "随心还款", "0002000001", "0000000001", "信用卡还款", false, true},
    {"10", "预约还款", "0002000001", "0000000003", "信用卡还款", false, false},
    {"11", "超级转账", "0002000003", "0000000002", "转账汇款", true, true},
    {"11", "普通转账", "0002000003", "0000000001", "转账汇款", false, true},
}};

// The tier an order's merchant and product name; nullptr for any other order.
const RepaymentTier* repaymentTier(std::string_view merchantId, std::string_view productId);

struct CardIssuer {
  std::string bankName;
  std::string bankId;
};
// The bank of a card number (blanks ignored) of 15 to 20 digits; none for an unknown prefix.
std::optional<CardIssuer> cardIssuer(const std::string& cardNo);

}  // namespace sim::payment
