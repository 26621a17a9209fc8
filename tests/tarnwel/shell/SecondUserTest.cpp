// One person signs in and opens a screen that outlives a sign-out (a home screen, the
// user centre, a tab's screens, the screens under a login an expired session brought up,
// the stock module's member data), signs out; another person signs in and opens it
// again. Nothing of the first person shows, and the second person's data is asked for.
// The application runs whole (its shell, home, login and tab screens) against the
// payment service as a script that answers each request with the data of the person
// whose number it carries, and the partner's API as a script that answers each member.
#include "kit/core/Defaults.h"
#include "kit/ui/Ui.h"
#include "kit/ui/WebView.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQPage.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/market/JQSearch.h"
#include "stock/shell/JQMainSlotController.h"
#include "stock/trade/JQTrade.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/main/TWLFirstRunGuide.h"
#include "tarnwel/main/TWLMainViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include "../../stock/support/ScriptedTransport.h"
#include "../support/CaseNames.h"
#include "../support/ScreenApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tarnwel::seconduser {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::ReceivedRequest;
using testing::ScreenApp;
using stock::testing::ScriptedTransport;

struct Person {
  std::string mobile, name, customerId;
  std::string balanceFen;  // the account balance
  std::string wealthFen;   // invested in wealth products
  std::string products;    // in how many
  std::string authenFlag;  // "3" approved
  std::string gpFlag;      // "1": may enter the partner's stock module
  int memberId;            // at the partner
  bool wealthOpen;         // has applied for the wealth service
};

// The first has invested 1000.00 yuan in one product, is approved and may trade stocks;
// the second has 25.00 yuan, nothing invested, is not approved and has not applied for
// the wealth service.
const Person kFirst{"13800138000", "演示用户", "C0001", "100000", "100000", "1", "3", "1", 1001, true};
const Person kSecond{"13900139000", "收款演示", "C0002", "2500", "0", "0", "0", "0", 1002, false};

Answer withData(const json& data) { return Answer::ok({{"data", data.dump()}}); }

class SecondUserApp : public ScreenApp {
public:
  explicit SecondUserApp(bool olderHome) {
    if (olderHome) screens().add<TWLMainViewController>(kTWLScreenHome);
    app.runtime.defaults().setBool(kTWLFirstImageKey, true);
    app.service->onUnscripted = [this](const ReceivedRequest& request) { return answer(request); };
  }
  ~SecondUserApp() {
    if (facade) stock::JQApi::shutdown();
  }

  // The next request of the code from the person is refused: his session has expired.
  void expireNext(const std::string& code) { expiring_.insert(code); }
  // The answers of the code to the second person are lost on the way.
  void loseForSecond(const std::string& code) { lostForSecond_.insert(code); }

  // What the service answers each person.
  Answer answer(const ReceivedRequest& request) {
    const Person& who = request.field("mobileNo") == kSecond.mobile ? kSecond : kFirst;
    const std::string& code = request.code;
    if (&who == &kFirst && expiring_.erase(code)) return Answer::code("0001", "会话已过期，请重新登录");
    if (&who == &kSecond && lostForSecond_.count(code)) return Answer::failure();
    if (code == "UserLogin") {
      Dictionary user{{"mobileNo", who.mobile},       {"userName", who.name},          {"realName", who.name},
                      {"customerId", who.customerId}, {"token", "T" + who.customerId}, {"userType", "00"},
                      {"authenFlag", who.authenFlag}, {"tagDesc", who.authenFlag == "3" ? "审核通过" : "未认证"},
                      {"AuthKey", "K" + who.customerId}};
      if (who.wealthOpen) user["authKey"] = "Y";
      return Answer::ok(user);
    }
    if (code == "KalvoAcctEnquiry") return Answer::ok({{"availableAmt", who.balanceFen}, {"cashAvailableAmt", who.balanceFen}});
    if (code == "GetPowerMessage") return withData({{"FLAG", "1"}});
    if (code == "GetPersonalMoney")
      return withData({{"resultFinancingInfo",
                        {{"totalInvestment", who.wealthFen}, {"totalProfit", "0"}, {"productNum", who.products}}}});
    if (code == "GetFinancingList")
      return withData({{"resultBean",
                        json::array({{{"productId", "P91"}, {"productName", "稳盈91天"}, {"annualizedReturn", "850"},
                                      {"productType", "1"}, {"termType", "D"}, {"minTerm", "91"}, {"maxTerm", "91"},
                                      {"countDown", "3600"}, {"startPrice", "100000"}, {"productPrice", "5000000"},
                                      {"surplus", "3900000"}, {"saleRatio", "22"}, {"redPacketsFlag", "0"}}})},
                       {"summary", {{"isLast", "1"}}}});
    if (code == "GetCertification") return Answer::ok({{"dtOrct", who.authenFlag == "3" ? "C" : "Y"}});
    if (code == "WhetherAccessToFunction") return withData({{"resultBean", {{"gpFlag", who.gpFlag}}}});
    if (code == "WhetherCertification")
      return withData({{"resultBean",
                        {{"certificationFlag", "3"}, {"token", "host-" + who.mobile}, {"memberId", std::to_string(who.memberId)}}}});
    if (code == "GetGoodsList")
      return withData({{"listGoods", json::array({{{"goodid", "0000000001"}, {"goodname", who.name + "的大米"},
                                                   {"price", "12.00"}, {"goodpic", ""}}})},
                       {"goodSummary", {{"isLast", "1"}}}});
    return Answer::ok();
  }

