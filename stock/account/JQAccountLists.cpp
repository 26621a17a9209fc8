/*
 * Drives four paged lists: fund bills, messages, trading records and objection records. A pull or
 * scroll enters the shared list controller, whose paging lets one page load at a time, and goes on
 * through the screen's request to its presenter, interactor and manager. The answer travels back
 * the same way and moves to the main queue, where the presenter replaces its rows on page 1, adds
 * to them on later pages, and then tells the screen. A page once begun has to end in arrived or
 * failed, or the paging stays busy and refuses further ones.
 */
#include "stock/account/JQAccountLists.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextSize.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/foundation/JQValue.h"
#include "stock/funds/JQFundsKit.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQViewUtils.h"

#include <cmath>
#include <cstdio>

namespace stock {
namespace {

constexpr char alBillCellId[] = "AccountHistoryCell";
constexpr char alTradeCellId[] = "JQTradingRecordCell";
// The highest bill type. Types run from 1 to this number, and 0 stands for all of them, so
// titleArr has one entry more.
constexpr int alBillTypes = 8;

// Gives an empty string when the key has no text to offer, so the parsers below need no checks of
// their own.
std::string alText(const nlohmann::json& object, std::string_view key) {
  return jqvalue::text(jqvalue::field(object, key)).value_or("");
}

// The token is read anew for each request, so one built after a sign-in carries the session's
// token of that moment.
JQApiRequest alRequest(const nlohmann::json& data) {
  return JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).data(data).build();
}

// The one identifier serves as both names the loader takes. The result is null when what was
// loaded is not a T, so callers test it before wiring anything.
template <class T>
std::shared_ptr<T> alLoad(const char* identifier) {
  return std::dynamic_pointer_cast<T>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(identifier, identifier, kUserAccountResources));
}

// Gives the label no frame: the cells that use it place their labels in layoutSubviews, when their
// width is known.
std::shared_ptr<kit::Label> alLabel(kit::View& parent, double size, kit::Color color) {
  auto label = kit::Label::make();
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  parent.addSubview(label);
  return label;
}

// The year of the China-time clock now.
std::string alThisYear() {
  // Adding eight hours before cutting down to whole days gives the date in UTC+8. At 20:00 UTC on
  // 31 December the sum is 04:00 on 1 January, so the new year is returned.
  const auto now = kit::Runtime::current().now() + std::chrono::hours(8);
  std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(now)};
  return std::to_string(static_cast<int>(date.year()));
}

// A reused cell still shows its former row, so the caller has to set both of its texts again.
std::shared_ptr<kit::TableCell> alSubtitleCell(kit::TableView& table, const char* identifier) {
  auto cell = table.dequeueCell(identifier);
  if (!cell) cell = std::make_shared<kit::TableCell>(kit::CellStyle::Subtitle, identifier);
  cell->setSelectionStyle(kit::SelectionStyle::None);
  return cell;
}

}  // namespace

// ---- drop-down menu ----

// The title menus of the bills and the trading records: 80 points wide, as high as the
// screen's navigation bar, or 64 when there is no bar yet to measure.
static kit::Rect jqTitleMenuFrame(kit::Screen& screen) {
  double height = 0;
  if (auto stack = screen.navigationStack())
    if (auto bar = stack->navigationBar()) height = bar->bounds().height();
  return {0, 0, 80, height > 0 ? height : 64};
}

JQDropDownMenu::JQDropDownMenu(kit::Rect frame, std::string title) : kit::View(frame), title_(std::move(title)) {
  button_ = kit::Button::withTitle(title_, {0, 0, frame.width(), frame.height()});
  button_->setTitleColor(kit::Color::white(0.15));
  // The title keeps clear of the arrow at the right, in a size that five characters fit.
  button_->titleLabel()->setFont(kit::Font::system(13));
  button_->setContentInsets({0, 0, 0, 14});
  button_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  // The handler captures this without keeping the menu alive, so the button must not outlive the
  // menu.
  button_->onTap = [this](kit::Button&) { toggle(); };
  addSubview(button_);
  auto arrow = kit::ImageView::make(
      {frame.width() - 14, (frame.height() - 12) / 2, 12, 12},
      BundleResourceLoader::shareInstance().imageRefNamed("menu_arrow", "png", kUserAccountResources));
  // The arrow lies over the button, so it must not take touches itself, or a tap on it would not
  // open the menu.
  arrow->setUserInteractionEnabled(false);
  // Stays centred when the bar fits the menu to its own height.
  arrow->setAutoresizingMask(kit::FlexibleTopMargin | kit::FlexibleBottomMargin);
  addSubview(arrow);
}

void JQDropDownMenu::setEntries(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  // A picker built earlier has its rows from the old entries and must read them again.
  if (picker_) picker_->reloadAllComponents();
}

void JQDropDownMenu::setTitle(const std::string& title) {
  title_ = title;
  button_->setTitle(title);
}

// Opening needs a living host view and at least one entry; without them a tap does nothing.
// Closing just takes the picker out of the host, and the same picker is put back at the next
// opening.
void JQDropDownMenu::toggle() {
  if (isOpen()) {
    picker_->removeFromSuperview();
    return;
  }
  auto host = host_.lock();
  if (!host || entries_.empty()) return;
  if (!picker_) {
    picker_ = kit::PickerView::make({0, 64, host->bounds().width(), 180});
    picker_->setBackgroundColor(kit::Color::white(1));
    // shared_from_this works only once a shared_ptr owns the menu. In the constructor it would
    // throw, so the picker has to be built later, here on the first opening.
    picker_->setDataSource(std::dynamic_pointer_cast<kit::PickerDataSource>(shared_from_this()));
    picker_->setDelegate(std::dynamic_pointer_cast<kit::PickerDelegate>(shared_from_this()));
    picker_->onSelect = [this](kit::PickerView& picker, int row, int) {
      picker.removeFromSuperview();
      // The row is checked against the entries as they are now; one outside them closes the picker
      // and changes nothing.
      if (row < 0 || row >= static_cast<int>(entries_.size())) return;
      setTitle(entries_[row]);
      if (onSelect) onSelect(row);
    };
  }
  host->addSubview(picker_);
}

// ---- paging ----

std::optional<int32_t> JQListPaging::begin(bool first) {
  // One page at a time: until the page under way has ended, a further call gets nothing, be it for
  // a refresh or for a next page.
  if (loading_) return std::nullopt;
  // A next page needs a first one that has arrived and was not the last.
  if (!first && (!started_ || isComplete())) return std::nullopt;
  loading_ = true;
  // No index is stored here. With page 3 stored this gives 4, and gives 4 again on a retry as long
  // as succeeded has not stored a newer page.
  return first ? 1 : page_.pageIndex + 1;
}

// Ends the page under way and stores what came; from here on begin(false) can give a next page.
void JQListPaging::succeeded(const JQPage& page) {
  loading_ = false;
  started_ = true;
  page_ = page;
}

void JQAccountListController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  tableView_ = jqScreenTable(*root, weakAs<kit::TableDataSource>(), weakAs<kit::TableDelegate>());
  // The table belongs to the screen and the header's callback to the table, so a strong pointer in
  // it would form a cycle and keep the screen from being freed.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    if (auto self = std::dynamic_pointer_cast<JQAccountListController>(weak.lock())) self->refresh();
  }));
  // No request is made here directly: the header's callback runs refresh, and that asks for page
  // 1.
  tableView_->refreshHeader()->beginRefreshing();
}

