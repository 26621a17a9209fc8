// The payments to a mobile number: the fee products, the merchant payment and the
// balance payment, against the scripted service. What each form sends, what it refuses
// and what its order screen shows; the help drawer of each screen on its own.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Ui.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"

#include "../payment/CollectionTestSupport.h"

#include <functional>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using collectiontest::screenshotPath;
using testing::Answer;
using testing::ShownAlert;

constexpr const char* kOwn = "13800138000";
constexpr const char* kPayee = "13900139000";

std::string payeeData(const std::string& resultCode, const std::string& realName) {
  return R"({"result":{"resultCode":")" + resultCode + R"("},"resultBean":{"realName":")" + realName + R"("}})";
}

std::string bean(const std::string& rows) { return R"({"resultBean":[)" + rows + "]}"; }

struct FormApp : PaymentApp {
  FormApp() { signIn(kOwn); }
  void answerPayee(const std::string& resultCode, const std::string& realName = "李四") {
    app.app.service->answer("UserInfoQuery", Answer::ok({{"data", payeeData(resultCode, realName)}}));
  }
  void answerOrder(const std::string& realAmt = "1247", const std::string& remark = "服务器的说明") {
    app.app.service->answer("RequestOrder", Answer::ok({{"orderId", "O100"},
                                                        {"orderAmt", "1234"},
                                                        {"realAmt", realAmt},
                                                        {"orderRemark", remark},
                                                        {"orderDesc", kPayee},
                                                        {"mobileNo", kOwn}}));
  }
  // Types the number and leaves the field, which checks the payee.
  void enterNumber(TWLServicePaymentFormViewController& form, const std::string& number) {
    driver().clear(*form.mobileNoTextField());
    ASSERT_TRUE(driver().type(*form.mobileNoTextField(), number));
    form.mobileNoTextField()->resignFirstResponder();
    flush();
  }
  void enterAmount(TWLServicePaymentFormViewController& form, const std::string& amount) {
    driver().clear(*form.paymentAmountTextField());
    ASSERT_TRUE(driver().type(*form.paymentAmountTextField(), amount));
    form.paymentAmountTextField()->resignFirstResponder();
    flush();
  }
  void next(TWLServicePaymentFormViewController& form) {
    ASSERT_TRUE(driver().tap(*form.nextStepButton()));
    flush();
  }
  std::vector<ShownAlert>& alerts() { return app.app.alerts->shown; }
  bool hasLabel(TWLServicePaymentFormViewController& form, const std::string& text) {
    return driver().findText(text, kit::TextMatch::Exact, form.topView().get()) != nullptr;
  }
};

std::shared_ptr<TWLServicePaymentViewController> openProduct(FormApp& app, int type) {
  return app.open<TWLServicePaymentViewController>([type](auto& s) { s.setPaymentType(type); });
}