  // Whether a request of the code went out for the person since the count given.
  bool askedFor(const std::string& code, const Person& who, size_t since) const {
    const auto& all = app.service->requests();
    for (size_t i = since; i < all.size(); ++i)
      if (all[i].code == code && all[i].field("mobileNo") == who.mobile) return true;
    return false;
  }

  std::string words() { return driver.dumpWords(); }

  // Taps what a person calls so (a tile by the caption drawn on it, a button by its
  // words), as the terminal's tap does.
  bool tapNamed(std::string_view name) {
    for (const kit::Actionable& entry : driver.actionables())
      if (entry.label == name && driver.perform(entry)) return true;
    return false;
  }

  // Taps the icon of the tab in the bottom menu of the screen on top.
  void tapTab(int tab) {
    auto screen = topAs<TWLBottomMenuBaseViewController>();
    ASSERT_TRUE(screen) << "no bottom menu on top\n" << words();
    auto icon = driver.findTag(tab, screen->bottomMenuView().get());
    ASSERT_TRUE(icon) << words();
    const auto tapped = driver.tap(*icon);
    ASSERT_TRUE(tapped) << tapped.reason << "\n" << words();
    settle();
  }

  // Types the person's number and password into the login screen on top and signs in.
  void logIn(const Person& who) {
    auto login = topAs<TWLUserLoginViewController>();
    ASSERT_TRUE(login) << "no login screen on top";
    ASSERT_TRUE(driver.clear(*login->userNameTextField()));
    ASSERT_TRUE(driver.type(*login->userNameTextField(), who.mobile));
    ASSERT_TRUE(driver.type(*login->userPasswordTextField(), "123456"));
    ASSERT_TRUE(tapNamed("登录"));
    settle();
    settle();
  }

  // The first sign-in: through the user centre on the home screen, or the older home's
  // own login.
  void signIn(const Person& who) {
    if (older()) {
      ASSERT_TRUE(tapNamed("点此登录Tarnwel"));
    } else {
      ASSERT_TRUE(tapNamed("个人中心"));
    }
    settle();
    logIn(who);
  }

  // Signs out in the user centre (reached from the home tab), or on the older home, and
  // signs the other person in on the login screen that follows.
  void switchTo(const Person& who) {
    if (older()) {
      stack().popToRoot(false);
      settle();
      older()->logOut();
      ASSERT_TRUE(driver.pressSheetButton("确定"));
      settle();
      signIn(who);
      return;
    }
    // Home: by the bottom menu where there is one (the tab's stack is kept), else back.
    if (topAs<TWLBottomMenuBaseViewController>() && !topAs<TWLConvenienceMainViewController>())
      tapTab(kTWLBottomMenuMain);
    stack().popToRoot(false);
    settle();
    ASSERT_TRUE(tapNamed("个人中心"));
    settle();
    signOutInTheUserCentre(who);
  }

  void signOutInTheUserCentre(const Person& who) {
    ASSERT_TRUE(topAs<TWLUserCenterViewController>());
    ASSERT_TRUE(tapNamed("退出"));
    ASSERT_TRUE(driver.pressSheetButton("确定"));
    settle();
    logIn(who);
  }

  std::shared_ptr<TWLMainViewController> older() {
    return std::dynamic_pointer_cast<TWLMainViewController>(stack().rootScreen());
  }
  std::shared_ptr<TWLConvenienceMainViewController> home() {
    return std::dynamic_pointer_cast<TWLConvenienceMainViewController>(stack().rootScreen());
  }

