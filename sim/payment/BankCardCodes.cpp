// The bank-card requests of the payment service: the cards a user has bound per
// purpose ("GetBankCardList2", "BankCardUnBind", "BankCardBindTX"), the banks and
// their branches ("GetBankHeadQuarter", "GetBankBranch"), binding a withdrawal card
// ("BankCardBind") and withdrawing the balance to it ("KalvoCash").
#include "sim/payment/BankBranches.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include <nlohmann/json.hpp>

namespace sim::payment {
namespace {

// These codes name refusals a user can run into. Malformed fields are answered with kBadField and
// store failures with kSystemError instead.
inline constexpr ReplyCode kCardNotBound{"2101", "银行卡不存在或已解绑"};
inline constexpr ReplyCode kSettlementCardSet{"2102", "已绑定自动清算卡，无法更换"};
inline constexpr ReplyCode kUnknownBranch{"2103", "开户行支行不存在"};
inline constexpr ReplyCode kBadCardNumber{"2104", "卡号为15位到20位"};
inline constexpr ReplyCode kCardBoundAlready{"2105", "该银行卡已绑定"};
inline constexpr ReplyCode kNoHolderName{"2106", "请先完成实名认证"};
inline constexpr ReplyCode kBadCashAmount{"2107", "提现金额无效"};
inline constexpr ReplyCode kCashOverLimit{"2108", "提现金额超过限额"};
inline constexpr ReplyCode kCashNoFunds{"2109", "可提现余额不足"};
inline constexpr ReplyCode kCashOverDay{"2110", "超出当日实时提现限额"};

// Branches a "GetBankBranch" page holds.
constexpr size_t kBranchesPerPage = 10;
// Limits of one withdrawal, in fen: normal and real-time settlement.
constexpr int64_t kNormalCashLimitFen = 50000000;
// 500000 fen are 5000.00 yuan and the normal limit is 500000.00 yuan. The help pages in
// BankCardStore.cpp quote both figures, so change them together. The daily total of real-time
// withdrawals is a separate limit, kept per user and checked by the store.
constexpr int64_t kRealTimeCashLimitFen = 500000;
// Longest card index a client can send: it must fit a 64-bit integer.
constexpr size_t kMaxCardIdxDigits = 18;

// The same three values as the CHECK on bound_cards.bind_type; a new purpose has to be added in
// both places.
bool knownBindType(const std::string& bindType) { return bindType == "01" || bindType == "02" || bindType == "04"; }

// What a card row calls the card besides its number: the remark, else its last four digits.
std::string bankCardTag(const BoundCardRecord& card) {
  // Card 6222020200000000018 without a remark is tagged "0018". A number under five characters is
  // not cut, and the empty remark is returned. withdraw compares the request's cardTag with this
  // result, so a change here changes which withdrawals are accepted.
  if (!card.remark.empty() || card.accountNo.size() < 5) return card.remark;
  return card.accountNo.substr(card.accountNo.size() - 4);
}

// A bound card stores only its branch id, so the bank, province and city are worked out from that
// id each time. If the id is unknown, those fields are sent empty while branchBankId still carries
// the stored value.
nlohmann::json bankCardRow(const BoundCardRecord& card) {
  std::optional<Branch> branch = branchById(card.branchId);
  std::optional<HeadOffice> bank = branch ? headOffice(branch->headOfficeId) : std::nullopt;
  return {{"cardIdx", std::to_string(card.cardIdx)},
          {"accountNo", card.accountNo},
          {"bankId", bank ? bank->bankId : ""},
          {"bankName", bank ? bank->bankName : ""},
          {"name", card.holderName},
          {"flagInfo", card.flagInfo},
          {"bankProvince", branch ? branch->provinceName : ""},
          {"bankProvinceId", branch ? branch->provinceId : ""},
          {"bankCity", branch ? branch->cityName : ""},
          {"bankCityId", branch ? branch->cityId : ""},
          {"branchBankId", card.branchId},
          {"branchBankName", branch ? branch->name : ""},
          {"remark", card.remark}};
}

std::optional<int64_t> cardIndex(const std::string& text) {
  // Eighteen digits reach at most 999999999999999999, below the 64-bit maximum of about 9.22e18,
  // so stoll cannot go out of range. Leading zeros are accepted: "007" is card 7.
  if (!allDigits(text, 1, kMaxCardIdxDigits)) return std::nullopt;
  return std::stoll(text);
}

}  // namespace

std::string PaymentService::bankCardList(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string bindType = request.field("bindType");
  if (!knownBindType(bindType)) return refuse(request, kBadField, "bindType " + bindType, effects);
  if (!allDigits(request.field("cardNum"), 1, 4) || !allDigits(request.field("cardIdx"), 1, kMaxCardIdxDigits)) {
    return refuse(request, kBadField, "cardNum or cardIdx", effects);
  }
  // An empty optional means the read failed. A user without cards of this purpose gets an empty
  // vector and a normal kOk reply.
  std::optional<std::vector<BoundCardRecord>> cards = store_->boundCards(user.customerId, bindType);
  if (!cards) return refuse(request, kSystemError, "cannot read the cards: " + store_->lastError(), effects);
  // Created explicitly as an array, because a default json value is null and an empty list would
  // be sent as null instead of [].
  nlohmann::json rows = nlohmann::json::array();
  for (const BoundCardRecord& card : *cards) rows.push_back(bankCardRow(card));
  effects.log.push_back("GetBankCardList2 0000 " + user.mobileNo + " " + bindType + " " +
                        std::to_string(cards->size()));
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", rows}})}});
}

std::string PaymentService::unbindBankCard(const ReceivedRequest& request, const UserRecord& user,
                                           Effects& effects) {
  std::optional<int64_t> cardIdx = cardIndex(request.field("cardIdx"));
  if (!cardIdx) return refuse(request, kBadField, "cardIdx " + request.field("cardIdx"), effects);
  // The result has three states: empty when the database failed, false when this user has no such
  // card, true when the row was deleted. Repeating a successful request therefore ends in
  // kCardNotBound. Test the optional before the value inside it.
  std::optional<bool> removed = store_->unbindCard(user.customerId, *cardIdx);
  if (!removed) return refuse(request, kSystemError, "cannot unbind: " + store_->lastError(), effects);
  if (!*removed) return refuse(request, kCardNotBound, "no card " + std::to_string(*cardIdx) + " of the user", effects);
  effects.log.push_back("BankCardUnBind 0000 " + user.mobileNo + " " + std::to_string(*cardIdx));
  return writeReply(request.code, kOk);
}

// Marks one of the user's withdrawal cards as the settlement card. The request names the card by
// number while the store marks by index, so the number is first looked up among the user's "01"
// cards.
std::string PaymentService::bindSettlementCard(const ReceivedRequest& request, const UserRecord& user,
                                               Effects& effects) {
  // The client names the customer in the root's customerId.
  if (request.attribute("customerId") != user.customerId || request.field("mobileNo") != user.mobileNo) {
    return refuse(request, kBadField, "customerId or mobileNo is not the user's", effects);
  }
  std::optional<std::vector<BoundCardRecord>> cards = store_->boundCards(user.customerId, "01");
  if (!cards) return refuse(request, kSystemError, "cannot read the cards: " + store_->lastError(), effects);
  // Points into *cards, so that vector must stay alive and unchanged until the last use of card.
  // At most one entry matches, since a customer can bind a number once per purpose.
  const BoundCardRecord* card = nullptr;
  for (const BoundCardRecord& each : *cards)
    if (each.accountNo == request.field("accountNo")) card = &each;
  if (!card) return refuse(request, kCardNotBound, "accountNo is no withdrawal card of the user", effects);
  std::optional<bool> marked = store_->markSettlementCard(user.customerId, card->cardIdx);
  if (!marked) return refuse(request, kSystemError, "cannot mark: " + store_->lastError(), effects);
  // False here means that some card of the user carries the mark already, even if it is this very
  // card: marking the same card twice is refused the second time.
  if (!*marked) return refuse(request, kSettlementCardSet, "a settlement card is set already", effects);
  effects.log.push_back("BankCardBindTX 0000 " + user.mobileNo + " " + std::to_string(card->cardIdx));
  return writeReply(request.code, kOk);
}

std::string PaymentService::bankHeadQuarters(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  nlohmann::json rows = nlohmann::json::array();
  for (const HeadOffice& bank : headOffices()) rows.push_back({{"bankId", bank.bankId}, {"bankName", bank.bankName}});
  effects.log.push_back("GetBankHeadQuarter 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", rows}})}});
}

