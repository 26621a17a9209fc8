// The red-envelope send forms against the scripted service: the receiver check tied to
// the number in the field, the greeting filter, the amount and share-count checks, the
// order each form asks for and the confirmation it opens.
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Ui.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"

#include "../payment/CollectionTestSupport.h"

namespace tarnwel {
namespace {

using testing::Answer;

constexpr const char* kRefOwn = "13800138000";
constexpr const char* kRefPayee = "13900139000";

std::string refUserData(const std::string& resultCode, const std::string& realName) {
  return R"({"result":{"resultCode":")" + resultCode + R"("},"resultBean":{"realName":")" + realName + R"("}})";
}

struct RefApp : collectiontest::PaymentApp {
  RefApp() { signIn(kRefOwn); }
  void answerBalance(const std::string& fen) {
    service().answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", fen}, {"cashAvailableAmt", fen}}));
  }
  void answerUser(const std::string& resultCode, const std::string& realName = "收款演示") {
    service().answer("UserInfoQuery", Answer::ok({{"data", refUserData(resultCode, realName)}}));
  }
  template <class Form>
  std::shared_ptr<Form> openForm(const std::string& balanceFen) {
    answerBalance(balanceFen);
    auto form = open<Form>();
    flush();
    return form;
  }
  void enter(kit::TextField& field, const std::string& text) {
    driver().clear(field);
    if (!text.empty()) {
      ASSERT_TRUE(driver().type(field, text));
    }
    field.resignFirstResponder();
    flush();
  }
  void confirm(TWLRedEnvelopePackageForm& form) {
    ASSERT_TRUE(driver().tap(*form.confirmButton()));
    flush();
  }
};

TEST(RedEnvelopeFormTest, GreetingTakesNoBarNoControlNoEmojiAndNeverMoreThanFiftyCharacters) {
  std::string chinese49;
  for (int i = 0; i < 49; ++i) chinese49 += "福";
  struct Case {
    std::string greeting;
    kit::TextRange range;
    std::string replacement;
    bool accepted;
  };
  const Case cases[] = {
      {chinese49, {49, 0}, "福", true},
      {chinese49, {49, 0}, "福福", false},         // a paste past 50
      {chinese49 + "福", {50, 0}, "a", false},
      {chinese49 + "福", {0, 1}, "a", true},       // a replacement keeps 50
      {chinese49 + "福", {49, 1}, "", true},       // deletions always
      {"abc", {3, 0}, "|", false},
      {"abc", {3, 0}, "x|y", false},               // a paste holding "|"
      {"abc", {3, 0}, "\n", false},
      {"abc", {3, 0}, "x\r\ny", false},            // a paste holding a line break
      {"abc", {3, 0}, "\x1b[31mRED\x1b[0m", false},  // ESC: a terminal's colour codes
      {"abc", {3, 0}, "\a", false},                 // BEL
      {"abc", {3, 0}, "a\tb", false},
      {"abc", {3, 0}, std::string("a\0b", 3), false},
      {"abc", {3, 0}, "\x7f", false},               // DEL
      {"abc", {3, 0}, "\u0085", false},             // a C1 control (next line)
      {"abc", {3, 0}, "a\u2028b", false},           // the line separator
      {"abc", {3, 0}, "福 气", true},                // a blank is text
      {"abc", {3, 0}, "😀", false},               // the emoji keyboard
      {"abc", {3, 0}, "好❤", false},               // a paste holding an emoji
      {"abc", {3, 0}, "！，。", true},
      {"abc", {9, 0}, "x", false},                 // a range past the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    EXPECT_EQ(twlRedEnvelopeGreetingAccepts(c.greeting, c.range, c.replacement), c.accepted);
  }
}

// The return key closes the keyboard, but a full greeting takes nothing, the return key
// included: the keyboard stays.
TEST(RedEnvelopeFormTest, TheReturnKeyClosesTheKeyboardUnlessTheGreetingIsFull) {
  std::string chinese50;
  for (int i = 0; i < 50; ++i) chinese50 += "福";
  for (const std::string& greeting : {std::string("恭喜"), chinese50}) {
    SCOPED_TRACE(greeting);
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000");
    kit::TextView& view = *form->greetingView();
    view.setText(greeting);
    ASSERT_TRUE(view.becomeFirstResponder());
    const size_t length = kit::toCodepoints(greeting).size();
    EXPECT_FALSE(form->textViewShouldChange(view, {length, 0}, "\n"));
    EXPECT_EQ(view.isFirstResponder(), length >= 50);
    EXPECT_EQ(view.text(), greeting);
  }
}

TEST(RedEnvelopeFormTest, ReceiverCheckBelongsToTheNumberInTheField) {
  RefApp app;
  auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000");
  EXPECT_EQ(form->balanceLabel()->text(), "您目前账户的可用余额为：1000.00元");
  // The amount in blue between black text.
  ASSERT_TRUE(form->balanceLabel()->attributedText());
  const auto& runs = form->balanceLabel()->attributedText()->runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, "1000.00");
  EXPECT_EQ(runs[1].color, kit::Color::rgb(17, 127, 250));
  EXPECT_EQ(runs[0].color, kit::Color::black());
  EXPECT_EQ(runs[2].color, kit::Color::black());
  app.enter(*form->amountField(), "10");

