// The withdrawal road against the scripted service: the card list (rows, the swipe row,
// deletes by card index, one at a time, the empty list), the amount screen (limits on
// the exact decimal, the two replies, the picker) and the password screen (the nine
// fields, a refusal, a lost reply, the completion screen).
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"

#include "CardsTestSupport.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/WaitView.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"

namespace tarnwel::cardstest {
namespace {

constexpr const char* kNumber = "13800138000";

TWLModelBankCard demoCard() {
  Dictionary row;
  const nlohmann::json card = cardRow("7", "6222020200000000018");
  for (const auto& [key, value] : card.items()) row[key] = value.get<std::string>();
  return TWLModelBankCard::cardWithDictionary(row);
}

class WithdrawalListTest : public ::testing::Test {
protected:
  WithdrawalListTest() { a.signIn(kNumber); }
  std::shared_ptr<TWLWithdrawalViewController> open(const nlohmann::json& rows) {
    a.service().answer("GetBankCardList2", rowsReply(rows));
    auto list = a.open<TWLWithdrawalViewController>();
    a.flush();
    return list;
  }
  std::shared_ptr<TLSwipeForOptionsCell> row(TWLWithdrawalViewController& list, int section) {
    return std::dynamic_pointer_cast<TLSwipeForOptionsCell>(list.tableView()->cellForRow({section, 0}));
  }
  CardsApp a;
};

TEST_F(WithdrawalListTest, ShowsMaskedRowsAndOpensTheAmountScreen) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098", "999", "")});
  const auto sent = a.service().requestsFor("GetBankCardList2");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("bindType"), "01");
  EXPECT_EQ(sent[0].field("cardNum"), "100");
  EXPECT_EQ(sent[0].field("cardIdx"), "0");
  ASSERT_EQ(list->tableView()->numberOfSections(), 2);
  EXPECT_TRUE(a.driver().findText("工商银行"));
  EXPECT_TRUE(a.driver().findText("622202*********0018"));
  EXPECT_TRUE(a.driver().findText("*示用户"));
  EXPECT_TRUE(a.driver().findText("中国工商银行"));  // bank 999 has no short name

  ASSERT_TRUE(a.driver().tap(*row(*list, 0)->scrollViewContentView()));
  a.flush();
  auto amount = a.top<TWLWithdrawalPaymentViewController>();
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->bankCard().cardIdx, "7");
  EXPECT_EQ(amount->bankCard().cardTag, "0018");
  EXPECT_EQ(amount->withdrawalType(), kTWLWithdrawalTypeNormal);
}

TEST_F(WithdrawalListTest, SwipeRowRestsOpenOnlyBeyondItsCatchWidth) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098")});
  ASSERT_TRUE(list->tableView());
  auto cell = row(*list, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->catchWidth(), 55);
  auto& scroll = *cell->scrollView();
  EXPECT_TRUE(scroll.isScrollEnabled());
  ASSERT_TRUE(a.driver().scroll(scroll, {55, 0}));
  a.advance(1);
  EXPECT_FALSE(cell->isOpen());  // exactly the catch width closes
  ASSERT_TRUE(a.driver().scroll(scroll, {70, 0}));
  a.advance(1);
  EXPECT_EQ(scroll.contentOffset().x, 55);
  EXPECT_TRUE(a.driver().findText("删除"));
  ASSERT_TRUE(a.driver().scroll(scroll, {-80, 0}));
  a.advance(1);
  EXPECT_EQ(scroll.contentOffset().x, 0);  // never slides right
  cell->setEditing(true);
  EXPECT_FALSE(scroll.isScrollEnabled());
  EXPECT_TRUE(cell->scrollViewButtonView()->isHidden());
}

