/*
 * Runs the index screen as a chain of view controller, presenter and interactor. The screen starts
 * loads on the presenter, the interactor turns the server's answers into finished values, and the
 * presenter stores these under one lock and then signals the view. These signals carry no data:
 * the table reloads and its cell methods fetch the current values back from the presenter. The
 * wireframe must wire the three parts and set the stock before it pushes the screen, because the
 * first loads read that stock.
 */
#include "stock/market/JQStockIndexDetail.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQShowingStock.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/market/JQStockSummaryCell.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQStockTitleView.h"

namespace stock {
namespace {

// Shared by the quote timer and the time-share timer, which still run and stop separately.
constexpr auto idReloadInterval = std::chrono::seconds(3);
// Registration and dequeueing must use the same identifier, so both take it from here.
constexpr char idSummaryCellId[] = "JQStockSummaryCell";

}  // namespace

// ---- interactor ----

void JQStockIndexDetailInteractor::loadStockIndexDetail(const JQStock& stock) {
  manager().loadStockDetail(
      stock, whileAlive<JQStockIndexDetailInteractor>([](JQStockIndexDetailInteractor& self, const JQApiResponse& r) {
        // output() may be null by the time the answer comes; the answer is then dropped.
        auto out = self.output();
        if (!out) return;
        // The presenter does not override this failure call, nor those for time-share and K-line
        // data, so a failed reload leaves the last good values on screen.
        if (!r.succeeded()) return out->stockIndexDetailLoadFailed(r.code, r.message);
        out->stockIndexDetailLoaded(std::make_shared<const JQStockDetail>(JQStockDetail::parseFromApiResponse(r.response)));
      }));
}

void JQStockIndexDetailInteractor::loadBestStocksInMarket(int32_t market) {
  manager().loadBestStocksInMarket(
      market, whileAlive<JQStockIndexDetailInteractor>([](JQStockIndexDetailInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->bestStocksLoadedFailed(r.code, r.message);
        // Stays empty when the reply has no "items" array. That still counts as loaded: the rows
        // are cleared and the refresh indicator ends.
        std::vector<JQStock> stocks;
        const nlohmann::json& items = jqvalue::field(r.response, "items");
        if (items.is_array()) {
          JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
          for (const nlohmann::json& item : items) {
            JQStock stock;
            stock.stockMarket = jqvalue::intValue(jqvalue::field(item, "stockMarket"));
            // A missing text becomes an empty string and the item is still added, so the row count
            // equals the number of items in the reply.
            stock.stockCode = jqvalue::text(jqvalue::field(item, "stockCode")).value_or("");
            stock.stockName = jqvalue::text(jqvalue::field(item, "stockName")).value_or("");
            stock.initPrice = jqvalue::doubleValue(jqvalue::field(item, "initPrice"));
            // Must come before the move below, which may leave the code string empty.
            centre.addStockWithMarket(stock.stockMarket, stock.stockCode);
            stocks.push_back(std::move(stock));
          }
        }
        out->bestStocksLoaded(std::move(stocks));
      }));
}

void JQStockIndexDetailInteractor::loadMinuteDataOfStock(const JQStock& stock) {
  // Start and end of the requested span, written as hours, minutes and seconds: 09:00:00 to
  // 15:00:00.
  manager().loadMinutesDataOfStock(
      stock, "090000", "150000",
      whileAlive<JQStockIndexDetailInteractor>([](JQStockIndexDetailInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->minuteDataLoadFailed(r.code, r.message);
        out->minuteDataLoaded(jqMinuteDataFromResponse(r));
      }));
}

void JQStockIndexDetailInteractor::loadDailyDataOfStock(const JQStock& stock) {
  manager().loadDailyDataOfStock(
      stock, whileAlive<JQStockIndexDetailInteractor>([](JQStockIndexDetailInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->dailyDataLoadFailed(r.code, r.message);
        out->dailyDataLoaded(jqDailyDataFromResponse(r));
      }));
}

// ---- presenter ----

JQStockIndexDetailPresenter::~JQStockIndexDetailPresenter() {
  stopLoadIndexDetail();
  stopLoadMinuteData();
}

void JQStockIndexDetailPresenter::setStock(JQStock stock) {
  stock_ = std::move(stock);
  // Reads stock_ and not the parameter, whose contents have just been moved away.
  JQStockMarketCenter::shareInstance().addStockWithMarket(stock_.stockMarket, stock_.stockCode);
}

std::shared_ptr<const JQStockDetail> JQStockIndexDetailPresenter::stockDetail() const {
  // The lock covers just the copying of the pointer. The detail behind it is const, so a caller
  // can go on reading it while a newer reply replaces the stored pointer.
  std::lock_guard lock(lock_);
  return stockDetail_;
}
std::vector<JQStock> JQStockIndexDetailPresenter::stocks() const {
  std::lock_guard lock(lock_);
  // Returns a copy of the whole list. Two calls may give lists of different length, so an index
  // must be checked against the same copy it is used on.
  return stocks_;
}
std::shared_ptr<const JQStockMinuteDataVO> JQStockIndexDetailPresenter::minuteDataVO() const {
  std::lock_guard lock(lock_);
  return minuteDataVO_;
}
std::shared_ptr<const JQStockDailyDataVO> JQStockIndexDetailPresenter::dailyDataVO() const {
  std::lock_guard lock(lock_);
  return dailyDataVO_;
}

void JQStockIndexDetailPresenter::startLoadIndexDetail() {
  // A running timer is kept, so a repeated start, as on a pull to refresh, adds no second timer
  // and just loads once more at once.
  if (!timer_) {
    timer_ = kit::Timer::repeating<JQStockIndexDetailPresenter>(
        idReloadInterval, weak_from_this(), [](JQStockIndexDetailPresenter& self) { self.loadIndexDetail(); });
  }
  loadIndexDetail();
}

void JQStockIndexDetailPresenter::stopLoadIndexDetail() {
  if (timer_) timer_->invalidate();
  // Clearing the pointer matters as much as stopping the timer: isReloading() and the next start
  // both test it, and a leftover one would keep the reload from starting again.
  timer_.reset();
}

void JQStockIndexDetailPresenter::startLoadMinuteData() {
  if (!minuteDataTimer_) {
    minuteDataTimer_ = kit::Timer::repeating<JQStockIndexDetailPresenter>(
        idReloadInterval, weak_from_this(), [](JQStockIndexDetailPresenter& self) { self.loadMinuteData(); });
  }
  loadMinuteData();
}

void JQStockIndexDetailPresenter::stopLoadMinuteData() {
  if (minuteDataTimer_) minuteDataTimer_->invalidate();
  minuteDataTimer_.reset();
}

void JQStockIndexDetailPresenter::loadIndexDetail() {
  if (auto input = interactor()) input->loadStockIndexDetail(stock_);
}
void JQStockIndexDetailPresenter::loadMinuteData() {
  if (auto input = interactor()) input->loadMinuteDataOfStock(stock_);
}
void JQStockIndexDetailPresenter::loadDailyData() {
  if (auto input = interactor()) input->loadDailyDataOfStock(stock_);
}
void JQStockIndexDetailPresenter::loadBestStocks() {
  if (auto input = interactor()) input->loadBestStocksInMarket(stock_.stockMarket);
}

void JQStockIndexDetailPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

void JQStockIndexDetailPresenter::stockIndexDetailLoaded(std::shared_ptr<const JQStockDetail> detail) {
  {
    // The inner block releases the lock before the view is told. The view's reload reads back
    // through getters that take this same non-recursive mutex, so signalling under the lock could
    // deadlock.
    std::lock_guard lock(lock_);
    stockDetail_ = std::move(detail);
  }
  updateView([](JQStockIndexDetailViewInterface& view) { view.updateUIWhenStockDetailLoaded(); });
}

void JQStockIndexDetailPresenter::bestStocksLoaded(std::vector<JQStock> stocks) {
  {
    std::lock_guard lock(lock_);
    stocks_ = std::move(stocks);
  }
  updateView([](JQStockIndexDetailViewInterface& view) { view.updateUIWhenBestStocksLoaded(); });
}

void JQStockIndexDetailPresenter::bestStocksLoadedFailed(const std::string&, const std::string&) {
  // The list stays; the refresh indicator must not spin on.
  updateView([](JQStockIndexDetailViewInterface& view) { view.updateUIWhenBestStocksLoadFailed(); });
}

void JQStockIndexDetailPresenter::minuteDataLoaded(std::vector<JQStockMinuteData> points) {
  // Fetched before lock_ is taken below, since stockDetail() locks it too. If no quote has arrived
  // yet, the series is built with a previous close of 0; the next time-share reply after the quote
  // builds a new series with the real one.
  auto detail = stockDetail();
  auto series = jqMinuteSeries(points, detail ? detail->preClosePrice : 0.0);
  {
    std::lock_guard lock(lock_);
    minuteDataVO_ = std::move(series);
  }
  updateView([](JQStockIndexDetailViewInterface& view) { view.updateUIWhenMinuteDataLoaded(); });
}

void JQStockIndexDetailPresenter::dailyDataLoaded(std::vector<JQStockDailyData> days) {
  // Built outside the lock, so readers wait for no more than the pointer swap.
  auto series = jqDailySeries(days);
  {
    std::lock_guard lock(lock_);
    dailyDataVO_ = std::move(series);
  }
  updateView([](JQStockIndexDetailViewInterface& view) { view.updateUIWhenDailyDataLoaded(); });
}

// ---- screen ----

JQStockIndexDetailViewController::~JQStockIndexDetailViewController() {
  // The handler is null if the screen was never wired to a presenter.
  if (eventHandler()) {
    eventHandler()->stopLoadIndexDetail();
    eventHandler()->stopLoadMinuteData();
  }
}

// As on the stock detail screen: the base's back item, the refresh picture at the right.
void JQStockIndexDetailViewController::createBackBarItem() { navigationItem().rightItems = {jqQuoteRefreshBarItem()}; }

void JQStockIndexDetailViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  createBackBarItem();
  stockTitleView_ = std::make_shared<JQStockTitleView>(kit::Rect{0, 0, 100, 44});
  navigationItem().titleView = stockTitleView_;
  // Starts below the top bars and is shorter by the same height, so the bottom edge meets the
  // view's.
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, view()->bounds().width(), view()->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(kit::Color::white(0.961));
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->registerCell(JQStockPriceCell::kReuseIdentifier, [] { return JQStockPriceCell::make(); });
  // Prefers the cell laid out in the resource bundle. If that is missing or of another type, the
  // cast gives null and the cell is built in code.
  tableView_->registerCell(idSummaryCellId, [] {
    auto cell = std::dynamic_pointer_cast<JQStockSummaryCell>(
        BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQStockSummaryCell", kMarketStocksResources));
    return cell ? cell : JQStockSummaryCell::make();
  });
  view()->addSubview(tableView_);
  // The screen owns the table, which holds the header and its closure; a strong capture here would
  // form a cycle and keep the screen alive.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    if (auto self = std::dynamic_pointer_cast<JQStockIndexDetailViewController>(weak.lock())) self->refresh();
  }));
  tableView_->refreshHeader()->beginRefreshing();
}

