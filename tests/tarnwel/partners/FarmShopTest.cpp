// The farm-produce mall and its order screen against the scripted service: the guide
// page first (a pending movie order is left to the movie shop), the sign-in handed only
// to the mall's own pages and what it deciphers to, the order figures from
// "GetFarmerOrder", the history-first back button, and the order's nine remark fields.
#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Runtime.h"
#include "kit/ui/WebView.h"
#include "tarnwel/partners/TWLGoodFarmingShopOrderViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/tools/ThreeDes.h"

#include "../payment/CollectionTestSupport.h"

#include <optional>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using testing::Answer;

// Each test builds its own phone with a user already signed in, opens the shop or the order screen
// on it, then drives the web view and reads what the scripted service was sent. Requests, screens
// and toasts are looked at only after flush(), and advance() moves the clock where a step needs
// time. The user's number set here comes back later in the sign-in text and in the order's fields.
struct FarmApp : PaymentApp {
  FarmApp() { signIn("13800138000"); }
  kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }
};

// The stored text decides the first page: "M123" opens the movie detail page and its key is gone
// afterwards, while the text "(null)" counts as no order, so the guide opens and the key stays.
TEST(FarmShopTest, APendingMovieOrderComesFirstAndIsTaken) {
  struct Case {
    std::optional<std::string> stored;
    bool movieFirst;
    bool kept;
  };
  const Case cases[] = {{std::nullopt, false, false}, {"M123", true, false}, {"(null)", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("none"));
    FarmApp app;
    if (c.stored) twlKeepPendingMovieOrder(*c.stored);
    auto shop = app.open<TWLGoodFarmingShopViewController>();
    auto& web = *shop->webView();
    ASSERT_EQ(web.loads().size(), 1u);
    EXPECT_EQ(web.loads()[0].request.url,
              c.movieFirst ? twlMovieDetailUrl("M123") : twlMallSiteUrl() + "/membervx/guide.jsp");
    // Read after the shop has opened, because opening is what removes the key.
    EXPECT_EQ(app.defaults().has(kTWLBuyMovieTicketsOrderIdKey), c.kept);
  }
}

TEST(FarmShopTest, TheGuideComesFirstAndOnlyMallPagesGetTheSignIn) {
  FarmApp app;
  auto shop = app.open<TWLGoodFarmingShopViewController>();
  auto& web = *shop->webView();
  ASSERT_EQ(web.loads().size(), 1u);
  EXPECT_EQ(web.loads()[0].request.url, twlMallSiteUrl() + "/membervx/guide.jsp");

  // The sign-in script is evaluated when a page finishes loading, so there is none to read before
  // this call.
  web.finishLoad();
  ASSERT_EQ(web.evaluatedScripts().size(), 1u);
  const std::string script = web.evaluatedScripts()[0];
  // vxlogin('cipher','digest'): the cipher carries no bare "+", "/" or "="; it deciphers to
  // the login text whose digest with the salt is the second argument.
  ASSERT_TRUE(script.starts_with("vxlogin('") && script.ends_with("')"));
  // The opening vxlogin(' is 9 characters and the closing ') is 2, hence 11 in all. For
  // vxlogin('ab','cd'), 18 characters long, inner is the 7 characters ab','cd; split is 2 and the
  // digest starts at 5, past the three-character separator.
  const std::string inner = script.substr(9, script.size() - 11);
  const size_t split = inner.find("','");
  ASSERT_NE(split, std::string::npos);
  const std::string cipher = inner.substr(0, split), digest = inner.substr(split + 3);
  EXPECT_EQ(cipher.find_first_of("+/="), std::string::npos);
  // The wrappings come off in reverse order: percent escapes first, which gives back the Base64
  // text, and then the cipher.
  std::optional<std::string> base64 = kit::percentDecode(cipher);
  ASSERT_TRUE(base64);
  std::optional<std::string> json = DES3Util::decrypt(*base64);
  ASSERT_TRUE(json);
  auto fields = nlohmann::json::parse(*json);
  EXPECT_EQ(fields.value("O_EXTSTRING", ""), "13800138000");
  EXPECT_EQ(fields.value("O_USERID", ""), "C1");
  EXPECT_EQ(fields.value("P_BRDID", ""), "00000001");
  // The digest is taken over the deciphered text itself. Dumping the parsed fields again could
  // change key order or spacing, and with them the digest.
  EXPECT_EQ(digest, ThreeDes::md5(*json + "qelmorasal"));

  struct Case {
    std::string url;
    bool signedIn;
  };
  // The third address begins with the mall's address as text and the last one contains it in its
  // query, so neither a prefix comparison nor a substring search would tell these pages apart from
  // the mall's own.
  const Case cases[] = {
      {twlMallSiteUrl() + "/membervx/pro_list.jsp", true},
      {twlMovieSiteUrl() + "/movie_home.html?utm_source=tarnwel", false},
      {twlMallSiteUrl() + "0/membervx/guide.jsp", false},  // another port
      {"http://evil.example/?" + twlMallSiteUrl(), false},
  };
  for (const auto& c : cases) {
    // Scripts pile up over the life of the web view, so each case compares the growth and not the
    // total. A mall page adds one more even though the guide already had its sign-in.
    const size_t before = web.evaluatedScripts().size();
    web.navigate(c.url);
    web.finishLoad();
    EXPECT_EQ(web.evaluatedScripts().size(), before + (c.signedIn ? 1 : 0)) << c.url;
  }
}

