/*
 * Turns typed text into a list of matching stocks and keeps a second list of recent choices. A
 * rested keyword goes from the screen to the presenter, which numbers the search and queues it;
 * the interactor queries the local database, and the numbered answer returns to the main thread
 * before it touches the result. The history skips the queue and is read directly whenever the
 * screen appears. The table draws both lists from the presenter's one result object, matches in
 * section 0 and history in section 1. The wireframe builds and wires the screen, keeps it in the
 * module context and presents it.
 */
#include "stock/market/JQSearch.h"

#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/market/JQStockDetail.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {
namespace {

constexpr auto seQuietTime = std::chrono::seconds(1);
// The longest keyword searched, in characters.
constexpr size_t seLongestKeyword = 6;
constexpr char seCellId[] = "stockCell";
constexpr char seEmptyText[] = "暂无搜索结果";

// Market 0 gives "SH" and any other value "SZ": market 1 with code "123456" becomes "SZ123456". An
// empty code gives an empty text, so the placeholder row shows no bare prefix.
std::string seMarketCode(const JQStock& stock) {
  if (stock.stockCode.empty()) return {};
  return (stock.stockMarket == 0 ? "SH" : "SZ") + stock.stockCode;
}

}  // namespace

// ---- interactor ----

void JQSearchInteractor::loadStocksWithKeyword(const std::string& keyword, uint64_t search) {
  std::vector<JQStock> stocks;
  // An empty keyword skips the database but is still answered, with an empty list, so clearing the
  // field also clears the old matches. A query that returns nothing ends the same way and looks
  // like a search without matches.
  if (!keyword.empty()) {
    if (auto found = JQStockDBManager::sharedInstance().queryStock(keyword)) stocks = std::move(*found);
  }
  if (auto out = output()) out->stocksLoaded(std::move(stocks), search);
}

void JQSearchInteractor::saveStockToSearchHistoryWith(int32_t market, const std::string& code) {
  JQStockDBManager::sharedInstance().updateSearchTimeForStock(market, code);
}

void JQSearchInteractor::loadStocksEverSearched() {
  // Runs on the caller's thread and answers before it returns, unlike the keyword search. Here
  // too, a failed read becomes an empty list.
  auto stocks = JQStockDBManager::sharedInstance().querySearchHistoryStock(10);
  if (auto out = output()) out->stockEverSearchedLoaded(stocks ? std::move(*stocks) : std::vector<JQStock>{});
}

// ---- presenter ----

void JQSearchPresenter::queryStockWithKeyword(const std::string& keyword) {
  // The number is taken before the checks below, so even a call that cannot start a search makes
  // the answers still under way outdated.
  const uint64_t search = ++latest_;
  auto input = interactor();
  if (!input || !kit::Runtime::exists()) return;
  // Searches run off the main thread, one after another on the module's own queue
  // (which lives as long as the presenter: a queue must not end on its own thread).
  if (!queue_) queue_ = kit::Runtime::current().serialQueue("queryStockQueue");
  // The job owns the interactor and a copy of the keyword, but not the presenter. Were the
  // presenter captured, its last reference could be dropped on this queue, and the queue would
  // then end on its own thread.
  queue_->async([input, keyword, search] { input->loadStocksWithKeyword(keyword, search); });
}

void JQSearchPresenter::loadStocksEverSearched() {
  if (auto input = interactor()) input->loadStocksEverSearched();
}

void JQSearchPresenter::addStockToEverSearched(const JQStock& stock) {
  if (auto input = interactor()) input->saveStockToSearchHistoryWith(stock.stockMarket, stock.stockCode);
}

void JQSearchPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

// Called on the search queue, so it must not touch result_ or latest_ here; it only packs the
// answer for the main thread.
void JQSearchPresenter::stocksLoaded(std::vector<JQStock> stocks, uint64_t search) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQSearchPresenter> weak = weak_from_this();
  // The list changes on the main thread only, together with the reload it asks for.
  kit::dispatchToMain([weak, stocks = std::move(stocks), search]() mutable {
    auto self = weak.lock();
    // With latest_ at 4, the answer to search 3 is dropped here and the list stays as it was until
    // answer 4 comes. The check has to run on the main thread, where latest_ is changed.
    if (!self || search != self->latest_) return;  // a newer search is under way or done
    self->result_.clearMatchedStocks();
    for (JQStock& stock : stocks) self->result_.addStockToMatched(std::move(stock));
    if (auto view = self->viewInterface()) view->updateUIWhenStocksLoaded();
  });
}

void JQSearchPresenter::stockEverSearchedLoaded(std::vector<JQStock> stocks) {
  // Changes the result without a dispatch or a number check, because the history is read and
  // delivered within the screen's own call on the main thread.
  result_.clearEverSearchedStocks();
  for (JQStock& stock : stocks) result_.addStockToEverSeached(std::move(stock));
  if (auto view = viewInterface()) view->updateUIWhenStocksEverSearchedLoaded();
}

