/*
 * Builds the requests that sell a held order and buy a stock, and hands them to the API client
 * together with the caller's completion. The session's token is read at the moment of the call, so
 * the request belongs to whoever is signed in then. Quantity and price go out as given, and the
 * answer goes to the completion unread.
 */
#include "stock/foundation/JQStockManager.h"

#include "stock/foundation/JQSession.h"

namespace stock {

void JQStockManager::selloutStockForMainOrder(int64_t orderId, int64_t quantity, double price,
                                              JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"quantityOfIntent", quantity}, {"priceOfIntent", price}})
                     .build();
  // The sale may have been made even though its answer was lost, so telling the person is left to
  // the caller, whose screens look the order up first.
  api_.put("/mainOrder/" + std::to_string(orderId) + "/sell", request, std::move(completion), JQLostReply::CallerTells);
}

void JQStockManager::buyStockInMarket(int32_t market, const std::string& code, const std::string& name,
                                      int64_t quantity, double price, int64_t wfdSchemeId,
                                      JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"wfdSchemeId", wfdSchemeId},
                            {"stockMarket", market},
                            {"stockCode", code},
                            {"stockName", name},
                            {"priceOfIntent", price},
                            {"quantityOfIntent", quantity}})
                     .build();
  api_.post("/stock/buy", request, std::move(completion), JQLostReply::CallerTells);
}

}  // namespace stock
