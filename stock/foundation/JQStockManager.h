#pragma once
// The two trade requests: selling a held scheme order and buying a stock under a
// scheme. Both act for the signed-in member; answers arrive as the API client delivers
// them (on its background queue), or not at all while the client is shut down.
#include "stock/foundation/JQApi.h"

#include <cstdint>
#include <string>

namespace stock {

// What the sale's screens say when the answer to a sale was lost, while they look the
// order up.
inline constexpr const char* kJQSellCheckingText = "卖出结果未知，正在查询订单状态...";
// The same for a buy, and when the buy's lookup got no answer either.
inline constexpr const char* kJQBuyCheckingText = "买入结果未知，正在查询持仓...";
inline constexpr const char* kJQBuyUnknownText = "买入结果未知，请勿重复买入，稍后在交易中查看持仓";
inline constexpr const char* kJQBuyNotMadeText = "买入未成功，余额未扣除";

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
