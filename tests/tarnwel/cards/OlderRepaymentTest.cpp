// The older repayment and transfer amount screens against the scripted service: the
// mode screen names the mode confirmed and orders it (the standard one with the card's
// own product, any other with the first mode's ids), the default screen orders whatever the field reads, and the older transfer
// orders in the kind chosen and pays on its own order screen.
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/cards/TWLServiceOlderCardLists.h"
#include "tarnwel/cards/TWLServiceOlderRepayment.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"

#include "CardsTestSupport.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel::cardstest {
namespace {

// The bank id is filled in here although the credit-card order leaves it out: its remark is
// expected as the name followed by four commas. The repayment day stays empty.
const Dictionary kOrtCard{{"bankId", "308"}, {"bankName", "招商银行"}, {"accountNo", "6258091234567893"},
                          {"name", "演示用户"}, {"repaymentDate", ""}};

// The order of the entries matters, since the tests pick by row: row 0 is the first mode, row 1
// the standard one, row 2 a further one. Rows 1 and 2 carry ids that differ from what an order
// should send, so an order that took the picked row's own ids would fail the comparison.
Answer ortModes() {
  const nlohmann::json modes = nlohmann::json::array(
      {{{"name", "即时还款"}, {"merchantId", "0002000001"}, {"productId", "0000000002"}},
       {{"name", "随心还款"}, {"merchantId", "0002000009"}, {"productId", "0000000009"}},
       {{"name", "预约还款"}, {"merchantId", "0002000001"}, {"productId", "0000000003"}}});
  // The list travels as JSON text inside "data", not as a nested object, just as rowsReply sends
  // its rows.
  return Answer::ok({{"data", nlohmann::json({{"getRbPassOnInfo", modes}}).dump()}});
}

// A blank screen for the registry to hand out, so that paying has somewhere to go without a real
// card-swiping screen.
class PaidOlder final : public kit::Screen {};

// Logs a user in on a fresh application and puts a recording screen where payment leads. The
// members are built before the constructor's body runs, so the application already stands when the
// user and the registry entry are set.
class OlderRepaymentTest : public ::testing::Test {
protected:
  OlderRepaymentTest() {
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"customerId", "C1"}, {"token", "T7"}});
    TWLTool::hasLogin(true);
    // The application is built with installScreens off, so the payment screen has to be registered
    // here. The factory notes the source it was called with and ignores the order.
    TWLScreenRegistry::current().add(kTWLScreenSwipingCard, [this](std::string source, std::optional<TWLModelOrder>) {
      paidSource = source;
      return std::make_shared<PaidOlder>();
    });
  }
  // Confirms the mode at the picker's row, or moves the picker there and cancels.
  void pickMode(TWLServiceCreditCardRepaymentViewController& screen, int row, bool confirm) {
    // Showing comes before selecting, because the mode screen turns its picker to the first row
    // each time it comes up. A row selected earlier would be lost.
    screen.showPicker();
    screen.picker()->selectRow(row, 1);
    if (confirm) {
      screen.confirmPicker();
    } else {
      screen.cancelPicker();
    }
    // Confirming the standard mode sends a request for the card's product; the flush lets its
    // reply arrive before the caller checks or orders.
    a.flush();
  }
  // Types the amount, scripts the order's reply and orders. When an order goes out, the screen's
  // order screen ends up on top, so a caller that wants to order again from the same screen must
  // pop back to it first.
  void order(TWLServiceBaseRepaymentViewController& screen, const std::string& amount) {
    // The field keeps its text between calls: without the clear, "0" followed by "100" would read
    // "0100".
    a.driver().clear(*screen.paymentTextField());
    a.driver().type(*screen.paymentTextField(), amount);
    // The reply is the same whatever was typed. Its two amounts are in fen and differ by 10150 -
    // 10000 = 150, which is the 1.50元 the mode test expects on the order screen.
    a.service().answer("RequestOrder", Answer::ok({{"orderId", "O7"}, {"orderAmt", "10000"}, {"realAmt", "10150"}}));
    screen.createOrder();
    a.flush();
  }

  // Built with the default port 0, so cardsAppOptions leaves the payment simulator out and the
  // tests script each reply through a.service().
  CardsApp a;
  // Empty until the registered payment screen is asked for, so a value here shows that paying got
  // that far.
  std::string paidSource;
};

