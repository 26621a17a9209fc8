// The lottery screens against a scripted service: the picker's limits, shake and band;
// the bet list's multiple, totals, requests and group handling; the home's current
// issue; the draw history's and the bet records' paging; the record detail.
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Ui.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/lottery/TWLDoubleChromosphereLotteryViewController.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBall.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBallBet.h"
#include "tarnwel/lottery/TWL_Scene_LotteryHome.h"
#include "tarnwel/lottery/TWL_Scene_LotteryOrderViewController.h"
#include "tarnwel/lottery/TWL_Scene_MineLottery.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"

#include "../payment/CollectionTestSupport.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {
namespace {

using nlohmann::json;
using testing::Answer;

// A signed-in application with a scripted service, and shortcuts to open the picker or the bet
// list with their inputs already filled in. Answers are scripted before the action that sends the
// request, and time passes only through advance.
struct LtsApp : collectiontest::PaymentApp {
  LtsApp() { signIn("13800138000"); }

  std::shared_ptr<TWL_Scene_DoubleColorBall> picker(const std::string& issue = "2026015",
                                                    const std::string& end = "20260115193000") {
    return open<TWL_Scene_DoubleColorBall>([&](TWL_Scene_DoubleColorBall& p) {
      p.issue = issue;
      p.endtime = end;
      p.lotteryId = "F001";
    });
  }
  // Takes zero-based positions, so 15 among the blues is ball 16. A position outside the grid
  // throws through at(). A failed ASSERT here leaves this helper, not the test that called it.
  void tapBalls(TWL_Scene_DoubleColorBall& p, std::vector<int> reds, std::vector<int> blues) {
    for (int r : reds) ASSERT_TRUE(driver().tap(*p.redBalls().at(static_cast<size_t>(r))));
    for (int b : blues) ASSERT_TRUE(driver().tap(*p.blueBalls().at(static_cast<size_t>(b))));
  }
  // The alert shown: title and message; it is closed with its one button.
  std::pair<std::string, std::string> takeAlert(const std::string& button) {
    // Title and message are copied before the button closes the alert, and a second then passes so
    // that the closing is over before the next step. Without an alert the pair "(none)" makes the
    // caller's comparison fail with a readable text.
    auto alert = kit::Alert::shown();
    if (!alert) return {"(none)", "(none)"};
    std::pair<std::string, std::string> seen{alert->title(), alert->message()};
    EXPECT_EQ(alert->buttonTitle(0), button);
    EXPECT_TRUE(driver().pressAlertButton(0));
    advance(1);
    return seen;
  }
  std::shared_ptr<TWL_Scene_DoubleColorBallBet> betList(std::vector<std::string> texts, std::vector<std::string> types,
                                                        std::vector<std::string> counts, const std::string& multi) {
    // The three arrays run in parallel: entry i of the texts, types and counts describes the same
    // group, so callers must pass them with equal length and order.
    return open<TWL_Scene_DoubleColorBallBet>([&](TWL_Scene_DoubleColorBallBet& b) {
      b.issue = "2026015";
      b.lotteryId = "F001";
      b.betArray = std::move(texts);
      b.typeArray = std::move(types);
      b.betcountArray = std::move(counts);
      b.mulitCount = multi;
    });
  }
  // Lists the offset of each request with this code in the order sent, which shows the pages asked
  // for and any page asked for twice.
  std::vector<std::string> offsets(const std::string& code) {
    std::vector<std::string> out;
    for (const auto& r : service().requestsFor(code)) out.push_back(r.field("offset"));
    return out;
  }
  void toEnd(kit::TableView& table) {
    (void)driver().scrollToEnd(table);
    // Gives a request started by the scrolling time to be answered, unless the service is holding
    // its replies.
    advance(0.3);
  }
};

// Seven reds with one blue make 7 bets, and eight reds with one blue make 28. Callers of betList
// pass these counts along as text.
const std::string kLtsSeven = "01  02  03  04  05  06  07  |  16";
const std::string kLtsEight = "01  02  03  04  05  06  07  08  |  01";

TEST(LotteryScreensTest, PickerBandLimitsAndAlerts) {
  struct Band {
    std::string issue, end, text;
  };
  // An end time of 14 or more characters is cut at fixed places, whatever it contains: "2015/3/10
  // 19:30" becomes 2015, /3, /1, "0 ", 19 and :3, and the last character is dropped. The
  // 12-character one is shown as it came. If the issue or the end time is empty, the whole band is
  // empty.
  const Band bands[] = {{"2015069", "20150310193000", "第2015069期  投注截止时间为2015-03-10 19:30:00"},
                        {"2015069", "201503101930", "第2015069期  投注截止时间为201503101930"},
                        {"2015069", "2015/3/10 19:30", "第2015069期  投注截止时间为2015-/3-/1 0 :19::3"},
                        {"2015069", "20150310193000.5", "第2015069期  投注截止时间为2015-03-10 19:30:00"},
                        {"", "20150310193000", ""},
                        {"2015069", "", ""}};
  for (const Band& b : bands) EXPECT_EQ(TWL_Scene_DoubleColorBall::bandText(b.issue, b.end), b.text) << b.end;

  LtsApp app;
  auto p = app.picker("2015069", "20150310193000");
  EXPECT_EQ(p->issueLabel()->text(), "第2015069期  投注截止时间为2015-03-10 19:30:00");
  EXPECT_EQ(p->countLabel()->text(), "0注 0元");
  std::vector<int> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(i);
  app.tapBalls(*p, sixteen, {});
  // The seventeenth red: the tap itself reaches the ball, but the alert comes up and the ball
  // stays unselected.
  ASSERT_TRUE(app.driver().tap(*p->redBalls()[16]));
  EXPECT_EQ(app.takeAlert("确定"), (std::pair<std::string, std::string>{"", "最多选择16个红球"}));
  EXPECT_EQ(p->selectedReds().size(), 16u);
  EXPECT_FALSE(p->redBalls()[16]->isSelected());
  // Sixteen reds without a blue are still no bet, so confirming complains about the selection and
  // not about the limit.
  EXPECT_EQ(p->countLabel()->text(), "0注 0元");

  p->confirmClicked();
  EXPECT_EQ(app.takeAlert("我知道了"), (std::pair<std::string, std::string>{"提示", "至少要选择6个红球和一个蓝球"}));
  app.tapBalls(*p, {}, {0, 15});
  // 8008 red combinations x 2 blues = 16016 bets at 2 yuan. That is above 10000 bets, the 20000
  // yuan named in the alert, so the picker stays on top.
  EXPECT_EQ(p->countLabel()->text(), "16016注 32032元");
  p->confirmClicked();
  EXPECT_EQ(app.takeAlert("确定"), (std::pair<std::string, std::string>{"", "单次投注最多2万元"}));
  EXPECT_EQ(app.stack->topScreen(), p);

  // Tapping a selected ball unselects it; a shake replaces everything with one single bet.
  app.tapBalls(*p, {}, {15});
  EXPECT_EQ(p->selectedBlues(), (std::vector<std::string>{"0"}));
  app.window().shake();
  // One second is longer than the 0.6 s of swinging, after which the pick is made.
  app.advance(1);
  EXPECT_EQ(p->selectedReds().size(), 6u);
  EXPECT_EQ(p->selectedBlues().size(), 1u);
  EXPECT_EQ(p->countLabel()->text(), "1注 2元");
  // Counts the balls shown as selected, because the grid must follow the new pick and drop the
  // sixteen reds chosen before it.
  int shown = 0;
  for (const auto& ball : p->redBalls()) shown += ball->isSelected() ? 1 : 0;
  EXPECT_EQ(shown, 6);
  ASSERT_TRUE(app.driver().tap(*p->shakeBar()));
  app.advance(1);
  EXPECT_EQ(p->countLabel()->text(), "1注 2元");
}

// The tip over the shake overlay swings between -0.1 and +0.1 radian, 0.1 s a swing,
// there and back three times; the pick is made when the last swing ends, not before.
TEST(LotteryScreensTest, AShakeSwingsTheTipThreeTimesBackAndForthThenPicks) {
  LtsApp app;
  auto p = app.picker();
  ASSERT_TRUE(app.driver().tap(*p->shakeBar()));
  ASSERT_TRUE(p->shakeView());
  auto tip = p->shakeView()->viewWithTag(1000);
  ASSERT_TRUE(tip);
  // The tip at the size the artwork catalogue gives the picture (it has no file), centred.
  EXPECT_EQ(tip->bounds().size, (kit::Size{120, 120}));
  EXPECT_DOUBLE_EQ(tip->frame().midX(), p->shakeView()->bounds().midX());
  EXPECT_DOUBLE_EQ(tip->frame().midY(), p->shakeView()->bounds().midY());
  // The rotation is recovered from the transform's matrix. Its sign gives the side the tip leans
  // to, and its size is the angle in radians.
  auto angle = [&] { return std::atan2(tip->transform().b, tip->transform().a); };
  EXPECT_NEAR(angle(), -0.1, 1e-9);
  // Sampled every 10 ms up to just before the end: the direction the tip last moved in
  // and the turns it made.
  double previous = angle(), lowest = previous, highest = previous;
  int direction = 0, turns = 0;
  // Six swings of 0.1 s end at 600 ms, so the last sample is taken 10 ms before that. Until then
  // the overlay must stay up and nothing may be picked.
  for (int ms = 10; ms <= 590; ms += 10) {
    SCOPED_TRACE(ms);
    app.advance(0.01);
    ASSERT_TRUE(p->shakeView()->superview());
    EXPECT_TRUE(p->selectedReds().empty());
    const double now = angle();
    EXPECT_LE(std::abs(now), 0.1 + 1e-9);
    lowest = std::min(lowest, now);
    highest = std::max(highest, now);
    // Samples with the same angle have no direction and are skipped. A turn is counted only once
    // an earlier direction is known, so six swings give five turns.
    if (now != previous) {
      const int moving = now > previous ? 1 : -1;
      if (direction != 0 && moving != direction) ++turns;
      direction = moving;
    }
    previous = now;
  }
  EXPECT_LT(lowest, -0.09);
  EXPECT_GT(highest, 0.09);
  EXPECT_EQ(turns, 5);  // up, down, up, down, up, down
  // Moves the clock to 610 ms, just past the end. The overlay is gone, the tip stands upright
  // again and the pick is there.
  app.advance(0.02);
  EXPECT_FALSE(p->shakeView()->superview());
  EXPECT_TRUE(tip->transform().isIdentity());
  EXPECT_EQ(p->selectedReds().size(), 6u);
  EXPECT_EQ(p->selectedBlues().size(), 1u);
  EXPECT_EQ(p->countLabel()->text(), "1注 2元");
}

// A shake while the tip still swings starts the swinging again: the swinging it replaces
// ends there (the overlay goes, a pick is made), and the new one picks once more at its
// end, 0.6 s later.
TEST(LotteryScreensTest, AShakeDuringTheSwingingEndsItAndSwingsAgain) {
  LtsApp app;
  auto p = app.picker();
  ASSERT_TRUE(app.driver().tap(*p->shakeBar()));
  // Half of the 0.6 s has passed, so the first swinging is still running and nothing is picked
  // yet.
  app.advance(0.3);
  EXPECT_TRUE(p->selectedReds().empty());
  // Queued before the shake because the interrupted swinging picks at once. Seven zeros take the
  // first ball left each time, giving positions 0 to 5.
  kit::Runtime::current().random().queueDraws({0, 0, 0, 0, 0, 0, 0});
  app.window().shake();
  EXPECT_FALSE(p->shakeView()->superview()) << "the replaced swinging took the overlay away";
  EXPECT_EQ(p->selectedReds(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(p->countLabel()->text(), "1注 2元");
  // The first pick has used up the seven zeros, so these draws belong to the second. Each takes
  // the last ball left: 32, 31, 30 and so on.
  kit::Runtime::current().random().queueDraws({32, 31, 30, 29, 28, 27, 0});
  // Still 0.05 s short of the new swinging's end, so the earlier pick must stand. The next 0.1 s
  // crosses that end.
  app.advance(0.55);
  EXPECT_EQ(p->selectedReds(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  app.advance(0.1);
  EXPECT_EQ(p->selectedReds(), (std::vector<std::string>{"32", "31", "30", "29", "28", "27"}));
  EXPECT_EQ(p->countLabel()->text(), "1注 2元");
  EXPECT_TRUE(p->shakeView()->viewWithTag(1000)->transform().isIdentity());
}

// "规则" slides the picker aside in a quarter second, and a tap on the cover brings it
// back in a quarter second, taking the cover away at the end.
TEST(LotteryScreensTest, TheRulesPanelOpensAndClosesInAQuarterSecond) {
  LtsApp app;
  auto p = app.picker();
  // Kept for the comparison at the end: closing must restore the bounds exactly, not just the
  // transform.
  const kit::Rect full = p->view()->bounds();
  p->rightMenuClicked();
  EXPECT_TRUE(p->helpPanel().isOpen());
  ASSERT_TRUE(p->helpPanel().coverView());
  EXPECT_EQ(p->helpPanel().coverView()->superview(), p->view());
  EXPECT_TRUE(p->view()->transform().isIdentity()) << "not at once";
  // At 0.1 s the slide of 0.25 s is under way; after a further 0.2 s it is finished.
  app.advance(0.1);
  EXPECT_TRUE(p->helpPanel().isMoving());
  app.advance(0.2);
  EXPECT_FALSE(p->helpPanel().isMoving());
  EXPECT_EQ(p->view()->transform(), kit::Transform::scale(0.8, 0.8));
  // The bounds are measured in the scaled view's own units: a width of 400 at scale 0.8 covers the
  // 320 points of the screen.
  EXPECT_NEAR(p->view()->bounds().x(), 320 * 0.82, 1e-9);
  EXPECT_NEAR(p->view()->bounds().width(), 400, 1e-9);

  ASSERT_TRUE(app.driver().tap(*p->helpPanel().coverView()));
  // The panel counts as closed as soon as the cover is tapped, although the view is still moving.
  // Code that needs the end of the movement has to look at isMoving() instead.
  EXPECT_FALSE(p->helpPanel().isOpen());
  EXPECT_EQ(p->helpPanel().coverView()->superview(), p->view()) << "the cover stays while it moves";
  EXPECT_FALSE(p->view()->transform().isIdentity());
  app.advance(0.3);
  EXPECT_TRUE(p->view()->transform().isIdentity());
  EXPECT_EQ(p->view()->bounds(), full);
  EXPECT_FALSE(p->helpPanel().coverView()->superview());
}

TEST(LotteryScreensTest, BetListSendsTheGroupsAndTheirTotalsThenOrders) {
  LtsApp app;
  // Two groups of 28 and 7 bets at three times the stake: 35 x 3 x 2 yuan = 210.
  auto bet = app.betList({kLtsEight, kLtsSeven}, {"1", "1"}, {"28", "7"}, "3");
  EXPECT_EQ(bet->countLabel()->text(), "35注 210元");
  // The reply's data field is itself JSON written as text, hence the dump() inside the answer. The
  // messageId in it becomes the description of the order requested next.
  app.service().answer("SaveLotteryBetOrder",
                       Answer::ok({{"data", json{{"resultBean", {{"messageId", "LT1"}}}}.dump()}}));
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "O9"}, {"orderAmt", "21000"}, {"realAmt", "21000"},
                                                   {"merchantId", "0004000002"}, {"productId", "0000000000"},
                                                   {"orderDesc", "LT1"}}));
  bet->confirmClicked();
  app.advance(1);
  const auto saved = app.service().requestsFor("SaveLotteryBetOrder");
  ASSERT_EQ(saved.size(), 1u);
  // Amounts are sent in fen, so 210 yuan goes out as 21000.
  EXPECT_EQ(saved[0].field("totalAmt"), "21000");
  EXPECT_EQ(saved[0].field("issue"), "2026015");
  EXPECT_EQ(saved[0].field("lotteryId"), "F001");
  const json groups = json::parse(saved[0].field("betData"));
  ASSERT_EQ(groups.size(), 2u);
  // A group's money leaves out the multiple: 28 x 200 = 5600, and 1400 for the other. The total
  // includes it: (5600 + 1400) x 3 = 21000. The type handed to the list goes out as lotterySaleId,
  // and the code has the spaces removed.
  EXPECT_EQ(groups[0], (json{{"investType", "0"}, {"investCount", "28"}, {"money", "5600"}, {"lotterySaleId", "1"},
                             {"timesCount", "3"}, {"code", "0102030405060708|01"}}));
  EXPECT_EQ(groups[1]["money"], "1400");
  EXPECT_EQ(groups[1]["code"], "01020304050607|16");
  const auto ordered = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_EQ(ordered[0].field("orderAmt"), "21000");
  // The id from the save's reply ties the order to the saved bets.
  EXPECT_EQ(ordered[0].field("orderDesc"), "LT1");
  EXPECT_EQ(ordered[0].field("merchantId"), "0004000002");
  EXPECT_EQ(ordered[0].field("payTool"), "01");
  auto order = app.top<TWL_Scene_LotteryOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->lotteryName, "双色球");
  EXPECT_EQ(order->requestOrder()->orderId(), "O9");
  EXPECT_FALSE(order->requestOrder()->needHandsign());
  // Paying from the balance is chosen at first. The chosen way's button is the disabled one, so
  // switching to 1 enables the account button and disables the card button.
  EXPECT_EQ(order->payType(), 0);
  EXPECT_FALSE(order->accountButton()->isEnabled());
  order->payTypeClicked(1);
  EXPECT_TRUE(order->accountButton()->isEnabled());
  EXPECT_FALSE(order->cardButton()->isEnabled());

