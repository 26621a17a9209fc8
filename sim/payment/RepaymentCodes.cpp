// Credit-card repayment and bank transfer: the repayment ("01") and payee ("02") cards
// a user binds ("GetBindCardList", "BindCreditCard", "DeleteBindCard"), a card's bank by
// its issuer prefix ("QueryCreditInfo"), the two fee tiers of each service
// ("GetRepaymentFees"), the check of the payment SMS code ("CheckVerificationCode"),
// the card-manager web app's order notice ("SendCreditManagerOrderId") and the older
// screens' repayment modes ("SelectCreditDelay"; "GetShoppingCardType" flag "9" is
// answered with the top-up types). A paid order of a tier credits its amount to the
// card it names when that is a test card.
#include "sim/payment/CreditManagerCards.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RepaymentTiers.h"
#include "sim/payment/RequestFields.h"

#include <algorithm>
#include <array>

namespace sim::payment {
namespace {

constexpr const char* kBindMerchantId = "0002000030";
// Wrong identity digits of a card's holder before the guessing user is locked until the
// next day; and wrong digits for one card from all users but its holder together, before
// the card is closed to all but its holder until the next day.
constexpr int kRpyWrongDigits = 5;
constexpr const char* kRpyDigitsUserGuard = "bind-digits-user";
constexpr const char* kRpyDigitsCardGuard = "bind-digits-card";
inline constexpr ReplyCode kRpyDigitsLocked{"1017", "身份证号验证错误次数过多，请明天再试"};
// The payment SMS code, shared with the balance payment.
constexpr const char* kRpyCodePurpose = "KalvoCash";
constexpr int64_t kRpyFastFeeFen = 200;
constexpr int64_t kRpyOwnLimitYuan = 50000;
constexpr int64_t kRpyOtherLimitYuan = 5000;
constexpr int64_t kRpyCheckLimitYuan = 500;
// A checked SMS code lets one order above the check limit be made for as long as the
// code itself lives.
constexpr std::chrono::minutes kRpyCheckedFor{5};

struct RpyIssuer {
  const char* prefix;
  const char* bankName;
  const char* bankId;
};

// Banks by the first six digits of their cards: the test cards' banks and the demo
// credit card's, the demo withdrawal card's and the card-manager web app's cards.
constexpr std::array<RpyIssuer, 7> kRpyIssuers{{
    {"622588", "招商银行", "308"},
    {"625809", "招商银行", "308"},
    {"621700", "中国建设银行", "105"},
    {"622848", "中国农业银行", "103"},
    {"621661", "中国银行", "104"},
    {"622202", "中国工商银行", "102"},
    {"439226", "中信银行", "302"},
}};

std::string rpyWithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

bool rpyTradeCode(const std::string& code) { return code == "01" || code == "02"; }

}  // namespace

const RepaymentTier* repaymentTier(std::string_view merchantId, std::string_view productId) {
  for (const RepaymentTier& tier : kRepaymentTiers)
    if (merchantId == tier.merchantId && productId == tier.productId) return &tier;
  return nullptr;
}

std::optional<CardIssuer> cardIssuer(const std::string& cardNo) {
  const std::string digits = rpyWithoutBlanks(cardNo);
  if (!allDigits(digits, 15, 20)) return std::nullopt;
  for (const RpyIssuer& issuer : kRpyIssuers)
    if (digits.starts_with(issuer.prefix)) return CardIssuer{issuer.bankName, issuer.bankId};
  return std::nullopt;
}

std::string PaymentService::creditInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string number = request.field("accountNo");
  const std::string realName = request.field("realName");
  if (request.field("mobileNo") != user.mobileNo) return refuse(request, kIdentityMismatch, "mobile", effects);
  // A card of the web app that the service knows answers with the service's record.
  if (const CreditManagerCard* card = creditManagerCard(number); card && card->knownToService) {
    if (realName != rpyWithoutBlanks(card->serviceHolder)) return refuse(request, kIdentityMismatch, "holder", effects);
    effects.log.push_back(request.code + " 0000");
    return writeReply(request.code, kOk, {{"bankName", card->bankName}, {"bankId", card->bankId}});
  }
  std::optional<CardIssuer> issuer = cardIssuer(number);
  if (!issuer) return refuse(request, kUnknownCard, "no bank for " + maskedCardNo(number), effects);
  if (realName.empty()) return refuse(request, kBadField, "no realName", effects);
  // A credit card whose holder the service knows must be named by that holder.
  const TestCard* test = testCardByPan(rpyWithoutBlanks(number));
  if (test && !test->holder.empty() && test->holder != realName) {
    return refuse(request, kIdentityMismatch, "holder", effects);
  }
  effects.log.push_back(request.code + " 0000 " + maskedCardNo(number));
  return writeReply(request.code, kOk, {{"bankName", issuer->bankName}, {"bankId", issuer->bankId}});
}