TEST_F(OlderRepaymentTest, TheModeConfirmedIsTheModeOrderedAndNamed) {
  struct Case {
    int row;
    bool confirm;
    const char* merchantId;
    const char* productId;
    const char* name;
  };
  // Row 2 is 预约还款 on the wheel, yet the order carries product 0000000002 and the name 即时还款, both
  // from row 0. Row 1 confirmed takes product 0000000001 from the SelectCreditDelay reply, not the
  // 0000000009 listed beside it.
  const Case cases[] = {
      // A further mode orders with the first mode's ids, and the order names that mode.
      {2, true, "0002000001", "0000000002", "即时还款"},
      {1, false, "0002000001", "0000000002", "即时还款"},  // cancelled: the first mode stays
      {1, true, "0002000001", "0000000001", "随心还款"},   // the standard mode: the card's product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen asks for its modes on opening, so the reply has to be scripted before open and
    // the flush has to follow it.
    a.service().answer("GetShoppingCardType", ortModes());
    auto screen = a.open<TWLServiceCreditCardRepaymentViewController>(
        [](TWLServiceCreditCardRepaymentViewController& s) { s.setCardInfo(kOrtCard); });
    a.flush();
    EXPECT_EQ(a.service().requestsFor("GetShoppingCardType").back().field("flag"), "9");
    EXPECT_EQ(screen->choiceLabel()->text(), "即时还款");
    // Scripted for each case before the picker is touched; the standard mode takes its product
    // from this entry.
    a.service().answer("SelectCreditDelay",
                       rowsReply(nlohmann::json::array({{{"productId", "0000000001"}}})));
    pickMode(*screen, c.row, c.confirm);
    // The service keeps its requests across the cases of the loop, so the checks compare with a
    // count taken here and read the last request.
    const size_t before = a.service().requestsFor("RequestOrder").size();
    order(*screen, "0");
    // This screen refuses a zero amount, unlike the default screen, which orders 0 fen.
    EXPECT_EQ(a.service().requestsFor("RequestOrder").size(), before) << "nothing for 0.00";
    order(*screen, "100");
    const auto sent = a.service().requestsFor("RequestOrder");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().field("merchantId"), c.merchantId);
    EXPECT_EQ(sent.back().field("productId"), c.productId);
    // The field reads yuan and the order is sent in fen: 100 becomes 10000.
    EXPECT_EQ(sent.back().field("orderAmt"), "10000");
    EXPECT_EQ(sent.back().field("orderRemark"), "演示用户,,,,");
    EXPECT_EQ(sent.back().field("orderDesc"), "6258091234567893");
    auto confirm = a.top<TWLServiceCreditCardOrderViewController>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->orderDescriptionLabelTextValue(), c.name);
    EXPECT_EQ(confirm->orderReceiverLabelTextValue(), "6258091234567893");
    // Despite the label's name, this screen shows the fee in it: 150 fen, the difference between
    // realAmt and orderAmt in the scripted reply.
    EXPECT_EQ(confirm->orderReceiverNameLabelTextValue(), "1.50元");
    EXPECT_EQ(confirm->creditCardRepaymentSource, 0);
    // Each case opens a new screen, so the order screen and the mode screen are both taken off the
    // stack before the next one.
    a.stack->popToRoot(false);
    a.flush();
  }
}

