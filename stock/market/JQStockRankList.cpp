/*
 * Loads a ranked stock list page by page and shows it in a table whose prices follow the market
 * centre. A request goes from a refresh control through the screen's load hook, presenter and
 * interactor to the manager; the reply is parsed, merged into the presenter's list on the main
 * queue, and only then announced to the view. The screen keeps no list of its own: rows() reads
 * the presenter's, so a merge has to come before the table reload. Wiring has to come before the
 * push, since the first load starts when the view loads.
 */
#include "stock/market/JQStockRankList.h"

#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/screen/JQMainViewController.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {

// The token is read from the session for each request, so a page asked for after the token changed
// carries the new one.
void JQStockRankListManager::loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                        JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .data({{"pageIndex", pageIndex}, {"pageSize", pageSize}})
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .build();
  api_.get(path_, request, std::move(completion));
}

// Exactly one of the two callbacks runs, and it runs before this returns, which is why the
// interactors' lambdas may capture their locals by reference.
void jqReadStockRankList(const JQApiResponse& response,
                         const std::function<void(JQShowingStockList, JQPage)>& loaded,
                         const std::function<void(const std::string&, const std::string&)>& failed) {
  if (!response.succeeded()) return failed(response.code, response.message);
  JQPage page = JQPage::parseFromResponse(jqvalue::field(response.response, "pager"));
  JQShowingStockList stocks;
  const nlohmann::json& items = jqvalue::field(response.response, "items");
  // An answer whose items are not an array still counts as loaded, with no stocks, and its page is
  // passed on all the same.
  if (items.is_array()) {
    JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
    for (const nlohmann::json& item : items) {
      auto showing = JQShowingStock::initWithStock(JQStockOrder::parseFromResponse(item).stock);
      auto record = centre.latestPriceOfStockWithMarket(showing->stockMarket(), showing->stockCode());
      showing->updatePrice(record ? record->price : 0, record ? record->initPrice : 0);
      stocks.push_back(std::move(showing));
    }
  }
  loaded(std::move(stocks), page);
}

// With page 1 holding 20 stocks, a reply for page 2 with 20 more makes 40; a later reply for page
// 1 replaces all 40. Stocks are appended as they come, with no check for one that is already
// listed.
JQStockRankListState::Merged JQStockRankListState::merge(JQShowingStockList stocks, const JQPage& page) {
  page_ = page;
  if (page.isFirstPage()) {
    stocks_ = std::move(stocks);
  } else {
    stocks_.insert(stocks_.end(), stocks.begin(), stocks.end());
  }
  // Nothing is tested before Last, so an empty first page with a total of 0 is reported as Nothing
  // even when it is also the last page. A total of 0 while stocks are still held falls through to
  // the test below.
  if (page.totalCount == 0 && stocks_.empty()) return Merged::Nothing;
  return page.isLastPage() ? Merged::Last : Merged::Some;
}

namespace {

// A presenter's page merged on the main queue, then its view told in the lists' order:
// loaded, then nothing loaded or no more pages.
template <class Presenter, class View>
void mergeOnMain(const std::shared_ptr<Presenter>& presenter, JQStockRankListState Presenter::*state,
                 JQShowingStockList stocks, JQPage page, void (View::*loaded)(), void (View::*noMore)()) {
  // Without a runtime the page is dropped instead of being queued.
  if (!kit::Runtime::exists()) return;
  // The queued block must not keep the presenter alive: if the module has gone by the time it
  // runs, the page is discarded.
  std::weak_ptr<Presenter> weak = presenter;
  kit::dispatchToMain([weak, state, stocks = std::move(stocks), page, loaded, noMore]() mutable {
    auto self = weak.lock();
    if (!self) return;
    // The merge comes before the view is looked up, so the list is up to date even without a view,
    // and the view finds the new rows when it reloads.
    const auto merged = ((*self).*state).merge(std::move(stocks), page);
    auto view = self->viewInterface();
    if (!view) return;
    ((*view).*loaded)();
    // These calls have to follow loaded, because listLoaded installs the footer and clears its end
    // mark. Told earlier, the removal of the footer or the end mark would be undone.
    if (merged == JQStockRankListState::Merged::Nothing) view->updateUIWhenNothingLoaded();
    if (merged == JQStockRankListState::Merged::Last) ((*view).*noMore)();
  });
}

}  // namespace

