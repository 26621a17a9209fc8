/*
 * Shows a paged feed of stock trades as buy and sell rows, from which the user can open the stock
 * or start buying it. A pull on the header or the load-more footer asks the presenter for a page;
 * the request goes through the interactor to the manager, and the answer is parsed and returned
 * the same way. The presenter holds the rows and the current page, and changes them on the main
 * thread just before it tells the screen to reload. The screen keeps no list of its own and is
 * also the delegate that receives taps from the cells.
 */
#include "stock/market/JQInformation.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQStockDetail.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/screen/JQScreenRoles.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQStockPriceLabel.h"
#include "stock/views/JQViewUtils.h"

#include <cstdio>

namespace stock {
namespace {

// Each identifier is used three times: in the cell's constructor, in registerCell and in
// dequeueCell. They must agree for a row to get the right class.
constexpr char inBuyCellId[] = "JQBuyInformationCell";
constexpr char inSellCellId[] = "JQSellInformationCell";
constexpr double inBottomInset = 49;
// What the feed says while it has nothing.
constexpr char inNothingText[] = "暂无交易动态";
constexpr int inClockTag = 1000;

// A field that is missing or gives no text becomes an empty string, so the labels need no separate
// case for it.
std::string inText(const nlohmann::json& item, std::string_view key) {
  return jqvalue::text(jqvalue::field(item, key)).value_or("");
}

}  // namespace

// No item is rejected: one with missing fields still becomes a row, so the feed has as many rows
// as the answer had items.
JQInformation JQInformation::parse(const nlohmann::json& item) {
  JQInformation info;
  info.id = jqvalue::intValue(jqvalue::field(item, "id"));
  info.stockMarket = jqvalue::intValue(jqvalue::field(item, "stockMarket"));
  info.stockCode = inText(item, "stockCode");
  info.stockName = inText(item, "stockName");
  info.memberId = jqvalue::intValue(jqvalue::field(item, "memberId"));
  info.nickName = inText(item, "nickName");
  info.tradeType = inText(item, "tradeType");
  info.amount = inText(item, "amount");
  info.amountLabel = inText(item, "amountLabel");
  info.profit = jqvalue::doubleValue(jqvalue::field(item, "profit"));
  info.tradeTime = inText(item, "tradeTime");
  // Only the value 1 marks an expert; 0, 2 or anything else leaves the badge hidden.
  info.expert = jqvalue::intValue(jqvalue::field(item, "expert")) == 1;
  return info;
}

// Carries over just what identifies the stock. The other fields of JQStock keep their defaults, so
// a receiver must not expect prices here.
JQStock JQInformation::copyStock() const {
  JQStock stock;
  stock.stockMarket = stockMarket;
  stock.stockCode = stockCode;
  stock.stockName = stockName;
  return stock;
}

void JQInformationManager::loadTradeInformationsWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                              JQApiCallback completion) {
  auto request =
      JQApiRequest::newBuilder().defaultEnv().data({{"pageIndex", pageIndex}, {"pageSize", pageSize}}).build();
  api_.get("/stock/trade/info", request, std::move(completion));
}

// Reports to the presenter through exactly one of two calls, loaded or load failed, provided an
// output is still attached when the answer comes.
void JQInformationInteractor::loadTradeInformationWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  manager().loadTradeInformationsWithPageIndex(
      pageIndex, pageSize,
      whileAlive<JQInformationInteractor>([](JQInformationInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->tradeInformationLoadFailed(response.code, response.message);
        JQPage page = JQPage::parseFromResponse(jqvalue::field(response.response, "pager"));
        std::vector<JQInformation> informations;
        // Anything but an array counts as no items. The answer is still reported as loaded, with
        // an empty list and whatever the pager says.
        const nlohmann::json& items = jqvalue::field(response.response, "items");
        if (items.is_array())
          for (const nlohmann::json& item : items) informations.push_back(JQInformation::parse(item));
        out->tradeInformationLoaded(std::move(informations), page);
      }));
}