// One order is followed from the page's call to the card screen, then a failed lookup, then the
// way back. The steps build on each other: the guide loaded at the start is the page that the back
// button must find at the end.
TEST(FarmShopTest, AnOrderOpensWithItsFiguresAndBackWalksTheHistoryFirst) {
  FarmApp app;
  auto shop = app.open<TWLGoodFarmingShopViewController>();
  auto& web = *shop->webView();
  web.finishLoad();
  app.service().answer("GetFarmerOrder", Answer::ok({{"data", R"({"REAL_AMOUNT":"12345","RECIVEMOBILENO":"13800138000",)"
                                                              R"("RECIVEADDS":"科技园路1号 A|B座","O_RECIVENAME":"张|三",)"
                                                              R"("NX_PROMOTION":"0","NX_NOPROMOTION":"123.45","NX_FREIGHT":"null"})"}}));
  // False means the web view did not load the address. Its amount=12 is not what the order shows:
  // the screen takes 12345 fen from the reply and shows 123.45.
  EXPECT_FALSE(web.navigate("orderpay://buy?orderId=F77&amount=12"));
  app.flush();
  ASSERT_EQ(app.sent("GetFarmerOrder").size(), 1u);
  EXPECT_EQ(app.sent("GetFarmerOrder")[0].field("oldOrderId"), "F77");
  auto order = app.top<TWLTWLGoodFarmingShopOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_TRUE(app.driver().findText("123.45"));
  EXPECT_EQ(order->orderId(), "F77");

  // A pay tool has to be chosen before confirmPay().
  ASSERT_TRUE(app.driver().tap(*order->cardPayButton()));
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "O77"}, {"orderAmt", "12345"}, {"realAmt", "12345"}}));
  // With replies held, the request and the stored order id can be checked before the answer moves
  // the app on to the card screen.
  app.service().hold(true);
  order->confirmPay();
  app.flush();
  ASSERT_EQ(app.sent("RequestOrder").size(), 1u);
  const auto sent = app.sent("RequestOrder")[0];
  EXPECT_EQ(sent.field("merchantId"), "0002000040");
  EXPECT_EQ(sent.field("orderAmt"), "12345");
  EXPECT_EQ(sent.field("orderDesc"), "13800138000");
  // A bar separates the fields, so the bars inside the name and the address become full-width
  // ones; left alone they would make eleven fields out of nine. The freight given as the text
  // "null" is sent as 0.
  EXPECT_EQ(sent.field("orderRemark"), "12345|13800138000|F77|张｜三|科技园路1号 A｜B座|12345|123.45|0|0");
  EXPECT_EQ(app.defaults().string(kTWLBuyVossanGoodsOrderIdKey), "F77");
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  // The card payment carries the shop's flag and the page mark both shops give it.
  auto pay = app.top<TWLSwipingCardViewController>();
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->strFlag(), "BuyVossanGoods");
  EXPECT_EQ(pay->toNextPageMarkStr(), "BuyMovieTickets");
  // Takes the card and order screens off, so that the next call starts from the shop.
  app.stack->popTo(*shop, false);
  app.flush();

  // A reply without an amount opens nothing.
  app.advance(4);
  app.service().answer("GetFarmerOrder", Answer::ok({{"data", R"({"RECIVEADDS":"x"})"}}));
  // The amount=1 in the address does not stand in for the one missing from the reply.
  web.navigate("orderpay://buy?orderId=F78&amount=1");
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "未查询到订单金额，请稍后重试");
  EXPECT_EQ(app.top<TWLGoodFarmingShopViewController>(), shop);

  // Back steps through the pages first, then leaves.
  web.navigate(twlMallSiteUrl() + "/membervx/pro_list.jsp");
  web.finishLoad();
  shop->backToParent();
  // The two orderpay calls left no entry in the history, so one step back from the product list
  // reaches the guide.
  EXPECT_EQ(web.request().url, twlMallSiteUrl() + "/membervx/guide.jsp");
  web.finishLoad();
  shop->backToParent();
  app.flush();
  app.advance(1);
  // The guide was the first page, so with no page left to go back to, the second call closes the
  // shop.
  EXPECT_NE(app.top<TWLGoodFarmingShopViewController>(), shop);
}

