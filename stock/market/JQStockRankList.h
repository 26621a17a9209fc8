#pragma once
// The hot list ("/hot/stock/list", the stocks members buy most) and the heavy list
// ("/heavy/stock/list", the stocks they hold most): pushed screens listing the
// partner's list page by page with live prices, pull-to-refresh for the first page and
// load-more at the end.
//
// Each list is a module of its own, with its own names (JQHotList... and
// JQHeavyList...: wireframe, screen, presenter, interactor, manager and the input,
// output and view interfaces they talk through). The two lists work alike, so the work
// itself is written once underneath, in the JQStockRankList... pieces each module's
// classes are made of; each module's operations hand over to them.
//
// A load-more asks for the page after the one shown and the page moves on only with a
// successful reply, so a failed page is asked for again by the next load-more rather
// than skipped. A page that fails changes nothing shown: the module's toast says why.
#include "kit/core/NotificationCenter.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQPage.h"
#include "stock/market/JQShowingStock.h"
#include "stock/screen/JQMainWireframe.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

using JQShowingStockList = std::vector<std::shared_ptr<JQShowingStock>>;

// ---- The shared work ------------------------------------------------------------------

// GET of the list's path with pageIndex, pageSize and the member's token.
class JQStockRankListManager {
public:
  explicit JQStockRankListManager(std::string path) : path_(std::move(path)) {}
  virtual ~JQStockRankListManager() = default;
  void loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);
  JQApi& api() { return api_; }

private:
  std::string path_;
  JQApi api_;
};

// Reads a list answer on the answering thread: each item an order whose stock becomes a
// showing stock priced from the market centre's latest record (0 and 0 without one).
// Calls loaded(stocks, page) or failed(code, message).
void jqReadStockRankList(const JQApiResponse& response,
                         const std::function<void(JQShowingStockList, JQPage)>& loaded,
                         const std::function<void(const std::string&, const std::string&)>& failed);

// What each list's presenter keeps and how a page merges into it (main queue).
class JQStockRankListState {
public:
  const JQShowingStockList& stocks() const { return stocks_; }
  const JQPage& page() const { return page_; }
  // The page to ask for next: the first (with the page size of the last reply), or the
  // one after the page shown while there is one.
  int32_t firstPageIndex() const { return 1; }
  bool hasMore() const { return page_.hasMorePages(); }
  int32_t nextPageIndex() const { return page_.pageIndex + 1; }
  enum class Merged { Some, Nothing, Last };
  // The reply's page replaces the page; page 1 replaces the list, a later page is
  // appended. What the view is told after "loaded".
  Merged merge(JQShowingStockList stocks, const JQPage& page);

private:
  JQShowingStockList stocks_;
  JQPage page_ = JQPage::defaultPage();
};

// The list screen of both modules: the table, its two refresh controls, the rows with
// live prices. Each module's screen names its operations and supplies its presenter's
// list and loads through the hooks below.
class JQStockRankListViewController : public JQMyViewController,
                                      public kit::TableDataSource,
                                      public kit::TableDelegate {
public:
  ~JQStockRankListViewController() override;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // The table's empty note, installed as every tab's is; this list never shows it (a
  // page that fails leaves the list as it was).

  // The module's presenter: its list, its first page, the next page, a stock's detail.
  virtual const JQShowingStockList& rows() const = 0;
  virtual void loadFirstPage() = 0;
  virtual void loadNextPage() = 0;
  virtual void showStockDetail(const JQStock& stock, kit::NavigationStack& navigation) = 0;

  void addTableViewHeader();
  void addTableViewFooter();
  void back();

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 48; }
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The module's price notification operation (main queue).
  virtual void priceNotified() = 0;

  // The shared view updates behind each module's view-interface operations.
  void listLoaded();
  void noMoreStocks();
  void nothingLoaded();
  void listLoadFailed(const std::string& message);
  // The market centre's latest prices into the rows, then the table again.
  void copyLatestPrices();

private:
  void endRefreshing();
  std::shared_ptr<kit::TableView> tableView_;
  kit::ObserverId priceObserver_ = 0;
};

// ---- The hot list ---------------------------------------------------------------------

class JQHotListInput {
public:
  virtual ~JQHotListInput() = default;
  virtual void loadHotStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};

class JQHotListOutput {
public:
  virtual ~JQHotListOutput() = default;
  virtual void hotStockListLoaded(JQShowingStockList stocks, JQPage page) = 0;
  virtual void hotStockListLoadFailed(const std::string& code, const std::string& message) = 0;
};

class JQHotListViewInterface {
public:
  virtual ~JQHotListViewInterface() = default;
  virtual void updateUIWhenHotStockListLoaded() {}
  virtual void updateUIWhenNoMoreHotStockList() {}
  virtual void updateUIWhenNothingLoaded() {}
  virtual void updateUIWhenHotStockListLoadFailed(const std::string&) {}
};

class JQHotListManager final : public JQStockRankListManager {
public:
  JQHotListManager() : JQStockRankListManager("/hot/stock/list") {}
  void loadHotStockListWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion) {
    loadStockListWithPageIndex(pageIndex, pageSize, std::move(completion));
  }
};

