// Stock and index detail, favourites and search against the scripted partner API: what
// the detail asks for and shows, reloads only while the screen shows, favourite
// changes reaching the server one at a time in tap order with a refusal restored, the
// index's best stocks, the favourites list from the local index, and the search's quiet
// second, latest-only results and history.
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/market/JQFavList.h"
#include "stock/market/JQSearch.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/market/JQStockRankList.h"

#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "stock/charts/JQStockDailyDataView.h"
#include "stock/charts/JQStockMinuteDataView.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/shell/JQModuleScreens.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQInterfaceCatalogue.h"
#include "stock/views/JQMoneyOutcome.h"
#include "stock/views/JQStockTitleView.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

json sdtQuote(const char* code, double bid1) {
  return {{"stockMarket", 0},   {"stockCode", code},         {"stockName", "浦发银行"},
          {"lastPrice", 10.5},  {"preClosePrice", 10.0},     {"openPrice", 10.1},
          {"stockPosition", {{"bidPx1", bid1}, {"bidPx2", bid1 - 0.01}, {"offerPx1", bid1 + 0.01},
                             {"offerPx5", bid1 + 0.05}}}};
}

json sdtMinutes() {
  return {{"items", json::array({{{"time", "09:30"}, {"avgPrice", 10.1}, {"tradePrice", 10.2}, {"tradeQty", 300}},
                                 {{"time", "09:31"}, {"avgPrice", 10.15}, {"tradePrice", 10.3}, {"tradeQty", 200}}})}};
}

json sdtDays() {
  return {{"items", json::array({{{"date", "2026-02-26"}, {"closePx", 9.9}, {"openPx", 9.8}, {"highPx", 10}, {"lowPx", 9.7}},
                                 {{"date", "2026-02-27"}, {"closePx", 10.0}, {"openPx", 9.9}, {"highPx", 10.1}, {"lowPx", 9.8}}})}};
}

class StockDetailTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", json{{"memberId", 1001}, {"nickName", "老王"}});
    context->database().refillWithItems(json::parse(R"([
      {"stockMarket": 0, "stockCode": "600000", "stockName": "浦发银行", "pinyin": "PFYH"},
      {"stockMarket": 0, "stockCode": "600036", "stockName": "招商银行", "pinyin": "ZSYH"},
      {"stockMarket": 1, "stockCode": "000002", "stockName": "万科A", "pinyin": "WKA"}])"),
                                        "20260302");
    transport->answer("GET", "/stock/detail", ScriptedTransport::ok(sdtQuote("600000", 10.48)));
    transport->answer("GET", "/stock/minute/datas", ScriptedTransport::ok(sdtMinutes()));
    transport->answer("GET", "/stock/daily/datas", ScriptedTransport::ok(sdtDays()));
    ui.window()->setRootScreen(stack);
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }

  std::shared_ptr<JQStockDetailViewController> openDetail(const char* code = "600000") {
    JQStock stock = JQStock::instanceWithMarket(0, code);
    stock.stockName = "浦发银行";
    JQStockDetailWireframe().pushStockDetail(stock, *stack);
    runtime.advance(std::chrono::milliseconds(500));
    return std::dynamic_pointer_cast<JQStockDetailViewController>(stack->topScreen());
  }
  std::shared_ptr<JQStockIndexDetailViewController> openIndexDetail() {
    JQStockIndexDetailWireframe().pushStockIndexDetail(JQShowingStock::SHIndex()->copyStock(), *stack);
    runtime.advance(std::chrono::milliseconds(500));
    return std::dynamic_pointer_cast<JQStockIndexDetailViewController>(stack->topScreen());
  }
  size_t periodic(const char* path = "/stock/detail") { return transport->count("GET", path); }
  bool faved(const char* code) { return context->database().favedStock(0, code); }
  std::vector<std::string> favRequests() {
    std::vector<std::string> out;
    for (const auto& r : transport->requests())
      if (r.path == "/stock/favourite") out.push_back(r.method + " " + r.data["items"][0].value("stockCode", ""));
    return out;
  }

  std::shared_ptr<kit::Screen> root = std::make_shared<kit::Screen>();
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(root);
};