  // The partner's module, for the rows that open it: each member is answered as himself;
  // the second member's favourites do not come.
  void startStockModule() {
    partner = std::make_shared<ScriptedTransport>();
    partner->on("POST", "/refresh/session", [](const stock::testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
      const int member = r.data.value("memberId", 0);
      return ScriptedTransport::ok({{"token", "partner-" + std::to_string(member)},
                                    {"user", {{"memberId", member}, {"nickName", member == 1001 ? "老王" : "小李"}}}},
                                   "登录成功");
    });
    partner->answer("GET", "/trading/day", ScriptedTransport::ok({{"isTradingDay", true}}));
    partner->answer("GET", "/stocks",
                    ScriptedTransport::ok({{"items", json::array({{{"stockMarket", 1}, {"stockCode", "600000"},
                                                                   {"stockName", "浦发银行"}, {"pinyin", "PFYH"}}})}}));
    partner->on("GET", "/favourite/stock/list", [](const stock::testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
      if (r.env().value("token", "") != "partner-1001") return ScriptedTransport::timedOut();
      return ScriptedTransport::ok({{"items", json::array({{{"stockMarket", 1}, {"stockCode", "600000"}}})}});
    });
    auto reachability = std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
    module.emplace(stock::JQContextOptions{partner, [reachability] { return reachability; }});
    facade.emplace();
  }

  // The screen on top once the first person opened the row's screen.
  std::shared_ptr<kit::Screen> firstTop;
  std::shared_ptr<ScriptedTransport> partner;
  std::optional<stock::JQContext> module;
  std::optional<stock::JQSdkFacade> facade;

private:
  std::set<std::string> expiring_;
  std::set<std::string> lostForSecond_;
};

using Step = std::function<void(SecondUserApp&)>;

struct Row {
  const char* screen;
  bool olderHome = false;
  // Opens the screen (again); the first person's words show there.
  Step open;
  std::vector<std::string> firstWords = {};
  // What else the first person has there (or leaves there).
  Step afterFirst = {};
  // What goes out for the second person once he opens it.
  std::vector<std::string> asked = {};
  // From the first person to the second; none: sign out and in through the user centre
  // (or the older home's own logout and login).
  Step switchUser = {};
  // What else the second person finds (or does not find) there.
  Step check = {};
};

void openTab(SecondUserApp& app, int tab) {
  if (!app.topAs<TWLBottomMenuBaseViewController>() || app.topAs<TWLUserCenterViewController>()) {
    app.stack().popToRoot(false);
    app.settle();
  }
  app.tapTab(tab);
  app.advance(2.1);  // the figures counted up
}

