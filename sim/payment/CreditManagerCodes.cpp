// The credit-card manager web app's requests: "GetCreditManagerToken" gives the signed-in
// user a token for the web app when the app's id and secret are right; "GetCreditCardInfo"
// answers a card the service knows (its number and the holder as the service records
// them), else "无法识别的银行卡". "QueryCreditInfo" (RepaymentCodes.cpp) answers a
// known card from the service's record.
#include "sim/payment/CreditManagerCards.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace sim::payment {
namespace {

std::string cmcWithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

std::string creditManagerToken(const std::string& secret, const std::string& appId, const std::string& customerId) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const std::string message = appId + "|" + customerId;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), md, &length);
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), md, static_cast<int>(length));
  out.resize(static_cast<size_t>(n));
  // A 32-byte digest ends in one "="; the prefix makes sure "+" and "/" are there too.
  return "cm+/" + out;
}

const CreditManagerCard* creditManagerCard(const std::string& cardNumber) {
  const std::string wanted = cmcWithoutBlanks(cardNumber);
  if (wanted.empty()) return nullptr;
  for (const auto& card : kCreditManagerCards)
    if (cmcWithoutBlanks(card.cardNumber) == wanted) return &card;
  return nullptr;
}

std::string PaymentService::creditManagerToken(const ReceivedRequest& request, const UserRecord& user,
                                               Effects& effects) {
  if (request.field("appId") != options_.creditManagerAppId || request.field("secret") != options_.creditManagerSecret)
    return refuse(request, kBadField, "appId or secret", effects);
  if (request.field("grantType") != "client_credential") return refuse(request, kBadField, "grantType", effects);
  const std::string token =
      payment::creditManagerToken(options_.creditManagerSecret, options_.creditManagerAppId, user.customerId);
  effects.log.push_back(request.code + " 0000 " + user.customerId);
  return writeReply(request.code, kOk, {{"data", dataText({{"accessToken", token}, {"expiresIn", 7200}})}});
}

std::string PaymentService::creditCardInfo(const ReceivedRequest& request, const UserRecord&, Effects& effects) {
  const std::string number = request.field("cardNo");
  if (number.empty() || request.field("userName").empty())
    return refuse(request, kBadField, "no cardNo or userName", effects);
  const CreditManagerCard* card = creditManagerCard(number);
  if (!card || !card->knownToService ||
      cmcWithoutBlanks(card->serviceHolder) != cmcWithoutBlanks(request.field("userName")))
    return refuse(request, kUnknownCard, "credit card not known", effects);
  effects.log.push_back(request.code + " 0000");
  return writeReply(request.code, kOk, {{"cardNo", card->cardNumber}, {"userName", card->serviceHolder}});
}

}  // namespace sim::payment