  // Unregistered: the toast, and confirmation refused.
  app.answerUser("1006");
  app.enter(*form->firstField(), "13900139001");
  EXPECT_EQ(app.driver().toastText(), "抱歉,此手机号用户暂未注册!");
  EXPECT_FALSE(form->isValidUser());
  app.confirm(*form);
  EXPECT_EQ(app.driver().toastText(), "接收人必须是已注册用户！");

  // Registered: the name shows and the check holds for this number.
  app.answerUser("0000");
  app.enter(*form->firstField(), kRefPayee);
  EXPECT_EQ(form->realNameLabel()->text(), "收款演示");
  EXPECT_TRUE(form->isValidUser());

  // Edited after the check: name and check go at once.
  {
    auto typed = app.driver().type(*form->firstField(), "1");
    ASSERT_TRUE(typed) << typed.reason;
  }
  EXPECT_EQ(form->realNameLabel()->text(), "");
  EXPECT_FALSE(form->isValidUser());
  app.driver().clear(*form->firstField());
  form->firstField()->resignFirstResponder();
  app.flush();

  // A late reply for an earlier number does not count for the one now in the field.
  app.service().hold(true);
  app.answerUser("0000");
  app.enter(*form->firstField(), kRefPayee);
  // The wait view holds the keyboard off; the number changes as a contact pick changes it.
  form->firstField()->setText("13900139002");
  app.service().hold(false);
  app.service().releaseAll();  // the reply for 13900139000 arrives late
  app.flush();
  app.answerUser("1006");
  form->firstField()->resignFirstResponder();
  app.flush();
  EXPECT_EQ(form->realNameLabel()->text(), "");
  EXPECT_FALSE(form->isValidUser());
  const size_t orders = app.service().requestsFor("RequestOrder").size();
  app.confirm(*form);
  EXPECT_EQ(app.driver().toastText(), "接收人必须是已注册用户！");
  EXPECT_EQ(app.service().requestsFor("RequestOrder").size(), orders);
}

// A balance enquiry that fails, unanswered or refused, says nothing and keeps the balance
// shown; the next appearance asks again.
TEST(RedEnvelopeFormTest, AFailedBalanceEnquiryIsSilentAndKeepsTheLastBalance) {
  for (Answer failed : {Answer::failure(), Answer::code("9999", "系统繁忙")}) {
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000");
    app.service().answer("KalvoAcctEnquiry", failed);
    // The form comes into view again: another screen over it, then back.
    app.stack->push(std::make_shared<kit::Screen>(), false);
    app.flush();
    app.stack->pop(false);
    app.flush();
    EXPECT_EQ(app.service().requestsFor("KalvoAcctEnquiry").size(), 2u);
    EXPECT_EQ(app.driver().toastText(), "");
    EXPECT_EQ(form->balanceLabel()->text(), "您目前账户的可用余额为：1000.00元");
  }
}

// A receiver check that got no reply shows its empty description, which is nothing;
// confirming sends nothing and asks for a registered receiver, and leaving the number
// field again checks the number again.
TEST(RedEnvelopeFormTest, AReceiverCheckWithoutAReplyIsMadeAgainOnLeavingTheField) {
  RefApp app;
  auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000");
  app.enter(*form->amountField(), "10");
  app.service().answer("UserInfoQuery", Answer::failure());
  app.enter(*form->firstField(), kRefPayee);
  EXPECT_EQ(app.driver().toastText(), "") << "an empty description shows nothing";
  EXPECT_FALSE(form->isValidUser());
  app.answerUser("0000");
  app.confirm(*form);
  EXPECT_EQ(app.driver().toastText(), "接收人必须是已注册用户！");
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 1u);
  EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());
  ASSERT_TRUE(form->firstField()->becomeFirstResponder());
  form->firstField()->resignFirstResponder();
  app.flush();
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 2u);
  EXPECT_EQ(form->realNameLabel()->text(), "收款演示");
  EXPECT_TRUE(form->isValidUser());
  EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());
}