  // Reds 1 to 6 with blues 1 and 16.
  EXPECT_EQ(twlLotteryBetCode(twlLotteryBetText({"0", "1", "2", "3", "4", "5"}, {"0", "15"})), "010203040506|0116");
}

TEST(LotteryScreensTest, TheOrderIsPaidFromTheBalanceOrByCard) {
  // Both ways to pay start from the same order in a new application, so neither run sees the
  // screens or requests of the other.
  for (int payType : {0, 1}) {
    SCOPED_TRACE(payType);
    LtsApp app;
    const TWLModelOrder order = TWLModelOrder::orderWithDictionary(
        {{"orderId", "O9"}, {"orderAmt", "4800"}, {"realAmt", "4800"}, {"merchantId", "0004000002"},
         {"productId", "0000000000"}, {"orderDesc", "LT1"}});
    auto confirm = app.open<TWL_Scene_LotteryOrderViewController>([&](auto& s) {
      s.setRequestOrder(order);
      s.lotteryName = "双色球";
    });
    EXPECT_TRUE(app.driver().findText("彩票"));
    EXPECT_TRUE(app.driver().findText("双色球"));
    // 4800 fen shown as yuan with two decimals.
    EXPECT_TRUE(app.driver().findText("48.00"));
    // The chosen radio is disabled: tapping it changes nothing.
    EXPECT_FALSE(app.driver().tap(*confirm->accountButton()));
    if (payType == 1) {
      ASSERT_TRUE(app.driver().tap(*confirm->cardButton()));
    }
    ASSERT_TRUE(app.driver().tap(*confirm->nextStepButton()));
    app.advance(1);
    EXPECT_FALSE(app.stack->lastOperation().animated);
    if (payType == 1) {
      auto card = app.top<TWLSwipingCardViewController>();
      ASSERT_TRUE(card);
      EXPECT_EQ(card->linkSource(), "LotteryRechargeOrder");
      EXPECT_EQ(card->requestOrder()->orderId(), "O9");
      // The card way is checked up to the swiping screen, which must receive the order and its
      // link source. What follows concerns the balance alone.
      continue;
    }
    auto pay = app.top<TWLAccountPayViewController>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->refetchVerificationCodeLabel()->frame().height(), 48);  // as the red envelope's
    app.driver().type(*pay->userPasswordTextField(), "123456");
    app.driver().type(*pay->mobileMacTextField(), "246810");
    // Scripted before confirmPay, which sends the request.
    app.service().answer("KalvoAcctPay", Answer::ok({{"orderId", "O9"}, {"tradeDesc", "支付成功，金额48.00元"}}));
    pay->confirmPay();
    app.advance(1);
    const auto sent = app.service().requestsFor("KalvoAcctPay");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("merchantId"), "0004000002");
    EXPECT_EQ(sent[0].field("orderAmt"), "4800");
    auto done = app.top<TWLServicePaymentCompletionViewController>();
    ASSERT_TRUE(done);
    // The tradeDesc in the reply is not handed on as either message, and no toast appears. The
    // completion screen shows its own general text.
    EXPECT_EQ(done->icTransactionCompletedMessage(), "");
    EXPECT_EQ(done->successfulMessage(), "");
    EXPECT_EQ(done->paySuccessfulType(), 0);
    EXPECT_EQ(app.driver().toastText(), "");
    EXPECT_TRUE(app.driver().findText("恭喜你交易成功，随心支付，享受移动支付！"));
  }
}

