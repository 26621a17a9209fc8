// Every list of the stock module that refreshes or pages, against a refresh or a next
// page that does not come: the partner's answer lost (timed out), refused, or not sent
// for want of a network. The rows shown stay drawn, the pull or the load-more stops
// spinning, and the person's next pull (or scroll to the end) asks again and shows what
// came: a refresh replaces the rows, a next page follows them.
#include "kit/testing/Driver.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Window.h"
#include "stock/account/JQAccountLists.h"
#include "stock/account/JQUserAccount.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/market/JQInformation.h"
#include "stock/market/JQStockRankList.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/trade/JQTrade.h"

#include "../support/AccountUiFixture.h"

#include <algorithm>
#include <functional>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

// Lost and Refused are played by the scripted partner, as a time-out and as a failure answer.
// NotSent is played by setting reachability to None before the list asks.
enum class SfrFault { Lost, Refused, NotSent };

const char* sfrFaultName(SfrFault fault) {
  switch (fault) {
    case SfrFault::Lost: return "answer lost";
    case SfrFault::Refused: return "refused";
    case SfrFault::NotSent: return "not sent";
  }
  // Reached only by a value outside the enum; the switch returns for each of the three named ones.
  return "";
}

// What the partner answers a list's requests with, as the test moves on.
enum class SfrStage { First, Fault, Fresh };

struct SfrCase;

// The parameter is an index into sfrCases() and the fault to play against that case. The helpers
// are public because the open functions of the cases are plain lambdas that get the fixture by
// reference and call them from outside the class.
class StockFailedRefresh : public testing::AccountUiTest,
                           public ::testing::WithParamInterface<std::pair<size_t, SfrFault>> {
public:
  template <class Screen, class Wireframe>
  std::shared_ptr<Screen> tab() {
    // The wireframe sets up the screen's dependencies before the push, so they are in place by the
    // time the stack shows it.
    auto screen = std::make_shared<Screen>();
    Wireframe().configureDependenciesForViewController(screen);
    stack->push(screen, false);
    settle();
    return screen;
  }

  // The person pulls the list down at its top.
  void pull(kit::TableView& table) {
    (void)driver.scrollToTop(table);
    (void)driver.scroll(table, {0, -(kit::RefreshHeader::kHeight + 16)});
    // The pull went 16 beyond the height of the refresh header. What it started has to finish
    // before the caller reads the rows or the header's state.
    settle();
  }
  // The person scrolls to the list's end, where the load-more footer comes into view.
  void pageAgain(kit::TableView& table) {
    (void)driver.scrollToTop(table);
    // The list may already stand at its end. Going to the top first and settling there takes the
    // footer out of view, so that the scroll down brings it into view anew.
    settle();
    (void)driver.scrollToEnd(table);
    settle();
  }
  // The words of the rows drawn, top to bottom.
  std::vector<std::string> words(kit::TableView& table) {
    // Brings cells and frames up to date first, since both the choice of visible cells and their
    // order below depend on them.
    driver.layout();
    std::vector<std::string> out;
    // A std::function, because the lambda calls itself by name for the subviews. A hidden view is
    // left out with everything inside it, and a label's own words come before those of its
    // subviews.
    std::function<void(const kit::View&)> collect = [&](const kit::View& view) {
      if (view.isHidden()) return;
      if (auto* label = dynamic_cast<const kit::Label*>(&view); label && !label->text().empty())
        out.push_back(label->text());
      for (const auto& sub : view.subviews()) collect(*sub);
    };
    auto cells = driver.visibleCells(table);
    // Sorted by top edge so that two readings of the same rows compare equal whatever order the
    // cells come in. Only visible cells are read, so the result also depends on the scroll
    // position.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
    for (const auto& cell : cells) collect(*cell);
    return out;
  }
  // Looks for the marker anywhere inside a word. The numbered markers end in 0 right after the
  // text, so "旧股0" matches row 0 but not "旧股10", where a 1 comes between.
  static bool shows(const std::vector<std::string>& words, const std::string& marker) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.find(marker) != std::string::npos; });
  }

  kit::Driver driver;
};

struct SfrCase {
  std::string id;  // the case's name in the test's name
  std::string name;
  // The GET path that the test scripts for this list and whose requests it counts.
  std::string path;
  bool refresh;  // a pull that replaces the rows; else a next page that follows them
  // The item of row i: of the rows first shown, or of the one the next answer brings.
  std::function<json(int i, bool fresh)> item;
  // Words a row of the first rows (false) or of the fresh one (true) shows.
  std::function<std::string(bool fresh)> marker;
  // Opens the list: its screen and table.
  std::function<std::pair<std::shared_ptr<kit::Screen>, std::shared_ptr<kit::TableView>>(StockFailedRefresh&)> open;
};