// ---- The hot list ---------------------------------------------------------------------

void JQHotListInteractor::loadHotStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  manager().loadHotStockListWithPageIndex(
      pageIndex, pageSize, whileAlive<JQHotListInteractor>([](JQHotListInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        // The shared reader does the parsing here, before the presenter's output is called; the
        // presenter then moves the result to the main queue.
        jqReadStockRankList(
            r, [&](JQShowingStockList stocks, JQPage page) { out->hotStockListLoaded(std::move(stocks), page); },
            [&](const std::string& code, const std::string& message) { out->hotStockListLoadFailed(code, message); });
      }));
}

// Neither checks hasMore nor clears the list, so a refresh works at the end of the list too, and
// the old rows stay until the new page 1 is merged.
void JQHotListPresenter::loadHotStockListAtFirstPage() {
  if (auto input = interactor()) input->loadHotStockListWithPageIndex(list_.firstPageIndex(), list_.page().pageSize);
}

void JQHotListPresenter::loadMoreHotStockList() {
  if (!list_.hasMore()) return;
  // The page shown moves on only when the next one has arrived.
  if (auto input = interactor()) input->loadHotStockListWithPageIndex(list_.nextPageIndex(), list_.page().pageSize);
}

void JQHotListPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

void JQHotListPresenter::hotStockListLoaded(JQShowingStockList stocks, JQPage page) {
  // The member pointers tell the shared merge which state to change and which of this module's
  // differently named view operations to call.
  mergeOnMain(shared_from_this(), &JQHotListPresenter::list_, std::move(stocks), page,
              &JQHotListViewInterface::updateUIWhenHotStockListLoaded,
              &JQHotListViewInterface::updateUIWhenNoMoreHotStockList);
}

// The error code is dropped and only the message goes on. The list state is not touched, so the
// page index stays where it was.
void JQHotListPresenter::hotStockListLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQHotListViewInterface& view) { view.updateUIWhenHotStockListLoadFailed(message); });
}

const JQShowingStockList& JQHotListViewController::rows() const {
  // rows() returns a reference, so a screen without a presenter needs an empty list that outlives
  // the call; a local one would leave the reference dangling.
  static const JQShowingStockList none;
  return eventHandler() ? eventHandler()->hotListAry() : none;
}
void JQHotListViewController::loadFirstPage() {
  if (eventHandler()) eventHandler()->loadHotStockListAtFirstPage();
}
void JQHotListViewController::loadNextPage() {
  if (eventHandler()) eventHandler()->loadMoreHotStockList();
}
void JQHotListViewController::showStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  if (eventHandler()) eventHandler()->presentStockDetail(stock, navigation);
}

// ---- The heavy list -------------------------------------------------------------------

void JQHeavyListInteractor::loadHeavyStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  // Follows the hot list's path with this module's output operations; the reply is dropped when no
  // output is there to take it.
  manager().loadHeavyStockListWithPageIndex(
      pageIndex, pageSize, whileAlive<JQHeavyListInteractor>([](JQHeavyListInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        jqReadStockRankList(
            r, [&](JQShowingStockList stocks, JQPage page) { out->heavyStockListLoaded(std::move(stocks), page); },
            [&](const std::string& code, const std::string& message) { out->heavyStockLoadListFailed(code, message); });
      }));
}

// Asks for page 1 whatever page is shown; the merge then replaces the whole list.
void JQHeavyListPresenter::loadHeavyStockListAtFirstPage() {
  if (auto input = interactor()) input->loadHeavyStockListWithPageIndex(list_.firstPageIndex(), list_.page().pageSize);
}

void JQHeavyListPresenter::loadMoreHeavyStockList() {
  // Judged from the last merged page, so after the final page a load-more sends no request.
  if (!list_.hasMore()) return;
  if (auto input = interactor()) input->loadHeavyStockListWithPageIndex(list_.nextPageIndex(), list_.page().pageSize);
}

void JQHeavyListPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

// Hands over this module's own state and view operations; from there the merge and the order of
// the view calls are the same as for the hot list.
void JQHeavyListPresenter::heavyStockListLoaded(JQShowingStockList stocks, JQPage page) {
  mergeOnMain(shared_from_this(), &JQHeavyListPresenter::list_, std::move(stocks), page,
              &JQHeavyListViewInterface::updateUIWhenHeavyStockListLoaded,
              &JQHeavyListViewInterface::updateUIWhenNoMoreHeavyStockList);
}