TEST(LotteryScreensTest, RefusalsLeaveTheListToConfirmAgain) {
  LtsApp app;
  auto bet = app.betList({kLtsSeven}, {"1"}, {"7"}, "1");
  // The save is refused, so the order step is not reached and the toast speaks of the bet. After
  // the next confirmation the save succeeds and the order is refused, which has a different toast.
  // Both times the bet list stays usable.
  app.service().answer("SaveLotteryBetOrder", Answer::code("5201", "投注信息有误"));
  bet->confirmClicked();
  app.advance(0.5);
  EXPECT_EQ(app.driver().toastText(), "福彩投注订单请求失败");
  // Lets the first toast go, so that the next check cannot read the old text.
  app.advance(5);
  app.service().answer("SaveLotteryBetOrder",
                       Answer::ok({{"data", json{{"resultBean", {{"messageId", "LT2"}}}}.dump()}}));
  app.service().answer("RequestOrder", Answer::code("5202", "本期已截止销售"));
  bet->confirmClicked();
  app.advance(0.5);
  EXPECT_EQ(app.driver().toastText(), "彩票订单生成请求失败");
  EXPECT_EQ(app.stack->topScreen(), bet);
  // Two taps while the save runs send one save.
  app.advance(5);
  // With replies held back, the first save is still out when the second tap comes. One held
  // request proves that the second tap sent nothing.
  app.service().hold(true);
  bet->confirmClicked();
  bet->confirmClicked();
  EXPECT_EQ(app.service().heldCount(), 1u);
  app.service().hold(false);
  // The held reply is let through so that the test does not end with a request still out.
  app.service().releaseAll();
}