TEST_F(StockDetailTest, ShowsTheQuoteBookAndChartsAndReloadsOnlyWhileShown) {
  auto screen = openDetail();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->stockTitleView()->stock()->stockCode, "600000");
  auto detail = transport->requests("GET", "/stock/detail").at(0);
  EXPECT_EQ(detail.data, (json{{"stockMarket", 0}, {"stockCode", "600000"}}));
  auto minutes = transport->requests("GET", "/stock/minute/datas").at(0);
  EXPECT_EQ(minutes.data.value("startTime", ""), "090000");
  EXPECT_EQ(minutes.data.value("endTime", ""), "150000");
  EXPECT_FALSE(detail.env().contains("token")) << "quotes are asked for without the member";
  EXPECT_TRUE(context->database().findViewedStockListWithPageIndex(0, 10)->size() == 1) << "stamped as viewed";

  // Book: sell 5 .. sell 1, buy 1 .. buy 5, as the quote gives them.
  const auto& book = screen->bookLabels();
  EXPECT_EQ(book[0]->text(), "10.53");
  EXPECT_EQ(book[3]->text(), "0.00");
  EXPECT_EQ(book[4]->text(), "10.49");
  EXPECT_EQ(book[5]->text(), "10.48");
  EXPECT_EQ(book[6]->text(), "10.47");
  EXPECT_EQ(screen->minuteDataVO()->readOnlyMinutesData().size(), 2u);
  screen->dayViewAction();
  ASSERT_TRUE(screen->dailyChartView());
  EXPECT_EQ(screen->dailyChartView()->stockDailyDataVO()->readOnlyDailyDatas().size(), 2u);
  EXPECT_EQ(screen->stockDailyVO()->endDate, "2026-02-27");

  // The walk moves: the next reload shows it, each level coloured by the latest price the
  // market centre polled (10.50 against 10.00) and read as it is drawn, not as that price.
  transport->answer("GET", "/stock/latest/price",
                    ScriptedTransport::ok({{"items", {{{"stockMarket", 0}, {"stockCode", "600000"}, {"price", 10.50},
                                                       {"initPrice", 10.00}}}}}));
  JQStockMarketCenter::shareInstance().addStockWithMarket(0, "600000");
  JQStockMarketCenter::shareInstance().updateStocksPrice();
  transport->answer("GET", "/stock/detail", ScriptedTransport::ok(sdtQuote("600000", 10.60)));
  runtime.advance(std::chrono::seconds(3));
  EXPECT_EQ(book[5]->text(), "10.60");
  EXPECT_EQ(book[5]->accessibilityLabel(), "10.60 ↑");
  EXPECT_EQ(book[4]->accessibilityLabel(), "10.61 ↑");
  EXPECT_EQ(periodic(), 2u);
  EXPECT_EQ(periodic("/stock/minute/datas"), 2u);
  EXPECT_EQ(periodic("/stock/daily/datas"), 1u) << "the K-line data loads once";

  // Covered by another screen: no reloads; back on top: they start again.
  runtime.defaults().setBool(kJQProtocolExplainEverPresented, true);  // no agreement over the selector
  ASSERT_TRUE(ui.window()->tap(*screen->btnBuy()));
  runtime.advance(std::chrono::seconds(1));
  auto selector = std::dynamic_pointer_cast<JQWfdSelectorController>(stack->topScreen());
  ASSERT_TRUE(selector);
  EXPECT_EQ(selector->eventHandler()->vo().stock.stockCode, "600000");
  const size_t covered = periodic();
  runtime.advance(std::chrono::seconds(9));
  EXPECT_EQ(periodic(), covered);
  stack->pop(false);
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(periodic(), covered + 1);

  // Closed: nothing polls on, and the module goes.
  std::weak_ptr<JQStockDetailPresenter> presenter = screen->eventHandler();
  screen.reset();
  stack->pop(false);
  runtime.advance(std::chrono::seconds(1));
  const size_t closed = periodic();
  runtime.advance(std::chrono::seconds(12));
  EXPECT_EQ(periodic(), closed);
  EXPECT_EQ(periodic("/stock/minute/datas"), transport->count("GET", "/stock/minute/datas"));
  EXPECT_TRUE(presenter.expired());
}

// The strokes the view draws on its own that the whole window's picture holds too, out of
// how many it draws.
std::pair<size_t, size_t> sdtStrokesInPicture(kit::View& chart, JQDrawing& drawing, const kit::Window& window) {
  kit::RecordingCanvas own, picture;
  drawing.drawRect(own, chart.bounds());
  kit::drawView(window, picture);
  const auto drawn = picture.all<kit::draw::StrokePath>();
  size_t found = 0, total = 0;
  for (const auto& stroke : own.all<kit::draw::StrokePath>()) {
    ++total;
    for (const auto& d : drawn)
      if (d.path == stroke.path) {
        ++found;
        break;
      }
  }
  return {found, total};
}

