#pragma once
// The credit-card manager web app's agreement with the payment service: the app's
// credentials (shared with the client's configuration) and the demonstration user's two
// credit cards in the web app, of which the service knows only the first. The service's
// own record writes the holder's name with a blank between family and given name.
#include <string>

namespace sim::payment {

inline constexpr const char* kDefaultCreditManagerAppId = "3f9c0d7e1b2a64c8f5e0d3b7a91c6e42";
inline constexpr const char* kDefaultCreditManagerSecret = "bremsol";

struct CreditManagerCard {
  const char* cardNumber;   // as the web app shows it, in groups of four
  const char* cardName;     // the holder as the web app knows them
  const char* bankName;
  const char* bankId;
  bool knownToService;
  const char* serviceHolder;  // the service's record of the holder
  const char* paymentMoney;   // the bill the web app offers to repay, in yuan
};

inline constexpr CreditManagerCard kCreditManagerCards[] = {
    {"6225 8800 1234 5678", "演示用户", "招商银行", "0308", true, "演示 用户", "356.00"},
    {"4392 2600 8765 4321", "演示用户", "中信银行", "0302", false, "", "88.00"},
};

}  // namespace sim::payment

namespace sim::payment {

// The access token the service issues to a user for the web app, and the web app checks:
// a keyed digest of the app id and the user, in Base64 (so it holds "+", "/" and "=").
std::string creditManagerToken(const std::string& secret, const std::string& appId, const std::string& customerId);
// The card of the web app with this number (blanks ignored); nullptr when none.
const CreditManagerCard* creditManagerCard(const std::string& cardNumber);

}  // namespace sim::payment
