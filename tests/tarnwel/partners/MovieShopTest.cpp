// The movie-ticket web shop and its order screen against the scripted service: the
// first page and the pending order it shows, the query reader, the bridge schemes, the amount from
// "GetOrderMess", the tips overlay, and the order placed with the exact amount in fen.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Label.h"
#include "kit/ui/WebView.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/partners/TWLBuyMovieTicketsOrderViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLURLEncoding.h"

#include "../payment/CollectionTestSupport.h"

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using testing::Answer;

struct MovieApp : PaymentApp {
  MovieApp() { signIn("13800138000"); }
  kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }
  std::shared_ptr<TWLServiceBuyMovieTicketsViewController> openShop() {
    return open<TWLServiceBuyMovieTicketsViewController>();
  }
  void mess(const std::string& data) { service().answer("GetOrderMess", Answer::ok({{"data", data}})); }
};

// A pending order's page opens once, for the user who ordered; another user signed in
// since gets the home page, and the order is forgotten unseen.
TEST(MovieShopTest, TheFirstPageShowsAPendingOrderOnceAndKeepsANullOne) {
  struct Case {
    std::optional<std::string> stored;
    const char* owner;                 // who stored it
    std::string page;                  // after the site's address
    std::optional<std::string> after;  // what the key holds afterwards
  };
  const Case cases[] = {
      {std::nullopt, "13800138000", "/movie_home.html?utm_source=tarnwel", std::nullopt},
      {"(null)", "13800138000", "/movie_home.html?utm_source=tarnwel", "(null)"},
      {"M123", "13800138000", "/mo_Details.html?id=M123", std::nullopt},
      {"", "13800138000", "/mo_Details.html?id=", std::nullopt},  // an empty id is an id
      {"M1&x=2", "13800138000", "/mo_Details.html?id=M1%26x%3D2", std::nullopt},
      {"M123", "13900139000", "/movie_home.html?utm_source=tarnwel", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("none") + " of " + c.owner);
    MovieApp app;
    if (c.stored) {
      app.defaults().setString(kTWLBuyMovieTicketsOrderIdKey, *c.stored);
      app.defaults().setString(kTWLBuyMovieTicketsOrderUserKey, c.owner);
    }
    auto shop = app.openShop();
    ASSERT_FALSE(shop->webView()->loads().empty());
    EXPECT_EQ(shop->webView()->loads()[0].request.url, twlMovieSiteUrl() + c.page);
    EXPECT_EQ(app.defaults().has(kTWLBuyMovieTicketsOrderIdKey), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(app.defaults().string(kTWLBuyMovieTicketsOrderIdKey), *c.after);
    }
  }
}