// A checked payee is checked again each time the number field is left, edited or not;
// the name shows again with each reply.
TEST(RedEnvelopeFormTest, TheCheckedPayeeIsCheckedAgainOnEachLeave) {
  RefApp app;
  auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000");
  app.enter(*form->amountField(), "10");
  // The receiver is picked from the contacts while the number field has the focus.
  ASSERT_TRUE(form->firstField()->becomeFirstResponder());
  app.answerUser("0000");
  form->mobileButtonClicked();
  kit::Person person{.firstName = "演示", .lastName = "收款", .phones = {{"mobile", "139-0013-9000"}}};
  ASSERT_TRUE(app.app.device.contactsPicker().choose(person, kit::ContactProperty::Phone));
  app.flush();
  EXPECT_EQ(form->firstField()->text(), kRefPayee);
  EXPECT_EQ(form->realNameLabel()->text(), "收款演示");
  // Leaving the field, then entering and leaving it again without an edit.
  app.answerUser("0000");
  form->firstField()->resignFirstResponder();
  app.flush();
  EXPECT_EQ(form->realNameLabel()->text(), "收款演示");
  app.answerUser("0000");
  ASSERT_TRUE(form->firstField()->becomeFirstResponder());
  form->firstField()->resignFirstResponder();
  app.flush();
  EXPECT_EQ(form->realNameLabel()->text(), "收款演示");
  EXPECT_TRUE(form->isValidUser());
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 3u);
  for (const auto& sent : app.service().requestsFor("UserInfoQuery")) EXPECT_EQ(sent.field("mobileNo"), kRefPayee);
  // The order screen names the payee.
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "O1"}, {"orderAmt", "1000"}, {"realAmt", "1000"},
                                                   {"merchantId", "0002000016"}, {"productId", "0000000000"}}));
  app.confirm(*form);
  auto order = app.top<TWLRedEnvelope_Scene_OrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->receivePersonName(), "收款演示");
}

TEST(RedEnvelopeFormTest, NormalAmountsAgainstTheBalance) {
  struct Case {
    const char* amount;
    const char* toast;  // "" : the order is asked for
  };
  const Case cases[] = {
      {"0.99", "红包金额不能少于1元！"},
      {"1.00", ""},
      {"50.00", ""},  // the whole balance
      {"50.01", "红包金额不能超过您当前的可用余额！"},
      {"", "请输入红包金额！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_NormalPackage>("5000");
    app.answerUser("0000", "");
    app.enter(*form->firstField(), kRefPayee);
    EXPECT_EQ(form->realNameLabel()->text().ends_with("用户"), true);
    form->amountField()->setText(c.amount);
    app.service().answer("RequestOrder", Answer::ok({{"orderId", "O1"}, {"orderAmt", "100"}, {"realAmt", "100"},
                                                     {"merchantId", "0002000016"}, {"productId", "0000000000"},
                                                     {"orderRemark", "server"}}));
    app.confirm(*form);
    const auto sent = app.service().requestsFor("RequestOrder");
    if (*c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("merchantId"), "0002000016");
    EXPECT_EQ(sent[0].field("orderDesc"), kRefPayee);
    EXPECT_EQ(sent[0].field("orderRemark"), "恭喜发财，大吉大利！");
    EXPECT_EQ(sent[0].field("payTool"), "01");
    auto order = app.top<TWLRedEnvelope_Scene_OrderViewController>();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->sourceType(), 0);
    EXPECT_EQ(order->requestOrder()->orderRemark(), "恭喜发财，大吉大利！");  // the greeting as sent
    EXPECT_EQ(order->orderReceiverLabelText(), "收款人");
    EXPECT_EQ(order->payDesc(), "普通红包");
    EXPECT_EQ(order->nextStepButton()->currentTitle(), "确认订单");
  }
}

