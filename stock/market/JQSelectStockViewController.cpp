/*
 * Shows the stock selection tab as one table: a sliding banner, the platform totals and the stock
 * lists under tappable headers. The screen reads its rows from the presenter's view record and
 * keeps no copy of them, so each change to the record is followed by a table reload. Pulling the
 * refresh header starts a load cycle, and the presenter's closing call ends the refresh. While the
 * screen is visible it listens to price updates and has the totals timer running; the favourites
 * observer, once added, stays until the screen is destroyed. The cells are classes of their own
 * that skip values they already show.
 */
#include "stock/market/JQSelectStockViewController.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/UiContext.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQFavList.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/market/JQStockRankList.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/screen/JQWebViewController.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQImageLoader.h"
#include "stock/views/JQViewUtils.h"

namespace stock {
namespace {

constexpr double kSelectStockRowHeight = 48;
constexpr double kSelectStockHeaderHeight = 34;
constexpr double kSelectStockHeaderViewHeight = 39;
constexpr double kSelectStockBottomInset = 49;
const kit::Duration kBannerSlideInterval = kit::seconds(5.0);

}  // namespace

// ---- Banner pages -------------------------------------------------------------------

void JQBannerContentViewController::loadView() {
  auto imageView = kit::ImageView::make({0, 0, 320, 111});
  imageView->setContentMode(kit::ContentMode::ScaleToFill);
  imageView->setUserInteractionEnabled(true);
  // The banner is a picture: the screen reader calls it by the title of the page it opens.
  if (auto title = banner_.actionParam.find("title"); title != banner_.actionParam.end() && title->is_string())
    imageView->setAccessibilityLabel(title->get<std::string>());
  // The page owns its view and the view owns the gesture, so the handler holds the page weakly to
  // avoid a cycle.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  imageView->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    auto page = std::static_pointer_cast<JQBannerContentViewController>(weak.lock());
    if (!page) return;
    if (auto delegate = page->delegate_.lock()) delegate->tappedInBannerControllerViewController(*page);
  }));
  setView(imageView);
  // The loader is used only while the context exists; without it the page keeps an empty image
  // view.
  if (JQContext::exists()) JQImageLoader::shared().setImage(imageView, banner_.imageUrl);
}

// ---- Banner carousel ----------------------------------------------------------------

JQBannerCell::JQBannerCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setSelectionStyle(kit::SelectionStyle::None);
  setFrame({0, 0, 320, 111});
}

JQBannerCell::~JQBannerCell() {
  // Stops the repeating slide timer together with the cell that started it.
  if (autoSlideTimer_) autoSlideTimer_->invalidate();
}

std::shared_ptr<JQBannerContentViewController> JQBannerCell::shownPage() const {
  // Null until the first non-empty list has built the page view, which autoSlide and
  // pagingDidFinish rely on.
  if (!pageViewController_) return nullptr;
  return std::dynamic_pointer_cast<JQBannerContentViewController>(pageViewController_->page());
}

const std::vector<JQBanner>& JQBannerCell::banners() const {
  // One static empty list lets the method return a reference even before banners are set.
  static const std::vector<JQBanner> none;
  return banners_ ? *banners_ : none;
}

// Table reloads hand the cell the same list again and again. The pointer comparison makes that a
// no-op, so the carousel keeps its page and is not sent back to the first one.
void JQBannerCell::setBanners(JQBannerList banners) {
  // An empty list keeps the banners shown: their pages stay and their taps still open.
  if (banners == banners_ || !banners || banners->empty()) return;
  banners_ = std::move(banners);
  viewControllers_.clear();
  // Needs the cell to be owned by a shared pointer already, so banners cannot be set from its
  // constructor.
  auto self = std::static_pointer_cast<JQBannerCell>(shared_from_this());
  for (size_t i = 0; i < banners_->size(); ++i) {
    // Each page carries its position in the list, from which the neighbours, the dots and the
    // tapped banner are worked out.
    auto page = std::make_shared<JQBannerContentViewController>((*banners_)[i], static_cast<int>(i));
    page->setDelegate(std::weak_ptr<JQBannerContentViewControllerDelegate>(self));
    viewControllers_.push_back(page);
  }
  // The paging view, dots and timer are built once, with the first list. Later lists only swap the
  // pages, so the timer goes on running.
  if (!pageViewController_) {
    buildPageView();
  } else {
    // A new list starts again from its first banner.
    pageViewController_->setPage(viewControllers_.front(), kit::PageDirection::Forward, false);
    pageControll_->setNumberOfPages(pageCount());
    pageControll_->setCurrentPage(0);
  }
}