const Row kRows[] = {
    {.screen = "home screen",
     .open = [](SecondUserApp& app) {
       app.stack().popToRoot(false);
       app.settle();
     },
     .asked = {"KalvoAcctEnquiry"}},
    {.screen = "user centre",
     .open = [](SecondUserApp& app) {
       if (!app.topAs<TWLUserCenterViewController>()) {
         app.stack().popToRoot(false);
         app.settle();
         ASSERT_TRUE(app.tapNamed("个人中心"));
       }
       app.settle();
     },
     .firstWords = {"演示用户", "13800138000", "1000.00", "审核通过"},
     .asked = {"KalvoAcctEnquiry"},
     // The second person's balance does not come: the first person's is gone all the same.
     .switchUser = [](SecondUserApp& app) {
       app.loseForSecond("KalvoAcctEnquiry");
       app.switchTo(kSecond);
     },
     .check = [](SecondUserApp& app) {
       auto centre = app.topAs<TWLUserCenterViewController>();
       ASSERT_TRUE(centre);
       EXPECT_EQ(centre->accountBalance()->text(), "");
       EXPECT_NE(app.words().find("收款演示"), std::string::npos) << app.words();
     }},
    {.screen = "wealth tab",
     .open = [](SecondUserApp& app) { openTab(app, kTWLBottomMenuFinancial); },
     .firstWords = {"1000.00", "(含1只产品)"},
     .asked = {"ApplyFinancing", "GetCertification", "GetFinancingList"},
     .check = [](SecondUserApp& app) {
       auto list = app.topAs<TWLFinancialManagementViewController>();
       ASSERT_TRUE(list);
       EXPECT_NE(list, app.firstTop) << "the tab starts anew";
       EXPECT_EQ(list->totalAssetsLableMoney()->text(), "0.00");
       EXPECT_EQ(userInfoValue("authKey"), "Y") << "the second person's own application";
       EXPECT_EQ(list->cellData().size(), 1u);
     }},
    {.screen = "wealth list under an expired session's login",
     .open = [](SecondUserApp& app) {
       // The second time, the home screen is on top: the list the login came up over
       // went with the first person.
       if (!app.topAs<TWLFinancialManagementViewController>()) openTab(app, kTWLBottomMenuFinancial);
     },
     .firstWords = {"1000.00", "(含1只产品)"},
     .asked = {"ApplyFinancing", "GetCertification", "GetFinancingList"},
     // The first person's session ends as the list is shown again: the login comes up
     // over it, and the second person signs in there.
     .switchUser = [](SecondUserApp& app) {
       app.expireNext("GetPersonalMoney");
       app.expireNext("GetFinancingList");
       app.tapTab(kTWLBottomMenuMain);
       app.tapTab(kTWLBottomMenuFinancial);
       app.logIn(kSecond);
       app.advance(2.1);
       EXPECT_EQ(app.stack().screens().size(), 1u) << "back at the home screen\n" << app.words();
     },
     .check = [](SecondUserApp& app) {
       auto list = app.topAs<TWLFinancialManagementViewController>();
       ASSERT_TRUE(list);
       EXPECT_NE(list, app.firstTop) << "the list the login stood over went; the tab starts anew";
       EXPECT_EQ(list->totalAssetsLableMoney()->text(), "0.00");
       EXPECT_EQ(list->cellData().size(), 1u);
     }},
    {.screen = "shop tab and the own shop",
     .open = [](SecondUserApp& app) {
       openTab(app, kTWLBottomMenuSell);
       ASSERT_TRUE(app.tapNamed("我的微店"));
       app.settle();
     },
     .firstWords = {"演示用户的大米"},
     .asked = {"GetGoodsList"},
     // Back from the own shop to the shop screen, whose bottom menu leads home.
     .switchUser = [](SecondUserApp& app) {
       app.stack().pop(false);
       app.settle();
       app.switchTo(kSecond);
     },
     .check = [](SecondUserApp& app) {
       // The tab's stack holds the home, a new shop screen and the second person's own
       // shop: no screen the first person left there.
       EXPECT_EQ(app.stack().screens().size(), 3u);
       EXPECT_NE(app.words().find("收款演示的大米"), std::string::npos) << app.words();
     }},
    {.screen = "settings tab",
     .open = [](SecondUserApp& app) { openTab(app, kTWLBottomMenuSetting); },
     .check = [](SecondUserApp& app) {
       ASSERT_TRUE(app.topAs<TWLSettingViewController>());
       EXPECT_NE(app.top(), app.firstTop) << "the tab starts anew";
     }},
    {.screen = "farm shop tab",
     .open = [](SecondUserApp& app) { openTab(app, kTWLBottomMenuGoodFarm); },
     .check = [](SecondUserApp& app) {
       // A new page, opened for the second person: none of the first person's pages is
       // there to go back to.
       auto farm = app.topAs<TWLGoodFarmingShopViewController>();
       ASSERT_TRUE(farm);
       auto web = app.driver.find<kit::WebView>(farm->view().get());
       ASSERT_TRUE(web);
       EXPECT_FALSE(web->canGoBack());
       EXPECT_NE(farm, app.firstTop) << "the tab starts anew";
     }},
    {.screen = "older home",
     .olderHome = true,
     .open = [](SecondUserApp& app) {
       app.stack().popToRoot(false);
       app.settle();
       app.older()->navigateToPage(kTWLMainPageShowAmounts);
       app.settle();
     },
     .firstWords = {"演示用户", "13800138000", "1000.00"},
     .afterFirst = [](SecondUserApp& app) {
       EXPECT_EQ(app.older()->powerFlag(), "1");
       EXPECT_TRUE(app.older()->hasPXHVAuthority());
     },
     .asked = {"WhetherAccessToFunction", "KalvoAcctEnquiry"},
     // The second person's stock permission does not come: the first person's is gone
     // all the same.
     .switchUser = [](SecondUserApp& app) {
       app.loseForSecond("WhetherAccessToFunction");
       app.switchTo(kSecond);
     },
     .check = [](SecondUserApp& app) {
       EXPECT_EQ(app.older()->powerFlag(), "") << "the first person's upgrade flag";
       EXPECT_FALSE(app.older()->hasPXHVAuthority());
       EXPECT_NE(app.words().find("收款演示"), std::string::npos) << app.words();
     }},
    {.screen = "stock module's member data",
     .open = [](SecondUserApp& app) {
       if (!app.module) app.startStockModule();
       app.stack().popToRoot(false);
       app.settle();
       auto home = app.home();
       ASSERT_TRUE(home);
       home->navigateToPage(kTWLPagePartnerStock);
       app.advance(0.1);
       app.settle();
       ASSERT_TRUE(std::dynamic_pointer_cast<stock::JQMainSlotController>(home->presentedScreen()));
       home->dismiss(false);
       app.settle();
     },
     .afterFirst = [](SecondUserApp& app) {
       // What the first member leaves on the device: a settlement not seen yet, a search
       // kept on the search screen, and his favourites.
       auto search = stock::JQSearchWireframe().presentInViewController(*app.home(), {});
       ASSERT_TRUE(search);
       app.settle();
       ASSERT_TRUE(app.driver.type(*search->keyword(), "pfyh"));
       search->keywordChanged();
       app.advance(2);
       ASSERT_EQ(search->eventHandler()->searchResult().matchedStocks().size(), 1u);
       search->cancel();
       app.settle();
       ASSERT_EQ(stock::JQContext::current().searchScreen(), search) << "kept between visits";
       stock::jqCountSettledOrders(stock::JQPage::parseFromResponse({{"totalCount", 3}}));
       stock::JQStockDBManager& db = stock::JQContext::current().database();
       db.updateSearchTimeForStock(1, "600000");
       ASSERT_FALSE(db.findLocalFavedStockListWithPageIndex(0, 10).value_or(std::vector<stock::JQStock>{}).empty());
       ASSERT_FALSE(db.querySearchHistoryStock(10).value_or(std::vector<stock::JQStock>{}).empty());
     },
     .check = [](SecondUserApp& app) {
       const auto login = app.partner->requests("POST", "/refresh/session");
       ASSERT_EQ(login.size(), 2u);
       EXPECT_EQ(login[1].data["memberId"], kSecond.memberId);
       stock::JQStockDBManager& db = stock::JQContext::current().database();
       EXPECT_TRUE(db.findLocalFavedStockListWithPageIndex(0, 10).value_or(std::vector<stock::JQStock>{1}).empty())
           << "the first member's favourites";
       EXPECT_TRUE(db.querySearchHistoryStock(10).value_or(std::vector<stock::JQStock>{1}).empty())
           << "the first member's searches";
       EXPECT_FALSE(stock::JQContext::current().searchScreen()) << "the search screen with his keyword and result";
       kit::Defaults& defaults = app.app.runtime.defaults();
       EXPECT_FALSE(defaults.boolean("jq.settlementHasUnReaded"));
       EXPECT_EQ(defaults.integer("jq.settlementCount"), 0);
       EXPECT_EQ(defaults.integer("jq.settlementUnReadedCount"), 0);
     }},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.screen; }

