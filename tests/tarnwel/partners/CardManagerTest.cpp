// The credit-card manager web app against the scripted service: the token and the page
// address, the page's bridge messages, the card lookups that open the repayment or the
// add-card scene, and a page that fails to load (also one the partner's site itself
// answers with 404, fetched by the page host).
#include "kit/testing/PageHost.h"
#include "kit/ui/WebView.h"
#include "sim/partnerweb/PartnerWebSite.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_AddCard.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Repayment.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/partners/TWLServiceCreditCardManagementViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/tools/TWLTool.h"

#include "../payment/CollectionTestSupport.h"

#include <cstdlib>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using testing::Answer;

constexpr const char* kCmtFetch = "cordova.require('cordova/exec').nativeFetchMessages()";
constexpr const char* kCmtCard = R"({"cardNumber":"6225 8800 1234 5678","cardName":"李 四","bank":"CMB"})";

struct CardManagerApp : PaymentApp {
  CardManagerApp() {
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"customerId", "C100"}, {"realName", "演示 用户"}});
    TWLTool::hasLogin(true);
  }
  // Opens the screen with the token answered.
  std::shared_ptr<TWLServiceCreditCardManagementViewController> openWithToken(const std::string& token = "tok") {
    service().answer("GetCreditManagerToken", Answer::ok({{"data", R"({"accessToken":")" + token + R"("})"}}));
    auto screen = open<TWLServiceCreditCardManagementViewController>();
    flush();
    return screen;
  }
  // The page queues its bridge messages and signals on the gap scheme.
  bool signal(TWLServiceCreditCardManagementViewController& screen, const std::string& queue) {
    screen.webView()->setScriptResult(kCmtFetch, queue);
    bool loaded = screen.webView()->navigate("gap://ready");
    flush();
    return loaded;
  }
  static std::string handOver(const std::string& record) {
    return R"([["cb1","CardManager","loadOrderInterface",[)" + record + "]]]";
  }
};

TEST(CardManagerTest, TheTokenLoadsThePageOnceWithEachValueEncodedOnItsOwn) {
  CardManagerApp app;
  auto screen = app.openWithToken("ab+c/d==");
  ASSERT_EQ(app.sent("GetCreditManagerToken").size(), 1u);
  const auto sent = app.sent("GetCreditManagerToken")[0];
  EXPECT_EQ(sent.field("appId"), "3f9c0d7e1b2a64c8f5e0d3b7a91c6e42");
  EXPECT_EQ(sent.field("grantType"), "client_credential");
  EXPECT_EQ(sent.field("secret"), "bremsol");
  EXPECT_EQ(screen->accessToken(), "ab+c/d==");
  // One load of the page: no probe fetches it beforehand.
  ASSERT_EQ(screen->webView()->loads().size(), 1u);
  const kit::UrlRequest& request = screen->webView()->loads()[0].request;
  EXPECT_EQ(request.url, twlCreditManagerSiteUrl() +
                             "/credtitCardButler/h5/index?appId=3f9c0d7e1b2a64c8f5e0d3b7a91c6e42"
                             "&accessToken=ab%2Bc%2Fd%3D%3D&openId=C100&userName=%E6%BC%94%E7%A4%BA%20%E7%94%A8%E6%88%B7");
  EXPECT_EQ(request.cachePolicy, kit::CachePolicy::ReloadIgnoringLocalAndRemoteCache);
  EXPECT_TRUE(screen->webView()->frame().origin.y == 0) << "the page covers the top bar";
  // Links within the web app load as they are, once each.
  EXPECT_TRUE(screen->webView()->navigate(twlCreditManagerSiteUrl() + "/credtitCardButler/h5/card?id=1"));
  EXPECT_EQ(screen->webView()->loads().size(), 2u);
}

TEST(CardManagerTest, AFailedTokenToastsAndLeaves) {
  struct Case {
    Answer answer;
    std::string toast;
    bool offline = false;  // the token request never goes out
  };
  const Case cases[] = {
      {Answer::code("9990", "系统繁忙，请稍后再试"), "系统繁忙，请稍后再试"},
      {Answer::failure(), ""},  // the request layer reports it; the blank screen still goes
      {Answer::failure(), "", true},  // the network alert tells it; the blank screen goes
  };
  for (const auto& c : cases) {
    CardManagerApp app;
    app.service().answer("GetCreditManagerToken", c.answer);
    if (c.offline) app.app.app.network->setStatus(kit::ReachabilityStatus::None);
    auto screen = app.open<TWLServiceCreditCardManagementViewController>();
    app.flush();
    if (!c.toast.empty()) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
    }
    EXPECT_TRUE(screen->webView()->loads().empty());
    EXPECT_EQ(app.sent("GetCreditManagerToken").size(), c.offline ? 0u : 1u);
    if (c.offline) {
      ASSERT_FALSE(app.app.app.alerts->shown.empty());
      EXPECT_EQ(app.app.app.alerts->shown.back().message, "请检查您的网络是否可用，然后重试！");
    }
    app.advance(0.7);
    EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
    app.advance(0.2);
    EXPECT_NE(app.top<TWLServiceCreditCardManagementViewController>(), screen) << c.toast;
  }
}