// Expects at least one page in viewControllers_, because it shows the front one; setBanners makes
// sure of that by ignoring empty lists.
void JQBannerCell::buildPageView() {
  auto self = std::static_pointer_cast<JQBannerCell>(shared_from_this());
  pageViewController_ = kit::PagingScreen::make(kit::PagingScreen::Orientation::Horizontal);
  pageViewController_->setDataSource(std::weak_ptr<kit::PagingDataSource>(self));
  pageViewController_->setDelegate(std::weak_ptr<kit::PagingDelegate>(self));
  JQViewUtils::installView(pageViewController_->view(), *contentView());

  pageControll_ = kit::PageControl::make();
  pageControll_->setUserInteractionEnabled(false);
  pageControll_->setNumberOfPages(pageCount());
  const kit::Size dots = kit::PageControl::sizeForPages(pageCount());
  const kit::Rect bounds = contentView()->bounds();
  // Puts the dots in the lower right corner, 5 points from the edge: dots 40 wide in a 320 wide
  // cell start at x 275. The mask below keeps them there when the cell is resized.
  pageControll_->setFrame({bounds.width() - 5 - dots.width, bounds.height() - dots.height, dots.width, dots.height});
  pageControll_->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleTopMargin);
  contentView()->addSubview(pageControll_);

  if (autoSlideTimer_) autoSlideTimer_->invalidate();
  // The timer gets the cell as a weak reference through self's type or owner, and the destructor
  // invalidates it when the cell goes.
  autoSlideTimer_ = kit::Timer::repeating<JQBannerCell>(kBannerSlideInterval, self,
                                                        [](JQBannerCell& cell) { cell.autoSlide(); });
  pageViewController_->setPage(viewControllers_.front(), kit::PageDirection::Forward, false);
  pageControll_->setCurrentPage(0);
}

void JQBannerCell::autoSlide() {
  auto shown = shownPage();
  if (!shown || viewControllers_.empty()) return;
  // Counts from the page really shown, so a swipe by hand is taken into account. With three pages,
  // page 2 is followed by page 0.
  const int next = (shown->pageIndex() + 1) % pageCount();
  pageControll_->setCurrentPage(next);
  pageViewController_->setPage(viewControllers_[next], kit::PageDirection::Forward, true);
}

std::shared_ptr<kit::Screen> JQBannerCell::pageBefore(kit::PagingScreen&, kit::Screen& page) {
  auto* banner = dynamic_cast<JQBannerContentViewController*>(&page);
  if (!banner || viewControllers_.empty()) return nullptr;
  // The page count is added before the remainder because -1 % 3 is -1 in C++. For the first of
  // three pages this gives (0 - 1 + 3) % 3 = 2, the last one.
  return viewControllers_[(banner->pageIndex() - 1 + pageCount()) % pageCount()];
}

std::shared_ptr<kit::Screen> JQBannerCell::pageAfter(kit::PagingScreen&, kit::Screen& page) {
  auto* banner = dynamic_cast<JQBannerContentViewController*>(&page);
  if (!banner || viewControllers_.empty()) return nullptr;
  // The remainder wraps the last page round to the first, so swiping has no end in this direction
  // either.
  return viewControllers_[(banner->pageIndex() + 1) % pageCount()];
}

void JQBannerCell::pagingDidFinish(kit::PagingScreen&, bool, kit::Screen&, bool) {
  // The dots follow the page now shown and not the flags passed in, so a swipe that falls back to
  // its old page leaves the right dot lit.
  if (auto shown = shownPage()) pageControll_->setCurrentPage(shown->pageIndex());
}

void JQBannerCell::tappedInBannerControllerViewController(JQBannerContentViewController& page) {
  if (auto delegate = delegate_.lock()) delegate->bannerCellDidTappedAtIndex(*this, page.pageIndex());
}

// ---- Totals -------------------------------------------------------------------------