std::string PaymentService::bindCardList(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string tradeCode = request.field("tradeCode");
  if (!rpyTradeCode(tradeCode)) return refuse(request, kBadField, "tradeCode " + tradeCode, effects);
  if (!allDigits(request.field("cardNum"), 1, 3)) return refuse(request, kBadField, "cardNum", effects);
  const size_t most = std::stoul(request.field("cardNum"));
  std::optional<std::vector<RepaymentCardRecord>> cards = store_->repaymentCards(user.customerId, tradeCode);
  if (!cards) return refuse(request, kSystemError, "cannot read the cards: " + store_->lastError(), effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const RepaymentCardRecord& card : *cards) {
    if (rows.size() >= most) break;
    nlohmann::json row = {{"issUsers", card.bankId},   {"bankId", card.bankId},
                          {"bankName", card.bankName}, {"cardNo", card.cardNo},
                          {"cardHolderName", card.holderName}};
    if (!card.customerPid.empty()) row["customerPid"] = card.customerPid;
    rows.push_back(std::move(row));
  }
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " " + tradeCode + " " +
                        std::to_string(rows.size()) + " cards");
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", rows}})}});
}

std::string PaymentService::deleteBindCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string tradeCode = request.field("tradeCode");
  const std::string cardNo = request.field("accountNo");
  if (!rpyTradeCode(tradeCode)) return refuse(request, kBadField, "tradeCode " + tradeCode, effects);
  if (!allDigits(cardNo, 15, 20)) return refuse(request, kBadField, "accountNo", effects);
  std::optional<bool> removed = store_->deleteRepaymentCard(user.customerId, tradeCode, cardNo);
  if (!removed) return refuse(request, kSystemError, "cannot delete: " + store_->lastError(), effects);
  if (!*removed) return refuse(request, kUnknownCard, maskedCardNo(cardNo) + " is not bound", effects);
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " " + tradeCode + " " + maskedCardNo(cardNo));
  return writeReply(request.code, "0000", "删除成功");
}

// Binds the card, or binds it again with the holder's identity digits, which must end
// the identity number of the holder: the user itself when the holder's name is the
// user's own real name, else a registered user of that name (people may share one).
std::string PaymentService::bindCreditCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string tradeCode = request.field("tradeCode");
  const std::string cardNo = request.field("accountNo");
  const std::string holder = request.field("userName");
  if (!rpyTradeCode(tradeCode)) return refuse(request, kBadField, "tradeCode " + tradeCode, effects);
  if (request.field("merchantId") != kBindMerchantId) return refuse(request, kBadField, "merchantId", effects);
  if (!allDigits(request.field("productId"), 10, 10)) return refuse(request, kBadField, "productId", effects);
  if (!allDigits(cardNo, 15, 20)) return refuse(request, kBadField, "accountNo", effects);
  if (holder.empty() || holder.size() > 64) return refuse(request, kBadField, "userName", effects);
  std::optional<CardIssuer> issuer = cardIssuer(cardNo);
  if (!issuer) return refuse(request, kUnknownCard, "no bank for " + maskedCardNo(cardNo), effects);
  const TestCard* test = testCardByPan(cardNo);
  if (tradeCode == "01" && test && !test->holder.empty() && test->holder != holder) {
    return refuse(request, kIdentityMismatch, "the credit card's holder", effects);
  }
  const bool withDigits = request.hasField("customerPid");
  const std::string digits = request.field("customerPid");
  if (withDigits) {
    // Wrong identity digits are counted per user, so that nobody guesses the digits of
    // another's identity. Guesses at one card spread over many users are bounded too,
    // but only for the users other than the card's holder (the user the digits belong
    // to): the holder counts only its own wrong tries, so no one can lock it out.
    const std::string cardKey = store_->cardDigest(cardNo);
    // The holder is found by the user's own record first: another person of the same
    // name registered earlier is not the user.
    const bool holderSelf = !user.realName.empty() && holder == user.realName;
    std::optional<std::vector<UserRecord>> named =
        holderSelf ? std::vector<UserRecord>{user} : store_->usersByRealName(holder);
    if (!named) return refuse(request, kSystemError, "cannot read the users: " + store_->lastError(), effects);
    if (guardLocked(kRpyDigitsUserGuard, user.customerId) ||
        (!holderSelf && guardLocked(kRpyDigitsCardGuard, cardKey))) {
      return refuse(request, kRpyDigitsLocked, "identity digits locked for " + maskedCardNo(cardNo), effects);
    }
    const bool digitsMatch =
        allDigits(digits, 6, 6) && std::any_of(named->begin(), named->end(), [&](const UserRecord& u) {
          return u.certPid.size() >= 6 && u.certPid.ends_with(digits);
        });
    if (!digitsMatch) {
      const int byUser = countWrongTry(kRpyDigitsUserGuard, user.customerId, kRpyWrongDigits, startOfNextDay());
      const int byCard =
          holderSelf ? 0 : countWrongTry(kRpyDigitsCardGuard, cardKey, kRpyWrongDigits, startOfNextDay());
      if (byUser >= kRpyWrongDigits || byCard >= kRpyWrongDigits) {
        return refuse(request, kRpyDigitsLocked, "wrong identity digits, locked", effects);
      }
      return refuse(request, kIdentityMismatch, "identity digits for " + holder, effects);
    }
    clearWrongTries(kRpyDigitsUserGuard, user.customerId);
  }
  RepaymentCardRecord card{user.customerId, tradeCode, cardNo, holder, issuer->bankName, issuer->bankId, digits};
  if (!store_->saveRepaymentCard(card, stamp())) {
    return refuse(request, kSystemError, "cannot bind: " + store_->lastError(), effects);
  }
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " " + tradeCode + " " + maskedCardNo(cardNo) +
                        (withDigits ? " checked" : ""));
  return writeReply(request.code, "0000", "绑定成功");
}

