// The transaction-success screen for each flow that ends on it (paySuccessfulType),
// its ways out, the chip-card toast; and the partner-shop payment-finished screens.
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"

#include "../payment/PaymentTestSupport.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLPayCommitViewController.h"
#include "tarnwel/partners/TWLPayFinishViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"

#include <algorithm>

namespace tarnwel::paymenttest {
namespace {

// Shown for types 0, 2 and 3 when no message was set. Type 1 falls back to kFeeText instead, and a
// message that is not empty replaces either text.
constexpr const char* kDefaultText = "恭喜你交易成功，随心支付，享受移动支付！";
constexpr const char* kFeeText = "你的申请已提交，我们会及时处理。预计需要1－3工作日，请耐心等待！";

// Keeps the buttons' order, so comparing the result with a case's list checks count, order and
// wording at once.
std::vector<std::string> titles(const std::vector<std::shared_ptr<kit::Button>>& buttons) {
  std::vector<std::string> out;
  for (const auto& b : buttons) out.push_back(b->currentTitle());
  return out;
}

TEST(PaymentCompletionTest, EachFlowShowsItsPictureTextAndButtons) {
  struct Case {
    int type;
    const char* message;
    const char* picture;
    const char* shownText;
    std::vector<std::string> buttons;
  };
  // Types 0 and 1 come with and without a message, because their fallback texts differ. Type 3
  // must look just like type 0, while type 2 shares the picture and the text but has a single
  // button.
  const Case cases[] = {
      {0, "", "registration_completion", kDefaultText, {"查看明细", "返回首页"}},
      {0, "支付成功，金额10.50元", "registration_completion", "支付成功，金额10.50元", {"查看明细", "返回首页"}},
      {1, "", "user_authentication_tip", kFeeText, {"我知道了"}},
      {1, "支付成功，金额200.00元", "user_authentication_tip", "支付成功，金额200.00元", {"我知道了"}},
      {2, "", "registration_completion", kDefaultText, {"完成"}},
      {3, "", "registration_completion", kDefaultText, {"查看明细", "返回首页"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.message);
    // A new app for each case, so no screen or toast of one case is left for the next.
    PaymentApp a;
    auto screen = std::make_shared<TWLServicePaymentCompletionViewController>();
    // Message and type are both set before the push, so the screen has them by the time it is
    // shown.
    screen->setSuccessfulMessage(c.message);
    screen->setPaySuccessfulType(c.type);
    a.push(screen);
    EXPECT_EQ(screen->titleText(), "交易成功");
    EXPECT_TRUE(screen->backButton()->isHidden());
    EXPECT_EQ(screen->pictureView()->imageName(), c.picture);
    const auto& label = *screen->messageLabel();
    EXPECT_EQ(label.text(), c.shownText);
    const kit::Rect picture = screen->pictureView()->frame();
    EXPECT_EQ(picture.origin, (kit::Point{30, 98}));
    // Measured from the picture's right edge, so the gap of 10 holds whatever the picture's width.
    // For type 1 the label also sits 5 lower than the picture's top: 98 + 5 = 103.
    EXPECT_EQ(label.frame().x(), picture.maxX() + 10);
    EXPECT_EQ(label.frame().y(), 98 + (c.type == 1 ? 5 : 0));
    // Only type 1 carries attributed text; the plain text is compared above for every type.
    EXPECT_EQ(label.attributedText().has_value(), c.type == 1);
    EXPECT_EQ(titles(screen->buttons()), c.buttons);
    for (const auto& b : screen->buttons()) EXPECT_EQ(b->frame().y(), 250);
    // Two rows have type 0, so the empty message picks the one to be pictured. The std::string
    // makes this a comparison of contents and not of pointers.
    if (c.type == 0 && std::string(c.message).empty())
      a.driver().saveScreenshot(screenshotPath("transaction_success"));
  }
}

// The screen has no back button: a button whose page is missing leads home.
TEST(PaymentCompletionTest, ButtonsLeadOnOrHomeWhenTheirPageIsMissing) {
  struct Case {
    const char* what;
    int type;
    const char* button;
    bool pageInStack;
    const char* expectedTop;  // "records", "root", "list", "fee"
  };
  const Case cases[] = {
      {"records", 0, "查看明细", false, "records"},
      {"home", 0, "返回首页", false, "root"},
      {"fee: back to the card list", 1, "我知道了", true, "list"},
      {"fee: no card list", 1, "我知道了", false, "root"},
      {"top-up: back to the fee page", 2, "完成", true, "fee"},
      {"top-up: no fee page", 2, "完成", false, "root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaymentApp a;
    std::shared_ptr<kit::Screen> page;
    // The page to return to goes in below the order screen. When pageInStack is false, page stays
    // null and the stack holds only the home under the order screen.
    if (c.pageInStack && c.type == 1) page = a.open<TWLUserCreditCardAuthenticationViewController>();
    if (c.pageInStack && c.type == 2) page = a.open<TWLUserCreditCardAuthenticationAccountPayViewController>();
    // A screen in between, so that going back just one step would land here and fail the case.
    a.push(std::make_shared<PlainScreen>("确认订单"));
    auto screen = std::make_shared<TWLServicePaymentCompletionViewController>();
    screen->setPaySuccessfulType(c.type);
    a.push(screen);
    ASSERT_TRUE(a.driver().tapText(c.button));
    a.advance(1);
    const std::string top = c.expectedTop;
    const auto& screens = a.stack->screens();
    if (top == "records") {
      // The order screen and the success screen are both gone: the records lie directly on the
      // home, so going back from them cannot reach a finished payment.
      ASSERT_EQ(screens.size(), 2u);
      EXPECT_EQ(screens[0], a.home);
      EXPECT_TRUE(a.top<TWLTransactionViewController>());
      EXPECT_TRUE(a.stack->lastOperation().animated);
    } else if (top == "root") {
      EXPECT_EQ(screens.size(), 1u);
      EXPECT_FALSE(a.stack->lastOperation().animated);
    } else {
      // Compares the object itself: a newly made page of the same class would not pass.
      EXPECT_EQ(a.stack->topScreen(), page);
      EXPECT_FALSE(a.stack->lastOperation().animated);
    }
  }
}

TEST(PaymentCompletionTest, ChipCardMessageIsAToastOnArrival) {
  // The empty message is the counter-case: the toast text must then be empty as well.
  for (const std::string message : {"交易成功，请移出卡片！", ""}) {
    PaymentApp a;
    auto screen = std::make_shared<TWLServicePaymentCompletionViewController>();
    screen->setIcTransactionCompletedMessage(message);
    a.push(screen);
    EXPECT_EQ(a.driver().toastText(), message);
  }
}

TEST(PayFinishTest, ButtonReturnsToTheFarmShopAndReloadsIt) {
  PaymentApp a;
  // Kept so that the end of the trip can be compared with this very shop and not just with its
  // class.
  auto shop = a.open<TWLGoodFarmingShopViewController>();
  a.push(std::make_shared<PlainScreen>("确认订单"));
  auto finish = a.open<TWLPayFinishViewController>();
  EXPECT_EQ(finish->titleText(), "支付完成");
  EXPECT_FALSE(finish->backButton()->isHidden());
  EXPECT_EQ(finish->messageLabel()->text(), "恭喜你交易成功， \n\r随心支付，享受移动生活！");
  EXPECT_EQ(finish->nextStepButton()->frame().y(), 208);
  EXPECT_EQ(finish->nextStepButton()->center().x, 160);
  a.driver().saveScreenshot(screenshotPath("pay_finish"));

  ASSERT_TRUE(a.driver().tap(*finish->nextStepButton()));
  a.flush();
  EXPECT_EQ(a.top<TWLGoodFarmingShopViewController>(), shop);
  EXPECT_FALSE(a.stack->lastOperation().animated);
  // Only the end of the address is compared, which leaves the host open.
  EXPECT_TRUE(shop->goodFarmingUrl().ends_with("/membervx/pro_list.jsp"));
  // The entry may stand anywhere in the log, since other steps can write to it too.
  EXPECT_NE(std::find(a.app.app.log.begin(), a.app.app.log.end(), "已跳转"), a.app.app.log.end());

  // Without a farm shop in the stack the button leaves the screen where it is.
  auto alone = a.open<TWLPayFinishViewController>();
  // The open above pushed onto a stack that still held the shop. Replacing the whole stack takes
  // the shop out, so the button finds nothing to return to.
  a.stack->setScreens({a.home, alone}, false);
  a.flush();
  ASSERT_TRUE(a.driver().tap(*alone->nextStepButton()));
  a.flush();
  EXPECT_EQ(a.top<TWLPayFinishViewController>(), alone);
}

TEST(PayFinishTest, CommitScreenOpensANewMovieTicketShop) {
  PaymentApp a;
  auto commit = a.open<TWLPayCommitViewController>();
  EXPECT_EQ(commit->titleText(), "支付完成");
  ASSERT_TRUE(a.driver().tap(*commit->nextStepButton()));
  // This push is animated, unlike the return to the farm shop, so the clock is moved on before the
  // top screen is read.
  a.advance(1);
  EXPECT_TRUE(a.top<TWLServiceBuyMovieTicketsViewController>());
  EXPECT_TRUE(a.stack->lastOperation().animated);
}

}  // namespace
}  // namespace tarnwel::paymenttest