// Pages count from 1. page_ itself stays untouched until the answer arrives, so a failed refresh
// does not lose the place reached in the feed.
void JQInformationPresenter::loadInformationsAtFirstPage() {
  if (auto input = interactor()) input->loadTradeInformationWithPageIndex(1, page_.pageSize);
}

void JQInformationPresenter::loadMoreInformations() {
  // Judged by the pager of the last answer that arrived, so nothing is requested past the end.
  if (page_.isLastPage()) return;
  // The page asked for is the next one, but the page shown moves on only when that one
  // has arrived: a failed page is asked again, not skipped.
  JQPage next = page_;
  next.nextPage();
  if (auto input = interactor()) input->loadTradeInformationWithPageIndex(next.pageIndex, next.pageSize);
}

void JQInformationPresenter::presentStockDetailWithStock(const JQStock& stock, kit::Screen& from) {
  // A screen outside a navigation stack has nowhere to push, and the tap then does nothing.
  if (auto navigation = from.navigationStack()) JQStockDetailWireframe().pushStockDetail(stock, *navigation);
}

void JQInformationPresenter::presentWfdSchemeSelectorWithStock(const JQStock& stock, kit::Screen& from) {
  if (auto navigation = from.navigationStack()) JQScreenRoles::pushWfdSelectorWithStock(stock, *navigation);
}

void JQInformationPresenter::tradeInformationLoaded(std::vector<JQInformation> informations, JQPage page) {
  // An answer that arrives after the runtime has gone is dropped before anything is posted to the
  // main thread.
  if (!kit::Runtime::exists()) return;
  // The presenter may be released between posting and running, so the posted work holds it weakly
  // and gives up if it is gone.
  std::weak_ptr<JQInformationPresenter> weak = weak_from_this();
  // Without mutable the captured vector would be const, and the std::move below would quietly copy
  // it.
  kit::dispatchToMain([weak, informations = std::move(informations), page]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = page;
    // The first page replaces the feed and later pages extend it. With 20 rows a page, page 2
    // makes 40 rows, and a refresh brings the list back to 20.
    if (page.isFirstPage()) {
      self->informations_ = std::move(informations);
    } else {
      self->informations_.insert(self->informations_.end(), informations.begin(), informations.end());
    }
    auto view = self->viewInterface();
    // The rows and page are already stored, so a missing view loses only the drawing.
    if (!view) return;
    // Must run before the calls below: it resets the footer's "no more data" state, which
    // updateUIWhenNoMoreInformations may then set again for a last page.
    view->updateUIWhenInformationsLoaded();
    // Both conditions are needed. An empty list with a non-zero total does not bring up the empty
    // view, nor does a zero total while rows are still held.
    if (page.totalCount == 0 && self->informations_.empty()) {
      view->updateUIWhenNothingLoaded();
    } else {
      view->updateUIWhenSomethingLoaded();
      if (page.isLastPage()) view->updateUIWhenNoMoreInformations();
    }
  });
}

void JQInformationPresenter::tradeInformationLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQInformationViewInterface& view) { view.updateUIWhenInformationsLoadFailed(message); });
}

// ---- rows ----