std::string PaymentService::repaymentFees(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string flag = request.field("flag");
  if (flag != "10" && flag != "11") return refuse(request, kBadField, "flag " + flag, effects);
  const std::string cardNo = rpyWithoutBlanks(request.field("accountNo"));
  std::optional<CardIssuer> issuer = cardIssuer(cardNo);
  if (!issuer) return refuse(request, kUnknownCard, "no bank for " + maskedCardNo(cardNo), effects);
  // The holder as bound for the service, else as the service knows the card.
  std::string holder;
  std::optional<std::vector<RepaymentCardRecord>> bound =
      store_->repaymentCards(user.customerId, flag == "10" ? "01" : "02");
  if (!bound) return refuse(request, kSystemError, "cannot read the cards: " + store_->lastError(), effects);
  for (const RepaymentCardRecord& card : *bound)
    if (card.cardNo == cardNo) holder = card.holderName;
  if (holder.empty()) {
    if (const TestCard* test = testCardByPan(cardNo)) holder = test->holder;
    if (const CreditManagerCard* managed = creditManagerCard(cardNo); managed && managed->knownToService)
      holder = rpyWithoutBlanks(managed->serviceHolder);
  }
  const std::string cardHolder = !holder.empty() && holder == user.realName ? "0" : "1";
  nlohmann::json tiers = nlohmann::json::array();
  for (const RepaymentTier& tier : kRepaymentTiers) {
    if (tier.flag != flag || !tier.offered) continue;
    const bool fast = tier.fast;
    tiers.push_back({{"name", tier.name},
                     {"cardHolder", cardHolder},
                     {"limitNum2", std::to_string(kRpyOwnLimitYuan)},
                     {"limitNum3", std::to_string(kRpyOtherLimitYuan)},
                     {"checkLimit", std::to_string(kRpyCheckLimitYuan)},
                     {"selfLimit", "本人卡单笔限额" + std::to_string(kRpyOwnLimitYuan) + "元"},
                     {"limit", "他人卡单笔限额" + std::to_string(kRpyOtherLimitYuan) + "元"},
                     {"paymentDate", fast ? "实时到账" : "次日到账"},
                     {"activePoundage", fast ? "，手续费" + yuanText(kRpyFastFeeFen) + "元/笔" : "，免手续费"},
                     {"merchantId", tier.merchantId},
                     {"productId", tier.productId},
                     {"bankId", issuer->bankId},
                     {"bankName", issuer->bankName}});
  }
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " flag " + flag + " holder " + cardHolder);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", tiers}})}});
}

std::string PaymentService::checkVerificationCode(const ReceivedRequest& request, const UserRecord& user,
                                                  Effects& effects) {
  if (request.field("mobileNo") != user.mobileNo) return refuse(request, kBadField, "mobileNo is not the user's", effects);
  // The code stays valid for the order and payment it confirms; wrong tries count.
  if (!smsCodeMatches(user.mobileNo, kRpyCodePurpose, request.field("checkCode"))) {
    return refuse(request, kWrongSmsCode, "checkCode does not match the payment code", effects);
  }
  // The check lets the user order one repayment or transfer above the check limit while
  // the code would have been valid.
  checkedPayments_[user.customerId] = now() + kRpyCheckedFor;
  effects.log.push_back(request.code + " 0000 " + user.mobileNo);
  return writeReply(request.code, "0000", "验证成功");
}

