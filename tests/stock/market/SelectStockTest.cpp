// The stock selection tab against the scripted partner API: its sections and titles,
// the banner size it asks for, one end of each load cycle whatever the replies, the
// totals timer while it shows, the guide, the headers and rows it opens, the recently
// viewed section after a detail, and the banner carousel.
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockRankList.h"

#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/RefreshControl.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQUser.h"
#include "stock/market/JQFavList.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/screen/JQWebViewController.h"

#include "../support/ModuleFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

json stockItems(std::initializer_list<std::tuple<int, const char*, const char*, double>> rows) {
  json items = json::array();
  for (auto [market, code, name, initPrice] : rows)
    items.push_back({{"stockMarket", market}, {"stockCode", code}, {"stockName", name}, {"initPrice", initPrice}});
  return items;
}

json bannerItems(int count) {
  json items = json::array();
  for (int i = 0; i < count; ++i) {
    items.push_back({{"imageUrl", "http://pictures/banner" + std::to_string(i) + ".png"},
                     {"actionType", "web"},
                     {"actionParam", {{"url", "http://pages/" + std::to_string(i)}, {"title", "页" + std::to_string(i)}}}});
  }
  return items;
}

class SelectStockTest : public testing::ModuleTest {
protected:
  void SetUp() override {
    showGuide = true;
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", json{{"memberId", 1001}, {"nickName", "老王"}});
    transport->answer("GET", "/banner", ScriptedTransport::ok({{"items", bannerItems(3)}}));
    transport->answer("GET", "/hot/stock/list",
                      ScriptedTransport::ok({{"items", stockItems({{1, "000002", "万科股份", 10.0},
                                                                    {0, "600001", "邯郸钢铁", 5.0}})}}));
    transport->answer("GET", "/heavy/stock/list",
                      ScriptedTransport::ok({{"items", stockItems({{0, "600036", "招商银行", 30.0}})}}));
    transport->answer("GET", "/global/stock/amount",
                      ScriptedTransport::ok({{"globalBorrowAmount", "1234567.89"}, {"globalProfitAmount", 7654321}}));
    testing::ModuleTest::SetUp();
    runtime.advance(std::chrono::seconds(1));
  }

  std::shared_ptr<JQSelectStockViewController> selection() {
    return std::dynamic_pointer_cast<JQSelectStockViewController>(slot->screens().front());
  }
  JQSelectStockListVO& record() { return selection()->eventHandler()->listVO(); }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (int s = 0; s < record().numberOfSection(); ++s) out.push_back(record().headTitleAtIndex(s).value_or(""));
    return out;
  }
  std::vector<std::string> namesIn(int section) {
    std::vector<std::string> out;
    for (int row = 0; row < record().numberOfStocksInSection(section); ++row)
      out.push_back(record().showingStockAtIndex(row, section)->stockName());
    return out;
  }
  void closeGuide() {
    auto presenter = selection()->eventHandler();
    if (presenter->imgV()) presenter->removeImageView();
  }
  void tapHeader(int section) {
    auto header = selection()->tableView()->headerView(section);
    ASSERT_TRUE(header) << "section " << section;
    tap(*header);
  }
};