void JQHeavyListPresenter::heavyStockLoadListFailed(const std::string&, const std::string& message) {
  updateView([message](JQHeavyListViewInterface& view) { view.updateUIWhenHeavyStockListLoadFailed(message); });
}

const JQShowingStockList& JQHeavyListViewController::rows() const {
  // Stands in for the list while no presenter is attached, so the table then counts 0 rows.
  static const JQShowingStockList none;
  return eventHandler() ? eventHandler()->heavyStockListAry() : none;
}
void JQHeavyListViewController::loadFirstPage() {
  if (eventHandler()) eventHandler()->loadHeavyStockListAtFirstPage();
}
void JQHeavyListViewController::loadNextPage() {
  if (eventHandler()) eventHandler()->loadMoreHeavyStockList();
}
void JQHeavyListViewController::showStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  if (eventHandler()) eventHandler()->presentStockDetail(stock, navigation);
}

// ---- The shared screen ----------------------------------------------------------------

// A screen that goes without having disappeared (it never came on screen) unsubscribes
// here: otherwise the market centre would notify a screen that is gone.
JQStockRankListViewController::~JQStockRankListViewController() {
  // An id of 0 means no subscription. viewWillDisappear sets it back to 0, so this acts only on a
  // screen that is still subscribed.
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
}

void JQStockRankListViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, view()->bounds().width(), view()->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  // The same 48 is returned by heightForRow and is the cell's kHeight; change the three together.
  tableView_->setRowHeight(48);
  tableView_->setSeparatorColor(kit::Color::clear());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  // The cell type has to be registered under this identifier before cellForRow can dequeue it.
  tableView_->registerCell(JQStockPriceCell::kReuseIdentifier, [] { return JQStockPriceCell::make(); });
  view()->addSubview(tableView_);
  addTableViewHeader();
  // This starts the first load: the header's handler calls loadFirstPage. The header must
  // therefore be installed before this line.
  tableView_->refreshHeader()->beginRefreshing();
}

void JQStockRankListViewController::addTableViewHeader() {
  if (tableView_->refreshHeader()) return;
  // The screen owns the table and the table holds the header, so a strong capture in the handler
  // would form a cycle and the screen would never be released.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    if (auto self = std::dynamic_pointer_cast<JQStockRankListViewController>(weak.lock())) self->loadFirstPage();
  }));
}

// Called after each loaded page, not from viewDidLoad, so there is no load-more before the first
// page has arrived. The check keeps an existing footer, and one removed by nothingLoaded is made
// anew.
void JQStockRankListViewController::addTableViewFooter() {
  if (tableView_->loadMoreFooter()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setLoadMoreFooter(kit::LoadMoreFooter::make([weak] {
    if (auto self = std::dynamic_pointer_cast<JQStockRankListViewController>(weak.lock())) self->loadNextPage();
  }));
}

void JQStockRankListViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // Appearing twice without disappearing in between must not subscribe again: the second id would
  // overwrite the first, which could then no longer be unsubscribed.
  if (priceObserver_) return;
  priceObserver_ = JQStockMarketCenter::subscribeOnMain(
      std::dynamic_pointer_cast<JQStockRankListViewController>(shared_from_this()),
      &JQStockRankListViewController::priceNotified);
}

void JQStockRankListViewController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  // Resetting the id lets the next appearance subscribe again and keeps the destructor from
  // unsubscribing a second time.
  priceObserver_ = 0;
}

void JQStockRankListViewController::copyLatestPrices() {
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  for (const auto& stock : rows()) {
    // A stock without a record keeps the price it has, unlike the first read of a page, which sets
    // 0. The stock objects are those in the presenter's list, so the update needs no copying back.
    if (auto record = centre.latestPriceOfStockWithMarket(stock->stockMarket(), stock->stockCode()))
      stock->updatePrice(record->price, record->initPrice);
  }
  // The labels hold copies of the prices, so the rows must be filled again to show the new ones.
  // The table does not exist until viewDidLoad.
  if (tableView_) tableView_->reloadData();
}