// Leaves a footer that is already there in place, so it can be called after each page.
void JQAccountListController::ensureFooter() {
  if (tableView_->loadMoreFooter()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setLoadMoreFooter(kit::LoadMoreFooter::make([weak] {
    if (auto self = std::dynamic_pointer_cast<JQAccountListController>(weak.lock())) self->loadMore();
  }));
}

// Asks for page 1. While another page is loading it only sets a flag, which arrived and failed
// take up, so several refreshes asked for meanwhile become one.
void JQAccountListController::refresh() {
  auto index = paging_.begin(true);
  if (!index) {
    // A page is under way: the refresh follows it.
    refreshWaiting_ = true;
    return;
  }
  request(*index);
}

// Goes through the header when it is idle, so that its spinner shows and its callback calls
// refresh. With the header already spinning, or with none, refresh is called directly.
void JQAccountListController::reload() {
  auto header = tableView_->refreshHeader();
  if (header && !header->isRefreshing()) return header->beginRefreshing();
  refresh();
}

void JQAccountListController::loadMore() {
  auto index = paging_.begin(false);
  if (!index) {
    // No page may be asked for. If one is loading, the footer is left spinning for arrived or
    // failed to stop; otherwise it is stopped here, since no answer will come to do it.
    if (auto footer = tableView_->loadMoreFooter(); footer && !paging_.isLoading()) {
      if (paging_.isComplete()) footer->endLoadingWithNoMoreData(); else footer->endLoading();
    }
    return;
  }
  request(*index);
}

// Takes in a page that came. The paging state is stored first, because the footer's end mark below
// is worked out from it. A refresh that had to wait starts last, when loading has ended; any
// earlier, begin would turn it away again.
void JQAccountListController::arrived(const JQPage& page) {
  paging_.succeeded(page);
  tableView_->reloadData();
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  // The load-more footer comes with the first page that arrives.
  switch (footerAfter(page)) {
    case FooterAfterPage::Keep: ensureFooter(); break;
    // Without a footer the block below is skipped, and the list can no longer ask for more by
    // scrolling.
    case FooterAfterPage::Remove: tableView_->setLoadMoreFooter(nullptr); break;
    case FooterAfterPage::AsItIs: break;
  }
  if (auto footer = tableView_->loadMoreFooter()) {
    footer->endLoading();
    // An end mark left from the list before is taken off first: a refresh, or another filter, may
    // bring a list that has further pages.
    footer->resetNoMoreData();
    if (paging_.isComplete()) footer->endLoadingWithNoMoreData();
  }
  if (std::exchange(refreshWaiting_, false)) reload();
}

void JQAccountListController::failed() {
  paging_.failed();
  // Rows shown stay and a pull asks again. The screen has no words of its own for it: the
  // module's failure toast tells why.
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
  // A screen can ask for a footer even after a failure, with its end mark removed so that
  // scrolling can try again. Before a first page has come begin(false) still gives nothing, so
  // such a footer just stops again.
  if (rearmsFooterOnFailure()) {
    ensureFooter();
    tableView_->loadMoreFooter()->resetNoMoreData();
  }
  // The flag is cleared before reload runs. request can call failed at once, and with the flag
  // still set that would call reload again without end.
  if (std::exchange(refreshWaiting_, false)) reload();
}

// ---- fund bills ----

FundeTradeOrder FundeTradeOrder::parsepFormResponseMap(const nlohmann::json& item) {
  FundeTradeOrder bill;
  bill.fundOrderId = jqvalue::longValue(jqvalue::field(item, "fundOrderId"));
  bill.fundCommand = jqvalue::intValue(jqvalue::field(item, "fundCommand"));
  bill.fundCommandName = alText(item, "fundCommandName");
  bill.amount = jqvalue::doubleValue(jqvalue::field(item, "amount"));
  bill.orderYear = alText(item, "orderYear");
  bill.orderMonth = alText(item, "orderMonth");
  bill.orderTime = alText(item, "orderTime");
  bill.statusName = alText(item, "statusName");
  bill.status = jqvalue::intValue(jqvalue::field(item, "status"));
  return bill;
}

// Turns a bill into what its row shows. The direction comes from the fund command alone; the sign
// of the amount itself is dropped.
JQAccountHistoryVos JQAccountHistoryVos::from(const FundeTradeOrder& bill) {
  JQAccountHistoryVos vo;
  vo.time = bill.orderTime;
  vo.statusName = bill.statusName;
  vo.name = bill.fundCommandName;
  vo.status = bill.status;
  std::string sign;
  switch (bill.fundCommand) {
    // fundChange is 0 for money in, 1 for money out and 2 for a command that is neither; the last
    // gets no sign and is drawn grey.
    case 1: case 6: case 8: case 9: sign = "+", vo.fundChange = 0; break;
    case 2: case 5: case 7: sign = "-", vo.fundChange = 1; break;
    default: vo.fundChange = 2;
  }
  // Without fabs a negative amount could show two signs. Command 2 with an amount of -12.5 has the
  // text "12.50", which gives "-12" for amountInt and "50" for amountDec.
  const std::string text = jqTwoDecimals(std::fabs(bill.amount));
  const size_t point = text.find('.');
  // With no point in the text, find gives npos, substr takes the whole text, and the decimals fall
  // back to 00.
  vo.amountInt = sign + text.substr(0, point);
  vo.amountDec = point == std::string::npos ? "00" : text.substr(point + 1);
  return vo;
}

kit::Color JQAccountHistoryVos::amountColor() const {
  // Status 2 turns the amount grey whatever its direction. Otherwise money in is red and money out
  // green.
  if (status == 2 || fundChange == 2) return kit::Color::rgb(206, 206, 206);
  return fundChange == 0 ? kit::Color::rgb(241, 4, 24) : kit::Color::rgb(36, 176, 82);
}

// Groups bills by month in the order in which the months first appear, so the sections follow the
// service's order. A month that is split between pages 1 and 2 stays one section, because its
// later rows join the group that is already there.
void RunningTallyListData::add(const FundeTradeOrder& bill) {
  // Months of different years stay apart.
  auto it = std::find_if(months_.begin(), months_.end(),
                         [&](const Month& m) { return m.year == bill.orderYear && m.month == bill.orderMonth; });
  // insert gives back the position of the new month, so the line after works for a new and for a
  // known month alike.
  if (it == months_.end()) it = months_.insert(months_.end(), Month{bill.orderYear, bill.orderMonth, {}});
  it->rows.push_back(JQAccountHistoryVos::from(bill));
}

JQAccountHistoryCell::JQAccountHistoryCell(std::string identifier)
    : kit::TableCell(kit::CellStyle::Default, std::move(identifier)) {
  setSelectionStyle(kit::SelectionStyle::None);
  auto content = contentView();
  name_ = alLabel(*content, 15, kit::Color::white(0.2));
  time_ = alLabel(*content, 12, kit::Color::white(0.55));
  // The amount takes two labels so that its decimals can be set smaller than its whole part.
  amountInt_ = alLabel(*content, 17, kit::Color::white(0.2));
  amountInt_->setTextAlignment(kit::TextAlignment::Right);
  amountDec_ = alLabel(*content, 12, kit::Color::white(0.2));
  statusName_ = alLabel(*content, 12, kit::Color::white(0.55));
  statusName_->setTextAlignment(kit::TextAlignment::Right);
}

void JQAccountHistoryCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = bounds().width();
  name_->setFrame({15, 10, width / 2, 20});
  time_->setFrame({15, 33, width / 2, 16});
  // The whole part is right-aligned and ends at width - 45, where the decimals begin, so the two
  // read as one number. In a cell 320 wide it spans 160 to 275, and the decimals 275 to 305.
  amountInt_->setFrame({width / 2, 8, width / 2 - 45, 24});
  amountDec_->setFrame({width - 45, 12, 30, 18});
  statusName_->setFrame({width / 2, 33, width / 2 - 15, 16});
}

