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

namespace stock {

void JQStockRankListManager::loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                        JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .data({{"pageIndex", pageIndex}, {"pageSize", pageSize}})
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .build();
  api_.get(path_, request, std::move(completion));
}

void JQStockRankListInteractor::loadStockListWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  manager().loadStockListWithPageIndex(
      pageIndex, pageSize,
      whileAlive<JQStockRankListInteractor>([](JQStockRankListInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) {
          out->stockListLoadFailed(response.code, response.message);
          return;
        }
        JQPage page = JQPage::parseFromResponse(jqvalue::field(response.response, "pager"));
        std::vector<std::shared_ptr<JQShowingStock>> stocks;
        const nlohmann::json& items = jqvalue::field(response.response, "items");
        if (items.is_array()) {
          JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
          for (const nlohmann::json& item : items) {
            auto showing = JQShowingStock::initWithStock(JQStockOrder::parseFromResponse(item).stock);
            auto record = centre.latestPriceOfStockWithMarket(showing->stockMarket(), showing->stockCode());
            showing->updatePrice(record ? record->price : 0, record ? record->initPrice : 0);
            stocks.push_back(std::move(showing));
          }
        }
        out->stockListLoaded(std::move(stocks), page);
      }));
}

void JQStockRankListPresenter::loadStockListAtFirstPage() {
  if (auto input = interactor()) input->loadStockListWithPageIndex(1, page_.pageSize);
}

void JQStockRankListPresenter::loadMoreStockList() {
  if (!page_.hasMorePages()) return;
  // The page shown moves on only when the next one has arrived.
  if (auto input = interactor()) input->loadStockListWithPageIndex(page_.pageIndex + 1, page_.pageSize);
}

void JQStockRankListPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

void JQStockRankListPresenter::stockListLoaded(std::vector<std::shared_ptr<JQShowingStock>> stocks, JQPage page) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQStockRankListPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, stocks = std::move(stocks), page]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = page;
    if (page.isFirstPage()) {
      self->stocks_ = std::move(stocks);
    } else {
      self->stocks_.insert(self->stocks_.end(), stocks.begin(), stocks.end());
    }
    auto view = self->viewInterface();
    if (!view) return;
    view->updateUIWhenStockListLoaded();
    if (page.totalCount == 0 && self->stocks_.empty()) {
      view->updateUIWhenNothingLoaded();
    } else if (page.isLastPage()) {
      view->updateUIWhenNoMoreStockList();
    }
  });
}

void JQStockRankListPresenter::stockListLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQStockRankListViewInterface& view) { view.updateUIWhenStockListLoadFailed(message); });
}

JQStockRankListViewController::~JQStockRankListViewController() {
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
}

void JQStockRankListViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, view()->bounds().width(), view()->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setRowHeight(48);
  tableView_->setSeparatorColor(kit::Color::clear());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->registerCell(JQStockPriceCell::kReuseIdentifier, [] { return JQStockPriceCell::make(); });
  view()->addSubview(tableView_);
  emptyView_ = JQMainViewController::installEmptyNote(*tableView_, "");
  addTableViewHeader();
  tableView_->refreshHeader()->beginRefreshing();
}

void JQStockRankListViewController::addTableViewHeader() {
  if (tableView_->refreshHeader()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    auto self = std::dynamic_pointer_cast<JQStockRankListViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->loadStockListAtFirstPage();
  }));
}

void JQStockRankListViewController::addTableViewFooter() {
  if (tableView_->loadMoreFooter()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setLoadMoreFooter(kit::LoadMoreFooter::make([weak] {
    auto self = std::dynamic_pointer_cast<JQStockRankListViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->loadMoreStockList();
  }));
}

void JQStockRankListViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  if (priceObserver_) return;
  priceObserver_ = JQStockMarketCenter::subscribeOnMain(
      std::dynamic_pointer_cast<JQStockRankListViewController>(shared_from_this()), &JQStockRankListViewController::stockPriceUpdated);
}