JQSysTradeAmountCell::JQSysTradeAmountCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setSelectionStyle(kit::SelectionStyle::None);
  setFrame({0, 0, 320, kSelectStockRowHeight});
  auto caption = [&](const char* text, double x) {
    auto label = kit::Label::make({x, 6, 150, 14}, text);
    label->setFont(kit::Font::system(11));
    label->setTextColor(kit::Color::white(0.55));
    label->setTextAlignment(kit::TextAlignment::Center);
    contentView()->addSubview(label);
  };
  caption("平台累计投资(元)", 5);
  caption("用户累计盈利(元)", 165);
  investAmount_ = kit::Label::make({5, 22, 150, 20}, "--");
  userProfitAmount_ = kit::Label::make({165, 22, 150, 20}, "--");
  for (const auto& label : {investAmount_, userProfitAmount_}) {
    label->setFont(kit::Font::boldSystem(16));
    label->setTextColor(JQStockPriceLabel::red());
    label->setTextAlignment(kit::TextAlignment::Center);
    contentView()->addSubview(label);
  }
}

// Turns an amount into whole digits with a comma every three places. Integers are taken as they
// are, other numbers lose their fraction (1234.9 gives "1,234"), and strings are read digit by
// digit. Anything else gives no text.
std::optional<std::string> JQSysTradeAmountCell::groupedWholeNumber(const nlohmann::json& value) {
  std::string digits;
  bool negative = false;
  if (value.is_number_integer()) {
    digits = std::to_string(value.get<int64_t>());
  } else if (value.is_number()) {
    digits = std::to_string(static_cast<int64_t>(value.get<double>()));
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    size_t at = text.find_first_not_of(' ');
    // Leading spaces and one sign are skipped, then digits are taken up to the first other
    // character: " -00123.45" yields the digits 00123 and a negative sign.
    if (at != std::string::npos && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    while (at != std::string::npos && at < text.size() && text[at] >= '0' && text[at] <= '9') digits += text[at++];
    if (digits.empty()) return std::nullopt;
    // Removes leading zeros but keeps the last digit: "00123" becomes "123". For "000" the search
    // finds nothing, and the limit of size - 1 leaves "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  } else {
    return std::nullopt;
  }
  // Numbers bring their minus sign inside the text; it is taken off here so that it does not count
  // as a digit in the grouping.
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 has seven digits,
    // so commas come before positions 1 and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // A negative amount that was cut to zero, such as "-0.5", is shown as "0" without a sign.
  return (negative && grouped != "0" ? "-" : "") + grouped;
}

void JQSysTradeAmountCell::setInvest(const nlohmann::json& value) {
  // Null means no reply yet and leaves the "--" from the constructor. An equal value is skipped,
  // since the totals arrive every few seconds and are mostly handed over again by table reloads.
  if (value.is_null() || value == invest_) return;
  invest_ = value;
  // A value that cannot be read as a number leaves the earlier text standing.
  if (auto text = groupedWholeNumber(value)) investAmount_->setText(*text);
}

void JQSysTradeAmountCell::setUserProfit(const nlohmann::json& value) {
  if (value.is_null() || value == userProfit_) return;
  userProfit_ = value;
  if (auto text = groupedWholeNumber(value)) userProfitAmount_->setText(*text);
}

// ---- Header -------------------------------------------------------------------------

JQSelectStockHeaderCell::JQSelectStockHeaderCell() : kit::View({0, 0, 320, kSelectStockHeaderViewHeight}) {
  setBackgroundColor(kit::Color::white(0.96));
  titleLabel_ = kit::Label::make({15, 8, 200, 20});
  titleLabel_->setFont(kit::Font::system(14));
  titleLabel_->setTextColor(kit::Color::white(0.3));
  addSubview(titleLabel_);
  moreLabel_ = kit::Label::make({230, 8, 75, 20}, "更多 >");
  moreLabel_->setFont(kit::Font::system(12));
  moreLabel_->setTextColor(kit::Color::white(0.6));
  moreLabel_->setTextAlignment(kit::TextAlignment::Right);
  moreLabel_->setAutoresizingMask(kit::FlexibleLeftMargin);
  // Hidden until viewForHeader decides that the section has a full list to open.
  moreLabel_->setHidden(true);
  addSubview(moreLabel_);
}

// ---- Screen -------------------------------------------------------------------------

std::shared_ptr<kit::View> JQSelectStockViewController::loadCellFromNib(const std::string& name) {
  return BundleResourceLoader::shareInstance().loadViewWithIndex(0, name, kMarketStocksResources);
}

JQSelectStockViewController::JQSelectStockViewController(const nlohmann::json& interface)
    : JQMainViewController(interface) {
  setWithCloseButton(true);
}

JQSelectStockViewController::~JQSelectStockViewController() {
  // Once the runtime is gone neither observer is touched, as both removals go through shared
  // objects.
  if (!kit::Runtime::exists()) return;
  if (favedObserver_) kit::Runtime::current().notifications().removeObserver(favedObserver_);
  // Covers a screen destroyed without having disappeared first; viewWillDisappear normally ends
  // this subscription and sets it to 0.
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
}

void JQSelectStockViewController::viewDidLoad() {
  JQMainViewController::viewDidLoad();
  auto root = view();
  // Below the navigation bar, so the whole banner shows and takes taps.
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight, root->bounds().width(), root->bounds().height() - kJQTopBarsHeight});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setBackgroundColor(kit::Color::white(0.96));
  tableView_->setContentInset({0, 0, kSelectStockBottomInset, 0});
  tableView_->setScrollIndicatorInsets({0, 0, kSelectStockBottomInset, 0});
  // A cell no row can reuse comes from its interface file; should the file not give one,
  // the cell made in code stands in, so a row is never left without its cell.
  tableView_->registerCell(JQStockPriceCell::kReuseIdentifier, [] { return JQStockPriceCell::make(); });
  tableView_->registerCell(JQBannerCell::kReuseIdentifier, [] {
    auto cell = std::dynamic_pointer_cast<JQBannerCell>(loadCellFromNib(JQBannerCell::kReuseIdentifier));
    return cell ? cell : std::make_shared<JQBannerCell>();
  });
  tableView_->registerCell(JQSysTradeAmountCell::kReuseIdentifier, [] {
    auto cell = std::dynamic_pointer_cast<JQSysTradeAmountCell>(loadCellFromNib(JQSysTradeAmountCell::kReuseIdentifier));
    return cell ? cell : std::make_shared<JQSysTradeAmountCell>();
  });
  // Under the tab bar, which stays on top.
  root->insertSubview(tableView_, 0);
  addHeader();
}