// Sets all the texts and both amount colours each time, because a reused cell still holds those of
// its former bill.
void JQAccountHistoryCell::setTrallyVo(const JQAccountHistoryVos& vo) {
  name_->setText(vo.name);
  time_->setText(vo.time);
  amountInt_->setText(vo.amountInt);
  amountDec_->setText("." + vo.amountDec);
  statusName_->setText(vo.statusName);
  amountInt_->setTextColor(vo.amountColor());
  amountDec_->setTextColor(vo.amountColor());
}

// The position of a title is the bill type sent to the service, 0 being all bills. The order must
// therefore stay as it is, and the last index must equal alBillTypes.
const std::vector<std::string>& JQAccountHistoryController::titleArr() {
  static const std::vector<std::string> titles = {"全部", "充值", "提现", "冻结/解冻", "管理费",
                                                  "盈利转入", "亏损扣除", "沛立宝收益", "返现"};
  return titles;
}

void JQAccountHistoryController::viewDidLoad() {
  menu_ = std::make_shared<JQDropDownMenu>(jqTitleMenuFrame(*this), "账单");
  menu_->setEntries(titleArr());
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // The screen owns the menu and the menu owns this closure, so the screen is captured weakly to
  // avoid a cycle.
  menu_->onSelect = [weak](int entry) {
    if (auto self = std::static_pointer_cast<JQAccountHistoryController>(weak.lock())) self->chooseBillType(entry);
  };
  navigationItem().titleView = menu_;
  // The base call makes tableView_, so what is set on the table has to follow it.
  JQAccountListController::viewDidLoad();
  menu_->showIn(view());
  tableView_->setRowHeight(60);
  tableView_->setSectionHeaderHeight(32);
  tableView_->registerCell(alBillCellId, [] { return std::make_shared<JQAccountHistoryCell>(alBillCellId); });
}

// request reads billType_ when page 1 is really asked for. If a page is under way and the reload
// has to wait, the type chosen last is therefore the one that is sent.
void JQAccountHistoryController::chooseBillType(int entry) {
  billType_ = entry >= 1 && entry <= alBillTypes ? entry : 0;
  reload();
}

// Falls back to a shared empty list when there is no presenter of the expected class. A reference
// into a presenter lasts only as long as that presenter, and its contents change with the next
// page.
const RunningTallyListData& JQAccountHistoryController::listData() const {
  static const RunningTallyListData none;
  auto presenter = std::dynamic_pointer_cast<JQAccountHistoryPresenter>(eventHandler());
  return presenter ? presenter->listData() : none;
}

void JQAccountHistoryController::request(int32_t pageIndex) {
  auto handler = eventHandler();
  // Without a handler no answer can come, so the page that begin has just opened is ended here.
  if (!handler) return failed();
  // The index only tells a first page from a later one. The presenter works out the next index
  // itself, from the last page that came to it.
  if (pageIndex == 1) {
    handler->refreshAccountHistoryWithBillType(billType_);
  } else {
    handler->nextPageAccountHistory();
  }
}

void JQAccountHistoryController::updateUIWhenAccountHistoryAllLoaeded() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

int JQAccountHistoryController::numberOfSections(kit::TableView&) {
  return eventHandler() ? eventHandler()->numberOfSection() : 0;
}

int JQAccountHistoryController::numberOfRows(kit::TableView&, int section) {
  return eventHandler() ? eventHandler()->numberOfRowsInSection(section) : 0;
}

std::shared_ptr<kit::TableCell> JQAccountHistoryController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQAccountHistoryCell>(alBillCellId);
  // fetchDataOfItemAtRow gives null for a path outside the list; the table still gets a cell, but
  // no bill is put into it.
  if (const JQAccountHistoryVos* vo = eventHandler() ? eventHandler()->fetchDataOfItemAtRow(path.row, path.section)
                                                     : nullptr)
    cell->setTrallyVo(*vo);
  return cell;
}

std::string JQAccountHistoryController::titleForHeader(kit::TableView&, int section) {
  return eventHandler() ? eventHandler()->titleForHeaderInSection(section) : std::string();
}

// Sends only what is set. Zero counts as not set for the bill type, page index and page size, as
// does an empty optional for year and month. The menu's entry for all bills, type 0, therefore
// sends no billType key.
nlohmann::json FundTradeOrderRequest::toApiRequestMap() const {
  nlohmann::json data = nlohmann::json::object();
  if (billType != 0) data["billType"] = billType;
  if (year) data["year"] = *year;
  if (month) data["month"] = *month;
  if (pageIndex != 0) data["pageIndex"] = pageIndex;
  if (pageSize != 0) data["pageSize"] = pageSize;
  return data;
}

void JQAccountHistoryManager::findFundTraderOrdersWithRequest(const FundTradeOrderRequest& request,
                                                              JQApiCallback completion) {
  api_.get("/fund/trade/orders", alRequest(request.toApiRequestMap()), std::move(completion));
}

void JQAccountHistoryInteractor::findeFundTradeOrderWithRequest(const FundTradeOrderRequest& request) {
  // Copied because the request is only a reference, which may no longer be valid when the answer
  // comes.
  const int32_t pageIndex = request.pageIndex;
  manager().findFundTraderOrdersWithRequest(
      request, whileAlive<JQAccountHistoryInteractor>([pageIndex](JQAccountHistoryInteractor& self,
                                                                  const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->fundTradeOrdersFindFailedWithCode(r.code, r.message);
        FundTradeOrderResponse response;
        response.page = JQPage::parseFromResponse(jqvalue::field(r.response, "pager"));
        // The page is the one asked for: an answer without its pager cannot move the
        // paging back to 0 and append a first page to the old list.
        response.page.pageIndex = pageIndex;
        const nlohmann::json& items = jqvalue::field(r.response, "items");
        // A missing list gives a page without bills, and an entry that is not an object is
        // skipped, so one bad entry does not cost the rest of the page.
        if (items.is_array())
          for (const nlohmann::json& item : items)
            if (item.is_object()) response.items.push_back(FundeTradeOrder::parsepFormResponseMap(item));
        out->fundTradeOrdersFoundWithReponse(std::move(response));
      }));
}

// The wireframe keeps this presenter from one opening to the next, so a reopened screen can show
// the last bills until its first refresh is answered. That makes the check of the member necessary
// here.
void JQAccountHistoryPresenter::showTo(const std::shared_ptr<JQAccountHistoryInterface>& screen) {
  const auto member = JQSession::sharedInstance().storedMemberId();
  // Another member's bills (or bills of a member that cannot be told) are never shown.
  if (!member || listMember_ != member) {
    listData_.clear();
    listMember_.reset();
  }
  setViewInterface(screen);
}

void JQAccountHistoryPresenter::ask() {
  // The bills are kept for the member whose token asked for them.
  askedMember_ = JQSession::sharedInstance().storedMemberId();
  if (auto view = viewInterface()) view->updateUIWhenPrepareLoadMoreAccountHistory();
  if (auto input = interactor()) input->findeFundTradeOrderWithRequest(orderRequest_);
}