TEST(RedEnvelopeFormTest, LuckyCountsAndShares) {
  struct Case {
    const char* count;
    const char* amount;
    const char* toast;
  };
  const Case cases[] = {
      {"", "5.00", "请输入红包数量！"},
      {"0", "5.00", "红包数量是1-50！"},
      {"51", "100.00", "红包数量是1-50！"},
      {"1", "1.00", ""},
      {"50", "50.00", ""},
      {"5", "4.99", "单个红包不能少于1元！"},
      {"5", "5.00", ""},
      {"3", "1000.01", "红包金额不能超过您当前的可用余额！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " " + c.amount);
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_LuckyPackage>("100000");
    form->firstField()->setText(c.count);
    form->amountField()->setText(c.amount);
    app.service().answer("RequestOrder", Answer::ok({{"orderId", "O2"}, {"orderAmt", "500"}, {"realAmt", "500"},
                                                     {"merchantId", "0002000017"}, {"productId", "0000000000"}}));
    app.confirm(*form);
    const auto sent = app.service().requestsFor("RequestOrder");
    if (*c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("merchantId"), "0002000017");
    EXPECT_EQ(sent[0].field("orderDesc"), kRefOwn);
    EXPECT_EQ(sent[0].field("orderRemark"), std::string(c.count) + "|恭喜发财，大吉大利！");
    auto order = app.top<TWLRedEnvelope_Scene_OrderViewController>();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->sourceType(), 1);
    EXPECT_EQ(order->orderReceiverLabelText(), "红包数量");
    EXPECT_EQ(order->receivePersonName(), std::string(c.count) + "个");
  }
}

TEST(RedEnvelopeFormTest, EveryEntryOfBothFormsIsWrittenInFourteenPoints) {
  RefApp app;
  const std::shared_ptr<TWLRedEnvelopePackageForm> forms[] = {
      app.openForm<TWLRedEnvelope_Scene_NormalPackage>("100000"),
      app.openForm<TWLRedEnvelope_Scene_LuckyPackage>("100000"),
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form->title());
    EXPECT_EQ(form->firstField()->font(), kit::Font::system(14));
    EXPECT_EQ(form->amountField()->font(), kit::Font::system(14));
    EXPECT_EQ(form->greetingView()->font(), kit::Font::system(14));
  }
}

TEST(RedEnvelopeFormTest, ShareCountTakesThreeDigitsAtMost) {
  RefApp app;
  auto form = app.openForm<TWLRedEnvelope_Scene_LuckyPackage>("100000");
  ASSERT_TRUE(app.driver().type(*form->firstField(), "123"));
  (void)app.driver().type(*form->firstField(), "4");
  EXPECT_EQ(form->firstField()->text(), "123");
}