void JQSelectStockViewController::addHeader() {
  // A table that already has its refresh header keeps it, so a second call adds nothing.
  if (tableView_->refreshHeader()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto header = kit::RefreshHeader::make([weak] {
    auto self = std::dynamic_pointer_cast<JQSelectStockViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->startLoadAll();
  });
  tableView_->setRefreshHeader(header);
  // The refresh begins as soon as the header is in place, so the tab does not wait for a first
  // pull. The presenter ends it through updateUIWhenAllSectionsLoaded.
  header->beginRefreshing();
}

void JQSelectStockViewController::endRefreshing() {
  if (auto header = tableView_ ? tableView_->refreshHeader() : nullptr) header->endRefreshing();
}

void JQSelectStockViewController::viewWillAppear(bool animated) {
  JQMainViewController::viewWillAppear(animated);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // Zero stands for no subscription. The check keeps a repeated appearing from subscribing twice.
  if (!priceObserver_)
    priceObserver_ = JQStockMarketCenter::subscribeOnMain(
        std::dynamic_pointer_cast<JQSelectStockViewController>(shared_from_this()),
        &JQSelectStockViewController::stockPriceUpdated);
  if (eventHandler()) eventHandler()->startTimerOfLoadInvestAndUserProfit();
  // Added once and, unlike the price subscription, kept while the screen is hidden, so a favourite
  // changed on a screen pushed over this one still reaches the tab.
  if (!favedObserver_) {
    favedObserver_ = kit::Runtime::current().notifications().addObserver(
        JQNoti_FavedStockUpdated, nullptr, [weak](const kit::Notification&) {
          // The work is put on the main queue because the load cycle writes the view record, which
          // belongs to the main thread.
          kit::dispatchToMain([weak] {
            if (auto self = std::dynamic_pointer_cast<JQSelectStockViewController>(weak.lock())) self->updateFavedStocks();
          });
        });
  }
  auto navigation = navigationStack();
  // The guide goes over the navigation stack's view and not just this screen's own, so it also
  // covers the navigation bar.
  if (eventHandler() && navigation && navigation->view()) eventHandler()->addGuideInViewIfNeeded(*navigation->view());
}

void JQSelectStockViewController::viewWillDisappear(bool animated) {
  JQMainViewController::viewWillDisappear(animated);
  if (priceObserver_) {
    // Prices stop reaching the table while it is hidden. Setting the id to 0 lets the next
    // viewWillAppear subscribe again.
    JQStockMarketCenter::unsubscribe(priceObserver_);
    priceObserver_ = 0;
  }
  if (eventHandler()) eventHandler()->stopTimerOfLoadInvestAndUserProfit();
}

void JQSelectStockViewController::stockPriceUpdated() {
  if (!eventHandler() || !tableView_) return;
  JQSelectStockListVO& record = eventHandler()->listVO();
  // The record takes the new prices first, because the reload below reads its rows.
  record.updateAllStockPrices();
  // Only sections both the record and the table have.
  const int sections = std::min(record.numberOfSection(), tableView_->numberOfSections());
  std::vector<int> reload;
  // Starts at 1 to leave the banner row and its running carousel alone. With five sections this
  // reloads 1 to 4.
  for (int section = 1; section < sections; ++section) reload.push_back(section);
  if (!reload.empty()) tableView_->reloadSections(reload);
}

void JQSelectStockViewController::updateFavedStocks() {
  // A changed favourite starts a whole load cycle, server lists included. It may overlap one
  // already running, as the presenter's counter adds the two together.
  if (eventHandler()) eventHandler()->startLoadAll();
}

void JQSelectStockViewController::updateUIWhenAllSectionsLoaded() {
  // The table is reloaded before the refresh header closes, so the new rows are in place when the
  // pull ends.
  if (tableView_) tableView_->reloadData();
  endRefreshing();
}

void JQSelectStockViewController::updateUIWhenInvestAndProfitLoaded() {
  if (tableView_) tableView_->reloadData();
}

void JQSelectStockViewController::updateUIWhenLocalListsLoaded() {
  // Must happen at once and not later: the recently viewed section may have come or gone, and the
  // table has to take the new section count before its rows are asked for.
  if (tableView_) tableView_->reloadData();
}

// The places of the two server lists depend on the record, so they are asked for at the time of
// the tap. With recently viewed stocks, section 3 is theirs and opens nothing.
void JQSelectStockViewController::headerTapped(int section) {
  if (!eventHandler()) return;
  const JQSelectStockListVO& record = eventHandler()->listVO();
  if (section == 2) {
    JQFavListWireframe().presentFavListViewFormViewController(*this, true, "自选股票");
  } else if (section == record.sectionIndexOfHotStocks()) {
    JQHotListWireframe().pushHotListViewFormViewController(*this, true, "沛众热卖");
  } else if (section == record.sectionIndexOfHeavyStocks()) {
    JQHeavyListWireframe().pushHeavyListViewFormViewController(*this, true, "沛众重仓");
  }
}

void JQSelectStockViewController::bannerCellDidTappedAtIndex(JQBannerCell& cell, int index) {
  // Checked against the cell's own banners and not the record's: after an empty reply the record's
  // list is empty while the cell still shows, and opens, the earlier ones.
  if (index < 0 || index >= static_cast<int>(cell.banners().size())) return;
  const nlohmann::json& param = cell.banners()[index].actionParam;
  auto page = JQWebViewController::webViewControllerWithURL(jqvalue::text(jqvalue::field(param, "url")).value_or(""),
                                                            jqvalue::text(jqvalue::field(param, "title")).value_or(""));
  if (auto navigation = navigationStack()) navigation->push(page, true);
}

int JQSelectStockViewController::numberOfSections(kit::TableView&) {
  // No sections without a presenter, which means the table has no row to ask for and cellForRow
  // can use the presenter unchecked.
  return eventHandler() ? eventHandler()->listVO().numberOfSection() : 0;
}

int JQSelectStockViewController::numberOfRows(kit::TableView&, int section) {
  return eventHandler() ? eventHandler()->listVO().numberOfStocksInSection(section) : 0;
}

std::shared_ptr<kit::TableCell> JQSelectStockViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  JQSelectStockListVO& record = eventHandler()->listVO();
  if (path.section == 0) {
    auto cell = table.dequeueCell<JQBannerCell>(JQBannerCell::kReuseIdentifier);
    cell->setDelegate(weakAs<JQBannerCellDelegate>());
    // Handing over the list on every reload is cheap and harmless to the carousel, since the cell
    // ignores the list it already has and also a null one from before the first reply.
    cell->setBanners(record.banners);
    return cell;
  }
  if (path.section == 1) {
    auto cell = table.dequeueCell<JQSysTradeAmountCell>(JQSysTradeAmountCell::kReuseIdentifier);
    cell->setInvest(record.investAmount);
    cell->setUserProfit(record.userProfitAmount);
    return cell;
  }
  auto cell = table.dequeueCell<JQStockPriceCell>(JQStockPriceCell::kReuseIdentifier);
  if (auto stock = record.showingStockAtIndex(path.row, path.section)) cell->setShowingStock(stock);
  return cell;
}