// A save whose reply is lost: the same bets again are held while it may still arrive;
// once it can no longer, nothing can tell whether it was saved (the records list paid
// bets only), so they are saved again only when the person, told so, asks for it.
TEST(LotteryScreensTest, TheSameBetsAfterALostSaveAreNeverSavedAgainUntold) {
  LtsApp app;
  auto bet = app.betList({kLtsSeven}, {"1"}, {"7"}, "1");
  auto saves = [&] { return app.service().requestsFor("SaveLotteryBetOrder").size(); };
  // No usable reply comes back, which differs from a refusal: the save may have arrived. The toast
  // therefore calls the result unknown.
  app.service().answer("SaveLotteryBetOrder", Answer::failure());
  bet->confirmClicked();
  app.advance(0.5);
  EXPECT_NE(app.driver().toastText().find("投注保存结果未知"), std::string::npos);
  app.advance(5);
  // Confirming again too early brings up the alert that says when to retry, and the number of
  // saves stays at one.
  bet->confirmClicked();
  app.advance(0.5);
  const auto held = app.takeAlert("确定");
  EXPECT_EQ(held.first, TWL_Scene_DoubleColorBallBet::kSaveHeldTitle);
  EXPECT_NE(held.second.find("后可重新确认投注"), std::string::npos);
  EXPECT_EQ(saves(), 1u);

  // Twenty-one minutes are enough for the hold to end. From here the screen asks the person
  // instead of refusing.
  app.advance(21 * 60);
  bet->confirmClicked();
  app.advance(0.5);
  auto asked = kit::Alert::shown();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->message(), TWL_Scene_DoubleColorBallBet::kSaveAgainText);
  ASSERT_TRUE(app.driver().pressAlertButton("取消"));
  app.advance(0.5);
  EXPECT_EQ(saves(), 1u) << "cancelled: nothing went";
  // Cancelling does not settle the earlier save, so a further confirmation has to ask again
  // instead of sending silently.
  bet->confirmClicked();
  app.advance(0.5);
  ASSERT_TRUE(kit::Alert::shown()) << "still asked: the earlier stays not known";
  // Scripted before the button is pressed, because that press sends the second save. Its plain
  // refusal is then reported like the refusal of a first save.
  app.service().answer("SaveLotteryBetOrder", Answer::code("5201", "投注信息有误"));
  ASSERT_TRUE(app.driver().pressAlertButton(TWL_Scene_DoubleColorBallBet::kSaveAgainButton));
  app.advance(0.5);
  EXPECT_EQ(saves(), 2u);
  EXPECT_EQ(app.driver().toastText(), "福彩投注订单请求失败");
}

TEST(LotteryScreensTest, ARandomPickTakesTheQueuedDraws) {
  LtsApp app;
  // Whole 32-bit draws as a script queues them: the last of the pool each time, then
  // a blue of low bits 15.
  kit::Runtime::current().random().queueDraws({32, 31, 30, 29, 28, 27, 0xFFFFFFFFu});
  // Called without a source of numbers, the pick draws from the current runtime's generator, where
  // the values were queued. The application must exist before that, as it provides the runtime.
  const TWLLotteryPick pick = twlLotteryRandomPick();
  EXPECT_EQ(pick.reds, (std::vector<std::string>{"32", "31", "30", "29", "28", "27"}));
  EXPECT_EQ(pick.blue, "15");
}