std::string PaymentService::bankBranches(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string bankId = request.field("bankId");
  const std::string provinceId = request.field("bankProvinceId");
  const std::string cityId = request.field("bankCityId");
  const std::string condition = request.field("condition");
  const std::string offsetText = request.field("offset");
  if (!headOffice(bankId)) return refuse(request, kBadField, "bankId " + bankId, effects);
  if (!allDigits(provinceId, 6, 6) || !allDigits(cityId, 6, 6)) {
    return refuse(request, kBadField, "bankProvinceId or bankCityId", effects);
  }
  // The limit counts characters, not bytes: "朝阳" is two characters but six bytes in UTF-8. The
  // field has to be present, though it may be empty, which matches every branch.
  std::optional<size_t> keywordLength = characterCount(condition);
  if (!request.hasField("condition") || !keywordLength || *keywordLength > 20) {
    return refuse(request, kBadField, "condition", effects);
  }
  if (!allDigits(offsetText, 1, 6)) return refuse(request, kBadField, "offset " + offsetText, effects);
  // The offset counts rows, not pages. Six digits always fit, so stoul cannot throw.
  const size_t offset = std::stoul(offsetText);
  const std::vector<Branch> branches = branchesOf(bankId, provinceId, cityId, condition);
  nlohmann::json rows = nlohmann::json::array();
  // Bank 105 has 31 branches in Beijing. Offset 20 sends rows 20 to 29 with isLast "0", as 30 is
  // below 31; offset 30 sends the one remaining row with isLast "1". An offset past the end gives
  // no rows and isLast "1". In these rows bankId holds the branch id, which is the value
  // bindBankCard expects in its own bankId field.
  for (size_t i = offset; i < branches.size() && i < offset + kBranchesPerPage; ++i)
    rows.push_back({{"bankName", branches[i].name}, {"bankId", branches[i].branchId}});
  const bool last = offset + kBranchesPerPage >= branches.size();
  effects.log.push_back("GetBankBranch 0000 " + user.mobileNo + " " + bankId + " " + cityId + " from " + offsetText +
                        ": " + std::to_string(rows.size()));
  return writeReply(request.code, kOk,
                    {{"data", dataText({{"resultBean", rows}, {"summary", {{"isLast", last ? "1" : "0"}}}})}});
}

