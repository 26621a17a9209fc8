// Credit-card authentication against the payment simulator in this process, on the
// virtual clock, as the demo user: a stripe card refused as no credit card, the credit
// card checked, its expiry and photo, the membership fee ordered and paid from the
// balance, the card in review and then approved after the review delay, the count on
// the senior entry; then a second road with a wrong expiry, refused with the fee given
// back, deleted or put forward again with its id.
#include "AuthPhone.h"
#include "kit/ui/Alert.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAddViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"
#include "tarnwel/auth/TWLUserCreditCardPhotographViewController.h"
#include "tarnwel/auth/TWLUserSeniorAuthenticationViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"

#include <mutex>

namespace tarnwel {
namespace {

using testing::AuthPhone;

constexpr const char* kCcDemo = "13800138000";
constexpr const char* kCcCredit = "6258091234567893";
constexpr const char* kCcStripe = "6225880123456789012";

class CreditCardEndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    phone = std::make_unique<AuthPhone>(kCcDemo, "123456");
    phone->transport->service().onLog = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      log.push_back(line);
    };
  }
  kit::Driver& driver() { return phone->app.driver; }
  void settle() { phone->app.settle(); }
  template <class T>
  std::shared_ptr<T> top() {
    return phone->app.topAs<T>();
  }
  int64_t balance() {
    XRURLResponse reply = phone->ask([](TWLInterface& i) { i.fetchKalvoAcct("00"); });
    return std::stoll(reply.value("availableAmt").empty() ? "0" : reply.value("availableAmt"));
  }
  bool logged(const std::string& prefix) {
    std::lock_guard lock(mutex);
    for (const auto& line : log)
      if (line.starts_with(prefix)) return true;
    return false;
  }
  std::vector<std::string> cellTexts(TWLUserCreditCardAuthenticationViewController& list) {
    std::vector<std::string> texts;
    for (const auto& cell : driver().visibleCells(*list.creditCardTableView()))
      for (const auto& label : driver().findAll<kit::Label>(cell.get())) texts.push_back(label->text());
    return texts;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // From the list's add button to the fee screen with the card, the expiry and a photo.
  std::shared_ptr<TWLUserCreditCardAuthenticationAccountPayViewController> putCardForward(const char* month,
                                                                                        const char* year) {
    auto add = top<TWLUserCreditCardAuthenticationAddViewController>();
    EXPECT_TRUE(add);
    if (!add) return nullptr;
    add->onGetCardNoCompleted(kCcCredit);
    settle();
    EXPECT_FALSE(add->scrollView()->isHidden());
    EXPECT_TRUE(driver().type(*add->monthTextField(), month));
    phone->app.advance(0.3);
    EXPECT_TRUE(driver().type(*add->yearTextField(), year));
    EXPECT_TRUE(driver().tap(*add->nextStepButton()));
    settle();
    auto photo = top<TWLUserCreditCardPhotographViewController>();
    EXPECT_TRUE(photo);
    if (!photo) return nullptr;
    EXPECT_TRUE(driver().tap(*photo->cardImageView()));
    settle();
    auto& device = kit::DeviceServices::current();
    EXPECT_TRUE(device.imagePicker().supply(kit::Image::solid({900, 600}, kit::Color::rgb(30, 80, 150))));
    settle();
    EXPECT_TRUE(device.imageCropper().crop());
    settle();
    EXPECT_TRUE(driver().tap(*photo->completeButton()));
    settle();
    return top<TWLUserCreditCardAuthenticationAccountPayViewController>();
  }

  // Pays the fee screen's order from the balance with the payment code.
  void payFee() {
    ASSERT_TRUE(driver().tapText("账户余额支付"));
    settle();
    ASSERT_TRUE(driver().tapText("确认支付"));
    settle();
    auto pay = top<TWLAccountPayViewController>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->paySuccessfulType(), 1);
    ASSERT_TRUE(driver().type(*pay->userPasswordTextField(), "123456"));
    ASSERT_TRUE(driver().tap(*pay->refetchVerificationCodeLabel()));
    settle();
    const std::string code = phone->transport->service().smsCode(kCcDemo, "KalvoCash").value_or("");
    ASSERT_EQ(code.size(), 4u);  // a payment code
    ASSERT_TRUE(driver().type(*pay->mobileMacTextField(), code));
    ASSERT_TRUE(driver().tapText("确认支付"));
    settle();
    phone->app.advance(1);
    ASSERT_TRUE(top<TWLServicePaymentCompletionViewController>());
  }

  std::unique_ptr<AuthPhone> phone;
  std::mutex mutex;
  std::vector<std::string> log;
};