TEST(LotteryScreensTest, TheMultipleFieldTakesOneOrTwoDigits) {
  struct Case {
    std::string typed;
    bool paste;
    std::string shown;  // after leaving the field
    std::string label;
  };
  // A bet costs 2 yuan, so 7 bets at 99 make 1386. Typing "123" loses the third digit and leaves
  // 12, while "12345" pasted in one piece is refused whole and the empty field falls back to 1.
  const Case cases[] = {
      {"0", false, "1", "7注 14元"},      {"00", false, "1", "7注 14元"},     {"", false, "1", "7注 14元"},
      {"07", false, "7", "7注 98元"},     {"12345", true, "1", "7注 14元"},   {"ab", false, "1", "7注 14元"},
      {"99", false, "99", "7注 1386元"},  {"123", false, "12", "7注 168元"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new application for each case, so that the multiple always starts from 1.
    LtsApp app;
    auto bet = app.betList({kLtsSeven}, {"1"}, {"7"}, "1");
    kit::TextField& field = *bet->multipleField();
    ASSERT_TRUE(app.driver().clear(field));
    if (!c.typed.empty()) {
      if (c.paste)
        (void)app.driver().paste(field, c.typed);
      else
        (void)app.driver().type(field, c.typed);
    }
    app.flush();
    EXPECT_EQ(bet->countLabel()->text(), "7注 14元") << "the count takes the multiple only when the field is left";
    // Leaving the field is what tidies the text, "07" to "7" and empty or zero to "1", and works
    // out the price again.
    field.resignFirstResponder();
    app.flush();
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(bet->countLabel()->text(), c.label);
  }
}

// Below two characters the field takes every change; at two, only one that covers
// exactly one character. Nothing but digits, and never more than two, is taken.
TEST(LotteryScreensTest, TheMultipleFieldsChangeRule) {
  struct Case {
    std::string text;
    kit::TextRange range;
    std::string replacement;
    bool taken;
  };
  // A range is a location and a length. For "12", {1, 1} covers the second digit and may be
  // deleted or replaced by one digit. Replacing it by "34" would make three characters and is
  // refused, as is deleting both digits at once.
  const Case cases[] = {
      {"", {0, 0}, "1", true},     {"1", {1, 0}, "2", true},  {"1", {0, 1}, "", true},
      {"12", {1, 1}, "", true},    {"12", {1, 1}, "5", true}, {"12", {0, 2}, "", false},
      {"12", {2, 0}, "3", false},  {"12", {0, 0}, "", false}, {"", {0, 0}, "12", true},
      {"", {0, 0}, "123", false},  {"", {0, 0}, "-5", false}, {"12", {1, 1}, "34", false},
  };
  LtsApp app;
  auto bet = app.betList({kLtsSeven}, {"1"}, {"7"}, "1");
  kit::TextField& field = *bet->multipleField();
  for (const Case& c : cases) {
    // Sets the starting text directly. The rule is then asked by hand, so its answer is tested on
    // its own, apart from typing.
    field.setText(c.text);
    EXPECT_EQ(bet->textFieldShouldChange(field, c.range, c.replacement), c.taken)
        << "'" << c.text << "' " << c.range.location << "+" << c.range.length << " '" << c.replacement << "'";
  }
}

// The count prices at the field's integer value whenever it is refreshed, also before the
// field is left (0 yuan while it is empty or "0"); the multiple handed over shows as it is
// until the field is left.
TEST(LotteryScreensTest, TheCountPricesAtTheFieldsValue) {
  LtsApp app;
  auto handed = app.betList({kLtsSeven}, {"1"}, {"7"}, "05");
  EXPECT_EQ(handed->multipleField()->text(), "05");
  // "05" is read as 5: 7 bets x 5 x 2 yuan = 70, with the text still as it was handed over.
  EXPECT_EQ(handed->countLabel()->text(), "7注 70元");
  handed->textFieldDidEndEditing(*handed->multipleField());
  EXPECT_EQ(handed->multipleField()->text(), "5");
  EXPECT_EQ(handed->countLabel()->text(), "7注 70元");

  for (const std::string& held : {std::string(""), std::string("0")}) {
    SCOPED_TRACE(held);
    auto bet = app.betList({kLtsSeven}, {"1"}, {"7"}, "1");
    kit::TextField& field = *bet->multipleField();
    ASSERT_TRUE(app.driver().clear(field));
    if (!held.empty()) {
      ASSERT_TRUE(app.driver().type(field, held));
    }
    // Adding a group refreshes the count in the middle of the edit. An empty or zero field prices
    // the 8 bets at nothing; leaving it restores the multiple 1 and 16 yuan.
    bet->autochoiceClicked();  // the field is still being edited
    EXPECT_EQ(bet->countLabel()->text(), "8注 0元");
    EXPECT_EQ(field.text(), held);
    field.resignFirstResponder();
    app.flush();
    EXPECT_EQ(field.text(), "1");
    EXPECT_EQ(bet->countLabel()->text(), "8注 16元");
  }
}

TEST(LotteryScreensTest, GroupsAreAddedChangedDeletedAndLimited) {
  LtsApp app;
  auto p = app.picker();
  app.tapBalls(*p, {0, 1, 2, 3, 4, 5, 6}, {15});
  EXPECT_EQ(p->countLabel()->text(), "7注 14元");
  p->confirmClicked();
  app.advance(1);
  auto first = app.top<TWL_Scene_DoubleColorBallBet>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->betArray, (std::vector<std::string>{kLtsSeven}));
  // New groups go in at the front of all three arrays, so index 0 is now a random single bet and
  // the group from the picker has moved to index 2. The count is 1 + 1 + 7 = 9.
  first->autochoiceClicked();
  first->autochoiceClicked();
  ASSERT_EQ(first->betArray.size(), 3u);
  EXPECT_EQ(first->typeArray[0], "0");
  EXPECT_EQ(first->betcountArray[0], "1");
  EXPECT_EQ(first->countLabel()->text(), "9注 18元");
  // A copy of the order before the change, used below to check that the two untouched groups keep
  // their places.
  const std::vector<std::string> before = first->betArray;

  // The third group goes back to the picker, changes and comes back on top.
  ASSERT_TRUE(app.driver().selectRow(*first->list(), {0, 2}));
  app.advance(1);
  ASSERT_EQ(app.stack->topScreen(), p);
  EXPECT_EQ(TWL_LotteryUtils::sortArray(p->selectedReds()),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
  // Tapping the selected position 6 removes ball 07. Six reds remain, so the group comes back as a
  // single bet and its type becomes "0".
  app.tapBalls(*p, {6}, {});
  p->confirmClicked();
  app.advance(1);
  auto second = app.top<TWL_Scene_DoubleColorBallBet>();
  // Confirming opens a new bet list, so the earlier pointer no longer stands for the screen on
  // top.
  ASSERT_TRUE(second && second != first);
  EXPECT_EQ(second->betArray,
            (std::vector<std::string>{"01  02  03  04  05  06  |  16", before[0], before[1]}));
  EXPECT_EQ(second->typeArray[0], "0");

  while (second->betArray.size() < 10) second->autochoiceClicked();
  // The eleventh group is refused, and the way by hand is refused as well before it leaves the
  // list.
  second->autochoiceClicked();
  EXPECT_EQ(app.takeAlert("确认").second, "最多只能添加十组彩票");
  second->manualchoiceClicked();
  EXPECT_EQ(app.takeAlert("确认").second, "最多只能添加十组彩票");
  EXPECT_EQ(second->betArray.size(), 10u);

  while (!second->betArray.empty()) second->deleteClicked(0);
  // Index 0 is deleted again and again because the remaining groups move up each time.
  EXPECT_EQ(second->countLabel()->text(), "0注 0元");
  second->confirmClicked();
  EXPECT_EQ(app.takeAlert("确认").second, "请至少选择1注号码投注");
  second->autochoiceClicked();
  // The agreement is on at first, so this tap withdraws it. A group was added beforehand because
  // an empty list is refused for its own reason. The tap further down gives the agreement back.
  second->agreeClicked();
  second->confirmClicked();
  EXPECT_EQ(app.takeAlert("确认").second, "只有同意委托协议才能投注");
  // Both confirmations above were stopped on the screen, before a request went out.
  EXPECT_TRUE(app.service().requestsFor("SaveLotteryBetOrder").empty());

  // A new group by hand: back on the picker with an empty grid.
  second->agreeClicked();
  second->manualchoiceClicked();
  app.advance(1);
  ASSERT_EQ(app.stack->topScreen(), p);
  EXPECT_TRUE(p->selectedReds().empty());
}

// The bet list left with the top bar's back hands nothing back: the picker keeps its
// selection, and the next confirm starts a new list with that group alone.
TEST(LotteryScreensTest, BackFromTheBetListDropsItsGroupsAndKeepsTheSelection) {
  LtsApp app;
  auto p = app.picker();
  app.tapBalls(*p, {0, 1, 2, 3, 4, 5, 6}, {15});
  p->confirmClicked();
  app.advance(1);
  auto first = app.top<TWL_Scene_DoubleColorBallBet>();
  ASSERT_TRUE(first);
  const std::string group = first->betArray.at(0);
  first->autochoiceClicked();
  ASSERT_EQ(first->betArray.size(), 2u);
  // The top bar's way back, unlike choosing a row, gives the picker nothing to load.
  first->backToParent();
  app.advance(1);
  ASSERT_EQ(app.stack->topScreen(), p);
  EXPECT_EQ(p->selectedReds().size(), 7u);
  p->confirmClicked();
  app.advance(1);
  auto second = app.top<TWL_Scene_DoubleColorBallBet>();
  ASSERT_TRUE(second && second != first);
  // The random group added to the first list must not turn up here; the new list is built from the
  // picker's own selection.
  EXPECT_EQ(second->betArray, std::vector<std::string>{group});
}

TEST(LotteryScreensTest, TheHomeTakesTheOpenIssue) {
  struct Case {
    json entries;
    std::string line;
    bool opens;
  };
  // Status "4" marks the issue that is open for betting; the one with status "3" is passed over.
  const json closed = {{"lottery_Id", "F001"}, {"issue", "2026014"}, {"status", "3"}, {"end_Time", "20260114193000"}};
  const json open = {{"lottery_Id", "F001"}, {"issue", "2026015"}, {"status", "4"}, {"end_Time", "20260115193000"}};
  // An open issue without an end time is not enough: the home keeps its general line and will not
  // open the picker.
  json noEnd = open;
  noEnd["end_Time"] = "";
  // The first entry of the first case is open but belongs to another lottery, so the lottery id
  // has to be matched as well as the status.
  const Case cases[] = {
      {json::array({{{"lottery_Id", "F3"}, {"issue", "1"}, {"status", "4"}, {"end_Time", "1"}}, closed, open}),
       "第2026015期", true},
      {json::array({closed, noEnd}), "最新期次", false},
      {json::array(), "最新期次", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.dump());
    LtsApp app;
    app.service().answer("GetLotteryCurrentPeriod", Answer::ok({{"data", json{{"resultBean", c.entries}}.dump()}}));
    auto home = app.open<TWL_Scene_LotteryHome>();
    app.advance(1);
    EXPECT_EQ(home->issueLine()->text(), c.line);
    ASSERT_TRUE(app.driver().selectRow(*home->table(), {1, 0}));
    app.advance(1);
    if (c.opens) {
      auto picker = app.top<TWL_Scene_DoubleColorBall>();
      ASSERT_TRUE(picker);
      // The picker receives the raw issue and end time, not the text shown on the home's line.
      EXPECT_EQ(picker->issue, "2026015");
      EXPECT_EQ(picker->endtime, "20260115193000");
      picker->backToParent();
      app.advance(1);
    } else {
      EXPECT_EQ(app.takeAlert("确认").second, "未能正确获得彩票信息，操作将不能继续，请退出彩票后重试！");
    }
    ASSERT_TRUE(app.driver().selectRow(*home->table(), {2, 0}));
    EXPECT_EQ(app.takeAlert("确认").second, "敬请期待");
    // One request per visit to the home: neither choosing rows nor coming back from the picker
    // asks again.
    EXPECT_EQ(app.service().requestsFor("GetLotteryCurrentPeriod").size(), 1u);
  }
}

// Declared here because the next test uses it ahead of its definition.
json ltsDraws(int from, int count, bool last);

// The issue lines and notes of the home, the results hall and the history are drawn in
// the application's grey, at their own sizes.
TEST(LotteryScreensTest, TheGreyLinesAreTheApplicationsGrey) {
  struct Case {
    const char* screen;
    std::string text;
    double size;
  };
  const Case cases[] = {
      {"home", "最新期次", 13},           {"home", "2元开启精彩生活，彩民最爱", 13}, {"home", "敬请期待", 14},
      {"answered home", "第2026015期", 13}, {"hall", "第2026001期", 13},             {"history", "第2026001期", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.text);
    LtsApp app;
    // Held as the common base class, since the cases open three different kinds of screen and need
    // just the view.
    std::shared_ptr<TWLBaseViewController> screen;
    const std::string screenName = c.screen;
    if (screenName == "answered home") {
      const json open = {{"lottery_Id", "F001"}, {"issue", "2026015"}, {"status", "4"}, {"end_Time", "20260115193000"}};
      app.service().answer("GetLotteryCurrentPeriod",
                           Answer::ok({{"data", json{{"resultBean", json::array({open})}}.dump()}}));
    } else if (screenName == "home") {
      // With a refusal the home keeps its general line, the text that the "home" cases look for.
      app.service().answer("GetLotteryCurrentPeriod", Answer::code("9999", "系统繁忙"));
    } else {
      app.service().answer("GetLotteryAwardNumber", Answer::ok({{"data", ltsDraws(1, 1, true).dump()}}));
    }
    if (screenName == "hall")
      screen = app.open<TWL_Scene_Lobby>();
    else if (screenName == "history")
      screen = app.open<TWLDoubleChromosphereLotteryViewController>();
    else
      screen = app.open<TWL_Scene_LotteryHome>();
    app.advance(4);
    // The search is limited to the screen's own view and to the exact text, so a longer line or a
    // label elsewhere cannot match.
    auto label = app.driver().find<kit::Label>(c.text, kit::TextMatch::Exact, screen->view().get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), kit::Color::white(0.5));
    EXPECT_EQ(label->font(), kit::Font::system(c.size));
  }
}