JQInformationCell::JQInformationCell(bool buy, std::string identifier)
    : kit::TableCell(kit::CellStyle::Default, std::move(identifier)) {
  // The row as a whole shows no selection; only the labels and the button inside it react to a
  // tap.
  setSelectionStyle(kit::SelectionStyle::None);
  auto content = contentView();
  // The frames are left empty here because layoutSubviews places the views from the current width.
  tradeTime_ = std::make_shared<JQBorderLable>(kit::Rect{});
  tradeTime_->setFont(kit::Font::system(11));
  tradeTime_->setTextColor(kit::Color::white(0.6));
  nickName_ = kit::Label::make();
  nickName_->setFont(kit::Font::system(13));
  nickName_->setTextColor(kit::Color::white(0.3));
  // The expert badge is a picture; the screen reader calls it "达人".
  expertBadge_ = kit::ImageView::make(
      {}, BundleResourceLoader::shareInstance().imageRefNamed("expert", "png", kMarketStocksResources));
  expertBadge_->setAccessibilityLabel("达人");
  amount_ = kit::Label::make();
  amount_->setFont(kit::Font::boldSystem(15));
  // The colour is fixed at construction, which is why buy and sell rows are reused under separate
  // identifiers.
  amount_->setTextColor(buy ? JQStockPriceLabel::red() : JQStockPriceLabel::green());
  stockName_ = kit::Label::make();
  stockName_->setFont(kit::Font::boldSystem(15));
  stockName_->setTextColor(kit::Color::white(0.2));
  stockCode_ = kit::Label::make();
  stockCode_->setFont(kit::Font::system(12));
  stockCode_->setTextColor(kit::Color::white(0.5));
  // The casts give the list a single element type, which a braced list in a range-for needs.
  for (auto view : {std::static_pointer_cast<kit::View>(tradeTime_), std::static_pointer_cast<kit::View>(nickName_),
                    std::static_pointer_cast<kit::View>(expertBadge_), std::static_pointer_cast<kit::View>(amount_),
                    std::static_pointer_cast<kit::View>(stockName_), std::static_pointer_cast<kit::View>(stockCode_)})
    content->addSubview(view);
  // The stock name and the amount open the stock.
  for (const auto& label : {amount_, stockName_}) {
    label->setUserInteractionEnabled(true);
    // The handler holds a raw this, so the recognizer must not outlive the cell.
    label->addGestureRecognizer(kit::TapGesture::make([this](kit::TapGesture&) { viewStockAction(); }));
  }
}

// Left-hand texts stretch with the width while the right-hand column keeps its distance from the
// edge. At width 375 the nickname runs from 15 to 240, the badge from 245 to 275 and the stock
// name from 280 to 365.
void JQInformationCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = bounds().width();
  tradeTime_->setFrame({15, 8, 140, 18});
  nickName_->setFrame({15, 30, width - 150, 18});
  expertBadge_->setFrame({width - 130, 30, 30, 16});
  amount_->setFrame({15, 50, width - 150, 20});
  stockName_->setFrame({width - 95, 10, 85, 20});
  stockCode_->setFrame({width - 95, 30, 85, 18});
}

void JQInformationCell::setInformation(JQInformation information) {
  information_ = std::move(information);
  updateData();
}

// Fills what both kinds of row share. The amount is left to the buy and sell versions, which call
// this one first and then add their own wording.
void JQInformationCell::updateData() {
  tradeTime_->setText(information_.tradeTime);
  nickName_->setText(information_.nickName);
  stockName_->setText(information_.stockName);
  // Market 0 with code 600000 reads "SH600000"; a market other than 0 gets the "SZ" prefix.
  stockCode_->setText((information_.stockMarket == 0 ? "SH" : "SZ") + information_.stockCode);
  expertBadge_->setHidden(!information_.expert);
  setNeedsLayout();
}

void JQInformationCell::viewStockAction() {
  // The delegate is held weakly, so a tap after the screen has gone does nothing.
  if (auto delegate = delegate_.lock()) delegate->viewStockFromCell(*this);
}

JQBuyInformationCell::JQBuyInformationCell(const nlohmann::json&) : JQInformationCell(true, inBuyCellId) {
  buyButton_ = kit::Button::withTitle("买入");
  buyButton_->setTitleColor(kit::Color::white(1));
  buyButton_->setBackgroundColor(JQStockPriceLabel::red());
  buyButton_->setCornerRadius(4);
  buyButton_->onTap = [this](kit::Button&) { buyAction(); };
  contentView()->addSubview(buyButton_);
}

void JQBuyInformationCell::updateData() {
  JQInformationCell::updateData();
  // An amountLabel of "1万" gives "买入1万实盘".
  amount()->setText("买入" + information().amountLabel + "实盘");
}

void JQBuyInformationCell::buyAction() {
  if (auto delegate = this->delegate().lock()) delegate->buyStockFromCell(*this);
}

void JQBuyInformationCell::layoutSubviews() {
  JQInformationCell::layoutSubviews();
  // At width 375 the button spans 290 to 360. It ends 70 points down, which fits the 75-point buy
  // row given by heightForRow.
  buyButton_->setFrame({bounds().width() - 85, 46, 70, 24});
}

