#pragma once
// The data side of the stock selection tab: the manager's four requests, the
// interactor that decides what comes from the server and what from the local stock
// database, and the view record whose four stock lists map onto the table's sections.
#include "stock/foundation/JQApi.h"
#include "stock/market/JQShowingStock.h"
#include "stock/screen/JQModule.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stock {

class JQSelectStockManager {
public:
  virtual ~JQSelectStockManager() = default;
  void loadBannersWithWidth(int width, int height, JQApiCallback completion);
  void loadHotStockListWithPageIndex(int pageIndex, int pageSize, JQApiCallback completion);
  void loadHeavyStockListWithPageIndex(int pageIndex, int pageSize, JQApiCallback completion);
  void loadStockAmountWithCompletion(JQApiCallback completion);
  JQApi& jqApi() { return jqApi_; }

private:
  JQApi jqApi_;
};

class JQSelectStockInteractorInput {
public:
  virtual ~JQSelectStockInteractorInput() = default;
  virtual void loadBanners(int widthInPixels) = 0;
  virtual void loadHotStockList() = 0;
  virtual void loadHeavyStockList() = 0;
  virtual void loadFavStockList() = 0;
  virtual void loadLatestViewedStockList() = 0;
  virtual void loadInvestAndUserProfit() = 0;
};

class JQSelectStockInteractorOutput {
public:
  virtual ~JQSelectStockInteractorOutput() = default;
  virtual void bannersLoaded(std::vector<JQBanner> banners) = 0;
  virtual void bannersLoadFailed(const std::string& code, const std::string& message) = 0;
  virtual void hotStockListLoaded(std::vector<JQStock> stocks) = 0;
  virtual void hotStockListLoadFailed(const std::string& code, const std::string& message) = 0;
  virtual void heavyStockListLoaded(std::vector<JQStock> stocks) = 0;
  virtual void heavyStockListLoadFailed(const std::string& code, const std::string& message) = 0;
  virtual void favStockListLoaded(std::vector<JQStock> stocks) = 0;
  virtual void latestViewedStockListLoaded(std::vector<JQStock> stocks) = 0;
  virtual void investAndUserProfitLoadedWithInvestAmount(nlohmann::json invest, nlohmann::json userProfit) = 0;
};

class JQSelectStockInteractor final : public JQInteractor<JQSelectStockInteractorOutput, JQSelectStockManager>,
                                      public JQSelectStockInteractorInput {
public:
  void loadBanners(int widthInPixels) override;
  void loadHotStockList() override;
  void loadHeavyStockList() override;
  void loadFavStockList() override;
  void loadLatestViewedStockList() override;
  void loadInvestAndUserProfit() override;

  // The stocks of a hot or heavy reply's "items", each added to the market centre's
  // polled stocks.
  static std::vector<JQStock> stocksFromResponse(const JQApiResponse& response);
  // The banner picture's height for a width: width × 258 ÷ 640, truncated.
  static int bannerHeightForWidth(int width);
};

// What the stock selection table shows. Main thread only.
class JQSelectStockListVO final {
public:
  using Rows = std::vector<std::shared_ptr<JQShowingStock>>;

  // List 0 starts with the two index rows, which the market centre then polls.
  JQSelectStockListVO();

  JQBannerList banners;  // none before the first reply
  nlohmann::json investAmount;      // as received; null before the first reply
  nlohmann::json userProfitAmount;  // likewise

  int numberOfSection() const { return hasRecent() ? 6 : 5; }
  int sectionIndexOfHotStocks() const { return hasRecent() ? 4 : 3; }
  int sectionIndexOfHeavyStocks() const { return hasRecent() ? 5 : 4; }
  // The title of a section, or nothing for 0, 1 and 6 onwards.
  std::optional<std::string> headTitleAtIndex(int section) const;
  std::shared_ptr<JQShowingStock> showingStockAtIndex(int row, int section) const;
  int numberOfStocksInSection(int section) const;
  void updateAllStockPrices();
  void refreshHotStocks(const Rows& stocks) { sections_[2] = stocks; }
  void refreshHeavyStocks(const Rows& stocks) { sections_[3] = stocks; }
  void refreshFavStocks(const Rows& stocks);
  void refreshLatestViewedStocks(const Rows& stocks) { sections_[1] = stocks; }
  const std::array<Rows, 4>& sectionsOfshowingStocks() const { return sections_; }

private:
  bool hasRecent() const { return !sections_[1].empty(); }
  // The list a stock section reads, or nothing.
  const Rows* listOfSection(int section) const;

  std::array<Rows, 4> sections_;
};

}  // namespace stock