// The query reader: the value under "jsonStr" (the last pair of that key), as JSON;
// pieces are not decoded; a pair without "=" is passed over.
TEST(MovieShopTest, JsonToDictionaryReadsTheJsonStrPair) {
  struct Case {
    const char* query;
    const char* result;  // the JSON's text; nullptr: nothing
  } cases[] = {
      {R"(a=1&jsonStr={"id":"M1","n":[2]})", R"({"id":"M1","n":[2]})"},
      {R"(jsonStr=[1]&jsonStr=[2])", "[2]"},
      {R"(flag&jsonStr="x"=y)", R"("x")"},
      {"jsonStr=%7B%7D", nullptr},
      {"jsonStr=", nullptr},
      {"a=1&b", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<nlohmann::json> read = URLEncoding::jsonToDictionary(c.query);
    EXPECT_EQ(read ? std::optional<std::string>(read->dump()) : std::nullopt,
              c.result ? std::optional<std::string>(c.result) : std::nullopt)
        << c.query;
  }
  EXPECT_EQ(URLEncoding::URLEncodedString("a b!*'();:@&=+$,/?%#[]~中"),
            "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~%E4%B8%AD");
  EXPECT_EQ(URLEncoding::URLDecodedString("M%31%32%33%E4%B8%AD"), "M123中");
  EXPECT_EQ(URLEncoding::URLDecodedString("%FF"), std::nullopt);
}

TEST(MovieShopTest, BridgeSchemesAreAnsweredAndNotLoaded) {
  MovieApp app;
  auto shop = app.openShop();
  auto& web = *shop->webView();
  EXPECT_FALSE(web.navigate("fetchuserinfo://get"));
  ASSERT_EQ(web.evaluatedScripts().size(), 1u);
  EXPECT_EQ(web.evaluatedScripts()[0], "tarnwelCallback(13800138000)");

  struct Case {
    std::string url;
    std::string orderId;
  };
  const Case cases[] = {
      {"orderpay://pay?orderId=M123&amount=35", "M123"},
      {"orderpay://pay?orderId=M%31%32%33&amount=35", "M123"},
      // An escaped "&" stays in the id: the query is cut before it is decoded.
      {"orderpay://pay?orderId=A%26B&amount=1", "A&B"},
      // An empty id is asked for as it is.
      {"orderpay://pay?orderId=&amount=1", ""},
  };
  for (const auto& c : cases) {
    app.service().hold(true);
    EXPECT_FALSE(web.navigate(c.url));
    app.flush();
    ASSERT_FALSE(app.sent("GetOrderMess").empty());
    EXPECT_EQ(app.sent("GetOrderMess").back().field("oldOrderId"), c.orderId) << c.url;
    app.service().hold(false);
    app.service().releaseAll();
    app.flush();
  }
  // A call naming no order at all is told.
  const size_t asked = app.sent("GetOrderMess").size();
  EXPECT_FALSE(web.navigate("orderpay://pay"));
  app.flush();
  EXPECT_EQ(app.sent("GetOrderMess").size(), asked);
  EXPECT_EQ(app.driver().toastText(), "订单信息有误");
  // An ordinary page loads, whatever its query.
  EXPECT_TRUE(web.navigate(twlMovieSiteUrl() + "/seats.html?id=5"));
}

TEST(MovieShopTest, TheOrderScreenOpensOnlyWithTheLastRecordsAmount) {
  MovieApp app;
  auto shop = app.openShop();
  auto& web = *shop->webView();
  app.mess(R"({"resultBean":[{"amount":"10.00"},{"amount":"35.50"}]})");
  web.navigate("orderpay://pay?orderId=M000001&amount=35.50");
  app.flush();
  auto order = app.top<TWLBuyMovieTicketsOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->amount(), "35.50");
  EXPECT_EQ(order->orderId(), "M000001");
  app.stack->pop(false);
  app.flush();

  struct Case {
    Answer answer;
    std::string toast;
  };
  const Case cases[] = {
      {Answer::ok({{"data", R"({"resultBean":[]})"}}), "未查询到订单金额，请稍后重试"},
      {Answer::ok({{"data", R"({"resultBean":[{"orderId":"M1"}]})"}}), "未查询到订单金额，请稍后重试"},
      {Answer::ok({{"data", "not json"}}), "未查询到订单金额，请稍后重试"},
      {Answer::code("2001", "订单不存在"), "订单不存在"},
  };
  for (const auto& c : cases) {
    app.advance(4);
    app.service().answer("GetOrderMess", c.answer);
    web.navigate("orderpay://pay?orderId=M9&amount=1");
    app.flush();
    EXPECT_EQ(app.driver().toastText(), c.toast);
    EXPECT_EQ(app.top<TWLServiceBuyMovieTicketsViewController>(), shop);
  }
}

TEST(MovieShopTest, TheTipsOverlayStaysUntilItsButtonIsTappedOnce) {
  MovieApp app;
  auto shop = app.openShop();
  ASSERT_TRUE(shop->firstView());
  app.stack->pop(false);
  app.flush();
  shop = app.openShop();
  ASSERT_TRUE(shop->firstView()) << "leaving with the overlay up does not dismiss it";
  ASSERT_TRUE(app.driver().tapText("我知道了！"));
  EXPECT_FALSE(shop->firstView());
  EXPECT_EQ(app.defaults().string(kTWLBMTFirstViewKey), "buyMovieTicketsFirstView");
  app.stack->pop(false);
  app.flush();
  EXPECT_FALSE(app.openShop()->firstView());
}

