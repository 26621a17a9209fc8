#pragma once
// The two trade requests: selling a held scheme order and buying a stock under a
// scheme. Both act for the signed-in member; answers arrive as the API client delivers
// them (on its background queue), or not at all while the client is shut down.
#include "stock/foundation/JQApi.h"

#include <cstdint>
#include <string>

namespace stock {

class JQStockManager final {
public:
  JQStockManager() = default;

  // PUT /mainOrder/<orderId>/sell with quantityOfIntent and priceOfIntent.
  void selloutStockForMainOrder(int64_t orderId, int64_t quantity, double price, JQApiCallback completion);
  // POST /stock/buy with wfdSchemeId, stockMarket, stockCode, stockName, priceOfIntent
  // and quantityOfIntent.
  void buyStockInMarket(int32_t market, const std::string& code, const std::string& name, int64_t quantity,
                        double price, int64_t wfdSchemeId, JQApiCallback completion);

  JQApi& api() { return api_; }

private:
  JQApi api_;
};

}  // namespace stock