TEST(ServicePaymentTest, EachFeeProductShowsItsFeeAndOrdersWithItsMerchant) {
  struct Case {
    int type;
    const char* title;
    const char* fee;
    bool capped;
    const char* merchantId;
    const char* helpPageId;
  };
  const Case cases[] = {
      {200000, "大额付款", "1%，35元", true, "0001000004", "TwapyMuch.info"},
      {200001, "小额付款", "0.49%", false, "0001000003", "TwpayLittle.info"},
      {200002, "超级付款", "0.78%", false, "0001000005", "TwapySuper.info"},
      {200003, "自由付", "1.25%", false, "0001000006", "TwapyFree.info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FormApp app;
    auto screen = openProduct(app, c.type);
    EXPECT_EQ(screen->titleText(), c.title);
    EXPECT_TRUE(app.hasLabel(*screen, "手续费为交易金额的"));
    EXPECT_TRUE(app.hasLabel(*screen, c.fee));
    EXPECT_EQ(app.hasLabel(*screen, "封顶"), c.capped);
    EXPECT_EQ(screen->paymentReasonLabel()->text(), "货款");
    if (c.type == 200000) {
      app.driver().layout();
      ASSERT_TRUE(app.driver().saveScreenshot(screenshotPath("service_payment_large")));
    }
    app.answerPayee("0000");
    app.enterNumber(*screen, kPayee);
    app.enterAmount(*screen, "12.34");
    EXPECT_TRUE(screen->nextButtonLooksEnabled());
    app.answerOrder();
    app.next(*screen);
    auto orders = app.sent("RequestOrder");
    ASSERT_EQ(orders.size(), 1u);
    const std::pair<const char*, const char*> fields[] = {
        {"merchantId", c.merchantId}, {"productId", "0000000000"}, {"orderAmt", "1234"},
        {"orderDesc", kPayee},        {"orderRemark", "货款"},      {"payTool", "01"},
    };
    for (const auto& [key, value] : fields) EXPECT_EQ(orders[0].field(key), value) << key;
    EXPECT_TRUE(app.top<TWLServicePaymentOrderViewController>());
  }
}

TEST(ServicePaymentTest, AmountIsWholeFenAndZeroIsRefused) {
  struct Case {
    const char* typed;
    const char* orderAmt;  // none: refused
  };
  const Case cases[] = {{"12.345", "1234"}, {"12.34", "1234"}, {"0.01", "1"}, {"0", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FormApp app;
    auto screen = openProduct(app, kTWLPaymentTypeFirst + 1);
    app.answerPayee("0000");
    app.enterNumber(*screen, kPayee);
    app.enterAmount(*screen, c.typed);
    EXPECT_EQ(screen->nextButtonLooksEnabled(), c.orderAmt != nullptr);
    app.answerOrder();
    app.next(*screen);
    auto orders = app.sent("RequestOrder");
    if (!c.orderAmt) {
      EXPECT_TRUE(orders.empty());
      EXPECT_EQ(app.driver().toastText(), "请输入付款金额!");
      continue;
    }
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].field("orderAmt"), c.orderAmt);
  }
}

TEST(ServicePaymentTest, FeePaymentChecksThePayeeBeforeItOrders) {
  FormApp app;
  auto screen = openProduct(app, kTWLPaymentTypeFirst);
  // An empty number: the next button does nothing at all.
  app.next(*screen);
  EXPECT_EQ(app.driver().toastText(), "");
  app.enterNumber(*screen, "1390013900");
  EXPECT_EQ(app.driver().toastText(), "请输入有效的11位手机号！");
  EXPECT_TRUE(app.sent("UserInfoQuery").empty());

  // Not registered: told when the reply comes and again at each next step.
  app.answerPayee("0001");
  app.enterNumber(*screen, kPayee);
  EXPECT_EQ(app.driver().toastText(), "抱歉,此手机号用户暂未注册!");
  app.enterAmount(*screen, "5");
  app.app.advance(4);
  app.next(*screen);
  EXPECT_EQ(app.driver().toastText(), "抱歉,此手机号用户暂未注册!");
  EXPECT_TRUE(app.sent("RequestOrder").empty());

  // Registered without a real name: the application's user, on the order screen too,
  // with the reason chosen here whatever the reply's remark.
  app.answerPayee("0000", "");
  app.enterNumber(*screen, kPayee);
  const std::string generic = TWLTool::whiteLabelText(kTWLIPAppName) + "用户";
  EXPECT_EQ(screen->payeeNameLabel()->text(), generic);
  ASSERT_TRUE(app.driver().tap(*screen->paymentReasonLabel()));
  EXPECT_FALSE(screen->paymentReasonPicker()->isHidden());
  // The wheel's top 155 points above the screen's bottom, 190 high: its lowest 35 points
  // fall below the screen, its selection line on it.
  {
    const kit::Rect frame = screen->paymentReasonPicker()->frame();
    const double height = kit::UiContext::current().profile().size.height;
    EXPECT_DOUBLE_EQ(frame.y(), height - 155);
    EXPECT_DOUBLE_EQ(frame.height(), 190);
    EXPECT_LT(frame.y() + frame.height() / 2, height);
  }
  ASSERT_TRUE(app.driver().pick(*screen->paymentReasonPicker(), "房租", 1));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(screen->paymentReasonLabel()->text(), "房租");
  EXPECT_TRUE(screen->paymentReasonPicker()->isHidden());
  app.answerOrder("1234");
  app.next(*screen);
  auto order = app.top<TWLServicePaymentOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->titleText(), "确认订单");
  EXPECT_EQ(collectiontest::textsOf(order->valueLabels()),
            (std::vector<std::string>{"O100", "房租", generic, kPayee}));
  EXPECT_EQ(order->amountLabel()->text(), "12.34");
  order->confirmPay();
  app.flush();
  auto swiping = app.top<TWLSwipingCardViewController>();
  ASSERT_TRUE(swiping);
  EXPECT_EQ(swiping->linkSource(), "Payment");
  EXPECT_EQ(swiping->paySuccessfulType(), 0);
  app.stack->pop(false);
  app.stack->pop(false);
  app.flush();

  // A check of another number that failed leaves the mark as the last check left it:
  // the next step orders for the number, and the order screen, with no name shown,
  // names the number.
  app.app.app.service->answer("UserInfoQuery", Answer::code("9999", "系统繁忙"));
  app.enterNumber(*screen, "13700137000");
  EXPECT_EQ(app.driver().toastText(), "系统繁忙");
  EXPECT_TRUE(screen->hasRegistedOfReceiveAccount());
  EXPECT_EQ(screen->payeeNameLabel()->text(), "");
  app.answerOrder();
  app.next(*screen);
  ASSERT_EQ(app.sent("RequestOrder").size(), 2u);
  EXPECT_EQ(app.sent("RequestOrder").back().field("orderDesc"), "13700137000");
  order = app.top<TWLServicePaymentOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->receivePersonName(), "13700137000");
}