// Within this class, the best stocks and the K-line data are requested from here alone. The
// indicator ends with the best stocks' answer, good or bad, and not with the other three.
void JQStockIndexDetailViewController::refresh() {
  auto presenter = eventHandler();
  if (!presenter) return;
  presenter->startLoadIndexDetail();
  presenter->loadBestStocks();
  presenter->startLoadMinuteData();
  presenter->loadDailyData();
}

void JQStockIndexDetailViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  auto presenter = eventHandler();
  if (!presenter) return;
  updateTitleWithStock(presenter->stock());
  // Back on screen (from a stock's detail): the periodic reloads start again.
  if (!presenter->isReloading()) {
    presenter->startLoadIndexDetail();
    presenter->startLoadMinuteData();
  }
}

void JQStockIndexDetailViewController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (auto presenter = eventHandler()) {
    presenter->stopLoadIndexDetail();
    presenter->stopLoadMinuteData();
  }
}

void JQStockIndexDetailViewController::updateTitleWithStock(const JQStock& stock) {
  if (stockTitleView_) stockTitleView_->setStock(stock);
}

void JQStockIndexDetailViewController::updateUIWhenStockDetailLoaded() { tableView_->reloadData(); }
void JQStockIndexDetailViewController::updateUIWhenMinuteDataLoaded() { tableView_->reloadData(); }
void JQStockIndexDetailViewController::updateUIWhenDailyDataLoaded() { tableView_->reloadData(); }