TEST_F(StockDetailTest, TheScreenPictureDrawsBothCharts) {
  auto screen = openDetail();
  ASSERT_TRUE(screen);
  auto minute = screen->minuteChartView();
  ASSERT_TRUE(minute);
  auto [found, total] = sdtStrokesInPicture(*minute, *minute, *ui.window());
  EXPECT_GT(total, 4u) << "grid, price and average lines, volume bars";
  EXPECT_EQ(found, total) << "the time-share chart in the picture";

  screen->dayViewAction();
  runtime.advance(std::chrono::milliseconds(500));
  auto daily = screen->dailyChartView();
  ASSERT_TRUE(daily);
  std::tie(found, total) = sdtStrokesInPicture(*daily, *daily, *ui.window());
  EXPECT_GT(total, 4u) << "grid and candle wicks";
  EXPECT_EQ(found, total) << "the K-line chart in the picture";
}

TEST_F(StockDetailTest, FavouriteChangesReachTheServerInTapOrder) {
  auto screen = openDetail();
  int announced = 0;
  runtime.notifications().addObserver(JQNoti_FavedStockUpdated, nullptr, [&](const kit::Notification&) { ++announced; });

  // Three quick taps: on, off, on. One request at a time, each after the last answer.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
  runtime.drain();
  EXPECT_TRUE(screen->btnFav()->isSelected());
  EXPECT_TRUE(faved("600000"));
  EXPECT_EQ(favRequests(), (std::vector<std::string>{"POST 600000"}));
  EXPECT_EQ(transport->requests("POST", "/stock/favourite").at(0).env().value("token", ""), "partner-token");
  ASSERT_TRUE(transport->replyPending("POST", "/stock/favourite", ScriptedTransport::ok()));
  runtime.drain();
  EXPECT_EQ(favRequests(), (std::vector<std::string>{"POST 600000", "DELETE 600000"}));
  ASSERT_TRUE(transport->replyPending("DELETE", "/stock/favourite", ScriptedTransport::ok()));
  runtime.drain();
  EXPECT_EQ(favRequests(), (std::vector<std::string>{"POST 600000", "DELETE 600000", "POST 600000"}));
  ASSERT_TRUE(transport->replyPending("POST", "/stock/favourite", ScriptedTransport::ok()));
  runtime.drain();
  EXPECT_TRUE(faved("600000"));
  EXPECT_EQ(announced, 3);

  // A refusal: the mark and the button go back to what the server holds, and it is told.
  ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
  runtime.drain();
  EXPECT_FALSE(faved("600000"));
  ASSERT_TRUE(transport->replyPending("DELETE", "/stock/favourite", ScriptedTransport::failure("FAIL", "操作失败")));
  runtime.drain();
  EXPECT_TRUE(faved("600000"));
  EXPECT_TRUE(screen->btnFav()->isSelected());
  EXPECT_EQ(announced, 5);

  // A change whose answer is lost (no answer, or one that cannot be read) keeps its mark,
  // as the server most likely carried it out, until the partner's list says: it is
  // looked up before the taps queued behind it go, and they go on in order once the list
  // shows it.
  for (kit::HttpResponse lost : {ScriptedTransport::timedOut(), ScriptedTransport::reply(502, "<html>")}) {
    const bool before = faved("600000");
    const size_t sent = favRequests().size();
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    const char* first = before ? "DELETE" : "POST";
    const char* second = before ? "POST" : "DELETE";
    ASSERT_TRUE(transport->replyPending(first, "/stock/favourite", lost));
    runtime.drain();
    EXPECT_EQ(favRequests().size(), sent + 1) << "the lost one is looked up first";
    EXPECT_EQ(screen->btnFav()->isSelected(), !before);
    const json firstHeld = before ? json::array() : json::array({{{"stockMarket", 0}, {"stockCode", "600000"}}});
    ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", firstHeld}})));
    runtime.drain();
    ASSERT_TRUE(transport->replyPending(second, "/stock/favourite", ScriptedTransport::ok()));
    runtime.drain();
    ASSERT_TRUE(transport->replyPending(first, "/stock/favourite", ScriptedTransport::ok()));
    runtime.drain();
    EXPECT_EQ(favRequests().size(), sent + 3);
    EXPECT_EQ(faved("600000"), !before);
    EXPECT_EQ(screen->btnFav()->isSelected(), !before);
    EXPECT_EQ(transport->pendingCount(), 0u);
  }
  EXPECT_EQ(announced, 11) << "only the taps announced a change";

  // A change whose answer is lost and which the partner's list does not show: while it
  // may still reach the partner that proves nothing; the mark shows what the partner
  // holds and the person is told until when it may still take effect. Once it can no
  // longer arrive, the list is asked again.
  {
    const bool before = faved("600000");
    const kit::TimePoint sentAt = runtime.now();
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    ASSERT_TRUE(transport->replyPending(before ? "DELETE" : "POST", "/stock/favourite", ScriptedTransport::timedOut()));
    runtime.drain();
    EXPECT_EQ(screen->btnFav()->isSelected(), !before) << "most likely taken, until the list says";
    const json held = before ? json::array({{{"stockMarket", 0}, {"stockCode", "600000"}}}) : json::array();
    ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", held}})));
    runtime.drain();
    EXPECT_EQ(faved("600000"), before) << "what the partner holds";
    EXPECT_EQ(screen->btnFav()->isSelected(), before);
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQFavouriteNotYetText, jqMayStillArriveUntil(sentAt)));
    runtime.advance(kJQMayStillArrive);
    runtime.drain();
    ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", held}})));
    runtime.drain();
    EXPECT_EQ(faved("600000"), before);
    EXPECT_EQ(screen->btnFav()->isSelected(), before);
    EXPECT_FALSE(jqFavouriteInDoubt(JQStock::instanceWithMarket(0, "600000")));
    // The person told it was not known is told how it ended.
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), kJQFavouriteNotTakenText);
    EXPECT_EQ(announced, 14);
  }

  // A change that cannot go out (no network) never reached the server: the mark goes back.
  reachability->setStatus(kit::ReachabilityStatus::None);
  runtime.drain();
  const bool held = faved("600000");
  ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
  runtime.drain();
  EXPECT_EQ(faved("600000"), held);
  EXPECT_EQ(screen->btnFav()->isSelected(), held);
  EXPECT_EQ(announced, 16);
}

