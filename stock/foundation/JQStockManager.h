#pragma once
// The two trade requests: selling a held scheme order and buying a stock under a
// scheme. Both act for the signed-in member; answers arrive as the API client delivers
// them (on its background queue), or not at all while the client is shut down.
#include "stock/foundation/JQApi.h"

#include <cstdint>
#include <string>

namespace stock {

// What the sale's screens say when the answer to a sale was lost, while they look the
// order up; when the lookup got no answer either (and its alert); and when the order is
// still held (the sale may yet arrive: not known, being checked).
inline constexpr const char* kJQSellCheckingText = "卖出结果未知，正在查询订单状态...";
inline constexpr const char* kJQSellUnknownText = "卖出结果未知，请勿重复卖出，稍后再查看订单";
inline constexpr const char* kJQSellUnknownTitle = "卖出结果未知";
inline constexpr const char* kJQSellUnknownMessage =
    "暂时无法确认本次卖出是否成功，请勿重复卖出。可稍后再次卖出（先查询订单），或在订单详情中查看。";
// The same alert on the order's detail, where the person already is: the detail shows
// the order as its lookups find it, and the holdings list shows it too.
inline constexpr const char* kJQSellUnknownMessageOnDetail =
    "暂时无法确认本次卖出是否成功，请勿重复卖出。可稍后再次卖出（先查询订单），或在“当前交易”中查看。";
inline constexpr const char* kJQSellNotFoundYetText = "订单暂未显示本次卖出，结果核实中，请勿重复卖出";
// When a lookup finds a sale in doubt taken by the partner.
inline constexpr const char* kJQSellFoundMadeText = "已查到本次卖出已受理，请勿重复卖出";
// The same for a buy; what is said, and the alert, when the buy's lookup got no answer
// either; and when the holdings do not show it yet (not known, being checked).
inline constexpr const char* kJQBuyCheckingText = "买入结果未知，正在查询持仓...";
inline constexpr const char* kJQBuyUnknownText = "买入结果未知，请勿重复买入，稍后在交易中查看持仓";
inline constexpr const char* kJQBuyUnknownTitle = "买入结果未知";
inline constexpr const char* kJQBuyUnknownMessage =
    "暂时无法确认本次买入是否成功，请勿重复买入。可稍后再次确认买入（先查询持仓），或在“当前交易”中查看。";
inline constexpr const char* kJQBuyNotFoundYetText = "持仓中暂未查到本次买入，结果核实中，请勿重复买入";
// While the buy not shown may still arrive (the partner would buy again): "%s" is the
// time after which a new buy may go. After it, still not shown.
inline constexpr const char* kJQBuyStillArrivingText = "持仓中暂未查到该笔买入，结果核实中，请勿重复买入；%s后仍未查到可再次买入";
inline constexpr const char* kJQBuyNotArrivedText = "持仓中仍未查到该笔买入，可再次确认买入";
// When the buy in doubt turns out made as another is confirmed: that one is not sent.
inline constexpr const char* kJQBuyEarlierMadeText = "上一笔买入已成功，本次买入未提交，请在交易中核对持仓后再确认买入";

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