JQSellInformationCell::JQSellInformationCell(const nlohmann::json&) : JQInformationCell(false, inSellCellId) {
  profit_ = kit::Label::make();
  profit_->setFont(kit::Font::system(13));
  profit_->setTextColor(kit::Color::white(0.3));
  contentView()->addSubview(profit_);
}

void JQSellInformationCell::updateData() {
  JQInformationCell::updateData();
  amount()->setText("卖出" + information().amountLabel + "实盘");
  char text[48];
  // Two decimals, rounded: 12.5 becomes "12.50" and -3.456 becomes "-3.46". snprintf cuts a longer
  // number to the buffer and still ends it with a null.
  std::snprintf(text, sizeof text, "%.2f", information().profit);
  profit_->setText(text);
}

void JQSellInformationCell::layoutSubviews() {
  JQInformationCell::layoutSubviews();
  // This extra line ends at 90 points, the reason a sell row needs 95 rather than 75.
  profit_->setFrame({15, 72, bounds().width() - 30, 18});
}

namespace {

// A row of the interface file "JQInformationCell" (0 the buy row, 1 the sell row). The
// table must have a row to show, so a file that gives none is made up for by a row of
// the same class made here.
template <class Cell>
std::shared_ptr<kit::TableCell> loadInformationCell(size_t index) {
  // The cast also yields null when the file holds a view of another class at this index, and the
  // fallback then applies too.
  auto loaded = std::dynamic_pointer_cast<Cell>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(index, "JQInformationCell", kMarketStocksResources));
  return loaded ? loaded : std::make_shared<Cell>();
}

}  // namespace

// ---- screen ----

void JQInformationViewController::viewDidLoad() {
  JQMainViewController::viewDidLoad();
  auto root = view();
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, root->bounds().width(), root->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setContentInset({0, 0, inBottomInset, 0});
  tableView_->setScrollIndicatorInsets({0, 0, inBottomInset, 0});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  // The index and the class must go together: a mismatch makes the cast fail and the row from the
  // interface file is passed over.
  tableView_->registerCell(inBuyCellId, [] { return loadInformationCell<JQBuyInformationCell>(0); });
  tableView_->registerCell(inSellCellId, [] { return loadInformationCell<JQSellInformationCell>(1); });
  // Placed at the back, so that views already on the screen stay in front of the table.
  root->insertSubview(tableView_, 0);
  // The empty view is the table's background, behind its rows, not a view over the
  // table: over it, it would take the finger's pull, and an empty feed could then never
  // be refreshed.
  emptyView_ = installEmptyView(*tableView_, inNothingText, false);
  addTableViewHeader();
  // Nothing else here asks for the first page; it comes through the header's handler. The header
  // and the empty view must both exist by now, since the callbacks use them.
  tableView_->refreshHeader()->beginRefreshing();
}

void JQInformationViewController::addTableViewHeader() {
  if (tableView_->refreshHeader()) return;
  // The table owns the header and the screen owns the table, so a strong capture would form a
  // cycle and keep the screen alive.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    auto self = std::dynamic_pointer_cast<JQInformationViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->loadInformationsAtFirstPage();
  }));
}

void JQInformationViewController::addTableViewFooter() {
  // Called after each load that leaves rows, so an existing footer is kept rather than replaced.
  if (tableView_->loadMoreFooter()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setLoadMoreFooter(kit::LoadMoreFooter::make([weak] {
    auto self = std::dynamic_pointer_cast<JQInformationViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->loadMoreInformations();
  }));
}

void JQInformationViewController::endRefreshing() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
}

void JQInformationViewController::updateUIWhenInformationsLoaded() {
  tableView_->reloadData();
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  // The footer appears only once there are rows. Before that, there is no next page to ask for.
  if (eventHandler() && !eventHandler()->informations().empty()) {
    addTableViewFooter();
    tableView_->loadMoreFooter()->endLoading();
    // Clears the mark left by an earlier last page; otherwise a refresh back to page 1 would leave
    // further loading blocked.
    tableView_->loadMoreFooter()->resetNoMoreData();
  }
}