void JQStockRankListViewController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  priceObserver_ = 0;
}

void JQStockRankListViewController::stockPriceUpdated() {
  if (!eventHandler()) return;
  JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
  for (const auto& stock : eventHandler()->stockListAry()) {
    if (auto record = centre.latestPriceOfStockWithMarket(stock->stockMarket(), stock->stockCode()))
      stock->updatePrice(record->price, record->initPrice);
  }
  if (tableView_) tableView_->reloadData();
}

void JQStockRankListViewController::back() {
  if (auto navigation = navigationStack()) navigation->pop(true);
}

void JQStockRankListViewController::endRefreshing() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
}

void JQStockRankListViewController::updateUIWhenStockListLoaded() {
  emptyView_->setHidden(true);
  tableView_->reloadData();
  addTableViewFooter();
  endRefreshing();
  tableView_->loadMoreFooter()->resetNoMoreData();
}

void JQStockRankListViewController::updateUIWhenNoMoreStockList() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

void JQStockRankListViewController::updateUIWhenNothingLoaded() {
  emptyView_->setHidden(true);
  endRefreshing();
  tableView_->setLoadMoreFooter(nullptr);
}

void JQStockRankListViewController::updateUIWhenStockListLoadFailed(const std::string& message) {
  endRefreshing();
  // Rows shown stay; a list with none says why, and a pull asks again.
  if (eventHandler() && !eventHandler()->stockListAry().empty()) return;
  JQMainViewController::showLoadFailedNote(*emptyView_, message);
}

int JQStockRankListViewController::numberOfRows(kit::TableView&, int) {
  return eventHandler() ? static_cast<int>(eventHandler()->stockListAry().size()) : 0;
}

std::shared_ptr<kit::TableCell> JQStockRankListViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQStockPriceCell>(JQStockPriceCell::kReuseIdentifier);
  const auto& stocks = eventHandler()->stockListAry();
  if (path.row < static_cast<int>(stocks.size())) cell->setShowingStock(stocks[path.row]);
  return cell;
}

void JQStockRankListViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  if (auto* row = dynamic_cast<JQStockPriceCell*>(&cell); row && row->showingStock()) {
    JQStockMarketCenter::shareInstance().addStockWithMarket(row->showingStock()->stockMarket(),
                                                            row->showingStock()->stockCode());
  }
}

void JQStockRankListViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (!eventHandler()) return;
  const auto& stocks = eventHandler()->stockListAry();
  auto navigation = navigationStack();
  if (!navigation || path.row >= static_cast<int>(stocks.size())) return;
  eventHandler()->presentStockDetail(stocks[path.row]->copyStock(), *navigation);
}

std::shared_ptr<JQStockRankListViewController> jqPushStockRankList(
    std::shared_ptr<JQStockRankListViewController> screen, std::shared_ptr<JQStockRankListInteractor> interactor,
    std::shared_ptr<JQStockRankListPresenter> presenter, kit::Screen& from, bool animated, const std::string& title) {
  auto navigation = from.navigationStack();
  if (!navigation) return nullptr;
  jqWireModule(screen, presenter, interactor);
  screen->setTitle(title);
  navigation->push(screen, animated);
  return screen;
}

std::shared_ptr<kit::Screen> JQHotListWireframe::pushHotListViewFormViewController(kit::Screen& from, bool animated,
                                                                                 const std::string& title) {
  return jqPushStockRankList(std::make_shared<JQHotListViewController>(), std::make_shared<JQHotListInteractor>(),
                             std::make_shared<JQHotListPresenter>(), from, animated, title);
}

std::shared_ptr<kit::Screen> JQHeavyListWireframe::pushHeavyListViewFormViewController(kit::Screen& from,
                                                                                     bool animated,
                                                                                     const std::string& title) {
  return jqPushStockRankList(std::make_shared<JQHeavyListViewController>(), std::make_shared<JQHeavyListInteractor>(),
                             std::make_shared<JQHeavyListPresenter>(), from, animated, title);
}

}  // namespace stock