std::string PaymentService::creditManagerOrderId(const ReceivedRequest& request, const UserRecord& user,
                                                 Effects& effects) {
  if (request.field("oldOrderId").empty() || request.field("payNo").empty()) {
    return refuse(request, kBadField, "oldOrderId or payNo", effects);
  }
  const std::string orderId = request.field("orderId");
  std::optional<OrderRecord> order = orderId.empty() ? std::nullopt : store_->order(orderId);
  if (!order || order->customerId != user.customerId) return refuse(request, kOrderUnknown, "orderId " + orderId, effects);
  if (order->status != "0") return refuse(request, kOrderPaid, "order " + orderId + " is paid", effects);
  std::optional<int64_t> money = parseFen(request.field("paymentMoney"));
  if (!money || *money != order->orderAmtFen) {
    return refuse(request, kAmountMismatch, "paymentMoney " + request.field("paymentMoney"), effects);
  }
  effects.log.push_back(request.code + " 0000 " + orderId + " for " + request.field("oldOrderId"));
  return writeReply(request.code, kOk);
}

// The older repayment screens' modes: the tiers of the repayment service, fast first.
std::string PaymentService::repaymentModes(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  nlohmann::json modes = nlohmann::json::array();
  for (const RepaymentTier& tier : kRepaymentTiers) {
    if (tier.flag != std::string_view("10")) continue;
    modes.push_back({{"name", tier.name},
                     {"merchantId", tier.merchantId},
                     {"productId", tier.productId},
                     {"gameName", tier.name},
                     {"gameId", ""},
                     {"rate", ""},
                     {"transactionValue", nlohmann::json::array()}});
  }
  effects.log.push_back("GetShoppingCardType 0000 " + user.mobileNo + " flag 9");
  return writeReply(request.code, kOk, {{"data", dataText({{"getRbPassOnInfo", modes}})}});
}

std::string PaymentService::selectCreditDelay(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  const std::string cardNo = request.field("accountNo");
  if (!cardIssuer(cardNo)) return refuse(request, kUnknownCard, "no bank for " + maskedCardNo(cardNo), effects);
  const RepaymentTier* standard = nullptr;
  for (const RepaymentTier& tier : kRepaymentTiers)
    if (tier.flag == std::string_view("10") && !tier.fast && tier.offered) standard = &tier;
  effects.log.push_back(request.code + " 0000 " + user.mobileNo);
  return writeReply(request.code, kOk,
                    {{"data", dataText({{"resultBean", nlohmann::json::array({{{"productId", standard->productId}}})}})}});
}

std::optional<std::string> PaymentService::repaymentOrderRefusal(const ReceivedRequest& request, OrderRecord& order,
                                                                 const UserRecord& user, Effects& effects) {
  const RepaymentTier* tier = repaymentTier(order.merchantId, order.productId);
  if (!tier) return std::nullopt;
  if (order.payTool != "01") return refuse(request, kBadField, "a repayment is paid by card", effects);
  if (!cardIssuer(order.orderDesc)) return refuse(request, kUnknownCard, "orderDesc names no known card", effects);
  // The remark starts with the holder's name; the user's own card has the higher limit.
  const std::string holder = order.orderRemark.substr(0, order.orderRemark.find(','));
  const int64_t limitFen = (holder == user.realName ? kRpyOwnLimitYuan : kRpyOtherLimitYuan) * 100;
  if (order.orderAmtFen > limitFen) {
    return refuse(request, ReplyCode{kBadField.code, "超过单笔限额"},
                  "orderAmt " + std::to_string(order.orderAmtFen) + " over " + std::to_string(limitFen), effects);
  }
  if (order.orderAmtFen > kRpyCheckLimitYuan * 100) {
    auto checked = checkedPayments_.find(user.customerId);
    if (checked == checkedPayments_.end() || now() >= checked->second) {
      return refuse(request, ReplyCode{kWrongSmsCode.code, "请先完成短信验证"},
                    "orderAmt " + std::to_string(order.orderAmtFen) + " above the check limit without a checked code",
                    effects);
    }
    checkedPayments_.erase(checked);
  }
  order.merchantName = tier->merchantName;
  order.realAmtFen = order.orderAmtFen + (tier->fast ? kRpyFastFeeFen : 0);
  // The store keeps no card number in clear: the order names the card masked, and the
  // service remembers the number for crediting the card once the order is paid.
  const std::string masked = maskedCardNo(order.orderDesc);
  order.orderRemark = holder + "," + masked;
  order.orderDesc = masked;
  return std::nullopt;
}

std::string PaymentService::repaymentCreditPan(const OrderRecord& order) {
  if (!repaymentTier(order.merchantId, order.productId)) return "";
  std::optional<std::string> pan = store_->repaymentCard(order.orderId);
  return pan && testCardByPan(*pan) ? *pan : "";
}

}  // namespace sim::payment