TEST_F(StockDetailTest, TapsStillWaitingWhenTheScreenClosesReachTheServer) {
  {
    auto screen = openDetail();
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    EXPECT_EQ(favRequests(), (std::vector<std::string>{"POST 600000"}));
    stack->pop(false);
    runtime.advance(std::chrono::seconds(1));
  }
  ASSERT_TRUE(transport->replyPending("POST", "/stock/favourite", ScriptedTransport::ok()));
  runtime.drain();
  EXPECT_EQ(favRequests(), (std::vector<std::string>{"POST 600000", "DELETE 600000"}));
  // A refusal after the screen has gone still puts the local mark back.
  ASSERT_TRUE(transport->replyPending("DELETE", "/stock/favourite", ScriptedTransport::failure("FAIL", "操作失败")));
  runtime.drain();
  EXPECT_TRUE(faved("600000"));
}

// A tap while an earlier change's outcome is not known (its answer lost, the partner's
// list not showing it while it may still arrive) changes nothing on screen by itself and
// sends nothing: the list is asked what became of the earlier change and that is told,
// the mark showing what the partner holds. A tap after that goes as a first one does.
TEST_F(StockDetailTest, ATapWhileAChangeIsNotKnownLooksItUpAndTellsItFirst) {
  auto screen = openDetail();
  enum class Found { Landed, NotYet, NotRead, RanOut };
  struct Case {
    const char* name;
    Found found;
    const char* said;  // what the tap is told (the time, where there is one, is the earlier's)
    bool markIsTheEarlier;
  };
  const Case cases[] = {
      {"the earlier landed late", Found::Landed, kJQFavouriteTakenText, true},
      {"not shown, may still arrive", Found::NotYet, kJQFavouriteEarlierStillArrivingText, false},
      {"the list not read", Found::NotRead, kJQFavouriteNotReadText, false},
      {"not shown, can no longer arrive", Found::RanOut, kJQFavouriteNotTakenText, false},
  };
  const JQStock stock = JQStock::instanceWithMarket(0, "600000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool before = faved("600000");
    const json holds = json::array({{{"stockMarket", 0}, {"stockCode", "600000"}}});
    const json heldBefore = before ? holds : json::array(), heldEarlier = before ? json::array() : holds;
    const kit::TimePoint sentAt = runtime.now();
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    ASSERT_TRUE(transport->replyPending(before ? "DELETE" : "POST", "/stock/favourite", ScriptedTransport::timedOut()));
    runtime.drain();
    ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", heldBefore}})));
    runtime.drain();
    ASSERT_EQ(screen->btnFav()->isSelected(), before);
    const size_t sent = favRequests().size();
    if (c.found == Found::RanOut) {
      runtime.advance(kJQMayStillArrive);
      runtime.drain();
    }
    // The tap asks for the earlier change again: the button waits for what it is told.
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    EXPECT_EQ(screen->btnFav()->isSelected(), before) << "no flip without words";
    EXPECT_EQ(faved("600000"), before);
    const kit::HttpResponse list = c.found == Found::NotRead ? ScriptedTransport::timedOut()
                                   : ScriptedTransport::ok({{"items", c.found == Found::Landed ? heldEarlier : heldBefore}});
    ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", list));
    runtime.drain();
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(c.said, jqMayStillArriveUntil(sentAt)));
    EXPECT_EQ(screen->btnFav()->isSelected(), c.markIsTheEarlier ? !before : before);
    EXPECT_EQ(faved("600000"), c.markIsTheEarlier ? !before : before);
    EXPECT_EQ(favRequests().size(), sent) << "nothing went";
    // Still not known: the list is asked again once the earlier can no longer arrive.
    if (c.found == Found::NotYet || c.found == Found::NotRead) {
      EXPECT_TRUE(jqFavouriteInDoubt(stock));
      runtime.advance(kJQMayStillArrive);
      runtime.drain();
      ASSERT_TRUE(transport->replyPending("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", heldBefore}})));
      runtime.drain();
      EXPECT_EQ(kit::Toast::shown() ? kit::Toast::shown()->text() : "", kJQFavouriteNotTakenText);
    }
    EXPECT_FALSE(jqFavouriteInDoubt(stock));
    // Settled: the next tap goes at once, as a first change does.
    const bool now = faved("600000");
    ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
    runtime.drain();
    EXPECT_EQ(screen->btnFav()->isSelected(), !now);
    ASSERT_TRUE(transport->replyPending(now ? "DELETE" : "POST", "/stock/favourite", ScriptedTransport::ok()));
    runtime.drain();
    EXPECT_EQ(transport->pendingCount(), 0u);
    runtime.advance(std::chrono::seconds(2));  // the toast goes
  }
}