void JQStockRankListViewController::back() {
  if (auto navigation = navigationStack()) navigation->pop(true);
}

// Ends both controls without knowing which one asked. Either may be absent; the footer is, until a
// first page has loaded.
void JQStockRankListViewController::endRefreshing() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
}

// The footer has to be added before the last line, which uses it unchecked. Clearing the end mark
// matters after a refresh: a list read to its last page goes back to page 1 and can load more
// again. If this page is the last, noMoreStocks follows and sets the mark.
void JQStockRankListViewController::listLoaded() {
  tableView_->reloadData();
  addTableViewFooter();
  endRefreshing();
  tableView_->loadMoreFooter()->resetNoMoreData();
}

void JQStockRankListViewController::noMoreStocks() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

void JQStockRankListViewController::nothingLoaded() {
  // No empty view: the table stays empty.
  endRefreshing();
  // listLoaded has just run and installed the footer, so it is taken away again here; an empty
  // table then offers no load-more.
  tableView_->setLoadMoreFooter(nullptr);
}

void JQStockRankListViewController::listLoadFailed(const std::string& message) {
  // The list stays as it was: the module's toast says why, and a pull asks again.
  (void)message;
  endRefreshing();
}

int JQStockRankListViewController::numberOfRows(kit::TableView&, int) {
  return static_cast<int>(rows().size());
}

std::shared_ptr<kit::TableCell> JQStockRankListViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQStockPriceCell>(JQStockPriceCell::kReuseIdentifier);
  const auto& stocks = rows();
  // A row past the end of the list gets a cell that is not filled, instead of an access outside
  // the vector.
  if (path.row < static_cast<int>(stocks.size())) cell->setShowingStock(stocks[path.row]);
  return cell;
}

// Stocks are given to the market centre as their rows come on display, not when their page
// arrives, so in a long list the rows never scrolled to are not added from here.
void JQStockRankListViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  if (auto* row = dynamic_cast<JQStockPriceCell*>(&cell); row && row->showingStock()) {
    JQStockMarketCenter::shareInstance().addStockWithMarket(row->showingStock()->stockMarket(),
                                                            row->showingStock()->stockCode());
  }
}

void JQStockRankListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  const auto& stocks = rows();
  auto navigation = navigationStack();
  // A tap is ignored when the screen is in no navigation stack or the row is no longer in the
  // list.
  if (!navigation || path.row >= static_cast<int>(stocks.size())) return;
  showStockDetail(stocks[path.row]->copyStock(), *navigation);
}

namespace {

// Loads the screen from the resources, wires a new presenter and interactor to it and pushes it.
// Returns null, with nothing pushed, when the calling screen has no navigation stack or the
// resource does not give a screen of the expected type.
template <class Screen, class Presenter, class Interactor>
std::shared_ptr<Screen> pushStockRankList(const char* identifier, kit::Screen& from, bool animated,
                                          const std::string& title) {
  auto navigation = from.navigationStack();
  if (!navigation) return nullptr;
  auto screen = std::dynamic_pointer_cast<Screen>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(identifier, identifier, kMarketStocksResources));
  if (!screen) return nullptr;
  // Must come before the push: the first refresh reaches the presenter through the screen's event
  // handler, and without one loadFirstPage does nothing.
  jqWireModule(screen, std::make_shared<Presenter>(), std::make_shared<Interactor>());
  screen->setTitle(title);
  navigation->push(screen, animated);
  return screen;
}

}  // namespace

std::shared_ptr<JQHotListViewController> JQHotListWireframe::pushHotListViewFormViewController(
    kit::Screen& from, bool animated, const std::string& title) {
  // The template arguments choose the module's classes; the one identifier names both the
  // storyboard and the screen in it, and has to match the screen type or the result is null.
  return pushStockRankList<JQHotListViewController, JQHotListPresenter, JQHotListInteractor>(
      "JQHotListViewController", from, animated, title);
}

std::shared_ptr<JQHeavyListViewController> JQHeavyListWireframe::pushHeavyListViewFormViewController(
    kit::Screen& from, bool animated, const std::string& title) {
  return pushStockRankList<JQHeavyListViewController, JQHeavyListPresenter, JQHeavyListInteractor>(
      "JQHeavyListViewController", from, animated, title);
}

}  // namespace stock