void JQAccountHistoryPresenter::refreshAccountHistoryWithBillType(int billType) {
  // One page at a time is the screen's paging's to keep; the presenter asks what it is told.
  orderRequest_.billType = billType >= 1 && billType <= alBillTypes ? billType : 0;
  orderRequest_.firstPage();
  ask();
}

void JQAccountHistoryPresenter::nextPageAccountHistory() {
  // The page after the last that came, so a failed page is asked again, not skipped.
  orderRequest_.pageIndex = page_.pageIndex;
  orderRequest_.nextPage();
  ask();
}

// A month outside the list has no rows. fetchDataOfItemAtRow relies on this: its row check then
// fails before the list is indexed.
int JQAccountHistoryPresenter::numberOfRowsInSection(int month) const {
  const auto& months = listData_.months();
  return month >= 0 && month < static_cast<int>(months.size()) ? static_cast<int>(months[month].rows.size()) : 0;
}

std::string JQAccountHistoryPresenter::titleForHeaderInSection(int month) const {
  const auto& months = listData_.months();
  if (month < 0 || month >= static_cast<int>(months.size())) return {};
  const auto& m = months[month];
  // The year is left out for the current year in China time, and when the service gave none. A
  // month "5" of this year reads "5月"; one of another year has that year and 年 before it.
  if (m.year.empty() || m.year == alThisYear()) return m.month + "月";
  return m.year + "年" + m.month + "月";
}

// The pointer leads into the list itself and may dangle once a page is added or the list is
// cleared, so it is to be used at once and not stored.
const JQAccountHistoryVos* JQAccountHistoryPresenter::fetchDataOfItemAtRow(int row, int month) const {
  if (row < 0 || row >= numberOfRowsInSection(month)) return nullptr;
  return &listData_.months()[month].rows[row];
}

// Takes the answer to the main queue, so that the list changes where the table reads it; with no
// Runtime the answer is dropped. The presenter is captured weakly, so a queued page does not keep
// it alive.
void JQAccountHistoryPresenter::fundTradeOrdersFoundWithReponse(FundTradeOrderResponse response) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQAccountHistoryPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, response = std::move(response)] {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = response.page;
    // The old bills go only when a new page 1 is here, so a refresh that fails leaves them on the
    // screen.
    if (response.page.pageIndex == 1) self->listData_.clear();
    for (const FundeTradeOrder& bill : response.items) self->listData_.add(bill);
    // The list is marked with the member who was signed in at the time of asking. If someone else
    // signs in while the answer is on its way, showTo finds that the members differ and clears the
    // list.
    self->listMember_ = self->askedMember_;
    auto view = self->viewInterface();
    // The screen may have closed meanwhile; the bills are stored all the same, for the next one.
    if (!view) return;
    if (response.page.pageIndex == 1) {
      view->updateUIWhenAccountHistoryRefreshed(response.page);
    } else {
      view->updateUIWhenAccountHistoryLoadedMore(response.page);
    }
    // Told after the page's own update, because the footer may only come into being with that
    // page; the other way round there might be none to mark.
    if (JQListPaging::isLast(response.page)) view->updateUIWhenAccountHistoryAllLoaeded();
  });
}

void JQAccountHistoryPresenter::fundTradeOrdersFindFailedWithCode(const std::string&, const std::string& message) {
  // The module's failure toast has told why.
  updateView([message](JQAccountHistoryInterface& view) { view.updateUIWhenAccountHistoryFindFailedWithMessage(message); });
}

// Opens the bills. The presenter and interactor are made once and kept, unlike those of the other
// three lists, which are made anew at each opening.
void JQAccountHistoryWireframe::presentAccountHistoryInterfaceFormViewController(kit::Screen& from) {
  auto screen = alLoad<JQAccountHistoryController>("JQAccountHistoryController");
  if (!screen) return;
  if (!accountHistoryPresenter_) {
    accountHistoryPresenter_ = std::make_shared<JQAccountHistoryPresenter>();
    auto interactor = std::make_shared<JQAccountHistoryInteractor>();
    interactor->setOutput(accountHistoryPresenter_);
    accountHistoryPresenter_->setInteractor(interactor);
  }
  // Comes before the handler is set, so that the new screen cannot read another member's bills
  // through it.
  accountHistoryPresenter_->showTo(screen);
  screen->setEventHandler(accountHistoryPresenter_);
  if (auto stack = from.navigationStack()) stack->push(screen, true);
}

// ---- message centre ----

JQMessage JQMessage::parse(const nlohmann::json& item) {
  JQMessage message;
  message.id = jqvalue::longValue(jqvalue::field(item, "id"));
  message.title = alText(item, "title");
  message.summary = alText(item, "summary");
  // Kept as the service's text. It is the key that messages are grouped under and the section's
  // title, so two spellings of one day would make two sections.
  message.publishDate = alText(item, "publishDate");
  message.publishTime = alText(item, "publishTime");
  return message;
}

void JQMessageCenterVO::refreshWithMessages(std::vector<JQMessage> messages) {
  clearMessages();
  appendWithMessages(std::move(messages));
}

void JQMessageCenterVO::appendWithMessages(std::vector<JQMessage> messages) {
  for (JQMessage& message : messages) {
    // try_emplace leaves a known day alone and tells whether it added one. dates_ records the
    // order in which the days came, which the map does not, and must hold each day once, or a
    // section would show twice.
    auto [it, added] = map_.try_emplace(message.publishDate);
    if (added) dates_.push_back(message.publishDate);
    // The move comes last, after the date has been read from the message for both containers.
    it->second.push_back(std::move(message));
  }
}

// An unknown date gives a shared empty list, so callers can count and index without a separate
// test.
const std::vector<JQMessage>& JQMessageCenterVO::messagesOfDate(const std::string& date) const {
  static const std::vector<JQMessage> none;
  auto it = map_.find(date);
  return it == map_.end() ? none : it->second;
}

std::optional<std::string> JQMessageCenterVO::messageDateAt(int index) const {
  if (index < 0 || index >= dateCount()) return std::nullopt;
  return dates_[static_cast<size_t>(index)];
}

int JQMessageCenterVO::messageCountOfDate(const std::string& date) const {
  return static_cast<int>(messagesOfDate(date).size());
}

// Both section and row are checked, and a miss gives a static empty message, so the caller can
// read the result in either case. Such a message has no summary and gets the plain height in
// heightForRow.
const JQMessage& JQMessageCenterVO::messageAtRow(int row, int section) const {
  static const JQMessage none;
  auto date = messageDateAt(section);
  if (!date) return none;
  const std::vector<JQMessage>& messages = messagesOfDate(*date);
  return row >= 0 && static_cast<size_t>(row) < messages.size() ? messages[static_cast<size_t>(row)] : none;
}

// Signed out, nothing is sent and the completion is not called. A caller that waits for an answer
// has to check the sign-in itself, as the interactor below does.
void JQMessageCenterManager::loadMessagesWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion) {
  if (!JQSession::sharedInstance().hasUserLogined()) return;
  api_.get("/message/list", alRequest({{"pageIndex", pageIndex}, {"pageSize", pageSize}}), std::move(completion));
}