TEST_F(StockDetailTest, WithoutAMemberOnlyTheLocalMarkChanges) {
  context->session().logout();
  auto screen = openDetail();
  ASSERT_TRUE(ui.window()->tap(*screen->btnFav()));
  runtime.drain();
  EXPECT_TRUE(faved("600000"));
  EXPECT_TRUE(favRequests().empty());
}

TEST_F(StockDetailTest, IndexDetailListsTheBestStocksAndStopsWhenLeft) {
  transport->answer("GET", "/market/best/stocks",
                    ScriptedTransport::ok({{"items", json::array({{{"stockMarket", 0}, {"stockCode", "600036"},
                                                                   {"stockName", "招商银行"}, {"initPrice", 30.5}}})}}));
  auto screen = openIndexDetail();
  ASSERT_TRUE(screen);
  EXPECT_EQ(transport->requests("GET", "/market/best/stocks").at(0).data, (json{{"stockMarket", 0}}));
  EXPECT_EQ(transport->requests("GET", "/stock/detail").at(0).data.value("stockCode", ""), "000001");
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
  ASSERT_EQ(screen->numberOfRows(*screen->tableView(), 1), 1);
  // The quote block is figures to read; a best stock's row opens it.
  EXPECT_FALSE(screen->tableView()->selectsRow({0, 0}));
  EXPECT_TRUE(screen->tableView()->selectsRow({1, 0}));
  EXPECT_TRUE(screen->eventHandler()->minuteDataVO());
  EXPECT_TRUE(screen->eventHandler()->dailyDataVO());
  EXPECT_EQ(periodic(), 1u);

  // A pull asks for everything once more and starts no second timer.
  screen->refresh();
  runtime.drain();
  EXPECT_EQ(periodic(), 2u);
  runtime.advance(std::chrono::seconds(3));
  EXPECT_EQ(periodic(), 3u);

  // A best stock opens its detail; meanwhile the index polls no more.
  auto cell = screen->tableView()->cellForRow({1, 0});
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui.window()->tap(*cell));
  runtime.advance(std::chrono::milliseconds(500));
  auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(stack->topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->eventHandler()->stock().stockCode, "600036");
  auto indexQuotes = [&] {
    size_t n = 0;
    for (const auto& r : transport->requests("GET", "/stock/detail")) n += r.data.value("stockCode", "") == "000001";
    return n;
  };
  const size_t before = indexQuotes();
  runtime.advance(std::chrono::seconds(6));
  EXPECT_EQ(indexQuotes(), before);
  stack->pop(false);
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(indexQuotes(), before + 1);
  stack->pop(false);
  screen.reset();
  runtime.advance(std::chrono::seconds(1));
  const size_t gone = periodic();
  runtime.advance(std::chrono::seconds(9));
  EXPECT_EQ(periodic(), gone);
}