// Builds one page of draws in the service's shape. Issues run upwards from 2026000 + from:
// ltsDraws(11, 10, false) gives 2026011 to 2026020 and says that more pages follow.
json ltsDraws(int from, int count, bool last) {
  json rows = json::array();
  for (int i = 0; i < count; ++i) rows.push_back({{"issue", std::to_string(2026000 + from + i)}, {"award_Number", "01 02 03 04 05 06|07"}});
  return {{"SUMMARY", {{"isLast", last ? "1" : "0"}}}, {"resultBean", {{"TX_RECORD_SET", rows}}}};
}

TEST(LotteryScreensTest, TheHistoryPagesOnceARequestAndKeepsItsListsInStep) {
  LtsApp app;
  app.service().answer("GetLotteryAwardNumber", Answer::ok({{"data", ltsDraws(1, 10, false).dump()}}));
  auto history = app.open<TWLDoubleChromosphereLotteryViewController>();
  app.advance(0.5);
  ASSERT_EQ(history->numbers().size(), 10u);
  json second = ltsDraws(11, 10, false);
  // One row loses its issue and the next its numbers. Each gap has to become an empty entry, or
  // the two lists would slip against each other from there on.
  second["resultBean"]["TX_RECORD_SET"][3].erase("issue");
  second["resultBean"]["TX_RECORD_SET"][4].erase("award_Number");
  app.service().answer("GetLotteryAwardNumber", Answer::ok({{"data", second.dump()}}));
  app.service().hold(true);
  // Reaches the last row twice while the reply is held. The second time must not ask for the same
  // page again.
  app.toEnd(*history->table());
  (void)app.driver().scrollToTop(*history->table());
  app.toEnd(*history->table());
  EXPECT_EQ(app.service().heldCount(), 1u);
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  ASSERT_EQ(history->numbers().size(), 20u);
  ASSERT_EQ(history->issues().size(), 20u);
  EXPECT_EQ(history->issues()[13], "");
  EXPECT_EQ(history->numbers()[14], "");
  // Row 4 of the second page is entry 14 overall, and 2026000 + 11 + 4 = 2026015. A skipped entry
  // would have put 2026016 here.
  EXPECT_EQ(history->issues()[14], "2026015");
  // A short page marked as the last: the second scroll to the end that follows must send nothing.
  app.service().answer("GetLotteryAwardNumber", Answer::ok({{"data", ltsDraws(21, 5, true).dump()}}));
  app.toEnd(*history->table());
  app.toEnd(*history->table());
  EXPECT_EQ(history->numbers().size(), 25u);
  // Offsets count from one: after 10 rows the next page starts at 11, after 20 at 21.
  EXPECT_EQ(app.offsets("GetLotteryAwardNumber"), (std::vector<std::string>{"1", "11", "21"}));
  for (const auto& r : app.service().requestsFor("GetLotteryAwardNumber")) EXPECT_EQ(r.field("queryFlag"), "1");
}