TEST_F(SelectStockTest, SectionsTitlesAndTheRequestsOfALoadCycle) {
  EXPECT_EQ(titles(), (std::vector<std::string>{"", "", "自选股票", "沛众热买", "沛众重仓"}));
  EXPECT_EQ(namesIn(2), (std::vector<std::string>{"上证指数", "深证成指"}));
  EXPECT_EQ(namesIn(3), (std::vector<std::string>{"万科股份", "邯郸钢铁"}));
  EXPECT_EQ(namesIn(4), (std::vector<std::string>{"招商银行"}));
  ASSERT_TRUE(record().banners);
  EXPECT_EQ(record().banners->size(), 3u);
  EXPECT_FALSE(selection()->tableView()->refreshHeader()->isRefreshing());

  // A 320-point screen of scale 2 asks for 640 by 258 pixels; the lists for page 1 of 4.
  auto banner = transport->requests("GET", "/banner").at(0);
  EXPECT_EQ(banner.data, (json{{"width", 640}, {"height", 258}}));
  EXPECT_FALSE(banner.env().contains("token"));
  EXPECT_EQ(transport->requests("GET", "/hot/stock/list").at(0).data, (json{{"pageIndex", 1}, {"pageSize", 4}}));
  EXPECT_EQ(transport->requests("GET", "/heavy/stock/list").at(0).data, (json{{"pageIndex", 1}, {"pageSize", 4}}));

  // The rows: code with its market letters; the totals as whole grouped numbers.
  auto table = selection()->tableView();
  auto row = std::dynamic_pointer_cast<JQStockPriceCell>(table->cellForRow({3, 0}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->stockCodeLabel()->text(), "SZ000002");
  EXPECT_EQ(row->stockNameLabel()->text(), "万科股份");
  auto totals = std::dynamic_pointer_cast<JQSysTradeAmountCell>(table->cellForRow({1, 0}));
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->investAmount()->text(), "1,234,567");
  EXPECT_EQ(totals->userProfitAmount()->text(), "7,654,321");
  EXPECT_NEAR(selection()->heightForRow(*table, {0, 0}), 320 * 431.0 / 1242.0, 1e-9);
  EXPECT_EQ(selection()->heightForRow(*table, {3, 0}), 48);
  EXPECT_EQ(selection()->heightForHeader(*table, 3), 34);
  EXPECT_EQ(selection()->heightForHeader(*table, 1), 0);
}

TEST_F(SelectStockTest, BannerHeightFollowsTheWidthInPixels) {
  const std::pair<int, int> table[] = {{0, 258}, {640, 258}, {750, 302}, {1242, 500}};
  for (auto [width, height] : table) {
    size_t before = transport->count("GET", "/banner");
    selection()->eventHandler()->interactor()->loadBanners(width);
    auto sent = transport->requests("GET", "/banner").at(before);
    EXPECT_EQ(sent.data["width"], width == 0 ? 640 : width);
    EXPECT_EQ(sent.data["height"], height) << width;
  }
}

// Counts what the presenter tells a screen.
struct CountingView final : JQSelectStockViewInterface {
  void updateUIWhenBannerLoaded() override {}
  void updateUIWhenBannerLoadFailed(const std::string& m) override { messages.push_back(m); }
  void updateUIWhenHotStocksLoaded() override {}
  void updateUIWhenHotStocksLoadFailed(const std::string& m) override { messages.push_back(m); }
  void updateUIWhenHeavyStocksLoaded() override {}
  void updateUIWhenHeavyStocksLoadFailed(const std::string& m) override { messages.push_back(m); }
  void updateUIWhenAllSectionsLoaded() override { ++allLoaded; }
  void updateUIWhenInvestAndProfitLoaded() override { ++totals; }
  void updateUIWhenLocalListsLoaded() override {}
  int allLoaded = 0, totals = 0;
  std::vector<std::string> messages;
};