// Asks for a page of a single message, because only the total count in the pager is wanted.
void JQMessageCenterManager::loadMessageUnReadedCount() {
  loadMessagesWithPageIndex(1, 1, [](const JQApiResponse& response) {
    const int64_t total = JQPage::parseFromResponse(jqvalue::field(response.response, "pager")).totalCount;
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([total] {
      kit::Defaults& defaults = kit::Runtime::current().defaults();
      const int64_t seen = defaults.integer(kJQMsgCount);
      // With 9 seen and a total of 12, 3 are stored as unread and the flag is set. When the total
      // is not above the seen count nothing is written, so an earlier unread count and flag stay
      // as they are.
      if (seen >= total) return;
      defaults.setInteger(kJQMsgUnReadedCount, total - seen);
      defaults.setBool(kJQMsgHasUnReaded, true);
    });
  });
}

bool JQMessageCenterManager::hasUnReadedMessageCount() { return kit::Runtime::current().defaults().boolean(kJQMsgHasUnReaded); }

int64_t JQMessageCenterManager::unReadedMessageCount() {
  return kit::Runtime::current().defaults().integer(kJQMsgUnReadedCount);
}

void JQMessageCenterInteractor::loadMessageAtPageIndex(int32_t pageIndex, int32_t pageSize) {
  // Checked here as well because the manager would just stay silent. Reporting a failure gives the
  // presenter an end to the request; both texts are empty, as no answer from the service lies
  // behind it.
  if (!JQSession::sharedInstance().hasUserLogined()) {
    if (auto out = output()) out->messagesLoadFailed("", "");
    return;
  }
  manager().loadMessagesWithPageIndex(
      pageIndex, pageSize,
      whileAlive<JQMessageCenterInteractor>([pageIndex](JQMessageCenterInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->messagesLoadFailed(r.code, r.message);
        JQPage page = JQPage::parseFromResponse(jqvalue::field(r.response, "pager"));
        // As with the bills, the index asked for counts and not the one reported, since the
        // presenter decides by it whether to replace or append.
        page.pageIndex = pageIndex;
        std::vector<JQMessage> messages;
        const nlohmann::json& items = jqvalue::field(r.response, "items");
        if (items.is_array())
          for (const nlohmann::json& item : items)
            if (item.is_object()) messages.push_back(JQMessage::parse(item));
        out->messagesLoaded(std::move(messages), page);
      }));
}

// Asks with the page size of the last pager, so that later pages are cut like the one before; 15
// is used while that size is not above 0.
void JQMessageCenterPresenter::ask(int32_t pageIndex) {
  if (auto input = interactor()) input->loadMessageAtPageIndex(pageIndex, page_.pageSize > 0 ? page_.pageSize : 15);
}

void JQMessageCenterPresenter::refreshMessages() { ask(1); }

// After the last page nothing is asked for, and so no answer follows. The screen's own paging has
// to hold back such a call first, or it would wait in vain.
void JQMessageCenterPresenter::loadMoreMessages() {
  // The page moves only when the next one has come, so a failed page is asked again.
  if (!JQListPaging::isLast(page_)) ask(page_.pageIndex + 1);
}

void JQMessageCenterPresenter::messagesLoaded(std::vector<JQMessage> messages, const JQPage& page) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQMessageCenterPresenter> weak = weak_from_this();
  // The closure is mutable so that the messages can be moved on into the list; in a plain one they
  // would be const and be copied.
  kit::dispatchToMain([weak, messages = std::move(messages), page]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = page;
    if (page.pageIndex == 1) {
      self->messageVO_.refreshWithMessages(std::move(messages));
    } else {
      self->messageVO_.appendWithMessages(std::move(messages));
    }
    auto view = self->viewInterface();
    if (!view) return;
    if (page.pageIndex == 1) {
      view->updateUIWhenMessagesRefreshed(page);
    } else {
      view->updateUIWhenNessagesLoadedMore(page);
    }
    if (JQListPaging::isLast(page)) view->updateUIWhenNoMoreMessages();
  });
}

void JQMessageCenterPresenter::messagesLoadFailed(const std::string&, const std::string&) {
  // The module's failure toast has told why.
  updateView([](JQMessageCenterViewInterface& view) { view.updateUIWhenMessagesLoadFailed(); });
}

void JQMessageCenterViewController::request(int32_t pageIndex) {
  // Signed out (or not wired), no request goes; the header stops at once, where it would
  // otherwise spin on for an answer that never comes.
  auto handler = eventHandler();
  if (!handler || !JQSession::sharedInstance().hasUserLogined()) return failed();
  if (pageIndex == 1) {
    handler->refreshMessages();
  } else {
    handler->loadMoreMessages();
  }
}

void JQMessageCenterViewController::updateUIWhenNoMoreMessages() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

// The reference is to the presenter's own list, not a copy. The table has to be reloaded once that
// list changes, or its row counts and its rows no longer agree.
const JQMessageCenterVO& JQMessageCenterViewController::messageVO() const {
  static const JQMessageCenterVO none;
  const auto& handler = eventHandler();
  return handler ? handler->messageVO() : none;
}

const JQMessage& JQMessageCenterViewController::messageAt(kit::IndexPath path) const {
  return messageVO().messageAtRow(path.row, path.section);
}

int JQMessageCenterViewController::numberOfRows(kit::TableView&, int section) {
  auto date = messageVO().messageDateAt(section);
  return date ? messageVO().messageCountOfDate(*date) : 0;
}

// The title and the time on the first lines, the whole summary under them: the row's
// height leaves 78 points besides the summary's text.
JQMessageCell::JQMessageCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setFrame({0, 0, 320, 78});
  setSelectionStyle(kit::SelectionStyle::None);
  kit::View& content = *contentView();
  msgTitle_ = alLabel(content, 16, kit::Color::white(0.2));
  msgTime_ = alLabel(content, 12, kit::Color::white(0.6));
  msgBody_ = alLabel(content, 14, kit::Color::white(0.4));
  // 0 sets no limit on the lines, so the whole summary can wrap into the height measured for it.
  msgBody_->setNumberOfLines(0);
}

void JQMessageCell::setMessage(const JQMessage& message) {
  msgTitle_->setText(message.title);
  msgTime_->setText(message.publishTime);
  msgBody_->setText(message.summary);
  // The height of the body depends on the summary, so a reused cell must be laid out again even
  // when its own size stays the same.
  setNeedsLayout();
}

void JQMessageCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  msgTitle_->setFrame({20, 12, width - 40, 22});
  msgTime_->setFrame({20, 36, width - 40, 18});
  // Font, margins of 20 on each side and the cap of 1000 have to match heightForRow; if one side
  // changes alone, the text is cut off or leaves a gap. The body starts at 62, so the 78 extra
  // points leave 16 below it.
  const double body = std::min(kit::measureText(msgBody_->text(), kit::Font::system(14), width - 40).size.height, 1000.0);
  msgBody_->setFrame({20, 62, width - 40, body});
}

std::shared_ptr<kit::TableCell> JQMessageCenterViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQMessageCell>(JQMessageCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<JQMessageCell>();
  cell->setMessage(messageAt(path));
  return cell;
}

double JQMessageCenterViewController::heightForRow(kit::TableView& table, kit::IndexPath path) {
  const std::string& summary = messageAt(path).summary;
  if (summary.empty()) return 78;
  // Measured at the width the cell gives its body. A summary 51 points high makes a row of 129;
  // one taller than 1000 is cut off there, for a row of 1078.
  auto measured = kit::measureText(summary, kit::Font::system(14), table.bounds().width() - 40);
  return std::min(measured.size.height, 1000.0) + 78;
}