// The payee check on each of the three forms. An edit forgets the payee's name at once
// (a next step before the field ends editing must not order under it); the fee and
// balance payments keep the registered mark as the latest check left it until a check
// answers for the new number, the merchant payment forgets it. A late answer for an
// earlier number does not count. A number answered not registered is told so again at
// the next step, which checks nothing. A registered payee without a real name: the fee
// payment shows no name, the others the application's user.
TEST(ServicePaymentTest, PayeeCheckIsTiedToTheNumberInTheField) {
  struct Form {
    const char* name;
    std::function<std::shared_ptr<TWLServicePaymentFormViewController>(FormApp&)> open;
    bool keepsMark;
    const char* unregistered;  // told at the next step; nullptr: not this form's road
    bool missingNameAsAppUser;
  };
  const Form forms[] = {
      {"fee payment", [](FormApp& app) { return openProduct(app, kTWLPaymentTypeFirst); }, true,
       "抱歉,此手机号用户暂未注册!", false},
      {"merchant payment",
       [](FormApp& app) {
         auto screen = app.open<TWLServicePersonPaymentViewController>();
         return std::static_pointer_cast<TWLServicePaymentFormViewController>(screen);
       },
       false, nullptr, true},
      {"balance payment",
       [](FormApp& app) {
         app.app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "100000"}}));
         return std::static_pointer_cast<TWLServicePaymentFormViewController>(
             app.open<TWLServiceMobilePaymentViewController>());
       },
       true, "抱歉,此手机号用户暂未注册,请核实账户是否正确!", true},
  };
  constexpr const char* kOther = "13700137000";
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    FormApp app;
    auto screen = form.open(app);
    app.enterAmount(*screen, "5");

    app.answerPayee("0000", "李四");
    app.enterNumber(*screen, kPayee);
    EXPECT_TRUE(screen->hasRegistedOfReceiveAccount());
    app.driver().clear(*screen->mobileNoTextField());
    ASSERT_TRUE(app.driver().type(*screen->mobileNoTextField(), kOther));
    EXPECT_EQ(screen->payeeNameLabel()->text(), "");
    EXPECT_EQ(screen->hasRegistedOfReceiveAccount(), form.keepsMark);

    // The answer for kOther comes after the number changed back: it does not count.
    app.answerPayee("0000", "王五");
    app.app.app.service->hold(true);
    screen->mobileNoTextField()->resignFirstResponder();
    app.flush();
    EXPECT_EQ(app.sent("UserInfoQuery").back().field("mobileNo"), kOther);
    // (Under the check's wait view the field takes no typing: its text is set.)
    screen->mobileNoTextField()->setText(kPayee);
    app.app.app.service->hold(false);
    app.app.app.service->releaseAll();
    app.flush();
    EXPECT_EQ(screen->payeeNameLabel()->text(), "");

    if (form.unregistered) {
      app.answerPayee("0001");
      app.enterNumber(*screen, kPayee);
      EXPECT_FALSE(screen->hasRegistedOfReceiveAccount());
      app.app.advance(4);
      app.alerts().clear();
      const size_t checks = app.sent("UserInfoQuery").size();
      app.next(*screen);
      const bool told = app.driver().toastText() == form.unregistered ||
                        (!app.alerts().empty() && app.alerts().back().message == form.unregistered);
      EXPECT_TRUE(told);
      EXPECT_EQ(app.sent("UserInfoQuery").size(), checks) << "nothing checked at the next step";
      EXPECT_TRUE(app.sent("RequestOrder").empty());
    }

    app.app.app.service->answer("UserInfoQuery",
                                Answer::ok({{"data", R"({"result":{"resultCode":"0000"},"resultBean":{}})"}}));
    app.enterNumber(*screen, kOther);
    EXPECT_TRUE(screen->hasRegistedOfReceiveAccount());
    EXPECT_EQ(screen->payeeNameLabel()->text(),
              form.missingNameAsAppUser ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : "");
  }
}