// Binds a withdrawal card, bind type "01", to a branch picked from the branch list. The holder's
// name comes from the user's record and not from the request: customerName for userType "01",
// realName for "00". Only a user whose own userType is "01" may ask for the former.
std::string PaymentService::bindBankCard(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("bankType") != "01") return refuse(request, kBadField, "bankType " + request.field("bankType"), effects);
  const std::string userType = request.field("userType");
  if (userType != "00" && userType != "01") return refuse(request, kBadField, "userType " + userType, effects);
  if (userType == "01" && user.userType != "01") {
    return refuse(request, kBadField, "userType 01 for a user who is no merchant", effects);
  }
  std::optional<Branch> branch = branchById(request.field("bankId"));
  if (!branch) return refuse(request, kUnknownBranch, "bankId " + request.field("bankId"), effects);
  BoundCardRecord card;
  card.customerId = user.customerId;
  card.bindType = "01";
  card.accountNo = request.field("accountNo");
  card.branchId = branch->branchId;
  card.holderName = userType == "01" ? user.customerName : user.realName;
  if (!allDigits(card.accountNo, 15, 20)) return refuse(request, kBadCardNumber, "accountNo length or characters", effects);
  // holder_name is NOT NULL in the table, but an empty string would pass that, so a user without a
  // name has to be stopped here.
  if (card.holderName.empty()) return refuse(request, kNoHolderName, "the user has no name for the card", effects);
  // On Bound the store writes the new index into card.cardIdx, which the log line below uses.
  // Duplicate means this customer has already bound the number as a withdrawal card; another
  // customer may still bind it.
  switch (store_->bindCard(card, stamp())) {
    case BindResult::Duplicate: return refuse(request, kCardBoundAlready, "the card is bound already", effects);
    case BindResult::Failed: return refuse(request, kSystemError, "cannot bind: " + store_->lastError(), effects);
    case BindResult::Bound: break;
  }
  effects.log.push_back("BankCardBind 0000 " + user.mobileNo + " " + maskedCardNo(card.accountNo) + " card " +
                        std::to_string(card.cardIdx));
  return writeReply(request.code, kOk);
}