std::shared_ptr<kit::View> JQMessageCenterViewController::viewForHeader(kit::TableView& table, int section) {
  auto header = kit::View::make({0, 0, table.bounds().width(), 40});
  header->setBackgroundColor(kit::Color::white(0.976));
  // The spaces around the date act as padding at the sides, because the label is sized from this
  // text with the spaces in it.
  const std::string text = " " + messageVO().messageDateAt(section).value_or("") + "  ";
  auto label = kit::Label::make({0, 10, 0, 20}, text);
  label->setFont(kit::Font::system(14));
  label->setTextColor(kit::Color::white(0.4));
  label->setBackgroundColor(kit::Color::white(0.894));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setCornerRadius(3);
  label->setClipsToBounds(true);
  label->setTag(100);
  // The label's own size (its text's), centred both ways in the header.
  const kit::Size size = kit::measureText(text, kit::Font::system(14), header->bounds().width()).size;
  // Replaces the provisional frame given above, whose width was 0. In the header of 40 points, a
  // text 17 high sits at 11.5.
  label->setFrame({(header->bounds().width() - size.width) / 2, (header->bounds().height() - size.height) / 2,
                   size.width, size.height});
  header->addSubview(label);
  return header;
}

void JQMessageCenterWireframe::presentMessageCenterInNavigationController(kit::NavigationStack& navigation) {
  auto screen = alLoad<JQMessageCenterViewController>("JQMessageCenterViewController");
  if (!screen) return;
  // Each opening gets a new presenter, so the list starts empty and nothing carries over from the
  // last visit.
  jqWireModule(screen, std::make_shared<JQMessageCenterPresenter>(), std::make_shared<JQMessageCenterInteractor>());
  navigation.push(screen, true);
}

// ---- trading records ----

JQTradingRecordModlesItem JQTradingRecordModlesItem::parse(const nlohmann::json& item) {
  using namespace jqvalue;
  JQTradingRecordModlesItem r;
  r.amount = intValue(field(item, "amount"));
  r.amountLabel = alText(item, "amountLabel");
  r.amountOfSell = doubleValue(field(item, "amountOfSell"));
  r.assetsOfBuy = doubleValue(field(item, "assetsOfBuy"));
  r.orderId = longValue(field(item, "orderId"));
  r.orderTime = alText(item, "orderTime");
  r.priceOfBuy = doubleValue(field(item, "priceOfBuy"));
  r.priceOfSell = doubleValue(field(item, "priceOfSell"));
  r.profit = doubleValue(field(item, "profit"));
  r.quantityOfBuy = intValue(field(item, "quantityOfBuy"));
  r.quantityOfHold = intValue(field(item, "quantityOfHold"));
  r.quantityOfSell = intValue(field(item, "quantityOfSell"));
  r.sellable = boolValue(field(item, "sellable"));
  r.status = intValue(field(item, "status"));
  r.statusName = alText(item, "statusName");
  r.statusOfDividends = intValue(field(item, "statusOfDividends"));
  r.statusOfGive = intValue(field(item, "statusOfGive"));
  r.stockCode = alText(item, "stockCode");
  r.stockMarket = intValue(field(item, "stockMarket"));
  r.stockName = alText(item, "stockName");
  r.terminationDate = alText(item, "terminationDate");
  r.terminationTime = alText(item, "terminationTime");
  r.margin = intValue(field(item, "margin"));
  r.marginLabel = alText(item, "marginLabel");
  r.holdingDays = intValue(field(item, "holdingDays"));
  r.holdingDaysLabel = alText(item, "holdingDaysLabel");
  r.quantityOfGive = intValue(field(item, "quantityOfGive"));
  // The service spells this key without its second "d".
  r.amountOfDividends = doubleValue(field(item, "amountOfDividens"));
  // The whole object is kept too, since presentOrderDetail parses it again into the order type
  // that the detail screen takes.
  r.raw = item;
  return r;
}

// chooseStatus goes by position, so a change of order here needs one there too.
const std::vector<std::string>& JQTradingRecordController::statusNames() {
  static const std::vector<std::string> names = {"全部交易", "成功交易", "失败交易"};
  return names;
}

void JQTradingRecordController::viewDidLoad() {
  menu_ = std::make_shared<JQDropDownMenu>(jqTitleMenuFrame(*this), statusNames()[0]);
  menu_->setEntries(statusNames());
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  menu_->onSelect = [weak](int entry) {
    if (auto self = std::static_pointer_cast<JQTradingRecordController>(weak.lock())) self->chooseStatus(entry);
  };
  navigationItem().titleView = menu_;
  JQAccountListController::viewDidLoad();
  menu_->showIn(view());
  tableView_->setRowHeight(85);
}

void JQTradingRecordController::viewWillAppear(bool animated) {
  JQAccountListController::viewWillAppear(animated);
  // Prices are followed only while the screen is showing. The test keeps a repeated call from
  // subscribing twice, which would overwrite the first id and leave nothing to unsubscribe it
  // with.
  if (!priceObserver_) {
    priceObserver_ = JQStockMarketCenter::subscribeOnMain(
        std::static_pointer_cast<JQTradingRecordController>(shared_from_this()),
        &JQTradingRecordController::stockPriceUpdated);
  }
}

void JQTradingRecordController::viewWillDisappear(bool animated) {
  JQAccountListController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  // Back to 0, so that the next viewWillAppear subscribes again.
  priceObserver_ = 0;
}

void JQTradingRecordController::chooseStatus(int entry) {
  // The service's status is not the menu position: entry 0, all trades, is 3; entry 1, successful
  // ones, is 1; and the failed ones are 2. request reads the value when it runs, so a refresh that
  // has to wait sends the last choice.
  orderStatus_ = entry == 0 ? 3 : entry == 1 ? 1 : 2;
  // Page 1 of the new status is asked for, and the pull-down header stops at once: the
  // list changes when the answer comes.
  refresh();
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
}

void JQTradingRecordController::request(int32_t pageIndex) {
  // Not wired, nothing can be asked: the header stops rather than spin on.
  auto handler = eventHandler();
  if (!handler) return failed();
  if (pageIndex != 1) return handler->loadMoreTradingRecordList();
  // The presenter keeps a status of its own for later pages. One that differs is handed over along
  // with page 1, by the call below.
  if (handler->currentOrderStatus() == orderStatus_) return handler->refreshTradingRecordList();
  handler->refreshTradingRecordListWithOrderStatus(orderStatus_);
}

void JQTradingRecordController::updateUIWhtenNoMoreData() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

const std::vector<JQTradingRecordModlesItem>& JQTradingRecordController::records() const {
  static const std::vector<JQTradingRecordModlesItem> none;
  const auto& handler = eventHandler();
  return handler ? handler->fatchDataSource() : none;
}

int JQTradingRecordController::numberOfRows(kit::TableView&, int) {
  const auto& handler = eventHandler();
  return handler ? handler->numberOfRowsInSection() : 0;
}

void JQTradingRecordModles::parserStockTradingRecordListWithResponse(const nlohmann::json& response) {
  if (!response.is_object()) return;
  // A pager that is already set is kept, while the items are added to those present.
  if (!page) page = JQPage::parseFromResponse(jqvalue::field(response, "pager"));
  const nlohmann::json& list = jqvalue::field(response, "items");
  if (!list.is_array()) return;
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) continue;
    items.push_back(JQTradingRecordModlesItem::parse(item));
    // Registers the row's stock with the market centre, from which cellForRow takes its latest
    // price. This is why the parsing has to run on the main queue.
    JQStockMarketCenter::shareInstance().addStockWithMarket(items.back().stockMarket, items.back().stockCode);
  }
}