TEST(ServicePaymentTest, OwnNumberAndContactsFillTheFieldAndCheckIt) {
  FormApp app;
  auto screen = openProduct(app, kTWLPaymentTypeFirst);
  app.answerPayee("0000");
  ASSERT_TRUE(app.driver().tap(*app.driver().findTag(1, screen->topView().get())));
  app.flush();
  EXPECT_EQ(screen->mobileNoTextField()->text(), kOwn);
  ASSERT_EQ(app.sent("UserInfoQuery").size(), 1u);
  EXPECT_EQ(app.sent("UserInfoQuery")[0].field("mobileNo"), kOwn);

  app.answerPayee("0000");
  // The contacts icon: tag 0, which every plain view has too, so it is found by its picture.
  auto contacts = app.driver().findAll(
      [](const kit::View& v) {
        auto image = dynamic_cast<const kit::ImageView*>(&v);
        return image && image->image().name == "service_addresslist";
      },
      screen->topView().get());
  ASSERT_EQ(contacts.size(), 1u);
  ASSERT_TRUE(app.driver().tap(*contacts[0]));
  kit::Person person{.firstName = "四", .lastName = "李", .phones = {{"mobile", "+86 139-0013 9000"}}};
  ASSERT_TRUE(app.app.device.contactsPicker().choose(person, kit::ContactProperty::Phone));
  app.flush();
  EXPECT_EQ(screen->mobileNoTextField()->text(), kPayee);
  ASSERT_EQ(app.sent("UserInfoQuery").size(), 2u);
  EXPECT_EQ(app.sent("UserInfoQuery")[1].field("mobileNo"), kPayee);
  EXPECT_TRUE(app.app.device.contactsPicker().pending().empty());
}

TEST(ServicePaymentTest, HelpDrawerOpensAndClosesWithOneFlagPerScreenClass) {
  FormApp app;
  auto first = openProduct(app, kTWLPaymentTypeFirst);
  auto root = first->view();
  const kit::Rect frame = root->frame(), bounds = root->bounds();
  for (int round = 0; round < 2; ++round) {
    first->rightMenuClicked();
    EXPECT_TRUE(first->helpPanel().isOpen());
    EXPECT_NE(root->bounds(), bounds);
    ASSERT_TRUE(app.driver().tap(*first->coverView()));
    EXPECT_FALSE(first->helpPanel().isOpen());
    EXPECT_EQ(root->frame(), frame);
    EXPECT_EQ(root->bounds(), bounds);
    EXPECT_EQ(root->transform(), kit::Transform{});
  }
  // The flag is the class's: a fee payment made while another's drawer is open reads
  // it open; the balance payment, another class, starts closed.
  first->rightMenuClicked();
  auto second = openProduct(app, kTWLPaymentTypeFirst + 1);
  EXPECT_TRUE(second->helpPanel().isOpen());
  auto balance = app.open<TWLServiceMobilePaymentViewController>();
  EXPECT_FALSE(balance->helpPanel().isOpen());
  balance->rightMenuClicked();
  EXPECT_TRUE(balance->helpPanel().isOpen());
}