void JQInformationViewController::updateUIWhenNoMoreInformations() {
  // The footer is missing when the feed has no rows, so it is checked here.
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

void JQInformationViewController::updateUIWhenNothingLoaded() {
  endRefreshing();
  setEmptyNoteText(*emptyView_, inNothingText);
  // Removes the footer from an empty feed. addTableViewFooter builds a new one when a later load
  // brings rows.
  tableView_->setLoadMoreFooter(nullptr);
  JQViewUtils::fadeView(emptyView_, true);
}

void JQInformationViewController::updateUIWhenSomethingLoaded() { JQViewUtils::fadeView(emptyView_, false); }

void JQInformationViewController::updateUIWhenInformationsLoadFailed(const std::string& message) {
  // The list and the empty view stay as they were: the module's toast says why, and a
  // pull asks again.
  (void)message;
  // Ends both indicators because the failure does not say whether a refresh or a further page was
  // asked for.
  endRefreshing();
}

int JQInformationViewController::numberOfRows(kit::TableView&, int) {
  return eventHandler() ? static_cast<int>(eventHandler()->informations().size()) : 0;
}

double JQInformationViewController::heightForRow(kit::TableView&, kit::IndexPath path) {
  // A row with no matching entry gets the taller height, so the index below stays within the list.
  if (!eventHandler() || path.row >= static_cast<int>(eventHandler()->informations().size())) return 95;
  return eventHandler()->informations()[path.row].isBuy() ? 75 : 95;
}

std::shared_ptr<kit::TableCell> JQInformationViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  const auto& informations = eventHandler()->informations();
  // at() throws for a row beyond the list, so the table's row count must match the presenter's
  // list. numberOfRows reads the same list, and each change to it is followed by a reload while
  // the view is there.
  const JQInformation& info = informations.at(path.row);
  auto cell = table.dequeueCell<JQInformationCell>(info.isBuy() ? inBuyCellId : inSellCellId);
  // The cell keeps its own copy, so what a tap sends does not depend on the presenter's vector,
  // which a later page may reallocate.
  cell->setInformation(info);
  // Set on each use, since a cell fresh from the factory has not been given a delegate.
  cell->setDelegate(weakAs<JQInformationCellDelegate>());
  return cell;
}

std::shared_ptr<kit::View> JQInformationViewController::viewForHeader(kit::TableView& table, int) {
  auto header = kit::View::make({0, 0, table.bounds().width(), 40});
  header->setBackgroundColor(kit::Color::white(0.961));
  // The clock at the head of the feed: the picture at its own size, 21 points in and 12
  // down; no text.
  kit::ImageRef clock = BundleResourceLoader::shareInstance().imageRefNamed("oclock", "png", kMarketStocksResources);
  // The size must be read before the next line moves the picture away. Without a picture, a
  // default Size is used.
  const kit::Size size = clock.image ? clock.image->size() : kit::Size{};
  auto clockView = kit::ImageView::make({21, 12, size.width, size.height}, std::move(clock));
  clockView->setTag(inClockTag);
  header->addSubview(clockView);
  return header;
}

void JQInformationViewController::viewStockFromCell(JQInformationCell& cell) {
  // The stock comes from the cell and not from a row index, so it is the one the user saw even if
  // the list has changed since.
  if (eventHandler()) eventHandler()->presentStockDetailWithStock(cell.information().copyStock(), *this);
}

void JQInformationViewController::buyStockFromCell(JQInformationCell& cell) {
  if (eventHandler()) eventHandler()->presentWfdSchemeSelectorWithStock(cell.information().copyStock(), *this);
}

void JQInformationWireframe::configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) {
  auto information = std::dynamic_pointer_cast<JQInformationViewController>(screen);
  // A screen of another class is left unwired, without an error.
  if (!information) return;
  // Must run before the screen's view loads: the first refresh reaches the presenter through
  // eventHandler() and requests nothing when there is none.
  jqWireModule(information, std::make_shared<JQInformationPresenter>(), std::make_shared<JQInformationInteractor>());
}

}  // namespace stock