TEST_F(WithdrawalListTest, DeleteRemovesTheCardItNamedOneAtATime) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098")});
  a.service().hold(true);
  // The list is fetched again, the card moving to the top, while its delete is on its way.
  a.service().answer("GetBankCardList2", rowsReply({cardRow("9", "6217000987654321098"), cardRow("7", "6222020200000000018")}));
  list->fetchBankCardList();
  a.service().answer("BankCardUnBind", Answer::ok());
  list->cellDidSelectDelete(*row(*list, 1));
  list->cellDidSelectDelete(*row(*list, 0));  // while the first is on its way
  a.flush();
  auto unbinds = a.service().requestsFor("BankCardUnBind");
  ASSERT_EQ(unbinds.size(), 1u);
  EXPECT_EQ(unbinds[0].field("cardIdx"), "9");
  a.service().releaseAll();
  a.flush();
  ASSERT_EQ(list->bankList().size(), 1u);
  EXPECT_EQ(list->bankList()[0]->at("cardIdx"), "7");
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), 2u);
  a.service().hold(false);

  // A refusal keeps the row; the next delete may go.
  a.service().answer("BankCardUnBind", Answer::code("2101", "银行卡不存在或已解绑"));
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "银行卡不存在或已解绑");
  EXPECT_EQ(list->bankList().size(), 1u);
  a.service().answer("BankCardUnBind", Answer::ok());
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  EXPECT_TRUE(list->bankList().empty());
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), 2u);  // no fetch after a delete
}

// A delete that does not go out (no network) leaves the list free: the next delete goes.
TEST_F(WithdrawalListTest, ADeleteNotSentLeavesTheNextDeleteFree) {
  auto list = open(nlohmann::json::array({cardRow("7", "6222020200000000018")}));
  ASSERT_EQ(list->bankList().size(), 1u);
  a.app.app.network->setStatus(kit::ReachabilityStatus::None);
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  a.service().answer("BankCardUnBind", Answer::ok());
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("BankCardUnBind").size(), 1u);
  EXPECT_TRUE(list->bankList().empty());
}

// A delete whose reply is lost: the list is asked again at once, the rows then show the
// cards as the service has them, and the card gone is told as deleted.
TEST_F(WithdrawalListTest, ALostDeleteIsToldWhatTheListAskedAgainShows) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098")});
  a.service().answer("BankCardUnBind", Answer::failure());
  a.service().answer("GetBankCardList2", rowsReply(nlohmann::json::array({cardRow("9", "6217000987654321098")})));
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), 2u);
  ASSERT_EQ(list->bankList().size(), 1u);
  EXPECT_EQ(list->bankList()[0]->at("cardIdx"), "9");
  EXPECT_EQ(a.service().requestsFor("BankCardUnBind").size(), 1u);
}

// The list asked again gets no answer either: the alert waits for it and then says the
// list could not be loaded, never that it was asked again; "重新查询" asks once more, its
// failure told the same way, and the answer that loads is told as what became of the
// delete.
TEST_F(WithdrawalListTest, ALostDeleteWhoseListFailsTooSaysTheListDidNotLoad) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098")});
  a.service().answer("BankCardUnBind", Answer::failure());
  a.service().hold(true);
  a.service().answer("GetBankCardList2", Answer::failure());
  list->cellDidSelectDelete(*row(*list, 0));
  a.flush();
  a.service().releaseNext();  // the delete's reply is lost
  a.flush();
  EXPECT_FALSE(a.driver().alert()) << "nothing is told before the list answers";
  a.service().hold(false);
  a.service().releaseAll();
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "") << "the list's own failure has an empty description";
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLCardDeletionUnknownTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionListFailedMessage);
  EXPECT_EQ(list->bankList().size(), 2u) << "the rows shown before stay";

  a.service().answer("GetBankCardList2", Answer::failure());
  ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckAgain));
  a.flush();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionListFailedMessage);
  EXPECT_EQ(list->bankList().size(), 2u);

  a.service().answer("GetBankCardList2", rowsReply(nlohmann::json::array({cardRow("9", "6217000987654321098")})));
  ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckAgain));
  a.flush();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionDoneMessage);
  ASSERT_EQ(list->bankList().size(), 1u);
  EXPECT_FALSE(a.driver().pressAlertButton(kTWLPaymentCheckAgain)) << "nothing is left to look up";
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.flush();
  EXPECT_FALSE(a.driver().alert());
  EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), 4u);
  EXPECT_EQ(a.service().requestsFor("BankCardUnBind").size(), 1u);
}