// A successful token answer that carries no token is no failure of the service's: the
// page is loaded with an empty token and the web app answers for it; the screen stays.
TEST(CardManagerTest, ASuccessfulTokenAnswerWithoutATokenLoadsThePageWithAnEmptyToken) {
  for (const char* data : {R"({"token":"x"})", "not json"}) {
    SCOPED_TRACE(data);
    CardManagerApp app;
    app.service().answer("GetCreditManagerToken", Answer::ok({{"data", data}}));
    auto screen = app.open<TWLServiceCreditCardManagementViewController>();
    app.flush();
    EXPECT_EQ(app.driver().toastText(), "");
    ASSERT_EQ(screen->webView()->loads().size(), 1u);
    EXPECT_NE(screen->webView()->loads()[0].request.url.find("&accessToken=&openId=C100"), std::string::npos)
        << screen->webView()->loads()[0].request.url;
    app.advance(1);
    EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
  }
}

TEST(CardManagerTest, OnlyTheFirstBridgeMessageIsActedUpon) {
  CardManagerApp app;
  auto screen = app.openWithToken();
  app.service().hold(true);
  // A card hand-over followed by a close: only the hand-over happens.
  EXPECT_FALSE(app.signal(*screen, R"([["cb1","CardManager","loadOrderInterface",[)" + std::string(kCmtCard) +
                                       R"(]],["cb2","CardManager","backToParentInterface",[]]])"));
  ASSERT_EQ(app.sent("GetCreditCardInfo").size(), 1u);
  EXPECT_EQ(app.sent("GetCreditCardInfo")[0].field("cardNo"), "6225 8800 1234 5678");
  EXPECT_EQ(app.sent("GetCreditCardInfo")[0].field("userName"), "李 四");
  EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
  EXPECT_EQ(screen->webView()->loads().size(), 1u) << "a gap signal is never loaded";

  // Unknown actions, broken queues and records without a card number do nothing.
  for (const std::string queue : {R"([["cb","CardManager","somethingElse",[]]])", "[]", "not json",
                                  R"([["cb","CardManager","loadOrderInterface",[{"cardName":"x"}]]])",
                                  R"([["cb","CardManager","loadOrderInterface",[]]])"}) {
    EXPECT_FALSE(app.signal(*screen, queue));
    EXPECT_EQ(app.sent("GetCreditCardInfo").size(), 1u) << queue;
    EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen) << queue;
  }
  EXPECT_FALSE(app.signal(*screen, R"([["cb","CardManager","backToParentInterface",[]]])"));
  app.advance(1);
  EXPECT_NE(app.top<TWLServiceCreditCardManagementViewController>(), screen) << "返回 closes the web app";
}

TEST(CardManagerTest, AKnownCardOpensTheRepaymentSceneWithoutBlanks) {
  struct Case {
    Dictionary bankReply;
    std::map<std::string, std::string> cardInfo;
  };
  const Case cases[] = {
      {{{"bankName", "招商银行"}, {"bankId", "0308"}},
       {{"bankName", "招商银行"}, {"bankId", "0308"}, {"issUsers", "0308"}, {"cardNo", "6225880012345678"},
        {"cardHolderName", "李四"}}},
      {{{"bankName", "招商银行"}}, {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}, {"cardHolderName", "李四"}}},
  };
  for (const auto& c : cases) {
    CardManagerApp app;
    auto screen = app.openWithToken();
    app.service().answer("GetCreditCardInfo", Answer::ok({{"cardNo", "6225 8800 1234 5678"}, {"userName", "李 四"}}));
    app.service().answer("QueryCreditInfo", Answer::ok(c.bankReply));
    app.signal(*screen, CardManagerApp::handOver(kCmtCard));
    ASSERT_EQ(app.sent("QueryCreditInfo").size(), 1u);
    const auto query = app.sent("QueryCreditInfo")[0];
    EXPECT_EQ(query.field("accountNo"), "6225 8800 1234 5678") << "as received";
    EXPECT_EQ(query.field("realName"), "李四");
    EXPECT_EQ(query.field("mobileNo"), "13800138000");
    app.advance(1);
    auto repay = app.top<TWLCreditCardRepayment_Scene_Repayment>();
    ASSERT_TRUE(repay);
    EXPECT_EQ(repay->cardInfo(), c.cardInfo);
    EXPECT_EQ(repay->creditCardRepaymentSource, 1);
    EXPECT_EQ(nlohmann::json::parse(repay->creditCardInfoFromManagement), nlohmann::json::parse(kCmtCard));
    app.stack->pop(false);
    app.flush();
    EXPECT_EQ(screen->webView()->loads().size(), 1u) << "coming back reloads nothing";
  }
}