// The stock and the index screens show the refresh picture at the right of the bar, a
// 44-point button with its picture at its right edge that does nothing when tapped.
TEST_F(StockDetailTest, BothQuoteScreensShowTheRefreshPictureAtTheRightOfTheBar) {
  transport->answer("GET", "/market/best/stocks", ScriptedTransport::ok({{"items", json::array()}}));
  auto checkBar = [&](const std::shared_ptr<JQMyViewController>& screen) {
    ASSERT_TRUE(screen);
    ASSERT_EQ(stack->topScreen(), screen);
    const auto& items = screen->navigationItem().rightItems;
    ASSERT_EQ(items.size(), 1u);
    auto button = std::dynamic_pointer_cast<kit::Button>(items[0].customView);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (kit::Size{44, 44}));
    EXPECT_EQ(button->contentHorizontalAlignment(), kit::HorizontalAlignment::Right);
    EXPECT_EQ(button->image().name, "shuaxin");
    EXPECT_TRUE(button->image().image) << "the module's bundle holds the picture";
    const size_t sent = transport->requests().size();
    ASSERT_TRUE(ui.window()->tap(*button));
    runtime.drain();
    EXPECT_EQ(transport->requests().size(), sent);
    EXPECT_EQ(stack->topScreen(), screen);
  };
  checkBar(openDetail());
  stack->pop(false);
  runtime.drain();
  checkBar(openIndexDetail());
}

TEST_F(StockDetailTest, FavouritesListTheIndicesThenTheMarkedStocks) {
  auto from = std::make_shared<kit::Screen>();
  stack->push(from, false);
  auto list = JQFavListWireframe().presentFavListViewFormViewController(*from, false, "自选股票");
  runtime.drain();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->numberOfRows(*list->tableView(), 0), 2) << "the two indices only";
  // Room for the module's bottom bar under the last row.
  EXPECT_EQ(list->tableView()->contentInset().bottom, 49);
  EXPECT_EQ(list->tableView()->scrollIndicatorInsets().bottom, 49);
  stack->pop(false);
  stack->pop(false);

  context->database().favStock(1, "000002");
  context->database().favStock(0, "600036");
  list = JQFavListWireframe().presentFavListViewFormViewController(*from, false, "自选股票");
  EXPECT_FALSE(list) << "a screen outside any stack opens nothing";
  stack->push(from, false);
  list = JQFavListWireframe().presentFavListViewFormViewController(*from, false, "自选股票");
  runtime.drain();
  ASSERT_EQ(list->numberOfRows(*list->tableView(), 0), 4);
  auto cellAt = [&](int row) { return std::dynamic_pointer_cast<JQStockPriceCell>(list->tableView()->cellForRow({0, row})); };
  ASSERT_TRUE(cellAt(1));
  EXPECT_EQ(cellAt(0)->showingStock()->stockName(), "上证指数");
  EXPECT_EQ(cellAt(1)->showingStock()->stockName(), "深证成指");
  ASSERT_TRUE(ui.window()->tap(*cellAt(1)));
  runtime.advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(std::dynamic_pointer_cast<JQStockIndexDetailViewController>(stack->topScreen()));
  stack->pop(false);
  runtime.drain();
  ASSERT_TRUE(cellAt(2));
  ASSERT_TRUE(ui.window()->tap(*cellAt(2)));
  runtime.advance(std::chrono::milliseconds(500));
  auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(stack->topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->eventHandler()->stock().stockCode, "600036") << "the latest mark first";
}