// The mode is the one the row names: a further mode that bears the standard mode's name
// is the standard mode, asks for the card's product and orders with it.
TEST_F(OlderRepaymentTest, AModeNamedAsTheStandardOneIsTheStandardMode) {
  // Rows 1 and 2 share a name but not their ids. Picking row 2 must send neither 0002000077 nor
  // 0000000077, which shows that the name decides and not the position.
  const nlohmann::json modes = nlohmann::json::array(
      {{{"name", "即时还款"}, {"merchantId", "0002000001"}, {"productId", "0000000002"}},
       {{"name", "随心还款"}, {"merchantId", "0002000009"}, {"productId", "0000000009"}},
       {{"name", "随心还款"}, {"merchantId", "0002000077"}, {"productId", "0000000077"}}});
  a.service().answer("GetShoppingCardType",
                     Answer::ok({{"data", nlohmann::json({{"getRbPassOnInfo", modes}}).dump()}}));
  auto screen = a.open<TWLServiceCreditCardRepaymentViewController>(
      [](TWLServiceCreditCardRepaymentViewController& s) { s.setCardInfo(kOrtCard); });
  a.flush();
  a.service().answer("SelectCreditDelay", rowsReply(nlohmann::json::array({{{"productId", "0000000001"}}})));
  pickMode(*screen, 2, true);
  // Exactly one request: opening the screen asks for no product, confirming the standard mode
  // does.
  EXPECT_EQ(a.service().requestsFor("SelectCreditDelay").size(), 1u);
  EXPECT_TRUE(screen->standardModeShown());
  order(*screen, "100");
  const auto sent = a.service().requestsFor("RequestOrder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().field("merchantId"), "0002000001");
  EXPECT_EQ(sent.back().field("productId"), "0000000001");

  // The standard mode asked again: a reply without entries leaves the card's product; an
  // entry without one takes it away, and the standard mode then orders nothing.
  a.stack->popTo(*screen, false);
  a.flush();
  // An empty list is not the same as an entry with an empty product: the first keeps 0000000001,
  // the second overwrites it with nothing.
  a.service().answer("SelectCreditDelay", rowsReply(nlohmann::json::array()));
  pickMode(*screen, 2, true);
  EXPECT_EQ(screen->productId(), "0000000001");
  a.service().answer("SelectCreditDelay", rowsReply(nlohmann::json::array({{{"productId", ""}}})));
  pickMode(*screen, 2, true);
  // Three confirmations, three requests: the product is asked for again even when the standard
  // mode is already the one chosen.
  EXPECT_EQ(a.service().requestsFor("SelectCreditDelay").size(), 3u);
  EXPECT_EQ(screen->productId(), "");
  // The amount is valid here, so the empty product alone holds the order back and the count stays
  // at the one order sent earlier.
  order(*screen, "100");
  EXPECT_EQ(a.service().requestsFor("RequestOrder").size(), 1u);
}

TEST_F(OlderRepaymentTest, TheDefaultScreenRepaysInTheStandardModeWhateverTheAmount) {
  // This screen asks for the card's product as it opens and has no mode list, so only this reply
  // is scripted.
  a.service().answer("SelectCreditDelay", rowsReply(nlohmann::json::array({{{"productId", "0000000001"}}})));
  auto screen = a.open<TWLServiceCreditCardRepaymentDefaultViewController>(
      [](TWLServiceCreditCardRepaymentDefaultViewController& s) { s.setCardInfo(kOrtCard); });
  a.flush();
  EXPECT_EQ(a.service().requestsFor("SelectCreditDelay")[0].field("accountNo"), "6258091234567893");
  EXPECT_EQ(screen->productId(), "0000000001");
  // A field reading zero still orders, 0 fen.
  order(*screen, "0");
  ASSERT_EQ(a.service().requestsFor("RequestOrder").size(), 1u);
  EXPECT_EQ(a.service().requestsFor("RequestOrder")[0].field("orderAmt"), "0");
  // The zero order went through and brought up the order screen; the second order has to start
  // from the amount screen again.
  a.stack->popTo(*screen, false);
  a.flush();
  order(*screen, "100");
  const auto sent = a.service().requestsFor("RequestOrder");
  // The zero order counts too, so the order for 100 is the second request.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].field("merchantId"), "0002000001");
  EXPECT_EQ(sent[1].field("orderAmt"), "10000");
  EXPECT_EQ(a.top<TWLServiceCreditCardOrderViewController>()->orderDescriptionLabelTextValue(), "信用卡还款");
  // The card's dictionary keeps the amount as typed, in yuan, while the request carries 10000 fen.
  EXPECT_EQ(screen->cardInfo().at("repaymentAmount"), "100");
}

TEST_F(OlderRepaymentTest, TheOlderTransferOrdersInTheKindChosen) {
  // City, bank and branch ids are filled in because the transfer's remark carries them, in the
  // order name, city, bank, branch, with an empty last part. The bank's name is not sent in it.
  const Dictionary card{{"accountNo", "6217000987654321098"}, {"name", "收款人"}, {"bankId", "105"},
                        {"bankCityId", "110100"}, {"branchBankId", "105110100009"}, {"bankName", "中关村支行"}};
  auto screen = a.open<TWLServiceTransferRepaymentViewController>(
      [&](TWLServiceTransferRepaymentViewController& s) { s.setCardInfo(card); });
  EXPECT_EQ(screen->choiceLabel()->text(), "普通转账");
  // The same row is picked twice, first cancelled and then confirmed, so the change of kind can
  // only come from the confirmation.
  screen->showPicker();
  screen->picker()->selectRow(1, 1);
  screen->cancelPicker();
  EXPECT_EQ(screen->transferType(), 0);
  screen->showPicker();
  screen->picker()->selectRow(1, 1);
  screen->confirmPicker();
  EXPECT_EQ(screen->choiceLabel()->text(), "超级转账");
  order(*screen, "100");
  const auto sent = a.service().requestsFor("RequestOrder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("merchantId"), "0002000003");
  EXPECT_EQ(sent[0].field("productId"), "0000000002");
  EXPECT_EQ(sent[0].field("orderRemark"), "收款人,110100,105,105110100009,");
  auto confirm = a.top<TWLServiceTransferRepaymentOrderViewController>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->orderDescriptionLabelTextValue(), "超级转账");
  EXPECT_EQ(confirm->orderReceiverLabelTextValue(), "6217000987654321098");
  EXPECT_EQ(confirm->orderReceiverNameLabelTextValue(), "收款人");
  // Paying looks up the screen registered by the fixture, whose factory records the source checked
  // below.
  confirm->confirmPay();
  a.flush();
  EXPECT_EQ(paidSource, "TransferOrder");
}

// Each time the picker comes up it is turned: the transfer's to the kind chosen, the
// mode screen's to the first mode, wherever the wheel was left.
TEST_F(OlderRepaymentTest, ThePickerComesUpTurnedToItsRow) {
  auto transfer = a.open<TWLServiceTransferRepaymentViewController>(
      [](TWLServiceTransferRepaymentViewController& s) { s.setCardInfo({{"accountNo", "6217000987654321098"}}); });
  struct Step {
    int moveTo;
    bool confirm;
    int shownNext;
  };
  // The steps build on each other, since the kind chosen carries over. Confirming row 1 shows 1
  // next; moving to 0 and cancelling still shows 1; confirming 0 shows 0; moving to 1 and
  // cancelling still shows 0.
  const Step steps[] = {{1, true, 1}, {0, false, 1}, {0, true, 0}, {1, false, 0}};
  for (const Step& step : steps) {
    transfer->showPicker();
    transfer->picker()->selectRow(step.moveTo, 1);
    step.confirm ? transfer->confirmPicker() : transfer->cancelPicker();
    // The row is read only after the picker is shown again, because showing is what turns the
    // wheel. It is then cancelled so that the next step starts from a closed picker and an
    // unchanged kind.
    transfer->showPicker();
    EXPECT_EQ(transfer->picker()->selectedRow(1), step.shownNext) << "after row " << step.moveTo;
    transfer->cancelPicker();
  }

  a.service().answer("GetShoppingCardType", ortModes());
  auto modes = a.open<TWLServiceCreditCardRepaymentViewController>(
      [](TWLServiceCreditCardRepaymentViewController& s) { s.setCardInfo(kOrtCard); });
  a.flush();
  pickMode(*modes, 2, true);
  EXPECT_EQ(modes->choiceLabel()->text(), "预约还款");
  // The wheel is left on row 2, the mode just confirmed, so the 0 read after showing can only come
  // from the screen turning it back. The label names the confirmed mode all the while.
  modes->picker()->selectRow(2, 1);
  modes->showPicker();
  EXPECT_EQ(modes->picker()->selectedRow(1), 0);
}

TEST_F(OlderRepaymentTest, TheAddScreenSendsTheDayConfirmedNotThePickersRow) {
  struct Case {
    bool dayOn;
    int movedTo;  // the picker's row after the last confirmation, then cancelled
    const char* label;
    const char* sent;
  };
  // The picker starts on day 5, and row 9 would be day 10, so "5" shows that the cancelled move is
  // not sent. With the switch left off the picker is never touched, movedTo goes unused and the
  // day is sent empty.
  const Case cases[] = {{true, 9, "每月5 日", "5"}, {false, 9, "", ""}};
  for (const Case& c : cases) {
    // Marks the guide as seen; otherwise its cover would lie over the window while the form is
    // filled in.
    TWLTool::saveCardSwipingGuideMapShown(true);
    auto add = a.open<TWLServiceCreditCardAddViewController>();
    // 14 digits, one short of the least allowed. The "93" typed later is appended, making 16.
    a.driver().type(*add->creditCardNoTextField(), "62580912345678");
    a.driver().type(*add->cardOwnerTextField(), "演示用户");
    add->nextStep();
    EXPECT_EQ(a.driver().toastText(), "卡号为15位到20位!");
    a.driver().type(*add->creditCardNoTextField(), "93");
    if (c.dayOn) {
      // The switch is set and its handler called by hand, in that order, because the handler acts
      // on the switch's new state.
      add->repaymentDateSwitch()->setOn(true);
      add->switchChanged();
      EXPECT_FALSE(add->repaymentDatePicker()->isHidden());
      add->repaymentDatePicker()->selectRow(c.movedTo, 1);
      add->cancelDay();
    }
    EXPECT_EQ(add->repaymentDateLabel()->text(), c.label);
    // Both replies are needed within one flush: the card's bank is looked up first, and the mode
    // screen that then opens asks for its modes.
    a.service().answer("QueryCreditInfo", Answer::ok({{"bankId", "308"}, {"bankName", "招商银行"}}));
    a.service().answer("GetShoppingCardType", ortModes());
    add->nextStep();
    a.flush();
    auto repay = a.top<TWLServiceCreditCardRepaymentViewController>();
    ASSERT_TRUE(repay);
    // Only the bare number goes on to the next screen, not the label's 每月5 日.
    EXPECT_EQ(repay->cardInfo().at("repaymentDate"), c.sent);
    EXPECT_EQ(repay->cardInfo().at("accountNo"), "6258091234567893");
    EXPECT_EQ(a.service().requestsFor("QueryCreditInfo").back().field("realName"), "演示用户");
    a.stack->popToRoot(false);
    a.flush();
  }
}

// The switch fills an empty label with the day the picker stands on, and that day is the
// one sent; a tap on the label shows the picker where it was; only switching on closes
// the keyboard.
TEST_F(OlderRepaymentTest, TheDayTheSwitchFillsInIsTheDaySent) {
  TWLTool::saveCardSwipingGuideMapShown(true);
  auto add = a.open<TWLServiceCreditCardAddViewController>();
  a.driver().type(*add->creditCardNoTextField(), "6258091234567893");
  a.driver().type(*add->cardOwnerTextField(), "演示用户");
  add->repaymentDateSwitch()->setOn(true);
  add->switchChanged();
  EXPECT_EQ(add->repaymentDateLabel()->text(), "每月5 日");
  // Moves the wheel to day 10 and cancels. The label keeps day 5, but the wheel stays on row 9,
  // and the later steps depend on that.
  add->repaymentDatePicker()->selectRow(9, 1);
  add->cancelDay();
  EXPECT_EQ(add->repaymentDateLabel()->text(), "每月5 日");
  add->showDayPicker();
  EXPECT_EQ(add->repaymentDatePicker()->selectedRow(1), 9);
  add->cancelDay();
  // The holder field takes the keyboard before the switch goes off, so one focus serves both
  // checks: still there after switching off, gone after switching on.
  ASSERT_TRUE(add->cardOwnerTextField()->becomeFirstResponder());
  add->repaymentDateSwitch()->setOn(false);
  add->switchChanged();
  EXPECT_TRUE(add->cardOwnerTextField()->isFirstResponder());
  EXPECT_EQ(add->repaymentDateLabel()->text(), "");
  add->repaymentDateSwitch()->setOn(true);
  add->switchChanged();
  EXPECT_FALSE(add->cardOwnerTextField()->isFirstResponder());
  // Switching off emptied the label, so switching on fills it again from the wheel, which still
  // stands on row 9: day 10, not the earlier 5.
  EXPECT_EQ(add->repaymentDateLabel()->text(), "每月10 日");
  add->cancelDay();
  a.service().answer("QueryCreditInfo", Answer::ok({{"bankId", "308"}, {"bankName", "招商银行"}}));
  a.service().answer("GetShoppingCardType", ortModes());
  add->nextStep();
  a.flush();
  auto repay = a.top<TWLServiceCreditCardRepaymentViewController>();
  ASSERT_TRUE(repay);
  EXPECT_EQ(repay->cardInfo().at("repaymentDate"), "10");
}

// Both add-card screens with a card reader show its guide once per user: over the
// window, the real icon hidden until a tap takes the guide away.
TEST_F(OlderRepaymentTest, TheCardReaderGuideShowsOncePerUserOnBothAddScreens) {
  struct Screen {
    const char* name;
    // Opens the screen and returns its cover and its card-reader icon, so one loop can check two
    // unrelated screen types. The cover is null when the guide does not come up.
    std::function<std::pair<std::shared_ptr<kit::View>, std::shared_ptr<kit::ImageView>>()> open;
  };
  const Screen screens[] = {
      {"older credit-card add",
       [this] {
         auto add = a.open<TWLServiceCreditCardAddViewController>();
         return std::pair{add->coverView(), add->swipingcardImageView()};
       }},
      {"withdrawal account step one",
       [this] {
         auto one = a.open<TWLWithdrawalAccountAddStepOneViewController>();
         return std::pair{one->coverView(), one->swipingcardImageView()};
       }},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    // Both screens read the same flag, so it is reset for each; the second would otherwise find
    // the guide already shown.
    TWLTool::saveCardSwipingGuideMapShown(false);
    auto [cover, icon] = screen.open();
    ASSERT_TRUE(cover);
    // The flag is set as soon as the guide appears, not when it is tapped away.
    EXPECT_TRUE(TWLTool::fetchCardSwipingGuideMapShown());
    EXPECT_EQ(cover->superview(), a.app.ui.window()) << "over the whole window";
    // Black, the whole cover (and the pictures on it) at alpha 0.6.
    EXPECT_EQ(cover->backgroundColor(), kit::Color::black());
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.6);
    EXPECT_TRUE(icon->isHidden());
    // Over the hidden icon lies its copy, tinted white.
    std::shared_ptr<kit::ImageView> copy;
    // The copy is not exposed by the screen, so it is found among the cover's subviews by its
    // image name, which it shares with the real icon.
    for (const auto& v : cover->subviews())
      if (auto i = std::dynamic_pointer_cast<kit::ImageView>(v); i && i->image().name == icon->image().name) copy = i;
    ASSERT_TRUE(copy);
    // The icon's bounds are converted to window coordinates, while the copy's frame is in the
    // cover's. They agree because the cover starts at the window's origin.
    EXPECT_EQ(copy->frame(), icon->convertTo(icon->bounds(), nullptr));
    EXPECT_EQ(copy->image().tint, kit::Color::white()) << "the copy is not tinted white";
    ASSERT_TRUE(a.driver().tap(*cover));
    // The test's own pointer keeps the cover alive after the tap, so its missing superview can
    // still be checked.
    EXPECT_FALSE(cover->superview());
    EXPECT_FALSE(icon->isHidden());
    a.stack->popToRoot(false);
    a.flush();
    auto [again, iconAgain] = screen.open();
    EXPECT_FALSE(again) << "once per user";
    EXPECT_FALSE(iconAgain->isHidden());
    a.stack->popToRoot(false);
    a.flush();
  }
}

