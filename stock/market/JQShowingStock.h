#pragma once
// The display record of one stock row of the market lists, and one banner of the stock
// selection tab. A showing stock wraps a stock without copying it; its price and
// reference price fall back to the market centre's latest record while the stock's own
// are 0. The Shanghai and Shenzhen index rows are shared by every screen of the module,
// so a price written into one shows everywhere.
#include "stock/foundation/JQStock.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace stock {

struct JQBanner {
  std::string imageUrl;
  std::string actionType;
  nlohmann::json actionParam = nlohmann::json::object();  // "url" and "title" of the page a tap opens

  // One element of the banner reply; missing or mistyped keys leave the field empty.
  static JQBanner parse(const nlohmann::json& item);
  bool operator==(const JQBanner&) const = default;
};

// One banner reply's list. Each reply makes a new one, even with the same banners, so
// that the carousel builds its pages again (and so asks again for pictures that failed);
// the same list set twice changes nothing.
using JQBannerList = std::shared_ptr<const std::vector<JQBanner>>;

class JQShowingStock final {
public:
  explicit JQShowingStock(std::shared_ptr<JQStock> stock) : stock_(std::move(stock)) {}
  static std::shared_ptr<JQShowingStock> initWithStock(JQStock stock) {
    return std::make_shared<JQShowingStock>(std::make_shared<JQStock>(std::move(stock)));
  }

  // The shared index rows: market 0 "000001" "上证指数" and market 1 "399001" "深证成指".
  static std::shared_ptr<JQShowingStock> SHIndex();
  static std::shared_ptr<JQShowingStock> SZIndex();

  // A stock with this one's market, code and name, the prices as this one reads them
  // and the offer and open prices of the wrapped stock: what the detail screens get.
  JQStock copyStock() const;

  int32_t stockMarket() const { return stock_->stockMarket; }
  const std::string& stockCode() const { return stock_->stockCode; }
  const std::string& stockName() const { return stock_->stockName; }
  double price() const;
  double initPrice() const;
  // (price - initPrice) / initPrice after taking the market centre's latest record; 0
  // when either is 0.
  double increase();
  double latestPrice();
  void updatePrice(double price, double initPrice);

  const std::shared_ptr<JQStock>& stock() const { return stock_; }
  void setStock(std::shared_ptr<JQStock> stock) { stock_ = std::move(stock); }

private:
  std::shared_ptr<JQStock> stock_;
};

// "SH" for market 0 and "SZ" for any other, followed by the code.
std::string jqMarketCode(int32_t market, const std::string& code);

}  // namespace stock