class SecondUser : public ::testing::TestWithParam<Row> {};

TEST_P(SecondUser, FindsNothingOfTheFirstAndIsAskedForHimself) {
  const Row& row = GetParam();
  SecondUserApp app(row.olderHome);
  ASSERT_TRUE(app.launch());
  app.settle();
  app.signIn(kFirst);
  row.open(app);
  if (::testing::Test::HasFatalFailure()) return;
  app.firstTop = app.top();
  for (const std::string& word : row.firstWords)
    EXPECT_NE(app.words().find(word), std::string::npos) << "the first person sees " << word << "\n" << app.words();
  if (row.afterFirst) row.afterFirst(app);
  if (::testing::Test::HasFatalFailure()) return;

  const size_t since = app.app.service->requests().size();
  if (row.switchUser) {
    row.switchUser(app);
  } else {
    app.switchTo(kSecond);
  }
  if (::testing::Test::HasFatalFailure()) return;
  row.open(app);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string seen = app.words();
  for (const std::string& word : row.firstWords)
    EXPECT_EQ(seen.find(word), std::string::npos) << "the second person sees " << word << "\n" << seen;
  for (const std::string& code : row.asked) EXPECT_TRUE(app.askedFor(code, kSecond, since)) << code;
  if (row.check) row.check(app);
}

INSTANTIATE_TEST_SUITE_P(Screens, SecondUser, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return tarnwel::testing::caseName(info.param.screen);
                         });

}  // namespace
}  // namespace tarnwel::seconduser