// The detail, index detail, favourites, hot and heavy screens come from their
// storyboards in the module's bundle; a screen that cannot be loaded is not pushed and
// no module is built for it.
TEST_F(StockDetailTest, AScreenThatCannotBeLoadedIsNotPushed) {
  auto from = std::make_shared<kit::Screen>();
  stack->push(from, false);
  runtime.drain();
  const std::pair<const char*, std::function<void()>> openings[] = {
      {"stock detail", [&] { JQStockDetailWireframe().pushStockDetail(JQStock::instanceWithMarket(0, "600000"), *stack); }},
      {"index detail", [&] { JQStockIndexDetailWireframe().pushStockIndexDetail(JQShowingStock::SHIndex()->copyStock(), *stack); }},
      {"favourites", [&] { EXPECT_FALSE(JQFavListWireframe().presentFavListViewFormViewController(*from, false, "自选股票")); }},
      {"hot list", [&] { EXPECT_FALSE(JQHotListWireframe().pushHotListViewFormViewController(*from, false, "沛众热卖")); }},
      {"heavy list", [&] { EXPECT_FALSE(JQHeavyListWireframe().pushHeavyListViewFormViewController(*from, false, "沛众重仓")); }},
  };
  struct Restore {
    ~Restore() { installModuleScreens(); }
  } restore;
  JQInterfaceCatalogue::install({}, {});  // no code behind any storyboard screen
  const size_t asked = transport->requests().size();
  for (const auto& [name, open] : openings) {
    SCOPED_TRACE(name);
    open();
    runtime.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(stack->topScreen(), from);
  }
  EXPECT_EQ(transport->requests().size(), asked) << "no module was built to ask for anything";
}

class StockSearchTest : public StockDetailTest {
protected:
  std::shared_ptr<JQStockSearchViewController> openSearch() {
    auto search = JQSearchWireframe().presentInViewController(*root, {});
    runtime.advance(std::chrono::seconds(1));
    return search;
  }
  void type(JQStockSearchViewController& search, const std::string& text) {
    search.keyword()->setText(text);
    search.keywordChanged();
  }
  std::vector<std::string> rows(JQStockSearchViewController& search, int section) {
    std::vector<std::string> out;
    auto& table = *search.tableView();
    for (int row = 0; row < search.numberOfRows(table, section); ++row) {
      auto cell = search.cellForRow(table, {section, row});
      out.push_back(cell->textLabel()->text() + "|" + cell->detailTextLabel()->text());
    }
    return out;
  }
};

TEST_F(StockSearchTest, ATypedBurstSearchesItsFinalTextOnceAfterAQuietSecond) {
  auto search = openSearch();
  ASSERT_TRUE(search);
  EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"暂无搜索结果|"}));
  // The placeholder is text: no tap selects it.
  EXPECT_FALSE(search->tableView()->selectsRow({0, 0}));
  EXPECT_EQ(search->titleForHeader(*search->tableView(), 1), "最近搜索");

  // Letters typed quickly, longer than six: one search, of the final text.
  for (const char* text : {"z", "zs", "zsy", "zsyh", "zsyh ", "zsyh"}) {
    type(*search, text);
    runtime.advance(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(search->eventHandler()->searchesStarted(), 0u);
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(search->eventHandler()->searchesStarted(), 1u);
  EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"招商银行|SH600036"}));
  EXPECT_TRUE(search->tableView()->selectsRow({0, 0}));

  // Seven characters and more start no search: the results stay.
  for (const char* text : {"6000001", "6000001A", "招商银行股份有限"}) {
    const size_t started = search->eventHandler()->searchesStarted();
    type(*search, text);
    runtime.advance(std::chrono::seconds(2));
    EXPECT_EQ(search->eventHandler()->searchesStarted(), started) << text;
    EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"招商银行|SH600036"})) << text;
  }
  // Six typed and a seventh within the quiet second: the six are searched.
  type(*search, "600000");
  runtime.advance(std::chrono::milliseconds(300));
  type(*search, "6000001");
  runtime.advance(std::chrono::seconds(2));
  EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"浦发银行|SH600000"}));
  type(*search, "00000");
  runtime.advance(std::chrono::seconds(2));
  EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"浦发银行|SH600000", "万科A|SZ000002"}));
  // Code, name and lower-case pinyin letters each find their stock.
  for (const auto& [text, row] : {std::pair{"600036", "招商银行|SH600036"}, std::pair{"万科", "万科A|SZ000002"},
                                  std::pair{"pfyh", "浦发银行|SH600000"}}) {
    type(*search, text);
    runtime.advance(std::chrono::seconds(2));
    EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{row})) << text;
  }
  // A lone "_" stands for any one character: every stock, in the index's order.
  type(*search, "_");
  runtime.advance(std::chrono::seconds(2));
  EXPECT_EQ(rows(*search, 0),
            (std::vector<std::string>{"浦发银行|SH600000", "招商银行|SH600036", "万科A|SZ000002"}));
  type(*search, "");
  runtime.advance(std::chrono::seconds(2));
  EXPECT_EQ(rows(*search, 0), (std::vector<std::string>{"暂无搜索结果|"}));
}