TEST_F(SelectStockTest, EachLoadCycleEndsOnceWhetherRepliesSucceedOrFail) {
  auto view = std::make_shared<CountingView>();
  auto presenter = std::make_shared<JQSelectStockPresenter>();
  auto interactor = std::make_shared<JQSelectStockInteractor>();
  presenter->setViewInterface(view);
  interactor->setOutput(presenter);
  presenter->setInteractor(interactor);

  presenter->startLoadAll();
  runtime.drain();
  EXPECT_EQ(view->allLoaded, 1);
  EXPECT_EQ(presenter->requestCounter(), 0);

  // Banner refused, hot list timed out, heavy list fine: still one end, lists kept.
  transport->answer("GET", "/banner", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  transport->answer("GET", "/hot/stock/list", ScriptedTransport::timedOut());
  presenter->startLoadAll();
  EXPECT_EQ(view->allLoaded, 1) << "replies are handled after the cycle has started";
  runtime.drain();
  EXPECT_EQ(view->allLoaded, 2);
  EXPECT_EQ(presenter->listVO().banners->size(), 3u);
  EXPECT_EQ(presenter->listVO().numberOfStocksInSection(3), 2);

  // Network known to be down: all three fail inside their calls, and the cycle ends.
  reachability->setStatus(kit::ReachabilityStatus::None);
  runtime.drain();
  presenter->startLoadAll();
  runtime.drain();
  EXPECT_EQ(view->allLoaded, 3);
  EXPECT_EQ(presenter->requestCounter(), 0);
  reachability->setStatus(kit::ReachabilityStatus::Wifi);
  runtime.drain();
  presenter->startLoadAll();
  runtime.drain();
  EXPECT_EQ(view->allLoaded, 4);

  // A totals reply that is not a plain success changes nothing.
  transport->answer("GET", "/global/stock/amount", ScriptedTransport::reply(200, R"({"success":1,"code":"partly"})"));
  int totals = view->totals;
  presenter->loadInvestAndUserProfit();
  runtime.drain();
  EXPECT_EQ(view->totals, totals);
}

TEST_F(SelectStockTest, TotalsRefreshEveryThreeSecondsOnlyWhileTheTabShows) {
  closeGuide();
  auto count = [&] { return transport->count("GET", "/global/stock/amount"); };
  size_t before = count();
  runtime.advance(std::chrono::seconds(9));
  EXPECT_EQ(count(), before + 3);
  tapHeader(3);  // another screen on top
  before = count();
  runtime.advance(std::chrono::seconds(9));
  EXPECT_EQ(count(), before);
  slot->pop(false);
  runtime.drain();
  before = count();
  runtime.advance(std::chrono::seconds(6));
  EXPECT_EQ(count(), before + 2);
}

TEST_F(SelectStockTest, GuideShowsOncePerMemberAndClosesByItsButtonOnly) {
  auto presenter = selection()->eventHandler();
  ASSERT_TRUE(presenter->imgV()) << "first appearance for member 1001";
  EXPECT_TRUE(runtime.defaults().boolean("xg.guide.sdk_1.0.1001"));
  // A touch outside the button area stays on the guide.
  auto guide = presenter->imgV();
  EXPECT_FALSE(ui.window()->tap(*selection()->tradeBtn())) << "the guide lies over the tab bar";
  EXPECT_EQ(ui.window()->tap(kit::Point{20, 300}), guide);
  runtime.drain();
  EXPECT_EQ(slot->topScreen(), selection());
  EXPECT_TRUE(guide->superview());
  ASSERT_EQ(guide->subviews().size(), 1u);
  const kit::Rect button = guide->subviews()[0]->frame();
  EXPECT_NEAR(button.x(), 105.6, 1e-9);
  EXPECT_NEAR(button.y(), 272.64, 1e-9);
  EXPECT_NEAR(button.width(), 105.6, 1e-9);
  EXPECT_NEAR(button.height(), 102.24, 1e-9);
  tap(*guide->subviews()[0]);
  EXPECT_FALSE(guide->superview());
  EXPECT_FALSE(presenter->imgV());
  presenter->addGuideInViewIfNeeded(*slot->view());
  EXPECT_FALSE(presenter->imgV()) << "shown once";
}

TEST_F(SelectStockTest, HeadersAndRowsOpenTheirScreens) {
  closeGuide();
  auto openedBy = [&] {
    auto top = slot->topScreen();
    if (std::dynamic_pointer_cast<JQFavListViewContorller>(top)) return "JQFavListViewContorller " + top->title();
    if (auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(top))
      return "JQStockDetailViewController " + detail->eventHandler()->stock().stockName;
    if (auto index = std::dynamic_pointer_cast<JQStockIndexDetailViewController>(top))
      return "JQStockIndexDetailViewController " + index->eventHandler()->stock().stockName;
    if (std::dynamic_pointer_cast<JQHotListViewController>(top)) return "JQHotListViewController " + top->title();
    if (std::dynamic_pointer_cast<JQHeavyListViewController>(top)) return "JQHeavyListViewController " + top->title();
    return std::string("none");
  };
  auto back = [&] {
    slot->pop(false);
    runtime.advance(std::chrono::seconds(1));
  };
  tapHeader(2);
  EXPECT_EQ(openedBy(), "JQFavListViewContorller 自选股票");
  back();
  tapHeader(3);
  EXPECT_EQ(openedBy(), "JQHotListViewController 沛众热卖");
  back();
  tapHeader(4);
  EXPECT_EQ(openedBy(), "JQHeavyListViewController 沛众重仓");
  back();

  auto table = selection()->tableView();
  ASSERT_TRUE(table->cellForRow({2, 1}));
  tap(*table->cellForRow({2, 1}));
  EXPECT_EQ(openedBy(), "JQStockIndexDetailViewController 深证成指");
  back();
  ASSERT_TRUE(table->cellForRow({3, 0}));
  tap(*table->cellForRow({3, 0}));
  EXPECT_EQ(openedBy(), "JQStockDetailViewController 万科股份");
  back();

  // A favourite changed elsewhere starts one load cycle.
  size_t before = transport->count("GET", "/hot/stock/list");
  runtime.notifications().post(JQNoti_FavedStockUpdated);
  runtime.drain();
  EXPECT_EQ(transport->count("GET", "/hot/stock/list"), before + 1);
}

// The local lists are read at the moments a load cycle starts (a pull on the list, a
// favourite changed elsewhere) and only then: back from a stock's detail, the tab shows
// its recently viewed section as it was until the next cycle.
TEST_F(SelectStockTest, TheRecentlyViewedListIsReadAtEachLoadCycleAndOnlyThen) {
  closeGuide();
  // The stocks of the hot list are in the phone's stock index, as after a sync.
  ASSERT_TRUE(JQStockDBManager::sharedInstance().refillWithItems(json::parse(R"([
      {"stockMarket":1,"stockCode":"000002","stockName":"万科股份","pinyin":"WKGF"},
      {"stockMarket":0,"stockCode":"600001","stockName":"邯郸钢铁","pinyin":"HDGT"}])"),
                                                                  "20260101"));
  auto table = selection()->tableView();
  const auto view = [&](kit::IndexPath row) {
    // The row brought up clear of the tab bar, as a finger scrolls it.
    table->setContentOffset({0, table->rectForRow(row).y() - 100});
    runtime.drain();
    auto cell = table->cellForRow(row);
    ASSERT_TRUE(cell);
    tap(*cell);
    ASSERT_TRUE(std::dynamic_pointer_cast<JQStockDetailViewController>(slot->topScreen()));
    slot->pop(false);
    runtime.advance(std::chrono::seconds(1));
    ASSERT_EQ(slot->topScreen(), selection());
  };
  const std::vector<std::string> withoutViewed{"", "", "自选股票", "沛众热买", "沛众重仓"};
  const std::vector<std::string> withViewed{"", "", "自选股票", "最近浏览", "沛众热买", "沛众重仓"};

  view({3, 0});  // 万科股份 of the hot list
  EXPECT_EQ(titles(), withoutViewed) << "not read when the tab shows again";
  EXPECT_EQ(table->numberOfSections(), 5);

  // A favourite changed elsewhere: a load cycle, which reads the lists.
  runtime.notifications().post(JQNoti_FavedStockUpdated);
  runtime.drain();
  EXPECT_EQ(titles(), withViewed);
  EXPECT_EQ(namesIn(3), (std::vector<std::string>{"万科股份"}));
  EXPECT_EQ(table->numberOfSections(), 6);

  view({4, 1});  // 邯郸钢铁 of the hot list
  EXPECT_EQ(namesIn(3), (std::vector<std::string>{"万科股份"})) << "not read when the tab shows again";

  // A pull on the list at its top: a load cycle, which reads them again.
  table->setContentOffset({0, 0});
  ui.window()->drag({160, 200}, {160, 360}, 8);
  EXPECT_TRUE(table->refreshHeader()->isRefreshing());
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(namesIn(3), (std::vector<std::string>{"邯郸钢铁", "万科股份"}));
  EXPECT_FALSE(table->refreshHeader()->isRefreshing());
}

