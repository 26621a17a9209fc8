// The screen after a paid red envelope: the share texts as built, the password request
// sent once per screen with its retry, and what the share sheet gets.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/ShareSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Ui.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeShareTexts.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Pay.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "../support/ScreenApp.h"

#include "../payment/CollectionTestSupport.h"

namespace tarnwel {
namespace {

using testing::Answer;

TEST(RedEnvelopeSentTest, ShareTextsAsBuilt) {
  EXPECT_EQ(twlRedEnvelopeNormalShareText("新年好", "APP", 1000, "https://w"),
            "新年好\r\r我通过【APP】给你发了10.00元红包，赶快去领！\r\r如果你还没安装客户端，赶紧来下载：\rhttps://w");
  // One password: the amount comes from amountFen, 100 giving 1.00, and the wording asks for the
  // password below, with no separator after it.
  TWLRedEnvelopeLuckyShare one;
  one.greeting = "恭喜";
  one.passwords = std::vector<std::string>{"HB000001"};
  one.amountFen = 100;
  EXPECT_EQ(twlRedEnvelopeLuckyShareText(one, "APP", "https://w"),
            "恭喜\r\r我通过【APP】给大家发了1个红包，共计1.00元，赶快去领！\r如果你还没安装客户端，赶紧来下载：\r"
            "https://w登录客户端，输入下方的红包密码，即可领取，先到先得！\rHB000001");
  // Several passwords: amountText is used as it stands, remainingCount adds the clause about those
  // left, and the passwords are joined by a semicolon and a carriage return. Without a greeting
  // the text starts straight with the sentence.
  TWLRedEnvelopeLuckyShare three;
  three.passwords = std::vector<std::string>{"HB000001", "HB000002", "HB000003"};
  three.amountText = "6.00";
  three.remainingCount = "2";
  EXPECT_EQ(twlRedEnvelopeLuckyShareText(three, "APP", "https://w"),
            "我通过【APP】给大家发了3个红包，共计6.00元，还剩2个未领取，赶快去领！\r如果你还没安装客户端，赶紧来下载：\r"
            "https://w登录客户端，输入下列任意一组红包密码，即可领取，先到先得！\rHB000001;\rHB000002;\rHB000003");
  // No passwords set: the text stops after the greeting and its two carriage returns.
  TWLRedEnvelopeLuckyShare greetingOnly;
  greetingOnly.greeting = "恭喜";
  EXPECT_EQ(twlRedEnvelopeLuckyShareText(greetingOnly, "APP", "https://w"), "恭喜\r\r");
  // The amount arrives as text and is brought to two decimals, "8.5" to 8.50, while the password
  // list goes in unchanged.
  EXPECT_EQ(twlRedEnvelopeWealthShareText("发财", "8.5", "APP", "https://w", "A1,B2"),
            "发财\r 我得了一个8.50元的现金大红包，我通过【APP】发给大家，快来领！\r下载手机客户端：https://w，"
            "除了输入下方的密码抢红包，你也可以投资Varkelo赚大钱！\rA1,B2");
}

struct RstApp : collectiontest::PaymentApp {
  RstApp() { signIn("13800138000"); }
  // In these tests 1 opens the lucky envelope's screen and 0 the normal one's. Type and order are
  // set in the callback given to open(), because a lucky envelope sends its request, with the
  // order number, as soon as it is opened.
  std::shared_ptr<TWLRedEnvelope_Scene_PaySucceed> openSent(int sourceType) {
    TWLModelOrder order =
        TWLModelOrder::orderWithDictionary({{"orderId", "O7"}, {"orderAmt", "600"}, {"realAmt", "600"},
                                            {"orderRemark", "新年好"}});
    auto screen = open<TWLRedEnvelope_Scene_PaySucceed>([&](auto& s) {
      s.setSourceType(sourceType);
      s.setRequestOrder(order);
    });
    flush();
    return screen;
  }
  // Looked up anew at each call, so a test has to assert that a sheet is up before it reads the
  // items.
  const kit::ShareRequest* sheet() { return kit::DeviceServices::current().shareSheet().top(); }
};

TEST(RedEnvelopeSentTest, LuckyEnvelopeAsksForItsPasswordsOnceAndSharesThem) {
  RstApp app;
  // Scripted before the screen opens, since opening it sends the first request. The refusal's
  // message is appended to the screen's own words in the toast.
  app.service().answer("GetRedPackCheckCode", Answer::code("9990", "系统繁忙"));
  auto sent = app.openSent(1);
  EXPECT_EQ(sent->titleText(), "获取红包密码");
  auto asked = app.service().requestsFor("GetRedPackCheckCode");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].field("orderId"), "O7");
  EXPECT_EQ(app.driver().toastText(), "红包兑换码获取失败！系统繁忙");
  EXPECT_EQ(sent->confirmButton()->currentTitle(), "重新获取红包兑换码");

  app.service().answer("GetRedPackCheckCode",
                       Answer::ok({{"data", R"({"greets":"恭喜","resultBean":["HB000001","HB000002","HB000003"]})"}}));
  ASSERT_TRUE(app.driver().tap(*sent->confirmButton()));
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetRedPackCheckCode").size(), 2u);
  // The same button serves three purposes, and its tag tells which one is due: after the passwords
  // have come, a tap shares them instead of asking again.
  EXPECT_EQ(sent->confirmButton()->tag(), TWLRedEnvelope_Scene_PaySucceed::kPasswordsReceived);
  EXPECT_FALSE(app.driver().findText("HB000001", kit::TextMatch::Containing));  // passwords leave by the share text only