TEST_F(WithdrawalListTest, EmptyListShowsTheGuideOnceThenTheToast) {
  auto first = open(nlohmann::json::array());
  EXPECT_TRUE(first->coverView());
  EXPECT_TRUE(first->welcomeImageView() && !first->welcomeImageView()->isHidden());
  a.stack->popToRoot(false);
  a.flush();
  EXPECT_FALSE(first->coverView() && first->coverView()->superview());
  auto second = open(nlohmann::json::array());
  EXPECT_FALSE(second->coverView());
  EXPECT_EQ(a.driver().toastText(), TWLServiceBaseAccountListViewController::kNoCardsText);
}

TEST_F(WithdrawalListTest, HelpPanelHidesTheAddButtonAndItsCoverTapKeepsItOpen) {
  auto list = open({cardRow("7", "6222020200000000018"), cardRow("9", "6217000987654321098")});
  EXPECT_EQ(list->helpPageId(), "MobileDrawings.DrawingInfo");
  list->rightMenuClicked();
  EXPECT_TRUE(list->helpPanel()->isOpen());
  EXPECT_TRUE(list->addImageView()->isHidden());
  list->helpPanel()->coverTapped();
  EXPECT_TRUE(list->helpPanel()->isOpen());
  list->rightMenuClicked();
  EXPECT_FALSE(list->helpPanel()->isOpen());
  EXPECT_FALSE(list->addImageView()->isHidden());
}

class WithdrawalAmountTest : public ::testing::Test {
protected:
  WithdrawalAmountTest() { a.signIn(kNumber); }
  std::shared_ptr<TWLWithdrawalPaymentViewController> open(int withdrawalType) {
    a.service().answer("KalvoAcctEnquiry", Answer::ok({{"cashAvailableAmt", "80000"}}));
    a.service().answer("UserInfoQuery", Answer::ok({{"data", R"({"resultBean":{"accountday":"5000000"}})"}}));
    auto screen = a.open<TWLWithdrawalPaymentViewController>([&](TWLWithdrawalPaymentViewController& s) {
      s.setBankCard(demoCard());
      s.setWithdrawalType(withdrawalType);
    });
    a.flush();
    return screen;
  }
  CardsApp a;
};

TEST_F(WithdrawalAmountTest, LimitsAreComparedOnTheExactDecimal) {
  struct Case {
    int withdrawalType;
    std::string amount;
    int64_t fen;  // -1: refused
  } cases[] = {
      {kTWLWithdrawalTypeNormal, "500000.00", 50000000}, {kTWLWithdrawalTypeNormal, "500000.01", -1},
      {kTWLWithdrawalTypeNormal, "5000.01", 500001},     {kTWLWithdrawalTypeNormal, "6000.00", 600000},
      {kTWLWithdrawalTypeRealTime, "5000.00", 500000},   {kTWLWithdrawalTypeRealTime, "5000.01", -1},
      {kTWLWithdrawalTypeRealTime, "6000.00", -1},       {kTWLWithdrawalTypeRealTime, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount + " kind " + std::to_string(c.withdrawalType));
    a.stack->popToRoot(false);
    auto screen = open(c.withdrawalType);
    ASSERT_TRUE(a.driver().type(*screen->paymentTextField(), c.amount));
    screen->view()->endEditing(true);  // the field now shows "￥" and the amount
    ASSERT_TRUE(a.driver().tapText("下一步"));
    a.flush();
    auto password = a.top<TWLWithdrawalPasswordViewController>();
    if (c.fen < 0) {
      EXPECT_FALSE(password);
      EXPECT_EQ(a.driver().toastText(), "提现金额超过限额！");
    } else {
      ASSERT_TRUE(password);
      EXPECT_EQ(password->cashAmt(), c.fen);
      EXPECT_EQ(password->cashType(), c.withdrawalType == kTWLWithdrawalTypeRealTime ? "1" : "0");
    }
  }
}