// ---- The merchant payment.

struct MerchantApp : FormApp {
  void answerTypes() {
    app.app.service->answer(
        "GetMerchantType",
        Answer::ok({{"data", bean(R"({"merchantType":"01","merchantValue":"商品收款","merchantId":"0003000001","productId":"0000000001"},)"
                                  R"({"merchantType":"02","merchantValue":"餐饮服务","merchantId":"0003000002","productId":"0000000002"})")}}));
  }
};

TEST(ServicePaymentTest, MerchantListsArriveInAnyOrderAndTheChoiceBecomesTheRemark) {
  MerchantApp app;
  // Answers are given out in the order the requests come: the first type's request
  // gets the second type's merchants, as when the replies cross.
  app.answerTypes();
  app.app.app.service->answer("GetMerchantInfo",
                              Answer::ok({{"data", bean(R"({"merchantTypeId":"02","merchantName":"中式餐饮"})")}}));
  app.app.app.service->answer("GetMerchantInfo",
                              Answer::ok({{"data", bean(R"({"merchantTypeId":"01","merchantName":"服装鞋帽"},)"
                                                        R"({"merchantTypeId":"01","merchantName":"日用百货"})")}}));
  app.app.app.service->hold(true);
  auto screen = app.open<TWLServicePersonPaymentViewController>();
  EXPECT_EQ(screen->paymentReasonLabel()->text(), "请选择商户类型及商户名称");
  auto& picker = *screen->paymentReasonPicker();
  // Confirming with nothing loaded takes nothing.
  screen->confirmPaymentReason();
  EXPECT_TRUE(screen->merchantId().empty());

  app.app.app.service->releaseNext();
  app.flush();
  ASSERT_EQ(app.sent("GetMerchantInfo").size(), 2u);
  screen->confirmPaymentReason();  // the first type has no merchants yet
  EXPECT_TRUE(screen->merchantId().empty());
  app.app.app.service->releaseAll();
  app.flush();
  app.app.app.service->hold(false);
  ASSERT_EQ(screen->merchantTypeList().size(), 2u);
  EXPECT_EQ(screen->merchantTypeList()[0].infoList.size(), 2u);
  EXPECT_EQ(screen->merchantTypeList()[1].infoList.size(), 1u);
  EXPECT_EQ(picker.titleForRow(1, 1), "日用百货");
  ASSERT_TRUE(app.driver().tap(*screen->paymentReasonLabel()));
  ASSERT_TRUE(app.driver().pick(picker, "餐饮服务", 0));
  EXPECT_EQ(picker.numberOfRows(1), 1);
  ASSERT_TRUE(app.driver().pick(picker, "中式餐饮", 1));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(screen->paymentReasonLabel()->text(), "餐饮服务-中式餐饮");
  app.driver().layout();
  ASSERT_TRUE(app.driver().saveScreenshot(screenshotPath("service_person_payment")));

  // Not registered, then corrected: the next button does nothing until then, also
  // after an edit of the number that no check has answered yet.
  app.answerPayee("0001");
  app.enterNumber(*screen, kPayee);
  EXPECT_EQ(app.alerts().back().message, "抱歉,此手机号用户暂未注册,请核实账户是否正确!");
  app.enterAmount(*screen, "20");
  app.next(*screen);
  EXPECT_TRUE(app.sent("RequestOrder").empty());
  const size_t checks = app.sent("UserInfoQuery").size();
  app.driver().clear(*screen->mobileNoTextField());
  ASSERT_TRUE(app.driver().type(*screen->mobileNoTextField(), "13700137000"));
  EXPECT_TRUE(screen->payeeRefused());
  app.next(*screen);
  EXPECT_TRUE(app.sent("RequestOrder").empty());
  EXPECT_EQ(app.sent("UserInfoQuery").size(), checks);
  app.answerPayee("0000", "");
  app.enterNumber(*screen, kPayee);
  app.answerOrder();
  app.next(*screen);
  auto orders = app.sent("RequestOrder");
  ASSERT_EQ(orders.size(), 1u);
  const std::pair<const char*, const char*> fields[] = {
      {"merchantId", "0003000002"}, {"productId", "0000000002"}, {"orderAmt", "2000"},
      {"orderDesc", kPayee},        {"orderRemark", "餐饮服务-中式餐饮"}, {"payTool", "01"},
  };
  for (const auto& [key, value] : fields) EXPECT_EQ(orders[0].field(key), value) << key;
  auto order = app.top<TWLCollectionOrderViewController>();
  ASSERT_TRUE(order);
  // The application's generic user: the receiving account is the payee's number.
  EXPECT_EQ(collectiontest::textsOf(order->valueLabels()),
            (std::vector<std::string>{"O100", "餐饮服务-中式餐饮", kPayee, kOwn}));
}