void JQStockIndexDetailViewController::updateUIWhenBestStocksLoaded() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  tableView_->reloadData();
}

void JQStockIndexDetailViewController::updateUIWhenBestStocksLoadFailed() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
}

int JQStockIndexDetailViewController::numberOfRows(kit::TableView&, int section) {
  // The summary row exists before any data has come; its cell is then given null pointers.
  if (section == 0) return 1;
  return eventHandler() ? static_cast<int>(eventHandler()->stocks().size()) : 0;
}

std::shared_ptr<kit::TableCell> JQStockIndexDetailViewController::cellForRow(kit::TableView& table,
                                                                             kit::IndexPath path) {
  auto presenter = eventHandler();
  if (path.section == 0) {
    auto cell = table.dequeueCell<JQStockSummaryCell>(idSummaryCellId);
    if (presenter) {
      cell->setStockDetail(presenter->stockDetail());
      cell->setMinuteDataVO(presenter->minuteDataVO());
      cell->setStockDailyVO(presenter->dailyDataVO());
    }
    return cell;
  }
  auto cell = table.dequeueCell<JQStockPriceCell>(JQStockPriceCell::kReuseIdentifier);
  if (presenter) {
    auto stocks = presenter->stocks();
    // The list may have changed since the rows were counted. If 10 were counted and 8 remain, rows
    // 8 and 9 fail this test and their cells are returned without a stock being set.
    if (path.row < static_cast<int>(stocks.size())) cell->setShowingStock(JQShowingStock::initWithStock(stocks[path.row]));
  }
  return cell;
}