// The count field refuses a decimal point and anything more at three characters; the
// range is checked on confirmation on the count's leading integer, and the order, its
// remark and the order screen all carry that integer.
TEST(RedEnvelopeFormTest, ShareCountFilterAndTheCountAsRead) {
  struct Edit {
    const char* text;
    kit::TextRange range;
    const char* replacement;
    bool accepted;
  };
  const Edit edits[] = {
      {"12", {2, 0}, ".", false},   {"12", {2, 0}, "3", true},     {"123", {3, 0}, "4", false},
      {"123", {2, 1}, "", true},    {"123", {0, 3}, "45", false},  {"1", {1, 0}, "2345", true},
      {"", {0, 0}, "1a", true},     {"", {0, 0}, "1.5", true},
  };
  {
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_LuckyPackage>("100000");
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.text) + " + " + e.replacement);
      form->firstField()->setText(e.text);
      EXPECT_EQ(form->textFieldShouldChange(*form->firstField(), e.range, e.replacement), e.accepted);
    }
  }
  struct Pasted {
    const char* count;
    const char* toast;  // "" the order is asked with the count read
    const char* read;
  };
  const Pasted pasted[] = {{"abc", "红包数量是1-50！", ""}, {"12345", "红包数量是1-50！", ""},
                           {"99999999999", "红包数量是1-50！", ""}, {"3a", "", "3"}, {"2.5", "", "2"}};
  for (const Pasted& p : pasted) {
    SCOPED_TRACE(p.count);
    RefApp app;
    auto form = app.openForm<TWLRedEnvelope_Scene_LuckyPackage>("100000");
    form->firstField()->setText(p.count);
    form->amountField()->setText("6.00");
    app.service().answer("RequestOrder", Answer::ok({{"orderId", "O2"}, {"orderAmt", "600"}, {"realAmt", "600"},
                                                     {"merchantId", "0002000017"}, {"productId", "0000000000"}}));
    app.confirm(*form);
    const auto sent = app.service().requestsFor("RequestOrder");
    if (*p.toast) {
      EXPECT_EQ(app.driver().toastText(), p.toast);
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("orderRemark"), std::string(p.read) + "|恭喜发财，大吉大利！");
    auto order = app.top<TWLRedEnvelope_Scene_OrderViewController>();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->receivePersonName(), std::string(p.read) + "个");
  }
}

}  // namespace
}  // namespace tarnwel

namespace tarnwel {
namespace {

TEST(RedEnvelopeOrderTest, ConfirmOpensThePaymentOfTheOrderKind) {
  struct Case {
    int sourceType;
    bool animated;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{3, false}}) {
    SCOPED_TRACE(c.sourceType);
    RefApp app;
    TWLModelOrder order = TWLModelOrder::orderWithDictionary(
        {{"orderId", "O9"}, {"orderAmt", "1250"}, {"realAmt", "1250"}, {"merchantId", "0002000016"},
         {"productId", "0000000000"}});
    auto confirm = app.open<TWLRedEnvelope_Scene_OrderViewController>([&](auto& s) {
      s.setRequestOrder(order);
      s.setSourceType(c.sourceType);
      s.setPayDesc("普通红包");
      s.setReceivePersonName("收款演示");
    });
    ASSERT_EQ(confirm->valueLabels().size(), 4u);
    EXPECT_EQ(confirm->valueLabels()[3]->text(), kRefOwn);
    ASSERT_TRUE(app.driver().tap(*confirm->nextStepButton()));
    app.advance(1);
    EXPECT_EQ(app.stack->lastOperation().animated, c.animated);
    if (c.sourceType == 3) {
      EXPECT_TRUE(app.top<TWLSwipingCardViewController>());
      continue;
    }
    auto pay = app.top<TWLRedEnvelope_Scene_Pay>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->sourceType(), c.sourceType);
    EXPECT_EQ(pay->titleText(), "输入密码");
    // The code label stands 48 points high beside the 45-point code field.
    const double width = pay->loginView()->frame().width();
    EXPECT_EQ(pay->refetchVerificationCodeLabel()->frame(), (kit::Rect{160.5, 68, width - 160.5, 48}));
    EXPECT_EQ(pay->mobileMacTextField()->frame(), (kit::Rect{10, 68, 149.5, 45}));
    app.driver().type(*pay->userPasswordTextField(), "123456");
    app.driver().type(*pay->mobileMacTextField(), "246810");
    app.service().answer("KalvoAcctPay", Answer::ok({{"orderId", "O9"}, {"tradeDesc", "支付成功"}}));
    pay->confirmPay();
    app.advance(1);
    const auto sent = app.service().requestsFor("KalvoAcctPay");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("orderAmt"), "1250");
    auto done = app.top<TWLRedEnvelope_Scene_PaySucceed>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->sourceType(), c.sourceType);
    EXPECT_EQ(done->requestOrder()->orderId(), "O9");
  }
}

}  // namespace
}  // namespace tarnwel
