#pragma once
// The favourites list: the two market indices, then every stock marked favourite in
// the local stock database (highest stamp first), with live prices; a row opens the
// index or stock detail. The list is read from the database when the screen opens.
#include "kit/core/NotificationCenter.h"
#include "kit/ui/TableView.h"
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

class JQFavListVO final {
public:
  void refreshFavStockList(std::vector<std::shared_ptr<JQShowingStock>> rows) { rows_ = std::move(rows); }
  std::shared_ptr<JQShowingStock> showingStockAtRow(size_t row) const {
    return row < rows_.size() ? rows_[row] : nullptr;
  }
  size_t count() const { return rows_.size(); }
  // The market centre's latest prices into every row that has one.
  void updateAllFavStockListPrices();

private:
  std::vector<std::shared_ptr<JQShowingStock>> rows_;
};

class JQFavListInteractorInput {
public:
  virtual ~JQFavListInteractorInput() = default;
  virtual void loadFavStockListWithPageIndex(int64_t pageIndex, int64_t pageSize) = 0;
};

class JQFavListInteractorOutput {
public:
  virtual ~JQFavListInteractorOutput() = default;
  virtual void favStockListLoaded(std::vector<JQStock> stocks) = 0;
  virtual void favStockListLoadFailed(const std::string& code, const std::string& message) = 0;
};

// The module's manager. The list is read from the local database, so nothing calls its
// request.
class JQFavListManager final {
public:
  // GET /favourite/stock/list with pageIndex and pageSize, for the member.
  void loadFavStockListWithPageIndex(int64_t pageIndex, int64_t pageSize, JQApiCallback completion);
  JQApi& jqApi() { return jqApi_; }

private:
  JQApi jqApi_;
};

class JQFavListInteractor final : public JQInteractor<JQFavListInteractorOutput, JQFavListManager>,
                                  public JQFavListInteractorInput {
public:
  void loadFavStockListWithPageIndex(int64_t pageIndex, int64_t pageSize) override;
};

class JQFavListViewInterface {
public:
  virtual ~JQFavListViewInterface() = default;
  virtual void updateUIWhenNothingLoaded() {}
  virtual void updateUIWhenNoMoreFavStockList() {}
  virtual void updateUIWhenFavStockListLoaded() {}
  virtual void updateUIWhenFavStockListLoadFailed(const std::string&) {}
};

class JQFavListPresenter final : public JQPresenter<JQFavListViewInterface, JQFavListInteractorInput>,
                                 public JQFavListInteractorOutput {
public:
  void loadFavStockList();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
  void presentStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation);
  void favStockListLoaded(std::vector<JQStock> stocks) override;
  // Hands the message to the screen (nothing in the module fails a local read).
  void favStockListLoadFailed(const std::string& code, const std::string& message) override;

  const std::vector<JQStock>& favStockListAry() const { return favStockListAry_; }
  JQFavListVO& listVO() { return listVO_; }

private:
  std::vector<JQStock> favStockListAry_;
  JQFavListVO listVO_;
};

class JQFavListViewContorller final : public JQMyViewController,
                                      public JQEventHandling<JQFavListPresenter>,
                                      public JQFavListViewInterface,
                                      public kit::TableDataSource,
                                      public kit::TableDelegate {
public:
  explicit JQFavListViewContorller(const nlohmann::json& = {}) {}
  ~JQFavListViewContorller() override;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  void favStockPriceUpdated();

  void updateUIWhenFavStockListLoaded() override;
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 48; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  std::shared_ptr<kit::TableView> tableView_;
  kit::ObserverId priceObserver_ = 0;
};

class JQFavListWireframe final {
public:
  // Loads the screen from the storyboard "JQFavListViewController" of the module's bundle
  // and pushes it. Nothing when the screen given is in no navigation stack or the
  // screen cannot be loaded.
  std::shared_ptr<JQFavListViewContorller> presentFavListViewFormViewController(kit::Screen& from, bool animated,
                                                                               const std::string& title);
};

}  // namespace stock
