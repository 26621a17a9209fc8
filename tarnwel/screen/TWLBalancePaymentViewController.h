#pragma once
// Balance payment: pays an order from the account balance. The user proves it with the
// account's login password and an SMS code ("GetMobileMac" for "KalvoCash", then the
// 59-second resend countdown); confirm sends "KalvoAcctPay" and, once it succeeded,
// opens the success screen the screen deriving from this one names. One payment is
// sent at a time, and none after the order has been paid (a confirmation then says the
// order is paid). A payment whose reply is
// lost is looked up in the service's records before anything else is offered, and
// while its outcome is not known a confirmation looks it up first, then pays once or
// says paid, in the same tap (TWLUnknownOutcome).
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class Label;
class NavigationStack;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLVerificationCodeCountdown;

class TWLBalancePaymentViewController : public TWLBaseViewController {
public:
  ~TWLBalancePaymentViewController() override;

  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  // An order whose outcome an earlier screen left not known is looked up first.
  void setRequestOrder(std::optional<TWLModelOrder> order);

  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

  // Made when the view loads.
  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  const std::shared_ptr<kit::TextField>& userPasswordTextField() const { return userPasswordTextField_; }
  const std::shared_ptr<kit::TextField>& mobileMacTextField() const { return mobileMacTextField_; }
  const std::shared_ptr<kit::Label>& refetchVerificationCodeLabel() const { return refetchVerificationCodeLabel_; }
  const std::shared_ptr<kit::Button>& modifyPasswordButton() const { return modifyPasswordButton_; }
  const std::shared_ptr<TWLVerificationCodeCountdown>& countdown() const { return countdown_; }
  uint32_t secondsCountDown() const;
  // Both fields hold text.
  bool infomationCompleted() const { return infomationCompleted_; }
  // A payment is on its way.
  bool isPaying() const { return outcome_.isSending(); }
  // The order has been paid here.
  bool isPaid() const { return paid_; }
  // A payment's reply was lost and the order is being looked up.
  bool isCheckingOrder() const { return outcome_.isLookingUp(); }
  // What is known of the last payment's outcome.
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  void changeSaveButtonBackground();
  // The code label's tap: ignored while counting; else counts and asks for a code.
  void refetchVerificationCode();
  // The confirm button: sends the payment when both fields hold text; once the order is
  // paid it sends nothing and says so (kOrderPaidText).
  void confirmPay();
  // The confirmation of an order already paid: the service's own words for a second payment.
  static constexpr const char* kOrderPaidText = "订单已支付，请勿重复支付";

  // A payment that will get no reply was not made (the button pays again); a look-up
  // that will get no reply leaves the outcome not known (the button looks again).
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  // The code label's height: it may stand taller than its 45-point row.
  // passwordRightBand: an empty 55-point band at the password field's right edge.
  explicit TWLBalancePaymentViewController(double codeLabelHeight, bool passwordRightBand = true);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Opens what follows a payment the service took; tradeDesc is the reply's text, or
  // one saying the records show the order paid.
  virtual void openSuccessScreen(kit::NavigationStack& stack, const std::string& tradeDesc) = 0;

private:
  void showViews();
  void paymentSucceeded(const std::string& tradeDesc);
  bool sendPayment();
  // Looks the order up in the service's records after a lost reply.
  bool checkOrder();

  double codeLabelHeight_;
  bool passwordRightBand_;
  std::optional<TWLModelOrder> requestOrder_;
  std::optional<bool> openedAnimated_;

  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<kit::TextField> userPasswordTextField_;
  std::shared_ptr<kit::TextField> mobileMacTextField_;
  std::shared_ptr<kit::Label> refetchVerificationCodeLabel_;
  std::shared_ptr<kit::Button> modifyPasswordButton_;
  std::shared_ptr<TWLVerificationCodeCountdown> countdown_;
  bool infomationCompleted_ = false;
  TWLUnknownOutcome outcome_;
  bool paid_ = false;
};

}  // namespace tarnwel