void JQTradingRecordManager::requestTradingRecordListResouceWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                                          int32_t status, JQApiCallback completiom) {
  // The status is sent for each choice, all trades included, unlike the bill type, whose key is
  // left out for all bills.
  api_.get("/stock/trade/orders",
           alRequest({{"pageIndex", pageIndex}, {"pageSize", pageSize}, {"orderStatus", status}}),
           std::move(completiom));
}

void JQTradingRecordInteractor::findTradingRecordListAtPageIndex(int32_t pageIndex, int32_t pageSize,
                                                                 int32_t orderStatus) {
  manager().requestTradingRecordListResouceWithPageIndex(
      pageIndex, pageSize, orderStatus,
      whileAlive<JQTradingRecordInteractor>([pageIndex](JQTradingRecordInteractor& self, const JQApiResponse& r) {
        if (!kit::Runtime::exists()) return;
        // The output is held weakly while the page waits in the queue; if it is gone by then, the
        // page is dropped unread.
        std::weak_ptr<JQTradingRecordInteractorOutput> weak = self.output();
        // The page is read on the main queue: the market centre it feeds is the main
        // queue's, and the presenter's records change where the table reads them.
        kit::dispatchToMain([weak, pageIndex, r] {
          auto out = weak.lock();
          if (!out) return;
          if (!r.succeeded()) return out->tradingRecordListFailed();
          JQTradingRecordModles models;
          models.parserStockTradingRecordListWithResponse(r.response);
          // The parser leaves the pager unset when the response is not an object. A page made from
          // null fills the gap, because the next line needs one to write the index to.
          if (!models.page) models.page = JQPage::parseFromResponse(nullptr);
          models.page->pageIndex = pageIndex;
          out->tradingRecordList(std::move(models));
        });
      }));
}

void JQTradingRecordPresenter::ask(int32_t pageIndex) {
  if (auto input = interactor())
    input->findTradingRecordListAtPageIndex(pageIndex, page_.pageSize > 0 ? page_.pageSize : 15, currentOrderStatus_);
}

void JQTradingRecordPresenter::refreshTradingRecordListWithOrderStatus(int32_t orderStatus) {
  // Stored before asking, as ask sends it, and sends it again for each later page.
  currentOrderStatus_ = orderStatus;
  ask(1);
}

void JQTradingRecordPresenter::refreshTradingRecordList() { ask(1); }

void JQTradingRecordPresenter::loadMoreTradingRecordList() {
  // The page moves only when the next one has come, so a failed page is asked again.
  if (!JQListPaging::isLast(page_)) ask(page_.pageIndex + 1);
}

// Changes the list at once, where the other presenters here post to the main queue first: the
// interactor has already moved this answer there.
void JQTradingRecordPresenter::tradingRecordList(JQTradingRecordModles models) {
  if (models.page) page_ = *models.page;
  // page_ has to be stored before this test, which reads the index of the page that has just come.
  if (page_.pageIndex == 1) dataArray_.clear();
  for (JQTradingRecordModlesItem& item : models.items) dataArray_.push_back(std::move(item));
  auto view = viewInterface();
  if (!view) return;
  view->updateUIWhenFoundTradingRecordList(page_);
  if (JQListPaging::isLast(page_)) view->updateUIWhtenNoMoreData();
}

void JQTradingRecordPresenter::tradingRecordListFailed() {
  // The module's failure toast has told why.
  if (auto view = viewInterface()) view->updateUIWhenTradingRecordListFailed();
}

void JQTradingRecordPresenter::showOrderDetailFormViewController(kit::Screen& screen, int index) {
  // The row is checked against the list as it is now, which may have become shorter since the
  // table was drawn.
  if (index < 0 || index >= static_cast<int>(dataArray_.size())) return;
  if (auto wireframe = tradingRecordWireframe.lock()) wireframe->presentOrderDetail(screen, dataArray_[index]);
}

std::shared_ptr<kit::TableCell> JQTradingRecordController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = alSubtitleCell(table, alTradeCellId);
  // at throws for a row that is no longer there, so the table must be reloaded whenever the
  // records change.
  const JQTradingRecordModlesItem& r = records().at(path.row);
  cell->textLabel()->setText(r.stockName + " " + r.stockCode + "  " + r.statusName);
  // The service's own profit stays for status 0, when no shares are held, or when no latest price
  // is known. Bought at 10.00 with 200 held and a latest price of 10.50, the row shows 100.00 in
  // its place.
  std::string profit = jqTwoDecimals(r.profit);
  if (r.status != 0 && r.quantityOfHold > 0) {
    // A held order follows the market: its running profit from the latest price.
    if (auto latest = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(r.stockMarket, r.stockCode))
      profit = jqTwoDecimals((latest->price - r.priceOfBuy) * r.quantityOfHold);
  }
  // The service's label for the amount goes first; the bare number is shown only when that label
  // is empty.
  cell->detailTextLabel()->setText("实盘金额" + (r.amountLabel.empty() ? std::to_string(r.amount) : r.amountLabel) +
                                   "  盈亏" + profit + "元  " + r.orderTime);
  return cell;
}

void JQTradingRecordController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (auto handler = eventHandler()) handler->showOrderDetailFormViewController(*this, path.row);
}

void JQTradingRecordWireframe::presenterStrockTraderRecordsInterfaceFormViewController(kit::Screen& from) {
  auto screen = alLoad<JQTradingRecordController>("JQTradingRecordController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQTradingRecordPresenter>();
  // The presenter reaches back through a weak pointer to open order details. This needs the
  // wireframe to be owned by a shared_ptr; otherwise the pointer is empty and a tap on a row opens
  // nothing.
  presenter->tradingRecordWireframe = weak_from_this();
  jqWireModule(screen, presenter, std::make_shared<JQTradingRecordInteractor>());
  tradingRecordPresenter = presenter;
  stack->push(screen, true);
}

void JQTradingRecordWireframe::presentOrderDetail(kit::Screen& from, const JQTradingRecordModlesItem& item) {
  // Made on the first tap and kept for the later ones.
  if (!orderDetailWf_) orderDetailWf_ = std::make_shared<JQOrderDetailWireframe>();
  orderDetailWf_->presentOrderDetailFormViewController(from, JQStockOrder::parseFromResponse(item.raw));
}

// ---- objection records ----

JQDeclareRecordsModelsItem JQDeclareRecordsModelsItem::parse(const nlohmann::json& item) {
  JQDeclareRecordsModelsItem r;
  r.objectionId = jqvalue::longValue(jqvalue::field(item, "objectionId"));
  r.mainOrderNo = alText(item, "mainOrderNo");
  r.tradeType = alText(item, "tradeType");
  r.objectionSubmitTime = alText(item, "objectionSubmitTime");
  r.objectionContent = alText(item, "objectionContent");
  r.replyTime = alText(item, "replyTime");
  r.replyContent = alText(item, "replyContent");
  // A reply counts once the key is there and not null, even if its text is empty; replyContent
  // alone could not tell that from no reply. The contains test must come first, because operator[]
  // on a const object requires the key to exist.
  r.answered = item.contains("replyContent") && !item["replyContent"].is_null();
  return r;
}

void JQDeclareRecordsManager::requestDeclareRecordsListWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                                     JQApiCallback completion) {
  api_.get("/objections", alRequest({{"pageIndex", pageIndex}, {"pageSize", pageSize}}), std::move(completion));
}