TEST_F(WithdrawalAmountTest, ShowsTheReplyAmountsAndSwitchesKindOnConfirmOnly) {
  auto screen = open(kTWLWithdrawalTypeNormal);
  EXPECT_EQ(screen->availableLabel()->text(), "800.00");
  EXPECT_EQ(screen->limitLabel()->text(), "50000.00");
  EXPECT_TRUE(screen->limitLine()->isHidden());
  EXPECT_EQ(screen->paymentTypeLabel()->text(), "普通结算");
  EXPECT_EQ(backgroundOf(*screen->nextButton()), kGreyPixel);
  ASSERT_TRUE(a.driver().tapText("下一步"));  // empty: nothing
  EXPECT_FALSE(a.top<TWLWithdrawalPasswordViewController>());

  ASSERT_TRUE(a.driver().type(*screen->paymentTextField(), "6000"));
  EXPECT_EQ(backgroundOf(*screen->nextButton()), kPurplePixel);
  screen->showPaymentPicker();
  ASSERT_TRUE(a.driver().pick(*screen->paymentPicker(), 1, 1));
  screen->cancelPaymentPicker();
  EXPECT_EQ(screen->paymentType(), 0u);
  screen->showPaymentPicker();
  ASSERT_TRUE(a.driver().pick(*screen->paymentPicker(), 1, 1));
  screen->confirmPaymentPicker();
  EXPECT_EQ(screen->paymentTypeLabel()->text(), "实时结算");
  EXPECT_FALSE(screen->limitLine()->isHidden());
  ASSERT_TRUE(a.driver().tapText("下一步"));
  EXPECT_EQ(a.driver().toastText(), "提现金额超过限额！");
}

// The amount offers no edit menu: no action is offered and a paste, even of one digit,
// changes nothing; typing works as usual.
TEST_F(WithdrawalAmountTest, TheAmountOffersNoEditMenuAndTakesNoPaste) {
  auto screen = open(kTWLWithdrawalTypeNormal);
  auto& field = *screen->paymentTextField();
  for (auto action : {kit::EditAction::Cut, kit::EditAction::Copy, kit::EditAction::Paste, kit::EditAction::Select,
                      kit::EditAction::SelectAll})
    EXPECT_FALSE(field.canPerformAction(action));
  ASSERT_TRUE(a.driver().type(field, "12"));
  for (const char* pasted : {"3", "300"}) {
    SCOPED_TRACE(pasted);
    EXPECT_FALSE(a.driver().paste(field, pasted));
    EXPECT_EQ(field.text(), "12");
  }
}

// A card row's holder is shown whole wherever the row has room for it: beside the
// number while it fits there, else on the bank's shorter line; only a name too long for
// both is cut. It never stands over the bank's or the number's text.
TEST(BankCardRowTest, TheHolderIsShownWholeWhereTheRowHasRoom) {
  struct Case {
    const char* holder;
    const char* accountNo;
    bool arrow;
    bool whole;
    double height;  // 60 beside the number, 28 on the bank's line
  };
  const Case cases[] = {
      {"演示用户", "6222020200000000018", true, true, 60},
      {"演示商贸有限公司", "6217000012345678901", false, true, 28},
      {"演示商贸有限公司", "6217000012345678901", true, true, 28},
      {"演示商贸有限公司演示商贸有限公司", "6217000012345678901", true, false, 28},
  };
  CardsApp app;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + (c.arrow ? " with the arrow" : ""));
    auto row = cards::bankCardRowContent("105", "", c.accountNo, c.holder, 320, c.arrow);
    std::vector<std::shared_ptr<kit::Label>> labels;
    for (const auto& v : row->subviews())
      if (auto label = std::dynamic_pointer_cast<kit::Label>(v)) labels.push_back(label);
    ASSERT_EQ(labels.size(), 3u);  // bank, number, holder
    const auto& name = labels[2];
    EXPECT_EQ(name->text(), TWLTool::fetchFormattedUserName(c.holder));
    EXPECT_EQ(name->sizeThatFits({1000, 60}).width <= name->frame().width(), c.whole);
    EXPECT_EQ(name->frame().height(), c.height);
    EXPECT_LE(name->frame().maxX(), c.arrow ? 280 : 305);
    // The texts it stands beside end before it.
    const auto& beside = c.height == 60 ? labels[1] : labels[0];
    EXPECT_LE(beside->frame().x() + beside->sizeThatFits({200, 28}).width, name->frame().x());
  }
}

