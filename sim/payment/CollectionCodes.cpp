// Face-to-face collection: the kinds of collection ("GetMerchantType"), the merchants
// of a kind ("GetMerchantInfo") and the user's collection reasons ("VxCollecReasonAdd",
// "VxCollecReasonUpd"). The order itself is an ordinary "RequestOrder" of the
// collection merchant, paid by card.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

namespace sim::payment {
namespace {

// A reason is a short note; longer texts are refused.
constexpr size_t kMaxReasonBytes = 300;

// Takes plain digits only, without sign or spaces; "007" gives 7. Eighteen digits reach at most
// 999999999999999999, which fits int64_t, so the sum below cannot overflow, while nineteen digits
// could.
std::optional<int64_t> reasonNumber(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string PaymentService::merchantTypes(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  nlohmann::json list = nlohmann::json::array();
  for (const CollectionType& type : collectionTypes()) {
    list.push_back({{"merchantType", type.merchantType},
                    {"merchantValue", type.merchantValue},
                    {"merchantId", type.merchantId},
                    {"productId", type.productId}});
  }
  effects.log.push_back("GetMerchantType 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", list}})}});
}

std::string PaymentService::merchantInfo(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string typeId = request.field("merchantTypeId");
  std::vector<CollectionMerchant> merchants = collectionMerchants(typeId);
  // No merchants is taken to mean an unknown type, so a type that exists but has none would be
  // refused as well, not answered with an empty list.
  if (merchants.empty()) return refuse(request, kUnknownMerchantType, "merchantTypeId " + typeId, effects);
  nlohmann::json list = nlohmann::json::array();
  for (const CollectionMerchant& merchant : merchants) {
    list.push_back({{"merchantTypeId", merchant.merchantTypeId}, {"merchantName", merchant.merchantName}});
  }
  effects.log.push_back("GetMerchantInfo 0000 " + user.mobileNo + " " + typeId);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", list}})}});
}

// Serves both reason codes: the text and status are checked alike, then VxCollecReasonAdd stores a
// new reason and any other code is handled as a change. The owner is the customerId of the user
// record, not a field of the request.
std::string PaymentService::collectionReason(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  const std::string reason = request.field("reason");
  const std::string status = request.field("status");
  // The limit counts bytes, not characters: a common Chinese character takes three in UTF-8, so
  // about 100 fit.
  if (reason.empty() || reason.size() > kMaxReasonBytes) {
    // Keeps the code of kBadField but carries its own text, which asks for the collection note.
    return refuse(request, ReplyCode{kBadField.code, "请输入收款说明"}, "reason empty or too long", effects);
  }
  if (status != "00" && status != "01") return refuse(request, kBadField, "status " + status, effects);
  if (request.code == "VxCollecReasonAdd") {
    std::optional<int64_t> id = store_->addCollectionReason(user.customerId, reason, status, stamp());
    if (!id) return refuse(request, kSystemError, "cannot store the reason: " + store_->lastError(), effects);
    effects.log.push_back("VxCollecReasonAdd 0000 " + user.mobileNo + " reason " + std::to_string(*id));
    return writeReply(request.code, kOk, {{"reasonId", std::to_string(*id)}});
  }
  std::optional<int64_t> id = reasonNumber(request.field("reasonId"));
  // Three outcomes: no value when the store failed, false when no reason was changed, true when
  // one was. A reasonId that is not a number becomes false without asking the store, so "abc" is
  // answered as an unknown reason and not as a system error.
  std::optional<bool> changed =
      id ? store_->updateCollectionReason(user.customerId, *id, reason, status, stamp()) : std::optional<bool>(false);
  if (!changed) return refuse(request, kSystemError, "cannot change the reason: " + store_->lastError(), effects);
  if (!*changed) return refuse(request, kReasonUnknown, "reasonId " + request.field("reasonId"), effects);
  // The id is certain to be set here, because without one changed holds false and the function has
  // already returned.
  effects.log.push_back("VxCollecReasonUpd 0000 " + user.mobileNo + " reason " + std::to_string(*id));
  return writeReply(request.code, kOk, {{"reasonId", std::to_string(*id)}});
}

}  // namespace sim::payment