// The stock order item shared by the trading records, settlement and holdings cases. The first
// rows get the order ids 100 to 119 and the fresh one gets 900, so the ids never meet.
json sfrOrder(int i, bool fresh) {
  return {{"orderId", (fresh ? 900 : 100) + i}, {"stockMarket", 0}, {"stockCode", "600000"},
          {"stockName", std::string(fresh ? "新股" : "旧股") + std::to_string(i)},
          {"status", 2000}, {"statusName", "已结算"}, {"amountLabel", "2万"}};
}
// Names row 0 in both sets: it is at the top of the first rows, and it is the only row a fresh
// answer carries. Other cases whose stock names follow the same pattern use it too.
std::string sfrOrderMarker(bool fresh) { return fresh ? "新股0" : "旧股0"; }

using SfrOpened = std::pair<std::shared_ptr<kit::Screen>, std::shared_ptr<kit::TableView>>;

// Built on the first call and kept for the whole run, so the indexes handed out by sfrParams() and
// the references taken by the tests stay good. A new list goes in here, and the parameters and
// test names follow from it.
const std::vector<SfrCase>& sfrCases() {
  static const std::vector<SfrCase> cases = [] {
  using Opened = SfrOpened;
  std::vector<SfrCase> cases;
  // Eight lists are added on each pass, once for a refresh and once for a next page. With the
  // holdings added after the loop that makes 17 cases.
  for (bool refresh : {true, false}) {
    const std::string how = refresh ? " refresh" : " page";
    // The id becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores; the name with spaces is for the trace. The first case is thus "bills_refresh"
    // and "bills refresh".
    const std::string idHow = refresh ? "_refresh" : "_page";
    cases.push_back({"bills" + idHow, "bills" + how, "/fund/trade/orders", refresh,
                     [](int i, bool fresh) {
                       // The fresh bill has the same fundOrderId 0 as the first old one, so only
                       // the command name and the amount (900 against 100) tell them apart. The
                       // name is the same for all 20 old rows, which is why the marker has no
                       // number.
                       return json{{"fundOrderId", i},         {"fundCommand", 1},
                                   {"fundCommandName", fresh ? "新充值" : "旧充值"},
                                   {"amount", (fresh ? 900 : 100) + i}, {"orderYear", "2026"},
                                   {"orderMonth", "3"},        {"orderTime", "03-02 10:00"},
                                   {"status", 1},              {"statusName", "成功"}};
                     },
                     [](bool fresh) { return fresh ? "新充值" : "旧充值"; },
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = t.openFromProfile<JQAccountHistoryController>(
                           &JQUserProfileController::checkAccountRecords);
                       // If the screen did not open, the table is null as well, and the test stops
                       // at its assertion instead of calling through a null pointer.
                       return {s, s ? s->tableView() : nullptr};
                     }});
    cases.push_back({"messages" + idHow, "messages" + how, "/message/list", refresh,
                     [](int i, bool fresh) {
                       // The id starts from 0 in both sets here too; the number in the title is
                       // what the marker relies on.
                       return json{{"id", i}, {"title", std::string(fresh ? "新消息" : "旧消息") + std::to_string(i)},
                                   {"summary", "摘要"}, {"publishDate", "2026-03-02"}, {"publishTime", "10:00"}};
                     },
                     [](bool fresh) { return fresh ? "新消息0" : "旧消息0"; },
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = t.openFromProfile<JQMessageCenterViewController>(&JQUserProfileController::viewMessageAction);
                       return {s, s ? s->tableView() : nullptr};
                     }});
    cases.push_back({"trading_records" + idHow, "trading records" + how, "/stock/trade/orders", refresh, sfrOrder, sfrOrderMarker,
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = t.openFromProfile<JQTradingRecordController>(
                           &JQUserProfileController::stockTradeRecords);
                       return {s, s ? s->tableView() : nullptr};
                     }});
    cases.push_back({"objections" + idHow, "objections" + how, "/objections", refresh,
                     [](int i, bool fresh) {
                       // These rows are told apart by the order number, OLD0 to OLD19 at first and
                       // NEW0 afterwards.
                       return json{{"objectionId", i}, {"mainOrderNo", std::string(fresh ? "NEW" : "OLD") + std::to_string(i)},
                                   {"tradeType", "B"}, {"objectionSubmitTime", "2026-03-02 10:00"}};
                     },
                     [](bool fresh) { return fresh ? "NEW0" : "OLD0"; },
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = t.openFromProfile<JQDeclareRecordsController>(
                           &JQUserProfileController::objectionDeclareRecords);
                       return {s, s ? s->tableView() : nullptr};
                     }});
    cases.push_back({"settlement" + idHow, "settlement tab" + how, "/stockOrderList/settlement", refresh, sfrOrder, sfrOrderMarker,
                     [](StockFailedRefresh& t) -> Opened {
                       // tab() makes the screen itself and never returns null, so the table is
                       // taken without the check the other cases have.
                       auto s = t.tab<JQSettlementViewController, JQSettlementWireframe>();
                       return {s, s->tableView()};
                     }});
    cases.push_back({"trade_feed" + idHow, "trade feed" + how, "/stock/trade/info", refresh,
                     [](int i, bool fresh) {
                       return json{{"id", i},           {"stockMarket", 0},   {"stockCode", "600000"},
                                   {"stockName", std::string(fresh ? "新股" : "旧股") + std::to_string(i)},
                                   {"nickName", "股海"}, {"tradeType", "B"}, {"amountLabel", "2万"},
                                   {"tradeTime", "10:01"}};
                     },
                     sfrOrderMarker,
                     [](StockFailedRefresh& t) -> Opened {
                       // The wireframe's result is cast to the concrete screen to get at its
                       // table. A result of another type becomes null and ends at the test's
                       // assertion.
                       auto s = std::dynamic_pointer_cast<JQInformationViewController>(
                           JQInformationWireframe().installAsRootViewControllerOfNavigationController(*t.stack, {}, "资讯动态"));
                       t.settle();
                       return {s, s ? s->tableView() : nullptr};
                     }});
    // Shared by the hot and heavy lists. The codes run from 600100 to 600119 for the first rows,
    // and the fresh row has 600900.
    const auto rankItem = [](int i, bool fresh) {
      char code[16];
      std::snprintf(code, sizeof code, "6%05d", (fresh ? 900 : 100) + i);
      return json{{"stockMarket", 0}, {"stockCode", code}, {"stockName", std::string(fresh ? "新股" : "旧股") + std::to_string(i)}};
    };
    cases.push_back({"hot_list" + idHow, "hot list" + how, "/hot/stock/list", refresh, rankItem, sfrOrderMarker,
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = JQHotListWireframe().pushHotListViewFormViewController(*t.host, false, "沛众热卖");
                       t.settle();
                       return {s, s ? s->tableView() : nullptr};
                     }});
    cases.push_back({"heavy_list" + idHow, "heavy list" + how, "/heavy/stock/list", refresh, rankItem, sfrOrderMarker,
                     [](StockFailedRefresh& t) -> Opened {
                       auto s = JQHeavyListWireframe().pushHeavyListViewFormViewController(*t.host, false, "沛众重仓");
                       t.settle();
                       return {s, s ? s->tableView() : nullptr};
                     }});
  }
  // The holdings: a pull (and the reload every 3 seconds) asks for all of them at once.
  cases.push_back({"holdings_refresh", "holdings tab refresh", "/stockOrderList/holding", true, sfrOrder, sfrOrderMarker,
                   [](StockFailedRefresh& t) -> Opened {
                     auto s = t.tab<JQTradeViewController, JQTradeWireframe>();
                     return {s, s->tableView()};
                   }});
  return cases;
  }();
  return cases;
}