std::shared_ptr<kit::View> JQStockIndexDetailViewController::viewForHeader(kit::TableView& table, int section) {
  if (section == 0) return nullptr;
  // The height of 30 must match heightForHeader. The label is inset by 15 on both sides: in a
  // table 375 wide it is 345 wide.
  auto header = kit::View::make({0, 0, table.bounds().width(), 30});
  header->setBackgroundColor(kit::Color::white(0.961));
  auto label = kit::Label::make({15, 0, table.bounds().width() - 30, 30}, "领涨个股");
  label->setTextColor(kit::Color::white(0.208));
  label->setFont(kit::Font::boldSystem(14));
  header->addSubview(label);
  return header;
}

void JQStockIndexDetailViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  // Comes before the checks, so the row loses its highlight even when no detail opens.
  table.deselectRow(path, true);
  if (path.section != 1 || !eventHandler()) return;
  // One copy serves both the range check and the lookup, so a reply arriving in between cannot
  // make the index invalid.
  auto stocks = eventHandler()->stocks();
  auto navigation = navigationStack();
  if (!navigation || path.row >= static_cast<int>(stocks.size())) return;
  eventHandler()->presentStockDetail(stocks[path.row], *navigation);
}

// ---- wireframe ----

void JQStockIndexDetailWireframe::pushStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  // Null when loading fails and also when the loaded screen is of another class; both end in the
  // return below.
  auto screen = std::dynamic_pointer_cast<JQStockIndexDetailViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQStockIndexDetailViewController", "JQStockIndexDetailViewController", kMarketStocksResources));
  if (!screen) return;
  // Must be owned by a shared_ptr: the timers are given weak_from_this(), which would be empty
  // otherwise.
  auto presenter = std::make_shared<JQStockIndexDetailPresenter>();
  auto interactor = std::make_shared<JQStockIndexDetailInteractor>();
  jqWireModule(screen, presenter, interactor);
  presenter->setStock(stock);
  navigation.push(screen, true);
}

}  // namespace stock