// ---- screen ----

void JQStockSearchViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  // Stands in for a stock in the single row shown when nothing matches; its empty code leaves the
  // right-hand text blank.
  emptyResultHolder_.stockName = seEmptyText;
  emptyResultHolder_.stockCode = "";
  emptyResultHolder_.stockMarket = 0;
  setTitle("股票搜索");
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.961));
  const double width = root->bounds().width();
  auto bar = kit::View::make({0, kJQTopBarsHeight, width, 48});
  bar->setBackgroundColor(kit::Color::white(1));
  bar->setAutoresizingMask(kit::FlexibleWidth);
  root->addSubview(bar);
  keyword_ = kit::TextField::make({12, 8, width - 24, 32});
  keyword_->setPlaceholder("输入股票代码/名称/拼音");
  keyword_->setAutoresizingMask(kit::FlexibleWidth);
  // The screen owns the text field and the field owns this callback, so a strong pointer would
  // keep both alive for good.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  keyword_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = std::dynamic_pointer_cast<JQStockSearchViewController>(weak.lock())) self->keywordChanged();
  };
  bar->addSubview(keyword_);
  tableView_ = kit::TableView::make(
      {0, kJQTopBarsHeight + 48, width, root->bounds().height() - kJQTopBarsHeight - 48});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setRowHeight(44);
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  // The identifier must be the one cellForRow dequeues, and the style must offer the detail label
  // that cellForRow fills with the market code.
  tableView_->registerCell(seCellId, [] { return kit::TableCell::make(kit::CellStyle::Value1, seCellId); });
  root->addSubview(tableView_);
}

void JQStockSearchViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // Read again at each appearance, not just once, because the screen is kept between openings and
  // a choice made since may have changed the history.
  if (eventHandler()) eventHandler()->loadStocksEverSearched();
}

void JQStockSearchViewController::keywordChanged() {
  // The text is searched once it has rested for a second: a burst of typing searches
  // its final text once. A keyword of 7 or more characters (longer than any code) is
  // not searched and the results stay; a search of a shorter text already waiting
  // still runs.
  std::string keyword = keyword_->text();
  // Exactly 6 passes and 7 stops here. An emptied field has length 0 and goes on, which is what
  // clears the matches.
  if (kit::utf16Length(keyword) > seLongestKeyword) return;
  // Replacing the waiting timer restarts the full second: changes at 0, 0.4 and 0.9 seconds lead
  // to one search, at about 1.9 seconds, with the last text.
  if (searchTimer_) searchTimer_->invalidate();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  searchTimer_ = kit::Timer::singleShot(seQuietTime, [weak, keyword] {
    auto self = std::dynamic_pointer_cast<JQStockSearchViewController>(weak.lock());
    if (!self) return;
    self->searchTimer_.reset();
    if (self->eventHandler()) self->eventHandler()->queryStockWithKeyword(keyword);
  });
}

void JQStockSearchViewController::updateUIWhenStocksLoaded() {
  // Before the view is loaded there is no table to reload; the presenter keeps the result, and the
  // table reads it once it exists.
  if (tableView_) tableView_->reloadSections({0});
}

void JQStockSearchViewController::updateUIWhenStocksEverSearchedLoaded() {
  if (tableView_) tableView_->reloadSections({1});
}

// Section 0 never has fewer than one row, the placeholder: 0 matches give 1 row and 3 matches give
// 3. The history has no placeholder, so 0 entries give 0 rows.
int JQStockSearchViewController::numberOfRows(kit::TableView&, int section) {
  if (!eventHandler()) return section == 0 ? 1 : 0;
  const JQStockSearchResult& result = eventHandler()->searchResult();
  if (section == 0) return result.matchedStocks().empty() ? 1 : static_cast<int>(result.matchedStocks().size());
  return static_cast<int>(result.everSearchedStocks().size());
}

std::shared_ptr<kit::TableCell> JQStockSearchViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell(seCellId);
  // Starts at the placeholder and moves to a real stock only if the row lies within the list. For
  // no matches, row 0 fails the test 0 < 0 and the placeholder stays. The pointer leads into the
  // presenter's list and must not be kept beyond this call.
  const JQStock* stock = &emptyResultHolder_;
  if (eventHandler()) {
    const JQStockSearchResult& result = eventHandler()->searchResult();
    const auto& list = path.section == 0 ? result.matchedStocks() : result.everSearchedStocks();
    if (path.row < static_cast<int>(list.size())) stock = &list[path.row];
  }
  cell->textLabel()->setText(stock->stockName);
  cell->textLabel()->setFont(kit::Font::boldSystem(14));
  cell->textLabel()->setTextColor(kit::Color::white(0.4));
  cell->detailTextLabel()->setText(seMarketCode(*stock));
  cell->detailTextLabel()->setFont(kit::Font::boldSystem(14));
  cell->detailTextLabel()->setTextColor(kit::Color::white(0.6));
  return cell;
}