// Each of the screen's cells is the first object of the interface file named after it.
TEST_F(SelectStockTest, EveryCellComesFromItsInterfaceFile) {
  auto load = [](const char* name) { return JQSelectStockViewController::loadCellFromNib(name); };
  EXPECT_TRUE(std::dynamic_pointer_cast<JQBannerCell>(load("JQBannerCell")));
  EXPECT_TRUE(std::dynamic_pointer_cast<JQSysTradeAmountCell>(load("JQSysTradeAmountCell")));
  EXPECT_TRUE(std::dynamic_pointer_cast<JQSelectStockHeaderCell>(load("JQSelectStockHeaderCell")));
  EXPECT_TRUE(std::dynamic_pointer_cast<JQStockPriceCell>(load("JQStockPriceCell")));
}

TEST_F(SelectStockTest, CarouselSlidesEveryFiveSecondsWrapsAndOpensTheTappedBannersPage) {
  closeGuide();
  auto cell = std::dynamic_pointer_cast<JQBannerCell>(selection()->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->shownPage());
  auto shown = [&] { return cell->shownPage()->pageIndex(); };
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(cell->pageControll()->numberOfPages(), 3);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    runtime.advance(std::chrono::seconds(5));
    seen.push_back(shown());
    EXPECT_EQ(cell->pageControll()->currentPage(), shown());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  ASSERT_TRUE(cell->pageViewController()->swipeBackward());
  runtime.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(shown(), 2) << "back from the first banner shows the last";
  EXPECT_EQ(cell->pageControll()->currentPage(), 2);

  // The same list again changes nothing; nor does an empty one, whose pages would
  // open nothing.
  auto timer = cell->autoSlideTimer();
  cell->setBanners(cell->bannerList());
  EXPECT_EQ(cell->autoSlideTimer(), timer);
  cell->setBanners(std::make_shared<const std::vector<JQBanner>>());
  EXPECT_EQ(cell->banners().size(), 3u);
  EXPECT_EQ(cell->autoSlideTimer(), timer);

  selection()->bannerCellDidTappedAtIndex(*cell, cell->shownPage()->pageIndex());
  runtime.advance(std::chrono::seconds(1));
  auto page = std::dynamic_pointer_cast<JQWebViewController>(slot->topScreen());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), "http://pages/2");
  EXPECT_EQ(page->title(), "页2");
  // Covered by the page it opened, the carousel goes on sliding.
  ASSERT_FALSE(cell->window());
  runtime.advance(std::chrono::seconds(5));
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(cell->pageControll()->currentPage(), 0);

  // The cell's timer does not keep it: a cell that goes stops sliding.
  auto lone = std::make_shared<JQBannerCell>();
  lone->setBanners(cell->bannerList());
  std::weak_ptr<JQBannerCell> weak = lone;
  auto loneTimer = lone->autoSlideTimer();
  ASSERT_TRUE(loneTimer && loneTimer->isValid());
  lone.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(loneTimer->isValid());
}