// The web app hands over its whole record: the amount to repay opens the amount screen,
// and when the card number the order screen shows (masked) ends with the web app's
// number for the card, the web app's order number goes to the service beside the new
// order before the card payment; otherwise the order is paid without telling.
TEST(CardManagerTest, TheHandedOverAmountIsPaidAndARecordWhoseNumberEndsTheShownOneIsTold) {
  struct Case {
    const char* record;
    int64_t fen;
    bool told;
  };
  const Case cases[] = {
      {R"({"cardNumber":"5678","cardName":"李 四","paymentMoney":"12.50","orderId":"CM0001"})", 1200, true},
      {R"({"cardNumber":"622588******5678","cardName":"李 四","paymentMoney":35,"orderId":"CM0002"})", 3500, true},
      {R"({"cardNumber":"5678","cardName":"李 四","paymentMoney":"12"})", 1200, true},
      // The full number does not end the masked one shown; nor does another card's.
      {R"({"cardNumber":"6225 8800 1234 5678","cardName":"李 四","paymentMoney":"12","orderId":"CM0003"})", 1200,
       false},
      {R"({"cardNumber":"4321","cardName":"李 四","paymentMoney":"12","orderId":"CM0004"})", 1200, false},
  };
  class CardPaid final : public kit::Screen {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    CardManagerApp app;
    std::optional<TWLModelOrder> paid;
    TWLScreenRegistry::current().add(kTWLScreenSwipingCard, [&paid](std::string, std::optional<TWLModelOrder> order) {
      paid = std::move(order);
      return std::make_shared<CardPaid>();
    });
    auto screen = app.openWithToken();
    app.service().answer("GetCreditCardInfo", Answer::ok({{"cardNo", "6225 8800 1234 5678"}, {"userName", "李 四"}}));
    app.service().answer("QueryCreditInfo", Answer::ok({{"bankName", "招商银行"}, {"bankId", "308"}}));
    nlohmann::json tiers = nlohmann::json::array();
    for (const char* name : {"即时还款", "随心还款"})
      tiers.push_back({{"name", name}, {"cardHolder", "0"}, {"limitNum2", "50000"}, {"checkLimit", "5000"},
                       {"merchantId", "0002000001"}, {"productId", "0000000001"}});
    app.service().answer("GetRepaymentFees", Answer::ok({{"data", nlohmann::json{{"resultBean", tiers}}.dump()}}));
    app.signal(*screen, CardManagerApp::handOver(c.record));
    app.advance(1);
    auto amount = app.top<TWLCreditCardRepayment_Scene_Repayment>();
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->amountField()->money(), c.fen);

    const std::string fen = std::to_string(c.fen);
    app.service().answer("RequestOrder", Answer::ok({{"orderId", "O900"}, {"orderAmt", fen}, {"realAmt", fen},
                                                     {"merchantId", "0002000001"}, {"productId", "0000000001"}}));
    app.service().answer("SendCreditManagerOrderId", Answer::ok());
    amount->payTypeClicked(1);
    amount->confirmClicked();
    app.advance(1);
    ASSERT_EQ(app.sent("RequestOrder").size(), 1u);
    EXPECT_EQ(app.sent("RequestOrder")[0].field("orderAmt"), fen);
    auto order = app.top<TWLServiceCreditCardOrderViewController>();
    ASSERT_TRUE(order);
    order->confirmPay();
    app.advance(1);
    const auto told = app.sent("SendCreditManagerOrderId");
    ASSERT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told) {
      const nlohmann::json record = nlohmann::json::parse(c.record);
      EXPECT_EQ(told[0].field("oldOrderId"), record.value("orderId", ""));
      EXPECT_EQ(told[0].field("payNo"), record.value("cardNumber", ""));
      EXPECT_EQ(told[0].field("orderId"), "O900");
      EXPECT_EQ(told[0].field("paymentMoney"), fen);
    }
    ASSERT_TRUE(app.top<CardPaid>()) << "the card payment opens";
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->orderId(), "O900");
  }
}