TEST(LotteryScreensTest, AFirstHistoryPageWithoutSummaryAsksNothingMore) {
  LtsApp other;
  json bare = ltsDraws(1, 10, false);
  // Without a summary nothing says that more pages exist. The full page of ten rows alone must not
  // lead to another request.
  bare.erase("SUMMARY");
  other.service().answer("GetLotteryAwardNumber", Answer::ok({{"data", bare.dump()}}));
  auto alone = other.open<TWLDoubleChromosphereLotteryViewController>();
  other.advance(0.5);
  other.toEnd(*alone->table());
  EXPECT_EQ(other.offsets("GetLotteryAwardNumber").size(), 1u);
}

json ltsRecord(const std::string& orderId, int awardFen, const std::string& status = "1",
               const std::string& award = "0") {
  // The amounts are fen written as text. Whether a record won can be read in two places, the
  // order's awardAmt and the line's award_ststus, and the tests set them apart on purpose.
  return {{"orderInfo",
           {{"orderId", orderId}, {"lottery_Id", "F001"}, {"issue", "2026001"}, {"betDate", "20260101100000"},
            {"orderAmount", "199"}, {"getOrderStatus", status}, {"awardAmt", std::to_string(awardFen)}}},
          {"detailInfo", json::array({{{"code", "010203040506|07"}, {"lotterySaleId", "0"}, {"invest_count", "1"},
                                       {"timesCount", "1"}, {"award_ststus", award}}})}};
}

json ltsRecords(std::vector<json> records, bool last) {
  // Wraps the records as one page, with the same summary and nesting as the draws.
  return {{"SUMMARY", {{"isLast", last ? "1" : "0"}}}, {"resultBean", {{"TX_RECORD_SET", records}}}};
}