// The settlement picker's caption column shows "结算方式" whole.
TEST_F(WithdrawalAmountTest, ThePickerCaptionFitsItsColumn) {
  auto screen = open(kTWLWithdrawalTypeNormal);
  kit::PickerView& picker = *screen->paymentPicker();
  auto caption = std::dynamic_pointer_cast<kit::Label>(picker.viewForRow(0, 0));
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->text(), "结算方式");
  EXPECT_LE(caption->sizeThatFits({1000, 30}).width, picker.widthForComponent(0));
}

TEST_F(WithdrawalAmountTest, AFailedBalanceReplyStillAsksForTheLimit) {
  a.service().answer("KalvoAcctEnquiry", Answer::code("9990", "系统繁忙，请稍后再试"));
  a.service().answer("UserInfoQuery", Answer::code("9990", "查询失败"));
  auto screen = a.open<TWLWithdrawalPaymentViewController>([&](TWLWithdrawalPaymentViewController& s) {
    s.setBankCard(demoCard());
    s.setWithdrawalType(kTWLWithdrawalTypeRealTime);
  });
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserInfoQuery").size(), 1u);
  EXPECT_EQ(screen->availableLabel()->text(), "");
  EXPECT_EQ(screen->limitLabel()->text(), "");
  EXPECT_EQ(screen->paymentTypeLabel()->text(), "实时结算");
  EXPECT_FALSE(screen->limitLine()->isHidden());
  EXPECT_EQ(screen->helpPanel()->webView() != nullptr, true);
}

class WithdrawalPasswordTest : public ::testing::Test {
protected:
  WithdrawalPasswordTest() {
    a.signIn(kNumber);
    screen = a.open<TWLWithdrawalPasswordViewController>([](TWLWithdrawalPasswordViewController& s) {
      s.setBankCard(demoCard());
      s.setCashType("1");
      s.setCashAmt(0);
    });
  }
  CardsApp a;
  std::shared_ptr<TWLWithdrawalPasswordViewController> screen;
};

TEST_F(WithdrawalPasswordTest, SendsTheNineFieldsAndEndsOnTheCompletionScreen) {
  EXPECT_EQ(a.driver().firstResponder(), screen->passwordTextField());
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("KalvoCash").empty());
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
  EXPECT_EQ(backgroundOf(*screen->doneButton()), kPurplePixel);
  a.service().answer("KalvoCash", Answer::ok());
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  auto sent = a.service().requestsFor("KalvoCash");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("mobileNo"), kNumber);
  EXPECT_EQ(sent[0].field("password").size(), 256u);
  EXPECT_EQ(sent[0].field("cashAmt"), "0");
  EXPECT_EQ(sent[0].field("cashType"), "1");
  EXPECT_EQ(sent[0].field("cardIdx"), "7");
  EXPECT_EQ(sent[0].field("cardTag"), "0018");
  EXPECT_EQ(sent[0].field("mobileMac"), "0000");
  EXPECT_FALSE(sent[0].has("encodetype"));
  a.advance(1);
  auto done = a.top<TWLWithdrawalPaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->backButton()->isHidden());
  ASSERT_TRUE(a.driver().tapText("返回首页"));
  a.advance(1);
  EXPECT_EQ(a.stack->screens().size(), 1u);
}

TEST_F(WithdrawalPasswordTest, ARefusalIsNamedAndTheUserMaySendAgain) {
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "654321"));
  a.service().answer("KalvoCash", Answer::code("2009", "账户登录密码错误"));
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "提款失败！账户登录密码错误");
  EXPECT_EQ(screen->passwordTextField()->text(), "654321");
  ASSERT_TRUE(a.driver().clear(*screen->passwordTextField()));
  EXPECT_EQ(backgroundOf(*screen->doneButton()), kGreyPixel);
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
  a.service().answer("KalvoCash", Answer::ok());
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), 2u);
}