// Every refusal of the card lookup goes on to add the card; a lost reply is no refusal
// and is told, the page staying.
TEST(CardManagerTest, EveryRefusedCardLookupOpensAddCardAndALostReplyToasts) {
  struct Case {
    Answer cardAnswer;
    std::optional<Answer> bankAnswer;
    bool addCard;
    std::string toast;
  };
  const Case cases[] = {
      {Answer::code("2005", "无法识别的银行卡"), std::nullopt, true, ""},
      {Answer::code("9990", "系统繁忙，请稍后再试"), std::nullopt, true, ""},
      {Answer::code("1001", "卡号格式错误"), std::nullopt, true, ""},
      {Answer::failure(), std::nullopt, false, "网络异常，请稍后重试！"},
      {Answer::ok({{"cardNo", "6225880012345678"}}), std::nullopt, false, "信用卡信息不完整"},
      {Answer::ok({{"cardNo", "6225880012345678"}, {"userName", "李四"}}), Answer::code("2005", "查询失败"), false,
       "查询失败"},
  };
  for (const auto& c : cases) {
    CardManagerApp app;
    auto screen = app.openWithToken();
    app.service().answer("GetCreditCardInfo", c.cardAnswer);
    if (c.bankAnswer) app.service().answer("QueryCreditInfo", *c.bankAnswer);
    app.signal(*screen, CardManagerApp::handOver(kCmtCard));
    app.advance(1);
    if (c.addCard) {
      auto add = app.top<TWLCreditCardRepayment_Scene_AddCard>();
      ASSERT_TRUE(add);
      EXPECT_EQ(add->creditCardRepaymentSource, 1);
      EXPECT_EQ(nlohmann::json::parse(add->creditCardInfoFromManagement), nlohmann::json::parse(kCmtCard));
      EXPECT_TRUE(app.sent("QueryCreditInfo").empty());
      continue;
    }
    EXPECT_EQ(app.driver().toastText(), c.toast);
    EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen) << c.toast;
  }
}

TEST(CardManagerTest, AFailedLoadToastsAndLeavesTwoSecondsLaterUnlessCancelled) {
  CardManagerApp app;
  auto screen = app.openWithToken();
  auto& web = *screen->webView();
  web.navigate(twlCreditManagerSiteUrl() + "/credtitCardButler/h5/card?id=1");
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "") << "the first page's load was cancelled, not failed";
  ASSERT_TRUE(web.failLoad(404, "Not Found"));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), kTWLCreditManagerNetworkError);
  app.advance(1.9);
  EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
  app.advance(0.2);
  EXPECT_NE(app.top<TWLServiceCreditCardManagementViewController>(), screen);
}

// A load the site had answered (the connection dropped while the page came) is only
// logged: the screen stays with what it shows.
TEST(CardManagerTest, ALoadErrorAfterTheSiteAnsweredIsOnlyLogged) {
  CardManagerApp app;
  auto screen = app.openWithToken();
  ASSERT_TRUE(screen->webView()->failLoad(-1005, "The network connection was lost."));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "");
  app.advance(2.1);
  EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
}

// An environment variable set while it lives (the configuration reads TARNWEL_ overrides
// when the runtime starts).
struct CmtEnvironment {
  CmtEnvironment(const char* name, const std::string& value) : name(name) { ::setenv(name, value.c_str(), 1); }
  ~CmtEnvironment() { ::unsetenv(name); }
  const char* name;
};

// Lets the page host fetch what the web views load until nothing is left to do.
void cmtServe(PaymentApp& app, kit::PageHost& host) {
  for (int round = 0; round < 50; ++round) {
    app.flush();
    const bool started = host.pump();
    if (host.busy()) kit::Runtime::current().runLoop().runUntil([&host] { return !host.busy(); }, std::chrono::seconds(10));
    else if (!started) return;
  }
}

TEST(CardManagerTest, APageTheSiteAnswersWith404ToastsAndLeavesTwoSecondsLater) {
  sim::PartnerWebSite site(sim::PartnerOrderBook{});
  ASSERT_TRUE(site.start());
  CmtEnvironment siteUrl("TARNWEL_PARTNERWEB_CARDMANAGERURL", site.cardManagerUrl() + "/gone");
  CardManagerApp app;
  kit::PageHost host(app.driver());
  auto screen = app.openWithToken();
  ASSERT_FALSE(screen->webView()->loads().empty());
  EXPECT_EQ(screen->webView()->loads().back().request.url.rfind(site.cardManagerUrl() + "/gone/credtitCardButler/h5/index?", 0), 0u);
  cmtServe(app, host);
  EXPECT_FALSE(screen->webView()->isLoading());
  EXPECT_EQ(app.driver().toastText(), kTWLCreditManagerNetworkError);
  app.advance(1.9);
  EXPECT_EQ(app.top<TWLServiceCreditCardManagementViewController>(), screen);
  app.advance(0.2);
  EXPECT_NE(app.top<TWLServiceCreditCardManagementViewController>(), screen);
  // The page host goes before the site (the reverse order of their making), so the site
  // does not wait out the connection the host kept open.
}

}  // namespace
}  // namespace tarnwel