std::string JQStockSearchViewController::titleForHeader(kit::TableView&, int section) {
  return section == 0 ? "搜索结果" : "最近搜索";
}

std::shared_ptr<kit::View> JQStockSearchViewController::viewForHeader(kit::TableView& table, int section) {
  auto header = kit::View::make({0, 0, table.bounds().width(), 44});
  header->setBackgroundColor(kit::Color::white(0.961));
  // Takes its text from titleForHeader, so the wording is in one place. The label is inset by 15
  // on both sides: a table 320 wide gives a label 290 wide.
  auto label = kit::Label::make({15, 0, table.bounds().width() - 30, 44}, titleForHeader(table, section));
  label->setFont(kit::Font::boldSystem(14));
  label->setTextColor(kit::Color::white(0.6));
  header->addSubview(label);
  return header;
}

// Uses the same bounds test as cellForRow, so exactly the rows that show a real stock can be
// chosen.
bool JQStockSearchViewController::canSelectRow(kit::TableView&, kit::IndexPath path) {
  if (!eventHandler()) return false;
  const JQStockSearchResult& result = eventHandler()->searchResult();
  const auto& list = path.section == 0 ? result.matchedStocks() : result.everSearchedStocks();
  return path.row < static_cast<int>(list.size());
}

void JQStockSearchViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  auto presenter = eventHandler();
  auto navigation = navigationStack();
  // Without a navigation stack the detail cannot open, and then the choice is not recorded in the
  // history either.
  if (!presenter || !navigation) return;
  const JQStockSearchResult& result = presenter->searchResult();
  const auto& list = path.section == 0 ? result.matchedStocks() : result.everSearchedStocks();
  if (path.row >= static_cast<int>(list.size())) return;  // the placeholder row
  // A copy, because a reference into the presenter's list would dangle if the list were refilled
  // while the calls below run.
  const JQStock stock = list[path.row];
  presenter->addStockToEverSearched(stock);
  presenter->presentStockDetail(stock, *navigation);
}

void JQStockSearchViewController::cancel() {
  // A living delegate takes over the closing entirely, and nothing is dismissed here. The screen
  // dismisses itself only when no delegate was set or it is already gone.
  if (auto target = delegate()) return target->closeStockSearchViewController(*this);
  if (auto presenting = presentingScreen()) presenting->dismiss(true);
}

// ---- wireframe ----

std::shared_ptr<JQStockSearchViewController> JQSearchWireframe::presentInViewController(
    kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
  JQContext& context = JQContext::current();
  // A reference to the context's own slot, not a copy: resetting or assigning it changes which
  // screen the next opening finds.
  std::shared_ptr<kit::Screen>& kept = context.searchScreen();
  auto search = std::dynamic_pointer_cast<JQStockSearchViewController>(kept);
  // A screen kept for another member (or for none) holds his keyword and results: the
  // member signed in now gets a new one.
  const std::optional<int32_t> member = context.session().storedMemberId();
  // Two empty members compare equal, so repeated openings without a stored login share one screen,
  // while signing in or out leads to a new one.
  if (search && search->member() != member) {
    kept.reset();
    search.reset();
  }
  if (!search) {
    search = std::dynamic_pointer_cast<JQStockSearchViewController>(
        BundleResourceLoader::shareInstance().loadViewControllerWithId(
            "JQStockSearchViewController", "JQSelectStockViewController", kMarketStocksResources));
    // Also taken when the loaded screen is of another type, since the cast then gives null.
    // Nothing has been stored or presented at this point.
    if (!search) return nullptr;
    auto presenter = std::make_shared<JQSearchPresenter>();
    auto interactor = std::make_shared<JQSearchInteractor>();
    // Wiring comes before presenting, because viewWillAppear asks the presenter for the history
    // and would skip it without one.
    jqWireModule(search, presenter, interactor);
    search->setMember(member);
    search->setDelegate(std::move(delegate));
    // The screen holds its close block, so the block refers back to it weakly to avoid a cycle.
    std::weak_ptr<JQStockSearchViewController> weak = search;
    search->setCloseBlock([weak] {
      if (auto screen = weak.lock()) screen->cancel();
    });
    kept = search;
  }
  search->setPresentedFrom(from.weak_from_this());
  // Only the search screen is kept between openings; each opening places it in a fresh navigation
  // stack as its sole screen, so a stock detail left open earlier does not come back.
  auto navigation = std::make_shared<JQNavigationController>();
  navigation->setScreens({search}, false);
  from.present(navigation, true);
  return search;
}

}  // namespace stock