TEST_F(CreditCardEndToEndTest, CardCheckedPhotographedPaidAndApproved) {
  auto senior = std::make_shared<TWLUserSeniorAuthenticationViewController>();
  phone->app.stack().push(senior, false);
  settle();
  EXPECT_EQ(senior->flagLable()->text(), "未认证");
  ASSERT_TRUE(driver().tapText("信用卡认证"));
  settle();
  auto list = top<TWLUserCreditCardAuthenticationViewController>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->flag(), "0");
  EXPECT_FALSE(list->welcomeImageView()->isHidden());
  ASSERT_TRUE(driver().tap(*list->addCardButton()));
  settle();

  // A debit card is no credit card: the failure screen, "取消" back to the add screen.
  auto add = top<TWLUserCreditCardAuthenticationAddViewController>();
  ASSERT_TRUE(add);
  add->onGetCardNoCompleted(kCcStripe);
  settle();
  auto failure = top<TWLUserAuthenticationFailureViewController>();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->messageLabel()->attributedText()->plainText(), "抱歉，该卡不是信用卡，重新进行认证。");
  ASSERT_TRUE(driver().tap(*failure->backBtn()));
  settle();
  ASSERT_EQ(top<TWLUserCreditCardAuthenticationAddViewController>(), add);

  const int64_t before = balance();
  auto fee = putCardForward("7", "29");
  ASSERT_TRUE(fee);
  EXPECT_TRUE(logged("UploadAdvancedVip 0000 625809******7893 07/29"));
  EXPECT_EQ(fee->membershipFeeValeLabel()->text(), "100.00元");
  EXPECT_EQ(fee->userAvailableAmountLabel()->text(), "1000.00");
  payFee();
  EXPECT_EQ(balance(), before - 10000);

  // "我知道了" back to the list, which shows the card in review.
  ASSERT_TRUE(driver().tapText("我知道了"));
  settle();
  ASSERT_EQ(top<TWLUserCreditCardAuthenticationViewController>(), list);
  EXPECT_TRUE(has(cellTexts(*list), "审核中"));
  EXPECT_FALSE(TWLUserCreditCardAuthenticationViewController::canDelete(list->tableViewList().at(0)));

  // After the review delay: approved; the entry counts it.
  phone->app.advance(6);
  phone->app.stack().popTo(*senior, false);
  settle();
  EXPECT_EQ(senior->flagLable()->text(), "已认证1张卡");
  ASSERT_TRUE(driver().tapText("信用卡认证"));
  settle();
  list = top<TWLUserCreditCardAuthenticationViewController>();
  ASSERT_TRUE(list);
  EXPECT_TRUE(has(cellTexts(*list), "审核通过"));
  EXPECT_EQ(list->tableViewList().at(0).at("account"), "625809******7893");

  // The card is on file now: a second check refuses it.
  ASSERT_TRUE(driver().tap(*list->addCardButton()));
  settle();
  top<TWLUserCreditCardAuthenticationAddViewController>()->onGetCardNoCompleted(kCcCredit);
  settle();
  EXPECT_EQ(driver().toastText(), "该卡已提交认证");
}

TEST_F(CreditCardEndToEndTest, WrongExpiryRefusedWithTheFeeBackThenPutForwardAgain) {
  auto list = std::make_shared<TWLUserCreditCardAuthenticationViewController>();
  phone->app.stack().push(list, false);
  settle();
  ASSERT_TRUE(driver().tap(*list->addCardButton()));
  settle();
  const int64_t before = balance();
  auto fee = putCardForward("12", "30");
  ASSERT_TRUE(fee);
  payFee();
  ASSERT_TRUE(driver().tapText("我知道了"));
  settle();
  phone->app.advance(6);
  // The list asks again each time it comes into view.
  phone->app.stack().push(std::make_shared<TWLBaseViewController>(), false);
  phone->app.stack().pop(false);
  settle();
  ASSERT_EQ(list->tableViewList().size(), 1u);
  EXPECT_EQ(list->tableViewList()[0].at("status"), "2");
  EXPECT_EQ(balance(), before);  // the fee came back
  const std::string id = list->tableViewList()[0].at("id");

  ASSERT_TRUE(driver().selectRow(*list->creditCardTableView(), {0, 0}));
  settle();
  auto details = top<TWLUserAuthenticationCertificationStatusDetailsViewController>();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->detailLable()->attributedText()->plainText(), "有效期与卡片不符");
  ASSERT_TRUE(driver().tap(*details->againAuthenticationButton()));
  settle();
  auto again = putCardForward("7", "29");
  ASSERT_TRUE(again);
  EXPECT_TRUE(logged("UploadAdvancedVip 0000 625809******7893 07/29 id " + id + " addFlag 1"));

  // The card waits for its fee again and can be deleted from the list.
  phone->app.stack().popTo(*list, false);
  settle();
  ASSERT_EQ(list->tableViewList().size(), 1u);
  EXPECT_EQ(list->tableViewList()[0].at("status"), "-1");
  list->commitEditing(*list->creditCardTableView(), kit::EditingStyle::Delete, {0, 0});
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  settle();
  EXPECT_TRUE(list->tableViewList().empty());
  EXPECT_TRUE(logged("DeleteCreditCard 0000"));
}

}  // namespace
}  // namespace tarnwel
