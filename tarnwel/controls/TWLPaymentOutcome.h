#pragma once
// A payment whose reply was lost on the way: the service may have taken the money or
// not. The paying screen says that the result is not known, looks the order up in the
// service's records (its sales slip, which exists only once the order is paid) and
// then shows paid or not paid. While the records cannot be reached it offers only to
// look again, never to pay again.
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
// The records say the order has no payment: nothing was taken.
inline constexpr const char* kTWLPaymentNotMadeText = "支付未成功，订单未扣款";
// The service's reply code for an order without a payment.
inline constexpr const char* kTWLOrderUnpaidCode = "2011";

enum class TWLOrderPayment { Paid, NotPaid, Unknown };

// No reply document came back for a request (the connection broke, the reply could
// not be read): whether the service carried it out is not known.
inline bool twlReplyLost(const XRURLResponse& reply) { return !reply.status; }

// The order's state from the reply of its lookup (GetSignSalesSlipInfo).
TWLOrderPayment twlOrderPaymentFrom(const XRURLResponse& reply);

// What the success screen says of an order the records show paid, its reply (with the
// service's own words) having been lost: "支付成功，金额10.50元" for 1050 fen.
std::string twlPaidFromRecordsText(int64_t realAmtFen);

// Shows the alert of an order whose state is still not known; its only button calls
// lookAgain.
void twlShowPaymentUnknown(std::function<void()> lookAgain);

}  // namespace tarnwel
