// The partner web shops' requests: "GetOrderMess" answers a movie order's amount in yuan
// (a list of one record under `resultBean`), "GetFarmerOrder" a farm order's figures
// (amount in fen, consignee, the mall's promotion and freight figures). A "RequestOrder"
// of the movie or farm merchant must name an open order of its own shop in the right
// field and ask for its amount in fen (a movie order its whole yuan); paying that order
// marks it paid.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <vector>

namespace sim::payment {
namespace {

std::vector<std::string> pcFields(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('|', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace

std::optional<PartnerOrderRecord> PaymentService::createPartnerOrder(char prefix, PartnerOrderRecord order) {
  std::lock_guard lock(mutex_);
  return store_->createPartnerOrder(prefix, std::move(order));
}

std::optional<PartnerOrderRecord> PaymentService::partnerOrder(const std::string& orderId) {
  std::lock_guard lock(mutex_);
  return store_->partnerOrder(orderId);
}

std::string PaymentService::partnerOrderMessage(const ReceivedRequest& request, const UserRecord& user,
                                                Effects& effects) {
  const bool movie = request.code == "GetOrderMess";
  const std::string id = request.field("oldOrderId");
  if (id.empty()) return refuse(request, kBadField, "no oldOrderId", effects);
  std::optional<PartnerOrderRecord> order = store_->partnerOrder(id);
  // Each request reads its own shop's orders, and only the orderer's.
  if (!order || order->orderId.front() != (movie ? 'M' : 'F') ||
      (!order->mobileNo.empty() && order->mobileNo != user.mobileNo))
    return refuse(request, kOrderUnknown, "partner order " + id, effects);
  effects.log.push_back(request.code + " 0000 " + id);
  if (movie) {
    nlohmann::json record = {{"orderId", order->orderId}, {"amount", yuanText(order->amountFen)},
                             {"status", order->paidOrderId.empty() ? "0" : "1"}};
    return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", nlohmann::json::array({record})}})}});
  }
  nlohmann::json figures = {{"REAL_AMOUNT", std::to_string(order->amountFen)},
                            {"RECIVEMOBILENO", order->receiveMobileNo},
                            {"RECIVEADDS", order->receiveAddress},
                            {"O_RECIVENAME", order->receiveName},
                            {"NX_PROMOTION", order->promotion},
                            {"NX_NOPROMOTION", order->noPromotion},
                            {"NX_FREIGHT", order->freight}};
  return writeReply(request.code, kOk, {{"data", dataText(figures)}});
}

std::optional<std::string> PaymentService::partnerOrderRefusal(const ReceivedRequest& request,
                                                               const OrderRecord& order, Effects& effects) {
  const bool movie = order.merchantId == kMovieMerchantId;
  // Movie: orderDesc "fen|mobile|id"; farm: orderRemark "fen|mobile|id|name|address|fen|…" (nine).
  const std::vector<std::string> fields = pcFields(movie ? order.orderDesc : order.orderRemark);
  const std::string amount = std::to_string(order.orderAmtFen);
  if (fields.size() != (movie ? 3u : 9u) || fields[0] != amount || (!movie && fields[5] != amount))
    return refuse(request, kOrderMismatch, movie ? "orderDesc" : "orderRemark", effects);
  const std::string& id = fields[2];
  std::optional<PartnerOrderRecord> partner = store_->partnerOrder(id);
  if (id.empty() || !partner || id.front() != (movie ? 'M' : 'F'))
    return refuse(request, kOrderUnknown, "partner order " + id, effects);
  if (!partner->paidOrderId.empty()) return refuse(request, kOrderPaid, "partner order " + id, effects);
  // A movie order is asked for by its whole yuan (35.50 yuan as 3500 fen); a farm order
  // by its exact fen.
  const bool amountMatches = partner->amountFen == order.orderAmtFen ||
                             (movie && wholeYuanOf(partner->amountFen) == order.orderAmtFen);
  if (!amountMatches)
    return refuse(request, kAmountMismatch,
                  "partner order " + id + " is " + std::to_string(partner->amountFen) + ", not " + amount, effects);
  return std::nullopt;
}

}  // namespace sim::payment