TEST(LotteryScreensTest, RowsOfBothTabs) {
  std::vector<json> orders, details;
  // A waits for its draw. B has a prize amount but a line that did not win, C has a winning line
  // in an order that is void, and D lost on both counts.
  for (const json& r : {ltsRecord("A", 0, "1", "9"), ltsRecord("B", 1000, "1", "0"), ltsRecord("C", 0, "2", "1"),
                        ltsRecord("D", 0, "1", "0")}) {
    orders.push_back(r["orderInfo"]);
    details.push_back(r["detailInfo"]);
  }
  const auto all = twlLotteryBetRows(orders, details, false);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].stateText, "等待开奖");
  EXPECT_EQ(all[1].stateText, "未中奖");  // the lines decide on "全部"
  // The order's status goes before its lines: the winning line of C is not mentioned.
  EXPECT_EQ(all[2].stateText, "订单失效");
  // 199 fen are shown as 1 yuan; the remainder is cut off, not rounded.
  EXPECT_EQ(all[0].amount, "1元");
  EXPECT_EQ(all[0].date, "2026-01-01");
  EXPECT_EQ(all[0].issue, "第2026001期");
  EXPECT_EQ(all[0].icon, "lottery_index_unionlotto");
  // The winning tab goes by the order's prize amount, so B appears here with 1000 fen = 10 yuan
  // although the other tab calls it not won.
  const auto won = twlLotteryBetRows(orders, details, true);
  ASSERT_EQ(won.size(), 1u);
  EXPECT_EQ(won[0].stateText, "中奖10元");
  // Index of the record in the full list. The rows are filtered, so a row's own position would
  // lead to the wrong record.
  EXPECT_EQ(won[0].record, 1u);

  // A won line on "全部": the prize is told as the record carries it, nothing without one.
  json withPrize = ltsRecord("E", 1250, "1", "1");
  json withoutPrize = withPrize;
  withoutPrize["orderInfo"].erase("awardAmt");
  const auto wonLines = twlLotteryBetRows({withPrize["orderInfo"], withoutPrize["orderInfo"]},
                                          {withPrize["detailInfo"], withoutPrize["detailInfo"]}, false);
  ASSERT_EQ(wonLines.size(), 2u);
  // 1250 fen come out as 12 yuan, again without the remainder.
  EXPECT_EQ(wonLines[0].stateText, "中奖12元");
  EXPECT_EQ(wonLines[1].state, "1");
  EXPECT_EQ(wonLines[1].stateText, "");
}

TEST(LotteryScreensTest, WinningTabPagesByTheFullRecordCount) {
  LtsApp app;
  std::vector<json> page;
  for (int i = 0; i < 10; ++i) page.push_back(ltsRecord("P1-" + std::to_string(i), i == 2 || i == 7 ? 500 : 0));
  // A record without its order still takes up a row with an empty issue. Dropping it would shift
  // the rows against the records and throw off the next offset.
  page[5] = json{{"detailInfo", json::array()}};  // a record without its order
  app.service().answer("GetUserLotteryBetRecord", Answer::ok({{"data", ltsRecords(page, false).dump()}}));
  auto list = app.open<TWL_Scene_MineLotteryViewController>();
  app.advance(0.5);
  ASSERT_EQ(list->rows().size(), 10u);
  EXPECT_EQ(list->rows()[5].issue, "第期");
  list->selectTab(1);
  // Positions 2 and 7 carry a prize, so two of the ten records remain on the winning tab.
  ASSERT_EQ(list->rows().size(), 2u);

  std::vector<json> next;
  for (int i = 0; i < 3; ++i) next.push_back(ltsRecord("P2-" + std::to_string(i), i == 1 ? 900 : 0));
  app.service().answer("GetUserLotteryBetRecord", Answer::ok({{"data", ltsRecords(next, true).dump()}}));
  // The last row built again before the reply asks nothing twice.
  app.service().hold(true);
  app.toEnd(*list->table());
  // Choosing the tab again rebuilds its rows while the request is still held, and scrolling to the
  // end shows the last row once more. Still just one request may be out.
  list->selectTab(1);
  app.toEnd(*list->table());
  EXPECT_EQ(app.service().heldCount(), 1u);
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  app.toEnd(*list->table());
  // The second offset is 11, counted from the ten records loaded. Counting the two rows shown
  // would give 3 and fetch records again.
  EXPECT_EQ(app.offsets("GetUserLotteryBetRecord"), (std::vector<std::string>{"1", "11"}));
  EXPECT_EQ(list->orderInfos().size(), 13u);
  ASSERT_EQ(list->rows().size(), 3u);
  for (const auto& row : list->rows()) EXPECT_EQ(row.state, "1");
  // Row 2 of the winning tab is the second record of the second page, so the detail opened must
  // belong to "P2-1".
  ASSERT_TRUE(app.driver().selectRow(*list->table(), {0, 2}));
  app.advance(1);
  auto detail = app.top<TWL_Scene_MineLotteryOrderViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->orderInfo["orderId"], "P2-1");
  detail->backToParent();
  app.advance(1);
  list->selectTab(0);
  // The other tab shows the 10 + 3 records of both pages without a new request for them.
  EXPECT_EQ(list->rows().size(), 13u);
}

TEST(LotteryScreensTest, TheDetailShowsEachLine) {
  LtsApp app;
  auto detail = app.open<TWL_Scene_MineLotteryOrderViewController>([](TWL_Scene_MineLotteryOrderViewController& d) {
    // The figures fit together: 7 + 1 bets at three times the stake cost 8 x 3 x 2 = 48 yuan,
    // which is 4800 fen.
    d.orderInfo = {{"orderId", "O1"}, {"lottery_Id", "F001"}, {"issue", "2026001"}, {"betDate", "20260101"},
                   {"orderAmount", "4800"}, {"getOrderStatus", "1"}, {"awardAmt", "0"}, {"awardNumber", ""}};
    d.detailInfo = json::array({{{"code", "01020304050607|16"}, {"lotterySaleId", "1"}, {"invest_count", "7"},
                                 {"timesCount", "3"}, {"award_ststus", "9"}},
                                {{"code", "010203040506|01"}, {"lotterySaleId", "0"}, {"invest_count", "1"},
                                 {"timesCount", "3"}, {"award_ststus", "9"}}});
  });
  ASSERT_EQ(detail->lines().size(), 2u);
  // lotterySaleId "1" gives the word for a multiple bet and "0" the word for a single one; the
  // kind is not worked out from the code.
  EXPECT_EQ(detail->lines()[0].kind + detail->lines()[0].count + "注", "复式7注");
  EXPECT_EQ(detail->lines()[1].kind + detail->lines()[1].count + "注", "单式1注");
  // The code is shown in the record form, with two spaces after the last number as well.
  EXPECT_EQ(detail->lines()[1].numbers, "01  02  03  04  05  06  |  01  ");
  // The sum of both lines' counts. The multiple is shown separately and is not part of it.
  EXPECT_EQ(detail->betCountText(), "8注");
  EXPECT_EQ(detail->multipleText(), "3倍");
  EXPECT_EQ(detail->stateText(), "等待开奖");
  EXPECT_TRUE(app.driver().findText("复式7注"));
  EXPECT_TRUE(app.driver().findText("48元"));
}

}  // namespace
}  // namespace tarnwel