double JQSelectStockViewController::heightForRow(kit::TableView&, kit::IndexPath path) {
  if (path.section != 0) return kSelectStockRowHeight;
  // Computed once, by the first screen, and reused by every later one.
  double& kept = JQContext::current().bannerRowHeight();
  // Zero marks a height not yet worked out. The reference points into the shared context, so the
  // assignment stores it for other screens as well.
  if (!kept) kept = bannerRowHeight(view()->bounds().width());
  // The screen keeps the first height it used, so its banner row stays the same even if the shared
  // value changes later.
  if (!bannerHeight_) bannerHeight_ = kept;
  return *bannerHeight_;
}

double JQSelectStockViewController::heightForHeader(kit::TableView&, int section) {
  // The banner and the totals have no header. Section 1 still gets a view from viewForHeader, with
  // an empty title and no height.
  return section < 2 ? 0 : kSelectStockHeaderHeight;
}

std::shared_ptr<kit::View> JQSelectStockViewController::viewForHeader(kit::TableView&, int section) {
  if (section < 1 || !eventHandler()) return nullptr;
  auto container = kit::View::make({0, 0, view()->bounds().width(), kSelectStockHeaderViewHeight});
  // Clipping keeps the header's content inside the container when the table gives it less height
  // than it was made with.
  container->setClipsToBounds(true);
  container->setTag(section);
  // A fresh header from its interface file for every section.
  auto header = std::dynamic_pointer_cast<JQSelectStockHeaderCell>(loadCellFromNib("JQSelectStockHeaderCell"));
  if (!header) header = std::make_shared<JQSelectStockHeaderCell>();
  const JQSelectStockListVO& record = eventHandler()->listVO();
  header->titleLabel()->setText(record.headTitleAtIndex(section).value_or(""));
  // The label shows on the same three sections for which headerTapped opens a list; the two
  // conditions must be changed together.
  header->moreLabel()->setHidden(!(section == 2 || section == record.sectionIndexOfHotStocks() ||
                                   section == record.sectionIndexOfHeavyStocks()));
  JQViewUtils::installView(header, *container);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // The section number is fixed when the header is made. This holds because a table reload makes
  // new headers whenever the sections have moved.
  auto tap = kit::TapGesture::make([weak, section](kit::TapGesture&) {
    if (auto self = std::dynamic_pointer_cast<JQSelectStockViewController>(weak.lock())) self->headerTapped(section);
  });
  container->addGestureRecognizer(tap);
  return container;
}

void JQSelectStockViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath path) {
  // Favourites and recently viewed stocks come from the local database without being registered by
  // the interactor, so showing their row is what asks the market centre for their prices here.
  if (path.section < 2) return;
  if (auto* row = dynamic_cast<JQStockPriceCell*>(&cell); row && row->showingStock()) {
    JQStockMarketCenter::shareInstance().addStockWithMarket(row->showingStock()->stockMarket(),
                                                            row->showingStock()->stockCode());
  }
}

// The banner's row and the totals' row open nothing (the banner's pictures take the taps).
bool JQSelectStockViewController::canSelectRow(kit::TableView&, kit::IndexPath path) { return path.section >= 2; }

void JQSelectStockViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  // Done before any check, so the highlight goes away even when no detail screen opens.
  table.deselectRow(path, true);
  if (path.section < 2 || !eventHandler()) return;
  auto navigation = navigationStack();
  auto stock = eventHandler()->listVO().showingStockAtIndex(path.row, path.section);
  // The row may have left the record since it was drawn, in which case showingStockAtIndex gives
  // null and nothing opens.
  if (!navigation || !stock) return;
  // The first two rows of section 2 are the index rows, which refreshFavStocks keeps in front;
  // they open the index screen, and the favourites after them open the ordinary stock screen.
  if (path.section == 2 && path.row < 2) {
    eventHandler()->presentStockIndexDetail(stock->copyStock(), *navigation);
  } else {
    eventHandler()->showStockDetail(*stock, *navigation);
  }
}

}  // namespace stock
