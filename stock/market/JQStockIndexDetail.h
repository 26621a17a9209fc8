#pragma once
// The index detail module: one market index's quote with its time-share and K-line
// charts in one summary row, and the market's best stocks under "领涨个股"; a best
// stock opens its stock detail. The quote and the time-share data reload every 3
// seconds while the screen shows (timers holding the presenter weakly); the best
// stocks and the K-line data load at each refresh.
#include "kit/core/Timer.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "stock/market/JQStockDetail.h"

namespace stock {

class JQStockIndexDetailInteractorInput {
public:
  virtual ~JQStockIndexDetailInteractorInput() = default;
  virtual void loadStockIndexDetail(const JQStock& stock) = 0;
  virtual void loadBestStocksInMarket(int32_t market) = 0;
  virtual void loadMinuteDataOfStock(const JQStock& stock) = 0;
  virtual void loadDailyDataOfStock(const JQStock& stock) = 0;
};

class JQStockIndexDetailInteractorOutput {
public:
  virtual ~JQStockIndexDetailInteractorOutput() = default;
  virtual void stockIndexDetailLoaded(std::shared_ptr<const JQStockDetail> detail) = 0;
  virtual void stockIndexDetailLoadFailed(const std::string&, const std::string&) {}
  virtual void bestStocksLoaded(std::vector<JQStock> stocks) = 0;
  virtual void bestStocksLoadedFailed(const std::string&, const std::string&) {}
  virtual void minuteDataLoaded(std::vector<JQStockMinuteData> points) = 0;
  virtual void minuteDataLoadFailed(const std::string&, const std::string&) {}
  virtual void dailyDataLoaded(std::vector<JQStockDailyData> days) = 0;
  virtual void dailyDataLoadFailed(const std::string&, const std::string&) {}
};

class JQStockIndexDetailInteractor final
    : public JQInteractor<JQStockIndexDetailInteractorOutput, JQStockDetailManager>,
      public JQStockIndexDetailInteractorInput {
public:
  void loadStockIndexDetail(const JQStock& stock) override;
  void loadBestStocksInMarket(int32_t market) override;
  void loadMinuteDataOfStock(const JQStock& stock) override;
  void loadDailyDataOfStock(const JQStock& stock) override;
};

class JQStockIndexDetailViewInterface {
public:
  virtual ~JQStockIndexDetailViewInterface() = default;
  virtual void updateTitleWithStock(const JQStock& stock) = 0;
  virtual void updateUIWhenStockDetailLoaded() = 0;
  virtual void updateUIWhenBestStocksLoaded() = 0;
  virtual void updateUIWhenBestStocksLoadFailed() = 0;
  virtual void updateUIWhenMinuteDataLoaded() = 0;
  virtual void updateUIWhenDailyDataLoaded() = 0;
};

class JQStockIndexDetailPresenter final
    : public JQPresenter<JQStockIndexDetailViewInterface, JQStockIndexDetailInteractorInput>,
      public JQStockIndexDetailInteractorOutput,
      public std::enable_shared_from_this<JQStockIndexDetailPresenter> {
public:
  ~JQStockIndexDetailPresenter() override;
  const JQStock& stock() const { return stock_; }
  void setStock(JQStock stock);

  // What the screen reads on each reload (main thread; replies publish finished values).
  std::shared_ptr<const JQStockDetail> stockDetail() const;
  std::vector<JQStock> stocks() const;
  std::shared_ptr<const JQStockMinuteDataVO> minuteDataVO() const;
  std::shared_ptr<const JQStockDailyDataVO> dailyDataVO() const;

  void startLoadIndexDetail();
  void stopLoadIndexDetail();
  void startLoadMinuteData();
  void stopLoadMinuteData();
  bool isReloading() const { return timer_ || minuteDataTimer_; }
  void loadIndexDetail();
  void loadMinuteData();
  void loadDailyData();
  void loadBestStocks();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);

  void stockIndexDetailLoaded(std::shared_ptr<const JQStockDetail> detail) override;
  void bestStocksLoaded(std::vector<JQStock> stocks) override;
  void bestStocksLoadedFailed(const std::string& code, const std::string& message) override;
  void minuteDataLoaded(std::vector<JQStockMinuteData> points) override;
  void dailyDataLoaded(std::vector<JQStockDailyData> days) override;

private:
  JQStock stock_;
  mutable std::mutex lock_;
  std::shared_ptr<const JQStockDetail> stockDetail_;
  std::vector<JQStock> stocks_;
  std::shared_ptr<const JQStockMinuteDataVO> minuteDataVO_;
  std::shared_ptr<const JQStockDailyDataVO> dailyDataVO_;
  std::shared_ptr<kit::Timer> timer_, minuteDataTimer_;
};

class JQStockIndexDetailViewController final : public JQMyViewController,
                                               public JQEventHandling<JQStockIndexDetailPresenter>,
                                               public JQStockIndexDetailViewInterface,
                                               public kit::TableDataSource,
                                               public kit::TableDelegate {
public:
  explicit JQStockIndexDetailViewController(const nlohmann::json& = {}) {}
  ~JQStockIndexDetailViewController() override;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<JQStockTitleView>& stockTitleView() const { return stockTitleView_; }
  // The refresh action: quote, best stocks, time-share and K-line data.
  void refresh();

  void updateTitleWithStock(const JQStock& stock) override;
  void updateUIWhenStockDetailLoaded() override;
  void updateUIWhenBestStocksLoaded() override;
  void updateUIWhenBestStocksLoadFailed() override;
  void updateUIWhenMinuteDataLoaded() override;
  void updateUIWhenDailyDataLoaded() override;

  int numberOfSections(kit::TableView&) override { return 2; }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override { return path.section == 0 ? 308 : 48; }
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 0 : 30; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  // The index's quote block shows figures only; a leading stock's row opens its detail.
  bool canSelectRow(kit::TableView&, kit::IndexPath path) override { return path.section == 1; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  void createBackBarItem();
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<JQStockTitleView> stockTitleView_;
};

class JQStockIndexDetailWireframe final {
public:
  // Loads the screen from its storyboard in the module's bundle, builds the module and
  // pushes the screen; nothing when the screen cannot be loaded. Callers find the screen
  // on the stack.
  void pushStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation);
};

}  // namespace stock
