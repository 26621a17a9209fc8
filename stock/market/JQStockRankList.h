#pragma once
// The hot list ("/hot/stock/list", the stocks members buy most) and the heavy list
// ("/heavy/stock/list", the stocks they hold most): pushed screens listing the
// partner's list page by page with live prices, pull-to-refresh for the first page and
// load-more at the end. Both are one module with the path and names of their own; a
// load-more asks for the page after the one shown and the page moves on only with a
// successful reply, so a failed page is asked for again.
#include "kit/core/NotificationCenter.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQPage.h"
#include "stock/market/JQShowingStock.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

class JQStockRankListManager {
public:
  explicit JQStockRankListManager(std::string path = {}) : path_(std::move(path)) {}
  virtual ~JQStockRankListManager() = default;
  void setPath(std::string path) { path_ = std::move(path); }
  // GET of the list's path with the member's token.
  void loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);

private:
  std::string path_;
  JQApi api_;
};

class JQStockRankListInput {
public:
  virtual ~JQStockRankListInput() = default;
  virtual void loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};

class JQStockRankListOutput {
public:
  virtual ~JQStockRankListOutput() = default;
  virtual void stockListLoaded(std::vector<std::shared_ptr<JQShowingStock>> stocks, JQPage page) = 0;
  virtual void stockListLoadFailed(const std::string& code, const std::string& message) = 0;
};

class JQStockRankListViewInterface {
public:
  virtual ~JQStockRankListViewInterface() = default;
  virtual void updateUIWhenStockListLoaded() = 0;
  virtual void updateUIWhenNoMoreStockList() = 0;
  virtual void updateUIWhenNothingLoaded() = 0;
  virtual void updateUIWhenStockListLoadFailed(const std::string& message) = 0;
};

class JQStockRankListInteractor : public JQInteractor<JQStockRankListOutput, JQStockRankListManager>,
                                  public JQStockRankListInput {
public:
  void loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQStockRankListPresenter : public JQPresenter<JQStockRankListViewInterface, JQStockRankListInput>,
                                 public JQStockRankListOutput,
                                 public std::enable_shared_from_this<JQStockRankListPresenter> {
public:
  void loadStockListAtFirstPage();
  // The page after the one shown, while there is one.
  void loadMoreStockList();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);

  const std::vector<std::shared_ptr<JQShowingStock>>& stockListAry() const { return stocks_; }
  const JQPage& page() const { return page_; }

  void stockListLoaded(std::vector<std::shared_ptr<JQShowingStock>> stocks, JQPage page) override;
  void stockListLoadFailed(const std::string& code, const std::string& message) override;

private:
  std::vector<std::shared_ptr<JQShowingStock>> stocks_;
  JQPage page_ = JQPage::defaultPage();
};

class JQStockRankListViewController : public JQMyViewController,
                                      public JQEventHandling<JQStockRankListPresenter>,
                                      public JQStockRankListViewInterface,
                                      public kit::TableDataSource,
                                      public kit::TableDelegate {
public:
  ~JQStockRankListViewController() override;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // What the list shows in place of rows when its first page failed (hidden otherwise).
  const std::shared_ptr<kit::View>& emptyView() const { return emptyView_; }

  void addTableViewHeader();
  void addTableViewFooter();
  void stockPriceUpdated();
  void back();

  void updateUIWhenStockListLoaded() override;
  void updateUIWhenNoMoreStockList() override;
  void updateUIWhenNothingLoaded() override;
  void updateUIWhenStockListLoadFailed(const std::string& message) override;

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 48; }
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  void endRefreshing();
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::View> emptyView_;
  kit::ObserverId priceObserver_ = 0;
};

// Builds a list module and pushes its screen.
std::shared_ptr<JQStockRankListViewController> jqPushStockRankList(
    std::shared_ptr<JQStockRankListViewController> screen, std::shared_ptr<JQStockRankListInteractor> interactor,
    std::shared_ptr<JQStockRankListPresenter> presenter, kit::Screen& from, bool animated, const std::string& title);

// The hot list.
class JQHotListManager final : public JQStockRankListManager {
public:
  JQHotListManager() : JQStockRankListManager("/hot/stock/list") {}
};
class JQHotListInteractor final : public JQStockRankListInteractor {
public:
  JQHotListInteractor() { setManager(std::make_unique<JQHotListManager>()); }
};
class JQHotListPresenter final : public JQStockRankListPresenter {};
class JQHotListViewController final : public JQStockRankListViewController {};
class JQHotListWireframe final {
public:
  std::shared_ptr<kit::Screen> pushHotListViewFormViewController(kit::Screen& from, bool animated,
                                                                   const std::string& title);
};

// The heavy list.
class JQHeavyListManager final : public JQStockRankListManager {
public:
  JQHeavyListManager() : JQStockRankListManager("/heavy/stock/list") {}
};
class JQHeavyListInteractor final : public JQStockRankListInteractor {
public:
  JQHeavyListInteractor() { setManager(std::make_unique<JQHeavyListManager>()); }
};
class JQHeavyListPresenter final : public JQStockRankListPresenter {};
class JQHeavyListViewController final : public JQStockRankListViewController {};
class JQHeavyListWireframe final {
public:
  std::shared_ptr<kit::Screen> pushHeavyListViewFormViewController(kit::Screen& from, bool animated,
                                                                     const std::string& title);
};

}  // namespace stock