// A banner picture lost in an outage is not blank for good: the next banner reply, even
// with the same banners, builds the pages again and their pictures are asked for afresh.
TEST_F(SelectStockTest, ABannerPictureLostInAnOutageShowsAfterTheNextRefresh) {
  closeGuide();
  auto cell = std::dynamic_pointer_cast<JQBannerCell>(selection()->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(cell && cell->shownPage());
  auto picture = [&] { return std::dynamic_pointer_cast<kit::ImageView>(cell->shownPage()->view()); };
  ASSERT_TRUE(picture());
  ASSERT_TRUE(transport->replyPending("GET", "/banner0.png", ScriptedTransport::timedOut()));
  runtime.drain();
  EXPECT_FALSE(picture()->image().image) << "the page stays empty meanwhile";
  const JQBannerList lost = cell->bannerList();

  // The service is back: a pull brings the same three banners in a new reply.
  const kit::Bytes png = kit::encodePng(kit::Image::solid({320, 111}, kit::Color::white(0.2), 2));
  transport->answer("GET", "/banner0.png", ScriptedTransport::reply(200, std::string(png.begin(), png.end()), "image/png"));
  auto timer = cell->autoSlideTimer();
  selection()->eventHandler()->startLoadAll();
  runtime.drain();
  ASSERT_EQ(*record().banners, *lost);
  EXPECT_NE(cell->bannerList(), lost) << "a new reply is a new list";
  EXPECT_EQ(cell->autoSlideTimer(), timer) << "the page view and its timer stay";
  EXPECT_EQ(transport->count("GET", "/banner0.png"), 2u);
  ASSERT_EQ(selection()->tableView()->cellForRow({0, 0}), cell);
  EXPECT_TRUE(picture()->image().image);
  EXPECT_EQ(cell->pageControll()->currentPage(), 0);
}

TEST_F(SelectStockTest, TotalsCellShowsDashesUntilAValueAndCutsDecimals) {
  JQSysTradeAmountCell cell;
  EXPECT_EQ(cell.investAmount()->text(), "--");
  cell.setInvest(json());
  EXPECT_EQ(cell.investAmount()->text(), "--");
  const std::pair<json, std::string> table[] = {
      {json("1234567.89"), "1,234,567"}, {json(999.99), "999"}, {json(1000), "1,000"}, {json("0012"), "12"},
      {json("-45678"), "-45,678"}};
  for (const auto& [value, shown] : table) {
    cell.setInvest(value);
    EXPECT_EQ(cell.investAmount()->text(), shown) << value.dump();
  }
  EXPECT_EQ(JQSysTradeAmountCell::groupedWholeNumber(json("abc")), std::nullopt);
}

TEST_F(SelectStockTest, TheBannerShowsWholeBelowTheBarAndOnlyListHeadersOfferMore) {
  closeGuide();
  auto table = selection()->tableView();
  ui.window()->layoutIfNeeded();
  auto banner = table->cellForRow({0, 0});
  ASSERT_TRUE(banner);
  const kit::Rect shown = banner->convertTo(banner->bounds(), nullptr);
  EXPECT_GE(shown.minY(), 64) << "not under the navigation bar";
  EXPECT_NEAR(shown.height(), 320 * 431.0 / 1242.0, 1e-9);
  auto hit = ui.window()->hitTest({shown.midX(), shown.minY() + 5});
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->isDescendantOf(*banner)) << "its top takes taps";

  // With a recently viewed section: "更多 >" on the headers that open a list only.
  record().refreshLatestViewedStocks(record().sectionsOfshowingStocks()[2]);
  table->reloadData();
  ASSERT_EQ(record().headTitleAtIndex(3), "最近浏览");
  const std::pair<int, bool> headers[] = {{2, true}, {3, false}, {4, true}, {5, true}};
  for (auto [section, more] : headers) {
    auto header = selection()->viewForHeader(*table, section);
    ASSERT_TRUE(header && !header->subviews().empty());
    auto cell = std::dynamic_pointer_cast<JQSelectStockHeaderCell>(header->subviews().front());
    ASSERT_TRUE(cell);
    EXPECT_EQ(!cell->moreLabel()->isHidden(), more) << record().headTitleAtIndex(section).value_or("");
  }
}

}  // namespace
}  // namespace stock