TEST(ServicePaymentTest, MerchantPaymentNeedsAChosenMerchant) {
  MerchantApp app;
  auto screen = app.open<TWLServicePersonPaymentViewController>();
  app.answerPayee("0000");
  app.enterNumber(*screen, kPayee);
  app.enterAmount(*screen, "3");
  EXPECT_TRUE(screen->nextButtonLooksEnabled());
  app.next(*screen);
  EXPECT_EQ(app.driver().toastText(), "请选择商户类型及商户名称!");
  EXPECT_TRUE(app.sent("RequestOrder").empty());
}

// The next button's look changes with the fields, never with a payee check's answer:
// while a number answered not registered it keeps its look through edits, and the
// answer that clears the mark leaves it until the next edit.
TEST(ServicePaymentTest, MerchantPaymentLookFollowsTheFieldsNotThePayeeCheck) {
  MerchantApp app;
  auto screen = app.open<TWLServicePersonPaymentViewController>();
  EXPECT_FALSE(screen->nextButtonLooksEnabled());
  app.answerPayee("1001");
  app.enterNumber(*screen, kPayee);
  EXPECT_TRUE(screen->payeeRefused());
  app.enterAmount(*screen, "3");
  EXPECT_FALSE(screen->nextButtonLooksEnabled());  // kept while not registered
  app.answerPayee("0000", "王五");
  app.enterNumber(*screen, kOwn);
  EXPECT_FALSE(screen->payeeRefused());
  EXPECT_EQ(screen->payeeNameLabel()->text(), "王五");
  EXPECT_FALSE(screen->nextButtonLooksEnabled());  // the answer does not recolour it
  app.enterAmount(*screen, "4");
  EXPECT_TRUE(screen->nextButtonLooksEnabled());
  // An answer of not registered leaves an enabled look as it is.
  app.answerPayee("1001");
  app.enterNumber(*screen, kPayee);
  EXPECT_TRUE(screen->payeeRefused());
  EXPECT_TRUE(screen->nextButtonLooksEnabled());
}

TEST(ServicePaymentTest, MerchantPaymentForTheFeeTopUpStartsWithTheOwnNumber) {
  MerchantApp app;
  app.answerTypes();
  app.app.app.service->answerAlways("GetMerchantInfo",
                                    Answer::ok({{"data", bean(R"({"merchantTypeId":"01","merchantName":"服装鞋帽"})")}}));
  app.answerPayee("0000", "王五");
  auto screen = app.open<TWLServicePersonPaymentViewController>([](auto& s) { s.setPaySuccessfulType(2); });
  EXPECT_EQ(screen->mobileNoTextField()->text(), kOwn);
  ASSERT_EQ(app.sent("UserInfoQuery").size(), 1u);
  EXPECT_EQ(screen->payeeNameLabel()->text(), "王五");
  screen->confirmPaymentReason();
  EXPECT_EQ(screen->merchantId(), "0003000001");
  app.enterAmount(*screen, "50");
  app.answerOrder();
  app.next(*screen);
  auto order = app.top<TWLCollectionOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->paySuccessfulType(), 2);
  EXPECT_EQ(order->realName(), std::optional<std::string>("王五"));
  order->confirmPay();
  app.flush();
  auto swiping = app.top<TWLSwipingCardViewController>();
  ASSERT_TRUE(swiping);
  EXPECT_EQ(swiping->paySuccessfulType(), 2);
}