// Pays out part of the balance to a bound card. The checks run from the form of the fields through
// the password to the card and the amount, so nothing about the user's cards is answered before
// the password holds. The store then decides on the daily limit and the funds, because only its
// transaction sees both at the moment of the debit.
std::string PaymentService::withdraw(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("mobileNo") != user.mobileNo) return refuse(request, kBadField, "mobileNo is not the user's", effects);
  if (request.field("mobileMac").empty()) return refuse(request, kBadField, "no mobileMac", effects);
  const std::string cashType = request.field("cashType");
  if (cashType != "0" && cashType != "1") return refuse(request, kBadField, "cashType " + cashType, effects);
  std::optional<int64_t> amount = parseFen(request.field("cashAmt"));
  if (!amount) return refuse(request, kBadField, "cashAmt " + request.field("cashAmt"), effects);
  std::optional<int64_t> cardIdx = cardIndex(request.field("cardIdx"));
  if (!cardIdx) return refuse(request, kBadField, "cardIdx " + request.field("cardIdx"), effects);

  std::optional<std::string> given = password(request, "password");
  if (!given) return refuse(request, kBadSecretBlock, "password block unreadable or of the wrong layout", effects);
  // passwordRefusal hands back a finished reply when the password does not pass, and it is
  // returned unchanged; an empty result lets the withdrawal go on.
  if (std::optional<std::string> refusal = passwordRefusal(request, user.mobileNo, *given, kWrongPayPassword, effects)) {
    return *refusal;
  }
  std::optional<BoundCardRecord> card = store_->boundCard(user.customerId, *cardIdx);
  // Cards bound for other purposes have indexes in the same table, so the bind type is checked
  // too.
  if (!card || card->bindType != "01") return refuse(request, kCardNotBound, "no withdrawal card " + request.field("cardIdx"), effects);
  // The index alone picks the card; the tag confirms that the request means the same one, for
  // example "0018" for a card ending in those digits.
  if (request.field("cardTag") != bankCardTag(*card)) return refuse(request, kBadField, "cardTag", effects);
  if (*amount <= 0) return refuse(request, kBadCashAmount, "cashAmt 0", effects);
  // The limit itself is allowed: with cashType "1", 500000 fen pass and 500001 are refused.
  if (*amount > (cashType == "1" ? kRealTimeCashLimitFen : kNormalCashLimitFen)) {
    return refuse(request, kCashOverLimit, "cashAmt " + yuanText(*amount) + " for kind " + cashType, effects);
  }
  std::optional<Branch> branch = branchById(card->branchId);
  // A branch id that no longer resolves does not stop the withdrawal; the order and payment are
  // then written with an empty bank name.
  std::optional<HeadOffice> bank = branch ? headOffice(branch->headOfficeId) : std::nullopt;
  WithdrawalRecord withdrawal;
  withdrawal.customerId = user.customerId;
  withdrawal.mobileNo = user.mobileNo;
  withdrawal.card = *card;
  withdrawal.bankName = bank ? bank->bankName : "";
  withdrawal.amountFen = *amount;
  withdrawal.cashType = cashType;
  // Passed along rather than checked here, because the store has to add up the day's earlier
  // real-time withdrawals first. It has no effect for cashType "0".
  withdrawal.realTimeLimitFen = user.dailyCashLimitFen;
  withdrawal.transLogNo = request.field("transLogNo");
  // The store accepts only a 14-character time and takes the first eight characters as the day for
  // the limit and the order number.
  withdrawal.at = stamp();
  switch (store_->withdraw(withdrawal)) {
    case WithdrawResult::NoFunds: return refuse(request, kCashNoFunds, "cash available below " + yuanText(*amount), effects);
    case WithdrawResult::OverDailyLimit: return refuse(request, kCashOverDay, "day's real-time limit", effects);
    case WithdrawResult::Failed: return refuse(request, kSystemError, "cannot withdraw: " + store_->lastError(), effects);
    case WithdrawResult::Done: break;
  }
  effects.log.push_back("KalvoCash 0000 " + user.mobileNo + " " + yuanText(*amount) + " kind " + cashType + " to " +
                        maskedCardNo(card->accountNo));
  // cashAmt goes back in fen, so 100.00 yuan is sent as "10000", while the log line shows the
  // amount through yuanText.
  return writeReply(request.code, kOk, {{"cashAmt", std::to_string(*amount)}, {"tradeDesc", "提款申请已受理"}});
}

}  // namespace sim::payment