// A withdrawal record as "GetTradeRecordDeaw2" sends it: captioned values.
nlohmann::json wdRecord(const std::string& logNo, const std::string& fen, const std::string& date,
                        const std::string& time) {
  return {{"localLogNo", "流水号|" + logNo + "|"}, {"amount", "交易金额|" + fen + "|"},
          {"localDate", "交易日期|" + date + "|"},  {"localTime", "交易时间|" + time + "|"},
          {"transName", "交易名称|余额提现|"}};
}

// What the payment gate keeps of the cases before: each case starts with none.
void forgetKeptPayments() {
  auto* gate = dynamic_cast<TWLPaymentGate*>(ServiceContext::current().moneyGate());
  ASSERT_TRUE(gate);
  for (const TWLPaymentGate::Kept& kept : gate->kept())
    ServiceContext::current().outcomeStore().erase(TWLOrderOutcomes::currentUser(), TWLPaymentGate::kKeptKind,
                                                   kept.key);
}

// Without a network the withdrawal is not sent: the request layer's alert says so, and
// the screen adds no failure of its own; once online the same password goes out.
TEST_F(WithdrawalPasswordTest, AWithdrawalWithoutANetworkIsToldByTheNetworkAlertAlone) {
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
  a.app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("KalvoCash").empty());
  EXPECT_EQ(a.driver().toastText(), "");
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  a.service().answer("KalvoCash", Answer::ok());
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), 1u);
}

// A withdrawal held back by the payment gate, while an earlier payment is not known: the
// gate's alert names the earlier payment as a payment and says no new withdrawal went,
// and the screen adds no failure of its own.
TEST_F(WithdrawalPasswordTest, AWithdrawalTheGateHoldsBackIsNotToldAsFailed) {
  TWLInterface front(nullptr);
  a.service().answer("KalvoAcctPay", Answer::failure());
  ASSERT_TRUE(front.accountPay({{"application", "KalvoAcctPay"}, {"acctType", "00"}, {"password", "2468"},
                                {"mobileMac", "246810"}, {"merchantId", "M"}, {"productId", "P"},
                                {"orderAmt", "5000"}, {"orderId", "Q1"}}));
  a.flush();
  a.service().answer("GetSignSalesSlipInfo", Answer::failure());
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("KalvoCash").empty());
  auto alert = a.driver().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "上一笔支付");
  EXPECT_NE(alert->message().find("本次未发起新的提款。"), std::string::npos) << alert->message();
  a.driver().pressAlertButton(alert->buttonCount() - 1);
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "");
  EXPECT_FALSE(a.driver().alert());
  forgetKeptPayments();
}

