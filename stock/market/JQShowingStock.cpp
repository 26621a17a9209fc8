/*
 * Reads a stock's prices from the wrapped stock first and from the market centre second, and
 * builds the index rows and banners. The const getters only look the record up, while increase()
 * and latestPrice() write it into the wrapped stock, so later reads by its other holders see it
 * too.
 */
#include "stock/market/JQShowingStock.h"

#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"

namespace stock {
namespace {

std::optional<JQRTSP> latestRecordOf(const JQStock& stock) {
  // Without a context there is no record to ask for, so callers fall back to the stored values or
  // 0.
  if (!JQContext::exists()) return std::nullopt;
  return JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(stock.stockMarket, stock.stockCode);
}

std::shared_ptr<JQShowingStock> sharedIndex(const char* key, int32_t market, const char* code, const char* name) {
  // A reference into the context's own storage: filling it below is what makes later calls share
  // the row. The cast back is unchecked, so a key must hold this type only.
  std::shared_ptr<void>& slot = JQContext::current().moduleObject(key);
  if (!slot) {
    JQStock stock = JQStock::instanceWithMarket(market, code);
    stock.stockName = name;
    slot = JQShowingStock::initWithStock(std::move(stock));
  }
  return std::static_pointer_cast<JQShowingStock>(slot);
}

}  // namespace

JQBanner JQBanner::parse(const nlohmann::json& item) {
  JQBanner banner;
  banner.imageUrl = jqvalue::text(jqvalue::field(item, "imageUrl")).value_or("");
  banner.actionType = jqvalue::text(jqvalue::field(item, "actionType")).value_or("");
  const nlohmann::json& param = jqvalue::field(item, "actionParam");
  if (param.is_object()) banner.actionParam = param;
  return banner;
}

std::shared_ptr<JQShowingStock> JQShowingStock::SHIndex() { return sharedIndex("JQShowingStock.SHIndex", 0, "000001", "上证指数"); }
std::shared_ptr<JQShowingStock> JQShowingStock::SZIndex() { return sharedIndex("JQShowingStock.SZIndex", 1, "399001", "深证成指"); }

double JQShowingStock::price() const {
  // 0 counts as not priced yet. Price and reference price fall back separately, so one may be
  // stored and the other looked up.
  if (stock_->price != 0) return stock_->price;
  auto record = latestRecordOf(*stock_);
  return record ? record->price : 0;
}

double JQShowingStock::initPrice() const {
  if (stock_->initPrice != 0) return stock_->initPrice;
  auto record = latestRecordOf(*stock_);
  return record ? record->initPrice : 0;
}

JQStock JQShowingStock::copyStock() const {
  JQStock copy = JQStock::instanceWithMarket(stock_->stockMarket, stock_->stockCode);
  copy.stockName = stock_->stockName;
  copy.price = price();
  copy.initPrice = initPrice();
  copy.offerPx = stock_->offerPx;
  copy.openPx = stock_->openPx;
  return copy;
}

double JQShowingStock::increase() {
  if (auto record = latestRecordOf(*stock_)) updatePrice(record->price, record->initPrice);
  // Prevents division by zero. The result is a fraction: 11 against 10 gives 0.1.
  if (stock_->price == 0 || stock_->initPrice == 0) return 0;
  return (stock_->price - stock_->initPrice) / stock_->initPrice;
}

double JQShowingStock::latestPrice() {
  // A positive stored price is returned without asking the centre; increase() is what refreshes
  // it.
  if (stock_->price > 0) return stock_->price;
  if (auto record = latestRecordOf(*stock_)) updatePrice(record->price, record->initPrice);
  return stock_->price;
}

void JQShowingStock::updatePrice(double price, double initPrice) {
  stock_->price = price;
  stock_->initPrice = initPrice;
}

std::string jqMarketCode(int32_t market, const std::string& code) { return (market == 0 ? "SH" : "SZ") + code; }

}  // namespace stock
