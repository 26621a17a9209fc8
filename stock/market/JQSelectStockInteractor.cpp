/*
 * Fetches the data of the stock selection tab and keeps the rows its table shows. The manager
 * turns each load into one GET request; the interactor parses the reply and hands it to its
 * output. Favourites and recently viewed stocks come from the local database instead, and the
 * output gets them before the load call returns. The view record maps four stock lists onto the
 * table's sections after the banner and the totals, and shifts the later sections by one when
 * there are recently viewed stocks. Its prices are read from the shared market centre, where
 * stocks must be registered first.
 */
#include "stock/market/JQSelectStockInteractor.h"

#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"

namespace stock {

// ---- Manager ------------------------------------------------------------------------

void JQSelectStockManager::loadBannersWithWidth(int width, int height, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().data({{"width", width}, {"height", height}}).build();
  jqApi_.get("/banner", request, std::move(completion));
}

void JQSelectStockManager::loadHotStockListWithPageIndex(int pageIndex, int pageSize, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().data({{"pageIndex", pageIndex}, {"pageSize", pageSize}}).build();
  jqApi_.get("/hot/stock/list", request, std::move(completion));
}

void JQSelectStockManager::loadHeavyStockListWithPageIndex(int pageIndex, int pageSize, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().data({{"pageIndex", pageIndex}, {"pageSize", pageSize}}).build();
  jqApi_.get("/heavy/stock/list", request, std::move(completion));
}

void JQSelectStockManager::loadStockAmountWithCompletion(JQApiCallback completion) {
  jqApi_.get("/global/stock/amount", JQApiRequest::newBuilder().defaultEnv().build(), std::move(completion));
}

// ---- Interactor ---------------------------------------------------------------------

int JQSelectStockInteractor::bannerHeightForWidth(int width) {
  // The product is formed in floating point and cut only at the end: 750 gives 302.34 and so 302,
  // while 640 gives exactly 258.
  return static_cast<int>(static_cast<double>(width) * 258.0 / 640.0);
}

// A reply whose "items" is missing or not an array gives an empty list, not a failure, so a
// successful reply without items empties the section it belongs to.
std::vector<JQStock> JQSelectStockInteractor::stocksFromResponse(const JQApiResponse& response) {
  std::vector<JQStock> stocks;
  const nlohmann::json& items = jqvalue::field(response.response, "items");
  if (!items.is_array()) return stocks;
  for (const nlohmann::json& item : items) {
    JQStock stock;
    // The key is checked first because operator[] on a constant JSON object must not be used with
    // a missing key. An absent price or market leaves the value a new JQStock starts with.
    if (item.is_object() && item.contains("initPrice")) stock.initPrice = jqvalue::doubleValue(item["initPrice"]);
    if (item.is_object() && item.contains("stockMarket")) stock.stockMarket = jqvalue::intValue(item["stockMarket"]);
    stock.stockCode = jqvalue::text(jqvalue::field(item, "stockCode")).value_or("");
    stock.stockName = jqvalue::text(jqvalue::field(item, "stockName")).value_or("");
    // Registration has to come before the push below, which moves the stock away and may leave its
    // code empty.
    JQStockMarketCenter::shareInstance().addStockWithMarket(stock.stockMarket, stock.stockCode);
    stocks.push_back(std::move(stock));
  }
  return stocks;
}

void JQSelectStockInteractor::loadBanners(int widthInPixels) {
  // Zero means the caller had no screen to measure. The request then asks for a 640 by 258
  // picture.
  const int width = widthInPixels == 0 ? 640 : widthInPixels;
  manager().loadBannersWithWidth(
      width, bannerHeightForWidth(width),
      whileAlive<JQSelectStockInteractor>([](JQSelectStockInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        // The output can be gone by the time the reply arrives; the reply is then dropped.
        if (!out) return;
        if (response.success != 0) {
          std::vector<JQBanner> banners;
          const nlohmann::json& items = jqvalue::field(response.response, "items");
          if (items.is_array()) {
            for (const nlohmann::json& item : items) banners.push_back(JQBanner::parse(item));
          }
          // Success with no usable items is still reported as loaded, with an empty list, so that
          // the caller can close its request.
          out->bannersLoaded(std::move(banners));
        } else {
          out->bannersLoadFailed(response.code, response.message);
        }
      }));
}

void JQSelectStockInteractor::loadHotStockList() {
  // The server is asked for page 1, while the local database loads below ask for page 0. Both ask
  // for four stocks.
  manager().loadHotStockListWithPageIndex(
      1, 4, whileAlive<JQSelectStockInteractor>([](JQSelectStockInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (response.success != 0) {
          out->hotStockListLoaded(stocksFromResponse(response));
        } else {
          out->hotStockListLoadFailed(response.code, response.message);
        }
      }));
}

void JQSelectStockInteractor::loadHeavyStockList() {
  manager().loadHeavyStockListWithPageIndex(
      1, 4, whileAlive<JQSelectStockInteractor>([](JQSelectStockInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (response.success != 0) {
          out->heavyStockListLoaded(stocksFromResponse(response));
        } else {
          out->heavyStockListLoadFailed(response.code, response.message);
        }
      }));
}

void JQSelectStockInteractor::loadFavStockList() {
  auto stocks = JQStockDBManager::sharedInstance().findLocalFavedStockListWithPageIndex(0, 4);
  // No result from the database is different from an empty one: here the output is not called, so
  // the record keeps its earlier rows, whereas an empty list replaces them.
  if (!stocks) return;
  if (auto out = output()) out->favStockListLoaded(std::move(*stocks));
}

void JQSelectStockInteractor::loadLatestViewedStockList() {
  auto stocks = JQStockDBManager::sharedInstance().findViewedStockListWithPageIndex(0, 4);
  if (!stocks) return;
  if (auto out = output()) out->latestViewedStockListLoaded(std::move(*stocks));
}

void JQSelectStockInteractor::loadInvestAndUserProfit() {
  manager().loadStockAmountWithCompletion(
      whileAlive<JQSelectStockInteractor>([](JQSelectStockInteractor& self, const JQApiResponse& response) {
        // A failed reply is dropped without telling the output, so the last totals stay on screen.
        // For the same reason a caller must not wait for this request to end.
        if (!response.succeeded()) return;
        if (auto out = self.output()) {
          // Both amounts go on as raw JSON, since they may be numbers or strings; the totals cell
          // formats them when it shows them.
          out->investAndUserProfitLoadedWithInvestAmount(jqvalue::field(response.response, "globalBorrowAmount"),
                                                         jqvalue::field(response.response, "globalProfitAmount"));
        }
      }));
}

// ---- View record --------------------------------------------------------------------

JQSelectStockListVO::JQSelectStockListVO() {
  sections_[0] = {JQShowingStock::SHIndex(), JQShowingStock::SZIndex()};
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  // The index rows never pass through stocksFromResponse, so their codes are registered here, or
  // no price would be asked for on their account.
  centre.addStockWithMarket(0, "000001");
  centre.addStockWithMarket(1, "399001");
}

std::optional<std::string> JQSelectStockListVO::headTitleAtIndex(int section) const {
  // Must agree with listOfSection. With recently viewed stocks, section 3 is theirs and the other
  // two lists follow at 4 and 5; without them, those two move up to 3 and 4.
  switch (section) {
    case 2: return "自选股票";
    case 3: return hasRecent() ? "最近浏览" : "沛众热买";
    case 4: return hasRecent() ? "沛众热买" : "沛众重仓";
    case 5: return "沛众重仓";
    default: return std::nullopt;
  }
}

// Section 2 reads list 0. From 3 on, section 4 reads list 2 with recently viewed stocks (4 - 2)
// but list 3 without them (4 - 1). Section 5 without them would be list 4, which does not exist,
// so it gives null.
const JQSelectStockListVO::Rows* JQSelectStockListVO::listOfSection(int section) const {
  if (section == 2) return &sections_[0];
  if (section < 3) return nullptr;
  const int list = hasRecent() ? section - 2 : section - 1;
  return list >= 1 && list <= 3 ? &sections_[list] : nullptr;
}

std::shared_ptr<JQShowingStock> JQSelectStockListVO::showingStockAtIndex(int row, int section) const {
  const Rows* rows = listOfSection(section);
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return nullptr;
  return (*rows)[row];
}

int JQSelectStockListVO::numberOfStocksInSection(int section) const {
  // The banner and the totals have their single row from the start, before any reply has come.
  if (section == 0 || section == 1) return 1;
  const Rows* rows = listOfSection(section);
  return rows ? static_cast<int>(rows->size()) : 0;
}

void JQSelectStockListVO::updateAllStockPrices() {
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  for (const Rows& rows : sections_) {
    for (const auto& showing : rows) {
      // Rows are changed in place, so a cell holding the same shared row sees the new price. A
      // stock the centre has no record for keeps the price it had.
      if (auto record = centre.latestPriceOfStockWithMarket(showing->stockMarket(), showing->stockCode())) {
        showing->updatePrice(record->price, record->initPrice);
      }
    }
  }
}

// The first two rows are the index rows set by the constructor and survive each refresh; the rest
// is replaced. Two index rows and three favourites make five rows, and a refresh with one
// favourite leaves three.
void JQSelectStockListVO::refreshFavStocks(const Rows& stocks) {
  Rows list(sections_[0].begin(), sections_[0].begin() + std::min<size_t>(2, sections_[0].size()));
  list.insert(list.end(), stocks.begin(), stocks.end());
  sections_[0] = std::move(list);
}

}  // namespace stock