// The reply is lost: the screen says it is checking and looks through the newest
// withdrawal records for the one with the trace number it sent.
TEST_F(WithdrawalPasswordTest, ALostReplyIsLookedUpInTheWithdrawalRecords) {
  // Arriving: not in the records, but the withdrawal may still reach the service and be
  // carried out, so it is not known yet and the person hears until when.
  enum class Ends { NotMade, Unknown, Arriving };
  struct Case {
    const char* name;
    std::vector<Answer> lookups;  // the records' replies, page after page
    Ends ends;
    // The withdrawal's own reply: none, or the service's word that it saw the trace
    // number before (an earlier sending arrived).
    Answer withdrawal = Answer::failure();
    // Unknown: the person closes the alert with "稍后查看" instead of looking again.
    bool leaves = false;
    // The reply is lost this long after the withdrawal went out.
    double secondsToReply = 0;
  };
  // Records of 2020 are older than any sending here.
  const auto page = [](nlohmann::json rows, const std::string& isLast) { return rowsReply(rows, isLast); };
  std::vector<Case> cases;
  cases.push_back({"no reply to the lookup either", {Answer::failure()}, Ends::Unknown});
  cases.push_back({"a refused lookup", {Answer::code("9990", "系统繁忙")}, Ends::Unknown});
  const double window = std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count();
  cases.push_back({"an empty last page", {page(nlohmann::json::array(), "1")}, Ends::Arriving});
  cases.push_back({"only older withdrawals", {page(nlohmann::json::array({wdRecord("000001", "2000", "20200101", "120000")}), "0")}, Ends::Arriving});
  cases.push_back({"an empty last page once it can no longer arrive", {page(nlohmann::json::array(), "1")},
                   Ends::NotMade, Answer::failure(), false, window + 1});
  cases.push_back({"only older withdrawals once it can no longer arrive",
                   {page(nlohmann::json::array({wdRecord("000001", "2000", "20200101", "120000")}), "0")}, Ends::NotMade,
                   Answer::failure(), false, window + 1});
  cases.push_back({"a repeat refused, no lookup either", {Answer::failure()}, Ends::Unknown,
                   Answer::code("9994", "重复的交易请求")});
  cases.push_back({"a repeat refused, the records show none",
                   {page(nlohmann::json::array(), "1")}, Ends::Arriving, Answer::code("9994", "重复的交易请求")});
  cases.push_back({"the person leaves while the records cannot be reached", {Answer::failure()}, Ends::Unknown,
                   Answer::failure(), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.stack->popToRoot(false);
    a.flush();
    forgetKeptPayments();
    screen = a.open<TWLWithdrawalPasswordViewController>([](TWLWithdrawalPasswordViewController& s) {
      s.setBankCard(demoCard());
      s.setCashType("0");
      s.setCashAmt(10000);
    });
    ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
    a.service().hold(true);
    a.service().answer("KalvoCash", c.withdrawal);
    for (const Answer& lookup : c.lookups) a.service().answer("GetTradeRecordDeaw2", lookup);
    ASSERT_TRUE(a.driver().tapText("确认提款"));
    a.flush();
    const auto sent = a.service().requestsFor("KalvoCash").back();
    EXPECT_EQ(sent.field("transLogNo"), screen->traceNumber());
    if (c.secondsToReply > 0) a.advance(c.secondsToReply);
    a.service().releaseNext();
    a.flush();
    EXPECT_TRUE(screen->isChecking());
    ASSERT_TRUE(a.driver().waitView());
    EXPECT_EQ(a.driver().waitView()->text(), TWLWithdrawalPasswordViewController::kCheckingText);
    const auto asked = a.service().requestsFor("GetTradeRecordDeaw2");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().field("flag"), "DEAW");
    a.service().hold(false);
    a.service().releaseAll();
    a.flush();
    EXPECT_FALSE(screen->isChecking());
    const size_t withdrawals = a.service().requestsFor("KalvoCash").size();
    switch (c.ends) {
      case Ends::Unknown:
        ASSERT_TRUE(a.driver().alert());
        EXPECT_EQ(a.driver().alert()->title(), TWLWithdrawalPasswordViewController::kUnknownTitle);
        {
          // Still inside the time the withdrawal may arrive: the alert says until when.
          const std::string message = a.driver().alert()->message();
          const std::string pattern = TWLWithdrawalPasswordViewController::kOutcomeUnknownUntilText;
          EXPECT_TRUE(message.starts_with(pattern.substr(0, pattern.find("%s")))) << message;
          EXPECT_TRUE(message.ends_with(pattern.substr(pattern.find("%s") + 2))) << message;
          EXPECT_EQ(message.size(), pattern.size() - 2 + 5) << "HH:mm in place of %s";
        }
        EXPECT_TRUE(screen->outcomeUnknown());
        ASSERT_EQ(a.driver().alert()->buttonCount(), 2);
        EXPECT_EQ(a.driver().alert()->buttonTitle(1), kTWLPaymentCheckLater);
        if (c.leaves) {
          // "稍后查看" closes the alert; a second confirmation looks the records up
          // again and sends nothing; the back button leaves.
          a.driver().pressAlertButton(1);
          a.flush();
          EXPECT_FALSE(a.driver().alert());
          const size_t lookups = a.service().requestsFor("GetTradeRecordDeaw2").size();
          a.service().answer("GetTradeRecordDeaw2", Answer::failure());
          ASSERT_TRUE(a.driver().tapText("确认提款"));
          a.flush();
          EXPECT_EQ(a.service().requestsFor("GetTradeRecordDeaw2").size(), lookups + 1);
          EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), withdrawals);
          ASSERT_TRUE(a.driver().alert());
          a.driver().pressAlertButton(1);
          a.flush();
          EXPECT_TRUE(a.driver().tap(*screen->backButton()));
          a.advance(1);
          EXPECT_NE(a.stack->screens().back(), screen);
          break;
        }
        // "重新查询" looks again; nothing is sent again while the outcome is not known.
        a.service().answer("GetTradeRecordDeaw2",
                           page(nlohmann::json::array({wdRecord(screen->traceNumber(), "10000", "20991231", "235959")}), "0"));
        a.driver().pressAlertButton(0);
        a.flush();
        a.advance(1);
        EXPECT_TRUE(a.top<TWLWithdrawalPaymentCompletionViewController>());
        EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), withdrawals);
        break;
      case Ends::Arriving: {
        // Told until when; a confirmation looks again and sends nothing.
        ASSERT_TRUE(a.driver().alert());
        EXPECT_EQ(a.driver().alert()->title(), TWLWithdrawalPasswordViewController::kUnknownTitle);
        EXPECT_TRUE(a.driver().alert()->message().starts_with("提现记录中暂未查到该笔提款，结果核实中"))
            << a.driver().alert()->message();
        EXPECT_TRUE(screen->outcomeUnknown());
        a.driver().pressAlertButton(1);
        a.flush();
        a.service().answer("GetTradeRecordDeaw2", page(nlohmann::json::array(), "1"));
        ASSERT_TRUE(a.driver().tapText("确认提款"));
        a.flush();
        EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), withdrawals);
        EXPECT_TRUE(screen->outcomeUnknown());
        if (a.driver().alert()) a.driver().pressAlertButton(1);
        a.flush();
        // Then it arrives and is carried out: the next confirmation finds it made, and
        // nothing more is sent.
        a.service().answer("GetTradeRecordDeaw2",
                           page(nlohmann::json::array({wdRecord(screen->traceNumber(), "10000", "20991231", "235959")}), "0"));
        ASSERT_TRUE(a.driver().tapText("确认提款"));
        a.flush();
        a.advance(1);
        EXPECT_TRUE(a.top<TWLWithdrawalPaymentCompletionViewController>());
        EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), withdrawals);
        break;
      }
      case Ends::NotMade:
        EXPECT_EQ(a.driver().toastText(), TWLWithdrawalPasswordViewController::kNotMadeText);
        EXPECT_FALSE(screen->outcomeUnknown());
        a.service().answer("KalvoCash", Answer::ok());
        ASSERT_TRUE(a.driver().tapText("确认提款"));  // the user may send again
        a.flush();
        EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), withdrawals + 1);
        break;
    }
  }
}

