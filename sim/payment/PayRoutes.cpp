// How each kind of order may be paid and whom it pays. An order is paid by card
// ("KalvoCardPay") or from the balance ("KalvoAcctPay") only where its product settles
// that way: a collection, a goods sale, a wealth investment, a repayment or transfer and
// a card payment to a mobile number credit what they pay for only when paid by card; a
// red envelope issues its shares, a payment to a mobile number from the balance and a
// membership fee are taken only from the balance. A payment to a mobile number credits
// the payee's balance in the transaction that debits the payer; so does every order of
// the collection merchant, whose description names the user it pays by mobile number:
// the collector's own number (a face-to-face collection, a top-up of the own balance),
// another user's (a payment to that user, a goods sale of that user's shop).
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RedPackStore.h"
#include "sim/payment/RepaymentTiers.h"
#include "sim/payment/RequestFields.h"
#include "sim/payment/WealthStore.h"

#include <array>
#include <string_view>

namespace sim::payment {
namespace {

enum class Means { Card, Balance };

// Payments to a mobile number: by card (the fee products, the smallest of which also
// tops up the payer's own balance) and from the balance.
constexpr std::array<std::string_view, 4> kCardToMobile{"0001000003", "0001000004", "0001000005", "0001000006"};
constexpr std::string_view kBalanceToMobile = "0002000002";
// The senior authentication's membership fee, taken from the balance.
constexpr std::string_view kMembershipFeeMerchant = "0002000028";

bool cardToMobile(std::string_view merchantId) {
  for (std::string_view id : kCardToMobile)
    if (id == merchantId) return true;
  return false;
}

// The one means an order's product is settled by; nothing when either will do.
std::optional<Means> onlyMeans(const OrderRecord& order) {
  if (isCollectionMerchant(order.merchantId) || order.merchantId == kWealthMerchantId ||
      cardToMobile(order.merchantId) || repaymentTier(order.merchantId, order.productId)) {
    return Means::Card;
  }
  if (order.merchantId == kRedPackNormalMerchantId || order.merchantId == kRedPackLuckyMerchantId ||
      order.merchantId == kBalanceToMobile || order.merchantId == kMembershipFeeMerchant ||
      order.merchantId == kWealthEnvelopeMerchantId) {
    return Means::Balance;
  }
  return std::nullopt;
}

}  // namespace

bool paysMobileNumber(std::string_view merchantId) { return cardToMobile(merchantId) || merchantId == kBalanceToMobile; }

std::optional<std::string> PaymentService::payMeansRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                           Effects& effects) {
  const Means used = request.code == "KalvoCardPay" ? Means::Card : Means::Balance;
  std::optional<Means> only = onlyMeans(order);
  if (!only || *only == used) return std::nullopt;
  return refuse(request, kWrongPayMeans,
                "order " + order.orderId + " of " + order.merchantId + " is paid " +
                    (*only == Means::Card ? "by card" : "from the balance"),
                effects);
}

std::optional<std::string> PaymentService::mobilePaymentRefusal(const ReceivedRequest& request,
                                                                const OrderRecord& order, const UserRecord& user,
                                                                Effects& effects) {
  if (isCollectionMerchant(order.merchantId)) {
    // The receiving account is a registered user's mobile number, the own included.
    if (!validMobile(order.orderDesc)) return refuse(request, kBadMobile, "orderDesc names no mobile number", effects);
    if (!store_->userByMobile(order.orderDesc)) {
      return refuse(request, kMobileUnknown, "orderDesc " + order.orderDesc + " is no user", effects);
    }
    return std::nullopt;
  }
  if (!paysMobileNumber(order.merchantId)) return std::nullopt;
  // The payee is a registered user named by the order's description; from the balance
  // never the payer (by card, the payer's own number is a top-up of the own balance).
  std::optional<UserRecord> payee = validMobile(order.orderDesc) ? store_->userByMobile(order.orderDesc) : std::nullopt;
  if (!payee) return refuse(request, kMobileUnknown, "orderDesc names no registered payee", effects);
  if (order.merchantId == kBalanceToMobile && payee->customerId == user.customerId) {
    return refuse(request, ReplyCode{kBadField.code, "不能向本账户付款"}, "payee is the payer", effects);
  }
  return std::nullopt;
}

void PaymentService::payeeSettlement(const OrderRecord& order, const UserRecord& payer, Settlement& settlement) {
  const bool collection = isCollectionMerchant(order.merchantId);
  if (!collection && !paysMobileNumber(order.merchantId)) return;
  if (order.orderDesc.empty()) return;
  if (order.orderDesc == payer.mobileNo) {
    // A card payment to the own number tops up the own balance by the order amount (a
    // collection is the collector's income); the fee stays with the service.
    if (collection || cardToMobile(order.merchantId)) settlement.creditFen = order.orderAmtFen;
    return;
  }
  std::optional<UserRecord> payee = store_->userByMobile(order.orderDesc);
  if (!payee) return;
  // Paid to another: a service payment for the payer, an income for the payee.
  settlement.payment.kind = collection || cardToMobile(order.merchantId) ? kRecordService : kRecordExpense;
  settlement.creditFen = 0;
  settlement.payeeCustomerId = payee->customerId;
}

}  // namespace sim::payment