// Every request is filtered: its query's last value is noted; an "orderpay" call asks
// for its order, an empty id as it is; a call naming no order at all is told.
TEST(FarmShopTest, TheRequestFilterNotesEveryQueryAndAsksForEachNamedOrder) {
  FarmApp app;
  auto shop = app.open<TWLGoodFarmingShopViewController>();
  auto& web = *shop->webView();
  web.finishLoad();
  // Held replies keep an order screen from opening between cases, so the shop stays on top
  // throughout.
  app.service().hold(true);
  struct Case {
    std::string url;
    bool loads;
    const char* amount;
    std::optional<std::string> asked;  // oldOrderId sent; none: nothing sent
  };
  // The noted amount is the last value of the query whatever its key, and it is decoded: page=%32
  // gives "2", and orderId=F79 alone gives "F79". An address without a query clears it to "".
  const std::vector<Case> cases = {
      {twlMallSiteUrl() + "/membervx/pro_list.jsp?type=1&page=%32", true, "2", std::nullopt},
      {twlMallSiteUrl() + "/membervx/pro_list.jsp", true, "", std::nullopt},
      {"orderpay://buy?orderId=&amount=7", false, "7", std::string()},
      {"orderpay://buy?orderId=F79", false, "F79", std::string("F79")},
      {"orderpay://buy", false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const size_t before = app.sent("GetFarmerOrder").size();
    EXPECT_EQ(web.navigate(c.url), c.loads) << c.url;
    app.flush();
    EXPECT_EQ(shop->orderAmount(), c.amount) << c.url;
    if (c.asked) {
      ASSERT_EQ(app.sent("GetFarmerOrder").size(), before + 1) << c.url;
      EXPECT_EQ(app.sent("GetFarmerOrder").back().field("oldOrderId"), *c.asked);
    } else {
      EXPECT_EQ(app.sent("GetFarmerOrder").size(), before) << c.url;
    }
  }
  // This toast belongs to the last case, the call with no query, so that case has to stay at the
  // end of the table.
  EXPECT_EQ(app.driver().toastText(), "订单信息有误");
  app.service().hold(false);
  app.service().releaseAll();
}

TEST(FarmOrderTest, TheOrderAsksForTheWholeFenAndNoneForNoMoney) {
  struct Case {
    std::string amount;
    std::string shown;
    std::string fen;  // "" : comes to no money, refused with a toast, nothing sent
  };
  // Amounts here are in fen and the screen shows yuan: "12.5" is cut to 12 fen and shown as 0.12,
  // and the leading space of " 250" is passed over. A negative amount is still shown, as -0.01,
  // but refused like zero and text that is no number.
  const Case cases[] = {
      {"12.5", "0.12", "12"}, {" 250", "2.50", "250"}, {"0", "0.00", ""},
      {"-1", "-0.01", ""},    {"", "0.00", ""},        {"abc", "0.00", ""},
  };
  for (const auto& c : cases) {
    FarmApp app;
    auto order = app.open<TWLTWLGoodFarmingShopOrderViewController>([&](auto& s) {
      s.setAmount(c.amount);
      s.setOrderId("F1");
    });
    EXPECT_TRUE(app.driver().findText(c.shown)) << c.amount;
    // Choosing a pay tool first leaves the amount as the only reason for a refusal.
    ASSERT_TRUE(app.driver().tap(*order->accountPayButton()));
    app.service().hold(true);
    order->confirmPay();
    app.flush();
    if (c.fen.empty()) {
      EXPECT_TRUE(app.sent("RequestOrder").empty()) << c.amount;
      EXPECT_EQ(app.driver().toastText(), TWLTWLGoodFarmingShopOrderViewController::kBadAmount) << c.amount;
      continue;
    }
    ASSERT_EQ(app.sent("RequestOrder").size(), 1u) << c.amount;
    EXPECT_EQ(app.sent("RequestOrder")[0].field("orderAmt"), c.fen);
    // The bar is compared too, so the first field must be exactly the fen: "12|" would not match a
    // remark starting with "12.5|" or "125|".
    EXPECT_EQ(app.sent("RequestOrder")[0].field("orderRemark").substr(0, c.fen.size() + 1), c.fen + "|");
  }
}

}  // namespace
}  // namespace tarnwel