TEST_F(WithdrawalPasswordTest, ALostReplyFoundOnALaterPageEndsDone) {
  ASSERT_TRUE(a.driver().type(*screen->passwordTextField(), "123456"));
  a.service().answer("KalvoCash", Answer::failure());
  // A full page of newer withdrawals of another phone, then the one sent here (the
  // next trace number: this screen sends the first request).
  nlohmann::json newer = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) newer.push_back(wdRecord("9000" + std::to_string(10 + i), "10000", "20991231", "235959"));
  a.service().answer("GetTradeRecordDeaw2", rowsReply(newer, "0"));
  a.service().onUnscripted = [&](const testing::ReceivedRequest& request) {
    if (request.code != "GetTradeRecordDeaw2") return Answer::failure();
    return rowsReply(nlohmann::json::array({wdRecord(screen->traceNumber(), "0", "20991231", "235958")}), "1");
  };
  ASSERT_TRUE(a.driver().tapText("确认提款"));
  a.flush();
  a.advance(1);
  const auto asked = a.service().requestsFor("GetTradeRecordDeaw2");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].field("tradeRecordDate"), "20991231");
  EXPECT_EQ(asked[1].field("tradeRecordTime"), "235959");
  EXPECT_TRUE(a.top<TWLWithdrawalPaymentCompletionViewController>()) << a.driver().toastText();
  EXPECT_EQ(a.service().requestsFor("KalvoCash").size(), 1u);
}

}  // namespace
}  // namespace tarnwel::cardstest
