/*
 * Shows the local favourites under two index rows and keeps their prices current while the screen
 * is on view. The wireframe wires screen, presenter and interactor, then pushes the screen, whose
 * viewDidLoad asks for the list. The interactor reads it from the database and hands it straight
 * back to the presenter, which turns the stocks into rows in its JQFavListVO. The table reads
 * those rows by index, shifted by the two index rows, and a price notification refreshes them in
 * place before a reload.
 */
#include "stock/market/JQFavList.h"

#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {

// Rows are matched by market and code. A row without a record in the market centre keeps the price
// it had.
void JQFavListVO::updateAllFavStockListPrices() {
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  for (const auto& row : rows_) {
    if (auto record = centre.latestPriceOfStockWithMarket(row->stockMarket(), row->stockCode()))
      row->updatePrice(record->price, record->initPrice);
  }
}

namespace {
// Space kept below the last row, used for both the content and the scroll indicators so that the
// two end at the same height.
constexpr double kFavListBottomInset = 49;
}

void JQFavListManager::loadFavStockListWithPageIndex(int64_t pageIndex, int64_t pageSize, JQApiCallback completion) {
  // The token is read on each call, so a request carries the session as it is at that moment.
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .data({{"pageIndex", pageIndex}, {"pageSize", pageSize}})
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .build();
  jqApi_.get("/favourite/stock/list", request, std::move(completion));
}

void JQFavListInteractor::loadFavStockListWithPageIndex(int64_t pageIndex, int64_t pageSize) {
  auto stocks = JQStockDBManager::sharedInstance().findLocalFavedStockListWithPageIndex(pageIndex, pageSize);
  // No result leaves the presenter uncalled with its earlier list. A result with no stocks still
  // goes through and empties the list.
  if (!stocks) return;
  if (auto out = output()) out->favStockListLoaded(std::move(*stocks));
}

void JQFavListPresenter::loadFavStockList() {
  // One large page stands for the whole list: nothing here asks for a second one, so 10000 is the
  // upper limit of favourites shown.
  if (auto input = interactor()) input->loadFavStockListWithPageIndex(0, 10000);
}

void JQFavListPresenter::favStockListLoaded(std::vector<JQStock> stocks) {
  // The argument is empty after this move, so the loop below must read the member.
  favStockListAry_ = std::move(stocks);
  std::vector<std::shared_ptr<JQShowingStock>> rows;
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  for (const JQStock& stock : favStockListAry_) {
    rows.push_back(JQShowingStock::initWithStock(stock));
    // The same market and code pair is what updateAllFavStockListPrices looks up later.
    centre.addStockWithMarket(stock.stockMarket, stock.stockCode);
  }
  listVO_.refreshFavStockList(std::move(rows));
}

void JQFavListPresenter::favStockListLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQFavListViewInterface& view) { view.updateUIWhenFavStockListLoadFailed(message); });
}

void JQFavListPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

void JQFavListPresenter::presentStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockIndexDetailWireframe().pushStockIndexDetail(stock, navigation);
}

JQFavListViewContorller::~JQFavListViewContorller() {
  // Covers a screen destroyed while still subscribed. Once the runtime is gone, the market centre
  // is not touched.
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
}

void JQFavListViewContorller::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, view()->bounds().width(), view()->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setContentInset({0, 0, kFavListBottomInset, 0});
  tableView_->setScrollIndicatorInsets({0, 0, kFavListBottomInset, 0});
  // Keep equal to the 48 that heightForRow returns.
  tableView_->setRowHeight(48);
  tableView_->setSeparatorColor(kit::Color::clear());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->registerCell(JQStockPriceCell::kReuseIdentifier, [] { return JQStockPriceCell::make(); });
  view()->addSubview(tableView_);
  // Comes last, when the table is ready. The read is synchronous, so the list is filled before
  // viewDidLoad returns.
  if (eventHandler()) eventHandler()->loadFavStockList();
}

void JQFavListViewContorller::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // Zero means not subscribed. A second appearance without a disappearance between them must not
  // subscribe twice, or the first id would be lost and could not be cancelled.
  if (priceObserver_) return;
  priceObserver_ = JQStockMarketCenter::subscribeOnMain(
      std::dynamic_pointer_cast<JQFavListViewContorller>(shared_from_this()), &JQFavListViewContorller::favStockPriceUpdated);
}

void JQFavListViewContorller::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  // Lets the next viewWillAppear subscribe again and keeps the destructor from unsubscribing a
  // second time.
  priceObserver_ = 0;
}

void JQFavListViewContorller::favStockPriceUpdated() {
  // A price call that arrives while no subscription is held is ignored.
  if (!eventHandler() || !priceObserver_) return;
  // Prices go into the rows first, because the reload draws from them.
  eventHandler()->listVO().updateAllFavStockListPrices();
  if (tableView_) tableView_->reloadData();
}

void JQFavListViewContorller::updateUIWhenFavStockListLoaded() {
  if (tableView_) tableView_->reloadData();
}

int JQFavListViewContorller::numberOfRows(kit::TableView&, int) {
  // With 3 favourites this gives 5 rows; without a presenter the two index rows remain.
  return eventHandler() ? static_cast<int>(eventHandler()->listVO().count()) + 2 : 2;
}

std::shared_ptr<kit::TableCell> JQFavListViewContorller::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQStockPriceCell>(JQStockPriceCell::kReuseIdentifier);
  if (path.row == 0) {
    cell->setShowingStock(JQShowingStock::SHIndex());
  } else if (path.row == 1) {
    cell->setShowingStock(JQShowingStock::SZIndex());
  } else if (eventHandler()) {
    // Table row 2 is favourite 0, and row 4 is favourite 2. Rows 0 and 1 are taken above, so the
    // subtraction cannot go negative before the cast to size_t.
    if (auto row = eventHandler()->listVO().showingStockAtRow(static_cast<size_t>(path.row - 2)))
      cell->setShowingStock(row);
  }
  return cell;
}

void JQFavListViewContorller::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  auto navigation = navigationStack();
  auto presenter = eventHandler();
  if (!navigation || !presenter) return;
  // This offset of two rows must agree with numberOfRows and cellForRow, or a tap opens a
  // different stock from the one shown.
  if (path.row == 0) return presenter->presentStockIndexDetail(JQShowingStock::SHIndex()->copyStock(), *navigation);
  if (path.row == 1) return presenter->presentStockIndexDetail(JQShowingStock::SZIndex()->copyStock(), *navigation);
  if (auto row = presenter->listVO().showingStockAtRow(static_cast<size_t>(path.row - 2)))
    presenter->presentStockDetail(row->copyStock(), *navigation);
}

std::shared_ptr<JQFavListViewContorller> JQFavListWireframe::presentFavListViewFormViewController(
    kit::Screen& from, bool animated, const std::string& title) {
  auto navigation = from.navigationStack();
  if (!navigation) return nullptr;
  auto screen = std::dynamic_pointer_cast<JQFavListViewContorller>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId("JQFavListViewContorller",
                                                                     "JQFavListViewController", kMarketStocksResources));
  if (!screen) return nullptr;
  auto presenter = std::make_shared<JQFavListPresenter>();
  auto interactor = std::make_shared<JQFavListInteractor>();
  // Must come before the push: viewDidLoad loads the list through eventHandler() and skips the
  // load when there is none.
  jqWireModule(screen, presenter, interactor);
  screen->setTitle(title);
  navigation->push(screen, animated);
  return screen;
}

}  // namespace stock
