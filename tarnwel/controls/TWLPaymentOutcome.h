#pragma once
// A payment whose reply was lost on the way: the service may have taken the money or
// not. The paying screen says that the result is not known, looks the order up in the
// service's records (its sales slip, which exists only once the order is paid) and
// then shows paid or not paid. While the records cannot be reached it offers to look
// again or to look later (the person may leave), never to pay again.
#include "tarnwel/service/XRURLResponse.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarnwel {

// The wait view's text while the order is looked up.
inline constexpr const char* kTWLPaymentCheckingText = "支付结果未知，正在查询订单状态...";
// The alert when the lookup got no answer either.
inline constexpr const char* kTWLPaymentUnknownTitle = "支付结果未知";
inline constexpr const char* kTWLPaymentUnknownMessage = "暂时无法确认订单是否已支付，请勿重复支付，稍后重新查询。";
inline constexpr const char* kTWLPaymentCheckAgain = "重新查询";
// Closes that alert: the outcome stays unknown and nothing is sent again.
inline constexpr const char* kTWLPaymentCheckLater = "稍后查看";
// The records say the order has no payment: nothing was taken.
inline constexpr const char* kTWLPaymentNotMadeText = "支付未成功，订单未扣款";
// The service's reply code for an order without a payment.
inline constexpr const char* kTWLOrderUnpaidCode = "2011";

enum class TWLOrderPayment { Paid, NotPaid, Unknown };

// The service's answer to a trace number it has seen before. Every request carries a
// trace number of its own, so this answers a second sending of the same request (the
// connection broke after the first went out and it was sent again): the first one
// arrived, and its reply was lost.
inline constexpr const char* kTWLRepeatedRequestCode = "9994";

// No reply document came back for a request (the connection broke, the reply could
// not be read), or the service says an earlier sending of it arrived: whether the
// service carried it out is not known.
inline bool twlReplyLost(const XRURLResponse& reply) {
  return !reply.status || reply.value("respCode") == kTWLRepeatedRequestCode;
}

// The order's state from the reply of its lookup (GetSignSalesSlipInfo).
TWLOrderPayment twlOrderPaymentFrom(const XRURLResponse& reply);

// What the success screen says of an order the records show paid, its reply (with the
// service's own words) having been lost: "支付成功，金额10.50元" for 1050 fen.
std::string twlPaidFromRecordsText(int64_t realAmtFen);

// Shows the alert of an order whose state is still not known: "重新查询" calls
// lookAgain, "稍后查看" closes it.
void twlShowPaymentUnknown(std::function<void()> lookAgain);
// The same with a title and message of the caller's.
void twlShowOutcomeUnknown(const std::string& title, const std::string& message, std::function<void()> lookAgain);

}  // namespace tarnwel