  ASSERT_TRUE(app.driver().tap(*sent->confirmButton()));
  app.flush();
  ASSERT_TRUE(app.sheet());
  ASSERT_EQ(app.sheet()->items.size(), 1u);
  // Only the end is compared; the wording before it is pinned by the test of the share texts.
  EXPECT_TRUE(app.sheet()->items[0].text.ends_with("HB000001;\rHB000002;\rHB000003"));
  EXPECT_EQ(app.sheet()->activities.size(), 2u);
  EXPECT_EQ(kit::Runtime::current().defaults().string("Share"), "RedEnvelope");
  kit::DeviceServices::current().shareSheet().cancel();
  app.flush();
  // Still the refused request and the retry, two in all: neither sharing nor cancelling the sheet
  // asks again.
  EXPECT_EQ(app.service().requestsFor("GetRedPackCheckCode").size(), 2u);
}

// Without a network the passwords' request cannot go out: the retry button stands at once.
TEST(RedEnvelopeSentTest, LuckyEnvelopeOfflineOffersTheRetryAtOnce) {
  RstApp app;
  // The network goes down before the screen opens, so the very first request is the one that
  // cannot leave.
  app.app.app.network->setStatus(kit::ReachabilityStatus::None);
  auto sent = app.openSent(1);
  EXPECT_TRUE(app.service().requestsFor("GetRedPackCheckCode").empty());
  EXPECT_FALSE(sent->confirmButton()->isHidden());
  EXPECT_EQ(sent->confirmButton()->currentTitle(), "重新获取红包兑换码");
  // The screen does not retry by itself in this test; the tap below does, once the network is back
  // and an answer is scripted.
  app.app.app.network->setStatus(kit::ReachabilityStatus::Mobile);
  app.service().answer("GetRedPackCheckCode", Answer::ok({{"data", R"({"resultBean":["HB000001"]})"}}));
  ASSERT_TRUE(app.driver().tap(*sent->confirmButton()));
  app.flush();
  EXPECT_EQ(sent->confirmButton()->tag(), TWLRedEnvelope_Scene_PaySucceed::kPasswordsReceived);
}

TEST(RedEnvelopeSentTest, NormalEnvelopeSharesAtOnceWithoutARequest) {
  RstApp app;
  auto sent = app.openSent(0);
  EXPECT_EQ(sent->titleText(), "通知好友");
  EXPECT_FALSE(sent->confirmButton()->isHidden());
  EXPECT_EQ(sent->confirmButton()->currentTitle(), "红包已发出，赶快去告诉TA");
  EXPECT_TRUE(app.service().requestsFor("GetRedPackCheckCode").empty());
  ASSERT_TRUE(app.driver().tap(*sent->confirmButton()));
  app.flush();
  ASSERT_TRUE(app.sheet());
  EXPECT_TRUE(app.sheet()->items[0].text.starts_with("新年好\r\r"));
  // A normal envelope offers one activity where the lucky one offers two.
  EXPECT_EQ(app.sheet()->activities.size(), 1u);
}

// A normal envelope whose payment the gate's look-up found made after all reaches its
// sent screen over the red-envelope home (the screens of the payment left not known
// close), once; an order that is no envelope changes nothing.
TEST(RedEnvelopeSentTest, AnEnvelopeFoundPaidLateReachesItsSentScreenOnce) {
  testing::ScreenApp app;
  ASSERT_TRUE(app.launch());
  auto home = std::make_shared<TWLRedEnvelope_Scene_HomePage>();
  app.stack().push(home, false);
  app.settle();
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(
      {{"orderId", "O9"}, {"orderAmt", "600"}, {"realAmt", "600"}, {"orderRemark", "新年好"}});
  // The order is remembered under its number with source type 0, which is what lets a later call
  // with nothing but "O9" rebuild the sent screen, amount included.
  twlRememberRedEnvelopeOrder(order, 0);
  app.stack().push(std::make_shared<TWLRedEnvelope_Scene_PaySucceed>(), false);  // stands for the held payment
  app.settle();
  // Taken with the held payment's screen on top. One screen closes and one opens, so the depth
  // must come out the same afterwards; a sent screen merely pushed on top would make it one more.
  const size_t depth = app.stack().screens().size();
  // O8 was never remembered, so the stack must stay as it is.
  twlRedEnvelopeFoundPaid("O8");
  app.settle();
  EXPECT_EQ(app.stack().screens().size(), depth) << "no envelope of ours";
  twlRedEnvelopeFoundPaid("O9");
  app.settle();
  auto sent = app.topAs<TWLRedEnvelope_Scene_PaySucceed>();
  ASSERT_TRUE(sent);
  ASSERT_TRUE(sent->requestOrder());
  EXPECT_EQ(sent->requestOrder()->orderId(), "O9");
  EXPECT_EQ(sent->requestOrder()->realAmt(), 600);
  EXPECT_EQ(sent->sourceType(), 0);
  EXPECT_TRUE(app.driver.findText("红包已发出，赶快去告诉TA"));
  EXPECT_EQ(app.stack().screens().size(), depth) << "over the home, the held payment's screen gone";
  twlRedEnvelopeFoundPaid("O9");
  app.settle();
  // Compares the screen object itself, so a second sent screen with the same contents would fail
  // too.
  EXPECT_EQ(app.top(), sent) << "once";
}

}  // namespace
}  // namespace tarnwel