TEST_F(StockSearchTest, OnlyTheLatestSearchIsShown) {
  auto search = openSearch();
  auto presenter = search->eventHandler();
  // Two searches whose answers come in the wrong order: the older one is dropped.
  presenter->queryStockWithKeyword("PFYH");
  presenter->queryStockWithKeyword("WKA");
  presenter->stocksLoaded({JQStock::instanceWithMarket(1, "000002")}, 2);
  presenter->stocksLoaded({JQStock::instanceWithMarket(0, "600000")}, 1);
  runtime.drain();
  ASSERT_EQ(presenter->searchResult().matchedStocks().size(), 1u);
  EXPECT_EQ(presenter->searchResult().matchedStocks()[0].stockCode, "000002");
}

TEST_F(StockSearchTest, APickOpensItsDetailAndComesFirstInTheHistory) {
  auto search = openSearch();
  type(*search, "yh");
  runtime.advance(std::chrono::seconds(2));
  ASSERT_EQ(rows(*search, 0).size(), 2u);
  ASSERT_TRUE(ui.window()->tap(*search->tableView()->cellForRow({0, 1})));
  runtime.advance(std::chrono::milliseconds(500));
  auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(search->navigationStack()->topScreen());
  ASSERT_TRUE(detail);
  const std::string picked = detail->eventHandler()->stock().stockCode;
  search->navigationStack()->pop(false);
  runtime.advance(std::chrono::seconds(1));
  ASSERT_FALSE(rows(*search, 1).empty());
  EXPECT_NE(rows(*search, 1)[0].find(picked), std::string::npos);

  // Closed and opened again: the same screen with its keyword and results.
  search->cancel();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_FALSE(root->presentedScreen());
  auto again = openSearch();
  EXPECT_EQ(again, search);
  EXPECT_EQ(again->keyword()->text(), "yh");
  EXPECT_EQ(rows(*again, 0).size(), 2u);
  // The placeholder row opens nothing.
  type(*again, "zzq");
  runtime.advance(std::chrono::seconds(2));
  again->didSelectRow(*again->tableView(), {0, 0});
  runtime.drain();
  EXPECT_EQ(again->navigationStack()->topScreen(), again);
}

// The search screen is kept between visits for its member only: the same member finds
// his keyword and results again; another member, or any member once the earlier one's
// traces were forgotten (another member's login does that through the module's front),
// finds a new, empty screen.
TEST_F(StockSearchTest, AKeptSearchIsItsMembersOnly) {
  struct Case {
    const char* what;
    int32_t next;
    bool forget;
    bool kept;
  };
  const Case cases[] = {
      {"the same member again", 1001, false, true},
      {"another member", 1002, false, false},
      {"the earlier member's traces forgotten", 1002, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto search = openSearch();
    ASSERT_TRUE(search);
    type(*search, "yh");
    runtime.advance(std::chrono::seconds(2));
    ASSERT_EQ(rows(*search, 0).size(), 2u);
    search->cancel();
    runtime.advance(std::chrono::seconds(1));
    if (c.forget) {
      forgetMemberTraces();
      EXPECT_FALSE(context->searchScreen()) << "nothing of the earlier member is kept";
    }
    context->session().prepareLoginForMember(c.next);
    context->session().loginWithToken("partner-token", json{{"memberId", c.next}, {"nickName", "小李"}});
    auto again = openSearch();
    ASSERT_TRUE(again);
    if (c.kept) {
      EXPECT_EQ(again, search);
      EXPECT_EQ(again->keyword()->text(), "yh");
      EXPECT_EQ(rows(*again, 0).size(), 2u);
    } else {
      EXPECT_NE(again, search);
      EXPECT_EQ(again->keyword()->text(), "");
      EXPECT_EQ(rows(*again, 0), (std::vector<std::string>{"暂无搜索结果|"}));
    }
    again->cancel();
    runtime.advance(std::chrono::seconds(1));
  }
}

}  // namespace
}  // namespace stock