void JQDeclareRecordsInteractor::requestDeclareRecordListWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  manager().requestDeclareRecordsListWithPageIndex(
      pageIndex, pageSize,
      whileAlive<JQDeclareRecordsInteractor>([pageIndex](JQDeclareRecordsInteractor& self, const JQApiResponse& r) {
        auto out = self.output();
        if (!out) return;
        if (!r.succeeded()) return out->loadDeclareRecordsListFailed();
        JQPage page = JQPage::parseFromResponse(jqvalue::field(r.response, "pager"));
        page.pageIndex = pageIndex;
        JQDeclareRecordsModels models;
        const nlohmann::json& items = jqvalue::field(r.response, "items");
        if (items.is_array())
          for (const nlohmann::json& item : items)
            if (item.is_object()) models.items.push_back(JQDeclareRecordsModelsItem::parse(item));
        out->loadDeclareRecordsListWithModels(std::move(models), page);
      }));
}

void JQDeclareRecordsPresenter::ask(int32_t pageIndex) {
  if (auto input = interactor())
    input->requestDeclareRecordListWithPageIndex(pageIndex, page_.pageSize > 0 ? page_.pageSize : 15);
}

void JQDeclareRecordsPresenter::loadDeclareRecordeListAtFristPage() { ask(1); }

void JQDeclareRecordsPresenter::loadMoreDeclareRecordeList() {
  // The page moves only when the next one has come, so a failed page is asked again.
  if (!JQListPaging::isLast(page_)) ask(page_.pageIndex + 1);
}

void JQDeclareRecordsPresenter::loadDeclareRecordsListWithModels(JQDeclareRecordsModels models, const JQPage& page) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQDeclareRecordsPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, models = std::move(models), page]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = page;
    if (page.pageIndex == 1) self->declareRecords_.clear();
    for (JQDeclareRecordsModelsItem& item : models.items) self->declareRecords_.push_back(std::move(item));
    auto view = self->viewInterface();
    if (!view) return;
    view->updateUIWhenDeclareRecordsLoaded(page);
    // The empty notice needs both a total of 0 and no rows held, so rows that came with a total of
    // 0 are still shown. It returns before the end of the list is reported.
    if (page.totalCount == 0 && self->declareRecords_.empty()) return view->updateUIWhenNothingLoaded();
    view->updateUIWhenSomethingLoaded();
    if (JQListPaging::isLast(page)) view->updateUIWhenNoMoreDeclareRecords();
  });
}

void JQDeclareRecordsPresenter::loadDeclareRecordsListFailed() {
  // The module's failure toast has told why.
  updateView([](JQDeclareRecordsInterface& view) { view.updateUIWhenDeclareRecordsLoadFailed(); });
}

void JQDeclareRecordsPresenter::showUserDeclareDetailAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(declareRecords_.size())) return;
  auto wireframe = declareWireframe.lock();
  if (!wireframe) return;
  const JQDeclareRecordsModelsItem& item = declareRecords_[index];
  auto vo = std::make_shared<JQOrderDetailVO>();
  // The trade type also decides which id is filled: "B" sets buyObjectionId and any other type
  // sellObjectionId, while the other of the two keeps its initial value.
  vo->objectionStyle = item.tradeType;
  (item.tradeType == "B" ? vo->buyObjectionId : vo->sellObjectionId) = std::to_string(item.objectionId);
  vo->orderNo = item.mainOrderNo;
  wireframe->presentDeclareRecordsDetailWithStockOrder(vo);
}

void JQDeclareRecordsController::request(int32_t pageIndex) {
  // Not wired, nothing can be asked: the header stops rather than spin on.
  auto handler = eventHandler();
  if (!handler) return failed();
  if (pageIndex == 1) {
    handler->loadDeclareRecordeListAtFristPage();
  } else {
    handler->loadMoreDeclareRecordeList();
  }
}

void JQDeclareRecordsController::updateUIWhenNoMoreDeclareRecords() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

const std::vector<JQDeclareRecordsModelsItem>& JQDeclareRecordsController::declareRecords() const {
  static const std::vector<JQDeclareRecordsModelsItem> none;
  const auto& handler = eventHandler();
  return handler ? handler->fetchDataSource() : none;
}

JQDeclareRecordsCell::JQDeclareRecordsCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setSelectionStyle(kit::SelectionStyle::None);
  kit::View& content = *contentView();
  orderNo_ = alLabel(content, 15, kit::Color::white(0.2));
  point_ = alLabel(content, 14, kit::Color::white(0.4));
  time_ = alLabel(content, 12, kit::Color::white(0.55));
  answer_ = alLabel(content, 12, kit::Color::rgb(241, 4, 24));
  answer_->setText("已回复");
  answer_->setTextAlignment(kit::TextAlignment::Right);
  // Hidden until setItem is given an item that has been answered.
  answer_->setHidden(true);
}

void JQDeclareRecordsCell::setItem(const JQDeclareRecordsModelsItem& item) {
  item_ = item;
  orderNo_->setText(item.mainOrderNo);
  // As in the presenter, any trade type but "B" counts as the selling side.
  point_->setText(item.tradeType == "B" ? "买入价" : "卖出价");
  time_->setText(item.objectionSubmitTime);
  // Set both ways, since a reused cell may still show the mark of an answered item.
  answer_->setHidden(!item.answered);
}

void JQDeclareRecordsCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // Ends at width - 85, where the reply mark begins, so a long order number does not run under it.
  orderNo_->setFrame({15, 16, width - 100, 22});
  point_->setFrame({15, 44, width - 100, 20});
  time_->setFrame({15, 68, width - 30, 18});
  answer_->setFrame({width - 85, 16, 70, 22});
}

void JQDeclareRecordsController::viewDidLoad() {
  JQAccountListController::viewDidLoad();
  // With the class registered, dequeueCell can make a cell when none is free for reuse; cellForRow
  // counts on that and does not test for null.
  tableView_->registerCell(JQDeclareRecordsCell::kReuseIdentifier, [] { return std::make_shared<JQDeclareRecordsCell>(); });
}

std::shared_ptr<kit::TableCell> JQDeclareRecordsController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQDeclareRecordsCell>(JQDeclareRecordsCell::kReuseIdentifier);
  cell->setItem(declareRecords().at(path.row));
  return cell;
}

void JQDeclareRecordsController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (auto handler = eventHandler()) handler->showUserDeclareDetailAtIndex(path.row);
}

void JQDeclareRecordsWireframe::presentDeclareRecordsInterfaceFormViewController(kit::Screen& from) {
  auto screen = alLoad<JQDeclareRecordsController>("JQDeclareRecordsController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQDeclareRecordsPresenter>();
  presenter->declareWireframe = weak_from_this();
  jqWireModule(screen, presenter, std::make_shared<JQDeclareRecordsInteractor>());
  stack->push(screen, true);
  // Remembered so that a detail can later be opened from this screen.
  declareRecordsVC_ = screen;
}

void JQDeclareRecordsWireframe::presentDeclareRecordsDetailWithStockOrder(std::shared_ptr<JQOrderDetailVO> vo) {
  // The list screen is held weakly. If it has closed by now there is nothing to open the detail
  // from, and the call does nothing.
  auto screen = declareRecordsVC_.lock();
  if (!screen) return;
  if (!objectionWireframe_) objectionWireframe_ = std::make_shared<JQObjectionWireframe>();
  objectionWireframe_->presentOjectionViewFormViewController(*screen, std::move(vo));
}

}  // namespace stock