// ---- The balance payment.

TEST(ServicePaymentTest, BalancePaymentRefusesTheOwnNumberAndMoreThanTheBalance) {
  FormApp app;
  app.app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "1050"}}));
  auto screen = app.open<TWLServiceMobilePaymentViewController>();
  EXPECT_EQ(screen->availableAmtFen(), 1050);
  EXPECT_EQ(screen->titleText(), "手机号付款");
  EXPECT_EQ(app.sent("KalvoAcctEnquiry")[0].field("acctType"), "00");
  EXPECT_TRUE(app.hasLabel(*screen, "10.50"));
  EXPECT_TRUE(app.hasLabel(*screen, "您的账户余额为"));
  EXPECT_FALSE(app.driver().findTag(1, screen->topView().get()));  // no own-number icon

  app.enterNumber(*screen, kOwn);
  EXPECT_EQ(app.alerts().back(), (ShownAlert{"温馨提示", "抱歉,不能选择本账户手机号!", "确定"}));
  EXPECT_TRUE(app.sent("UserInfoQuery").empty());
  app.enterAmount(*screen, "1");
  app.alerts().clear();
  app.next(*screen);
  ASSERT_EQ(app.alerts().size(), 1u);
  EXPECT_EQ(app.alerts().back().message, "抱歉,不能选择本账户手机号!");

  app.answerPayee("0000", "李四");
  app.enterNumber(*screen, kPayee);
  app.enterAmount(*screen, "10.51");
  EXPECT_FALSE(screen->nextButtonLooksEnabled());
  app.next(*screen);
  EXPECT_EQ(app.driver().toastText(), "账户余额不足!");
  EXPECT_TRUE(app.sent("RequestOrder").empty());

  app.enterAmount(*screen, "10.50");
  EXPECT_TRUE(screen->nextButtonLooksEnabled());
  app.answerOrder("1050");
  app.next(*screen);
  auto orders = app.sent("RequestOrder");
  ASSERT_EQ(orders.size(), 1u);
  const std::pair<const char*, const char*> fields[] = {
      {"merchantId", "0002000002"}, {"productId", "0000000004"}, {"orderAmt", "1050"},
      {"orderDesc", kPayee},        {"orderRemark", "货款"},      {"payTool", "02"},
  };
  for (const auto& [key, value] : fields) EXPECT_EQ(orders[0].field(key), value) << key;
  auto order = app.top<TWLServiceMobilePaymentOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->receivePersonName(), "李四");
  order->confirmPay();
  app.flush();
  EXPECT_TRUE(app.top<TWLAccountPayViewController>());

  // A later screen whose reading fails does not pay with the balance read before (it
  // may be another user's): it counts 0 and refuses every amount.
  app.app.app.service->answer("KalvoAcctEnquiry", Answer::code("9999", "暂停服务"));
  auto later = app.open<TWLServiceMobilePaymentViewController>();
  EXPECT_EQ(app.driver().toastText(), "获取我的资产信息失败！暂停服务");
  EXPECT_EQ(later->availableAmtFen(), 0);
  app.answerPayee("0000", "李四");
  app.enterNumber(*later, kPayee);
  app.enterAmount(*later, "0.01");
  EXPECT_FALSE(later->nextButtonLooksEnabled());
  app.next(*later);
  EXPECT_EQ(app.driver().toastText(), "账户余额不足!");
  EXPECT_EQ(app.sent("RequestOrder").size(), 1u);

  // An accepted reply without a readable balance fails too, without its own words.
  app.app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"respDesc", "交易成功"}, {"availableAmt", "abc"}}));
  app.open<TWLServiceMobilePaymentViewController>();
  EXPECT_EQ(app.driver().toastText(), "获取我的资产信息失败！");
}

}  // namespace
}  // namespace tarnwel