// Opens the list with 20 rows, makes one ask fail, then asks once more and checks what is drawn.
// One handler serves all three stages and the test steers it by changing stage between asks.
TEST_P(StockFailedRefresh, TheRowsStayAndTheNextPullLoads) {
  const SfrCase& c = sfrCases().at(GetParam().first);
  const SfrFault fault = GetParam().second;
  SCOPED_TRACE(c.name + ", " + sfrFaultName(fault));
  {
    {
      SfrStage stage = SfrStage::First;
      // Captures by reference, so that a later change of stage takes effect on the next request
      // without the path being scripted again.
      const auto page = [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
        // A request that names no page counts as page 1.
        const int index = r.data.value("pageIndex", 1);
        // NotSent shares the time-out with Lost: should a request go out although there is no
        // network, it still brings no rows.
        if (stage == SfrStage::Fault)
          return fault == SfrFault::Refused ? ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙")
                                            : ScriptedTransport::timedOut();
        json items = json::array();
        if (stage == SfrStage::First)
          for (int i = 0; i < 20; ++i) items.push_back(c.item(i, false));
        else
          items.push_back(c.item(0, true));
        // The pager speaks of three pages of 20 whatever is asked, so after the first page there
        // is still more to load and scrolling to the end has a reason to ask. The single fresh row
        // comes under the same pager.
        return ScriptedTransport::ok(
            {{"items", items},
             {"pager", {{"pageIndex", index}, {"pageSize", 20}, {"totalPage", 3}, {"totalCount", 60}}}});
      };
      transport->on("GET", c.path, page);
      // Other screens may ask for the settlement list as well, and get a total of zero. When
      // settlement is itself the list under test, its own handler from the line above must be left
      // in place.
      if (c.path != "/stockOrderList/settlement")
        transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
      auto [screen, table] = c.open(*this);
      ASSERT_TRUE(screen && table);
      // The same gesture serves the failing ask and the later good one. The table is captured
      // through an initializer because a structured binding cannot be captured directly before
      // C++20.
      const auto again = [&, table = table] { c.refresh ? pull(*table) : pageAgain(*table); };
      const std::vector<std::string> before = words(*table);
      ASSERT_TRUE(shows(before, c.marker(false))) << ::testing::PrintToString(before);
      // Taken after the first load has settled, so a higher count later proves that the gesture
      // itself led to a request.
      const size_t asked = transport->count("GET", c.path);

      // The refresh or the next page does not come.
      stage = SfrStage::Fault;
      // Has to come before the gesture, so that the list finds no network at the moment it asks.
      if (fault == SfrFault::NotSent) reachability->setStatus(kit::ReachabilityStatus::None);
      again();
      if (fault != SfrFault::NotSent) {
        // More than one new request is allowed, as a list such as the holdings also reloads by
        // itself. For NotSent nothing is required of the count.
        EXPECT_GT(transport->count("GET", c.path), asked);
      }
      (void)driver.scrollToTop(*table);
      // Asking for a next page leaves the table at its end, and only visible rows are read, so it
      // must be back at the top, where the first reading was taken.
      settle();
      EXPECT_EQ(words(*table), before) << "the rows shown stay";
      // Header and footer are each checked only where the table has one.
      if (auto header = table->refreshHeader()) {
        EXPECT_FALSE(header->isRefreshing());
      }
      if (auto footer = table->loadMoreFooter()) {
        EXPECT_FALSE(footer->isLoading());
      }

      // The person asks again, and what comes is shown.
      reachability->setStatus(kit::ReachabilityStatus::Wifi);
      // From now on an answer holds one fresh row 0, whichever page is asked for.
      stage = SfrStage::Fresh;
      again();
      if (c.refresh) {
        (void)driver.scrollToTop(*table);
        const auto after = words(*table);
        EXPECT_TRUE(shows(after, c.marker(true))) << ::testing::PrintToString(after);
        // If the fresh row had only been added, old row 0 would still be drawn near the top and be
        // found here.
        EXPECT_FALSE(shows(after, c.marker(false))) << "the fresh rows replace the old ones";
        return;
      }
      (void)driver.scrollToEnd(*table);
      // The fresh row is the 21st, after the 20 old ones, so it is looked for at the end; old row
      // 0 is then looked for back at the top.
      const auto end = words(*table);
      EXPECT_TRUE(shows(end, c.marker(true))) << ::testing::PrintToString(end);
      (void)driver.scrollToTop(*table);
      EXPECT_TRUE(shows(words(*table), c.marker(false))) << "the next page follows the rows";
    }
  }
}

std::vector<std::pair<size_t, SfrFault>> sfrParams() {
  std::vector<std::pair<size_t, SfrFault>> out;
  // Each case is paired with each fault: 17 cases and three faults give 51 tests.
  for (size_t i = 0; i < sfrCases().size(); ++i)
    for (SfrFault fault : {SfrFault::Lost, SfrFault::Refused, SfrFault::NotSent}) out.emplace_back(i, fault);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Lists, StockFailedRefresh, ::testing::ValuesIn(sfrParams()),
                         [](const ::testing::TestParamInfo<std::pair<size_t, SfrFault>>& info) {
                           const SfrFault fault = info.param.second;
                           // Gives names such as "hot_list_page_refused". They have to be unique,
                           // which holds as long as no two cases share an id.
                           return sfrCases().at(info.param.first).id +
                                  (fault == SfrFault::Lost ? "_lost" : fault == SfrFault::Refused ? "_refused" : "_not_sent");
                         });

}  // namespace
}  // namespace stock
