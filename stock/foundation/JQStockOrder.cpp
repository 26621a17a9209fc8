/*
 * Turns one JSON order object into a JQStockOrder, reading field after field through the jqvalue
 * helpers. No field is checked against another, so an order whose numbers disagree is passed on as
 * sent. Prices for its stock are filled in later through updateCurrentPrice and updateInitPrice.
 */
#include "stock/foundation/JQStockOrder.h"

#include "stock/foundation/JQValue.h"

namespace stock {

JQStockOrder JQStockOrder::parseFromResponse(const nlohmann::json& o) {
  using namespace jqvalue;
  // Where text() finds no text the member becomes an empty string, so these strings alone do not
  // show whether the field was there.
  auto str = [&](const char* key) { return text(field(o, key)).value_or(""); };
  JQStockOrder r;
  r.orderId = longValue(field(o, "orderId"));
  r.stock = JQStock::instanceWithMarket(intValue(field(o, "stockMarket")), str("stockCode"));
  r.stock.stockName = str("stockName");
  r.quantityOfBuy = longValue(field(o, "quantityOfBuy"));
  r.priceOfBuy = doubleValue(field(o, "priceOfBuy"));
  r.assetsOfBuy = doubleValue(field(o, "assetsOfBuy"));
  r.quantityOfHold = longValue(field(o, "quantityOfHold"));
  r.quantityOfGive = longValue(field(o, "quantityOfGive"));
  r.statusOfGive = str("statusOfGive");
  r.quantityOfSell = longValue(field(o, "quantityOfSell"));
  r.priceOfSell = doubleValue(field(o, "priceOfSell"));
  r.amountOfSell = doubleValue(field(o, "amountOfSell"));
  r.amountOfDividends = doubleValue(field(o, "amountOfDividends"));
  r.statusOfDividends = str("statusOfDividends");
  r.terminationTime = str("terminationTime");
  r.terminationDate = str("terminationDate");
  r.sellable = boolValue(field(o, "sellable"));
  r.status = intValue(field(o, "status"));
  r.statusName = str("statusName");
  r.profit = doubleValue(field(o, "profit"));
  r.holdingDays = intValue(field(o, "holdingDays"));
  r.holdingDaysLabel = str("holdingDaysLabel");
  r.margin = longValue(field(o, "margin"));
  r.marginLabel = str("marginLabel");
  r.amount = longValue(field(o, "amount"));
  r.amountLabel = str("amountLabel");
  r.modifyTime = str("modifyTime");
  r.partnerProfit = doubleValue(field(o, "partnerProfit"));
  r.investorProfit = doubleValue(field(o, "investorProfit"));
  r.prompt = str("prompt");
  // Asked of text() itself, because r.prompt is "" both for an empty prompt and for none, and only
  // the second hides the note.
  r.hasPrompt = text(field(o, "prompt")).has_value();
  r.settlementTime = str("settlementTime");
  return r;
}

}  // namespace stock