TEST(MovieShopTest, AFailedLoadToastsUnlessItWasCancelled) {
  MovieApp app;
  auto shop = app.openShop();
  auto& web = *shop->webView();
  web.navigate(twlMovieSiteUrl() + "/seats.html");
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "") << "the first load was cancelled";
  web.failLoad(-1004, "无法连接服务器");
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "无法连接服务器");
}

TEST(MovieOrderTest, TheOrderAsksForTheWholeYuanAndStoresThePartnerOrder) {
  struct Case {
    std::string amount;
    std::string shown;
    std::string fen;  // "" : comes to no money, refused with a toast, nothing sent
  };
  const Case cases[] = {
      {"35.5", "35.50", "3500"}, {"70", "70.00", "7000"},   {"1.239", "1.24", "100"}, {"0.99", "0.99", ""},
      {"0", "0.00", ""},         {"-5", "-5.00", ""},       {"abc", "0.00", ""},      {"", "0.00", ""},
  };
  for (const auto& c : cases) {
    MovieApp app;
    auto order = app.open<TWLBuyMovieTicketsOrderViewController>([&](auto& s) {
      s.setAmount(c.amount);
      s.setOrderId("M000001");
    });
    EXPECT_TRUE(app.driver().findText(c.shown)) << c.amount;
    order->confirmPay();
    app.flush();
    EXPECT_TRUE(app.sent("RequestOrder").empty()) << "no pay tool chosen";
    ASSERT_TRUE(app.driver().tap(*order->cardPayButton()));
    app.service().hold(true);
    order->confirmPay();
    app.flush();
    if (c.fen.empty()) {
      EXPECT_TRUE(app.sent("RequestOrder").empty()) << c.amount;
      EXPECT_EQ(app.driver().toastText(), TWLBuyMovieTicketsOrderViewController::kBadAmount);
      continue;
    }
    ASSERT_EQ(app.sent("RequestOrder").size(), 1u) << c.amount;
    const auto sent = app.sent("RequestOrder")[0];
    EXPECT_EQ(sent.field("merchantId"), "0002000034");
    EXPECT_EQ(sent.field("orderAmt"), c.fen);
    EXPECT_EQ(sent.field("orderDesc"), c.fen + "|13800138000|M000001");
    EXPECT_EQ(sent.field("orderRemark"), "13800138000");
    EXPECT_EQ(sent.field("payTool"), "01");
    EXPECT_EQ(app.defaults().string(kTWLBuyMovieTicketsOrderIdKey), "M000001");
  }
}

TEST(MovieOrderTest, ARefusedOrderToastsAndTheBalanceChoiceIsKept) {
  MovieApp app;
  auto order = app.open<TWLBuyMovieTicketsOrderViewController>([](auto& s) {
    s.setAmount("35.50");
    s.setOrderId("M000001");
  });
  // Grey until a pay tool is chosen, then blue; the white title reads on both.
  EXPECT_EQ(testing::backgroundOf(*order->nextStepButton()), testing::pixelOf(kTWLFormGrey));
  ASSERT_TRUE(app.driver().tap(*order->accountPayButton()));
  ASSERT_TRUE(app.driver().tap(*order->cardPayButton()));
  ASSERT_TRUE(app.driver().tap(*order->accountPayButton()));
  EXPECT_EQ(order->payType(), "02");
  EXPECT_TRUE(order->nextStepButton()->isSelected());
  EXPECT_EQ(testing::backgroundOf(*order->nextStepButton()), testing::pixelOf(kit::Color::rgb(100, 192, 252)));
  app.service().answer("RequestOrder", Answer::code("2004", "交易金额与订单金额不符"));
  order->confirmPay();
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "交易金额与订单金额不符");
  EXPECT_EQ(app.top<TWLBuyMovieTicketsOrderViewController>(), order);
  EXPECT_EQ(app.sent("RequestOrder")[0].field("payTool"), "02");
}

}  // namespace
}  // namespace tarnwel