class JQHotListInteractor final : public JQInteractor<JQHotListOutput, JQHotListManager>, public JQHotListInput {
public:
  void loadHotStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQHotListPresenter final : public JQPresenter<JQHotListViewInterface, JQHotListInput>,
                                 public JQHotListOutput,
                                 public std::enable_shared_from_this<JQHotListPresenter> {
public:
  void loadHotStockListAtFirstPage();
  void loadMoreHotStockList();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
  const JQShowingStockList& hotListAry() const { return list_.stocks(); }
  const JQPage& page() const { return list_.page(); }

  void hotStockListLoaded(JQShowingStockList stocks, JQPage page) override;
  void hotStockListLoadFailed(const std::string& code, const std::string& message) override;

private:
  JQStockRankListState list_;
};

class JQHotListViewController final : public JQStockRankListViewController,
                                      public JQEventHandling<JQHotListPresenter>,
                                      public JQHotListViewInterface {
public:
  explicit JQHotListViewController(const nlohmann::json& = {}) {}
  void hotStockPriceUpdated() { copyLatestPrices(); }

  void updateUIWhenHotStockListLoaded() override { listLoaded(); }
  void updateUIWhenNoMoreHotStockList() override { noMoreStocks(); }
  void updateUIWhenNothingLoaded() override { nothingLoaded(); }
  void updateUIWhenHotStockListLoadFailed(const std::string& message) override { listLoadFailed(message); }

  const JQShowingStockList& rows() const override;
  void loadFirstPage() override;
  void loadNextPage() override;
  void showStockDetail(const JQStock& stock, kit::NavigationStack& navigation) override;

protected:
  void priceNotified() override { hotStockPriceUpdated(); }
};

// A main wireframe that uses only its own push operation.
class JQHotListWireframe final : public JQMainWireframe {
public:
  // The screen "JQHotListViewController" of the storyboard of the same name, pushed.
  std::shared_ptr<JQHotListViewController> pushHotListViewFormViewController(kit::Screen& from, bool animated,
                                                                             const std::string& title);
};

// ---- The heavy list -------------------------------------------------------------------

class JQHeavyListInput {
public:
  virtual ~JQHeavyListInput() = default;
  virtual void loadHeavyStockListWithPageIndex(int32_t, int32_t) {}
};

class JQHeavyListOutput {
public:
  virtual ~JQHeavyListOutput() = default;
  virtual void heavyStockListLoaded(JQShowingStockList, JQPage) {}
  virtual void heavyStockLoadListFailed(const std::string&, const std::string&) {}
};

class JQHeavyListViewInterface {
public:
  virtual ~JQHeavyListViewInterface() = default;
  virtual void updateUIWhenHeavyStockListLoaded() {}
  virtual void updateUIWhenNoMoreHeavyStockList() {}
  virtual void updateUIWhenNothingLoaded() {}
  virtual void updateUIWhenHeavyStockListLoadFailed(const std::string&) {}
};

class JQHeavyListManager final : public JQStockRankListManager {
public:
  JQHeavyListManager() : JQStockRankListManager("/heavy/stock/list") {}
  void loadHeavyStockListWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion) {
    loadStockListWithPageIndex(pageIndex, pageSize, std::move(completion));
  }
};

class JQHeavyListInteractor final : public JQInteractor<JQHeavyListOutput, JQHeavyListManager>,
                                    public JQHeavyListInput {
public:
  void loadHeavyStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQHeavyListPresenter final : public JQPresenter<JQHeavyListViewInterface, JQHeavyListInput>,
                                   public JQHeavyListOutput,
                                   public std::enable_shared_from_this<JQHeavyListPresenter> {
public:
  void loadHeavyStockListAtFirstPage();
  void loadMoreHeavyStockList();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
  const JQShowingStockList& heavyStockListAry() const { return list_.stocks(); }
  const JQPage& page() const { return list_.page(); }

  void heavyStockListLoaded(JQShowingStockList stocks, JQPage page) override;
  void heavyStockLoadListFailed(const std::string& code, const std::string& message) override;

private:
  JQStockRankListState list_;
};

class JQHeavyListViewController final : public JQStockRankListViewController,
                                        public JQEventHandling<JQHeavyListPresenter>,
                                        public JQHeavyListViewInterface {
public:
  explicit JQHeavyListViewController(const nlohmann::json& = {}) {}
  void heavyStockPriceUpdated() { copyLatestPrices(); }

  void updateUIWhenHeavyStockListLoaded() override { listLoaded(); }
  void updateUIWhenNoMoreHeavyStockList() override { noMoreStocks(); }
  void updateUIWhenNothingLoaded() override { nothingLoaded(); }
  void updateUIWhenHeavyStockListLoadFailed(const std::string& message) override { listLoadFailed(message); }

  const JQShowingStockList& rows() const override;
  void loadFirstPage() override;
  void loadNextPage() override;
  void showStockDetail(const JQStock& stock, kit::NavigationStack& navigation) override;

protected:
  void priceNotified() override { heavyStockPriceUpdated(); }
};

// A main wireframe that uses only its own push operation.
class JQHeavyListWireframe final : public JQMainWireframe {
public:
  // The screen "JQHeavyListViewController" of the storyboard of the same name, pushed.
  std::shared_ptr<JQHeavyListViewController> pushHeavyListViewFormViewController(kit::Screen& from, bool animated,
                                                                                 const std::string& title);
};

}  // namespace stock