// What a person sees down the screen's left edge, from under the top bar to the button:
// each run of white rows, grey gaps and thin lines once.
std::vector<std::string> leftEdge(const kit::Window& window, const kit::Button& next) {
  // Rendered at two pixels per point, hence the doubled heights below: the scan starts at pixel
  // row 128, under a top bar of 64 points, and stops just above the button. Column 2 is one point
  // in from the left edge.
  const kit::Image shot = kit::renderWindow(window, 2);
  std::vector<std::string> runs;
  for (int y = 2 * 64; y < static_cast<int>(2 * next.frame().y()); ++y) {
    const uint8_t red = shot.pixel(2, y).red;
    // Tells the three apart by the red channel alone: 250 and up is white, 230 to 249 grey,
    // anything darker a line. Rows of 255, 255, 240 and 200 give white, grey, line.
    const char* seen = red >= 250 ? "white" : red >= 230 ? "grey" : "line";
    if (runs.empty() || runs.back() != seen) runs.push_back(seen);
  }
  return runs;
}

TEST_F(OlderRepaymentTest, RowsArePartedByGreyGapsAndThinLines) {
  using Runs = std::vector<std::string>;
  const Runs lined = {"grey", "line", "white", "line"};
  // Repeats the part n times and adds the grey gap above the button, so two rows give nine runs. A
  // part ends in "line" and begins with "grey", so no two equal runs meet, which leftEdge would
  // have merged into one.
  auto times = [](const Runs& part, int n) {
    Runs out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), part.begin(), part.end());
    out.push_back("grey");
    return out;
  };
  struct Case {
    const char* name;
    // Scripts the replies the screen asks for, opens it and returns its button, which marks where
    // the scan ends.
    std::function<std::shared_ptr<kit::Button>()> open;
    Runs seen;
  };
  const Case cases[] = {
      {"mode screen: card, amount and mode rows",
       [this] {
         a.service().answer("GetShoppingCardType", ortModes());
         return a.open<TWLServiceCreditCardRepaymentViewController>(
                     [](TWLServiceCreditCardRepaymentViewController& s) { s.setCardInfo(kOrtCard); })
             ->nextStepButton();
       },
       times(lined, 3)},
      {"default screen: card and amount rows",
       [this] {
         a.service().answer("SelectCreditDelay", rowsReply(nlohmann::json::array({{{"productId", "0000000001"}}})));
         return a.open<TWLServiceCreditCardRepaymentDefaultViewController>(
                     [](TWLServiceCreditCardRepaymentDefaultViewController& s) { s.setCardInfo(kOrtCard); })
             ->nextStepButton();
       },
       times(lined, 2)},
      {"add screen: number, holder and day rows in one white block",
       [this] {
         TWLTool::saveCardSwipingGuideMapShown(true);
         return a.open<TWLServiceCreditCardAddViewController>()->nextStepButton();
       },
       {"grey", "white", "line", "grey", "line", "white", "line", "grey", "line", "white", "grey"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto next = c.open();
    // Replies must have arrived before the picture is taken, since they can change what the screen
    // shows.
    a.flush();
    EXPECT_EQ(leftEdge(*a.app.ui.window(), *next), c.seen);
    a.stack->popToRoot(false);
    a.flush();
  }
}

TEST_F(OlderRepaymentTest, TheOlderListsOpenTheirScreens) {
  a.service().answer("GetBankCardList2", rowsReply(nlohmann::json::array({cardRow("3", "6258091234567893", "308")})));
  auto credit = a.open<TWLServiceCreditCardAccountListViewController>();
  a.flush();
  ASSERT_EQ(a.service().requestsFor("GetBankCardList2").size(), 1u);
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2")[0].field("bindType"), "04");
  // If the list did not load there is no table, and the toast's text is printed to tell why.
  ASSERT_TRUE(credit->tableView()) << a.driver().toastText();
  a.service().answer("GetShoppingCardType", ortModes());
  credit->didSelectRow(*credit->tableView(), {0, 0});
  a.flush();
  auto repay = a.top<TWLServiceCreditCardRepaymentViewController>();
  ASSERT_TRUE(repay);
  EXPECT_EQ(repay->cardInfo().at("accountNo"), "6258091234567893");
  // The screen works on the list's own row: the amount it orders lands there.
  ASSERT_EQ(credit->bankList().size(), 1u);
  // Compares addresses, not contents: an equal copy would fail. The list holds its rows by pointer
  // and the amount screen writes into the very same one.
  EXPECT_EQ(&repay->cardInfo(), credit->bankList()[0].get());
  order(*repay, "100");
  EXPECT_EQ(credit->bankList()[0]->at("repaymentAmount"), "100");
  a.stack->popToRoot(false);
  a.service().answer("GetBankCardList2", rowsReply(nlohmann::json::array({cardRow("4", "6217000987654321098", "105")})));
  auto transfer = a.open<TWLServiceTransferAccountListViewController>();
  a.flush();
  // The credit list's request is counted too, so the transfer list's is the second.
  ASSERT_EQ(a.service().requestsFor("GetBankCardList2").size(), 2u);
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2")[1].field("bindType"), "02");
  transfer->didSelectRow(*transfer->tableView(), {0, 0});
  a.flush();
  auto amount = a.top<TWLServiceTransferRepaymentViewController>();
  ASSERT_TRUE(amount);
  EXPECT_EQ(&amount->cardInfo(), transfer->bankList()[0].get());
  // The amount screen is on top after the row was opened; the list has to be back in front before
  // its add menu is used.
  a.stack->popTo(*transfer, false);
  a.flush();
  transfer->addMenuClicked();
  a.flush();
  auto one = a.top<TWLWithdrawalAccountAddStepOneViewController>();
  ASSERT_TRUE(one);
  // The add screen is shared with withdrawal accounts, so the list must tell it that a transfer
  // account is being added.
  EXPECT_EQ(one->accountType(), kTWLAccountTypeTransfer);
}

}  // namespace
}  // namespace tarnwel::cardstest
