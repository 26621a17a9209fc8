#include "tarnwel/screen/TWLBalancePaymentViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr const char* kPay = "KalvoAcctPay";
constexpr const char* kCode = "GetMobileMac";
constexpr const char* kLookup = "GetSignSalesSlipInfo";

}  // namespace

TWLBalancePaymentViewController::TWLBalancePaymentViewController(double codeLabelHeight, bool passwordRightBand)
    : codeLabelHeight_(codeLabelHeight), passwordRightBand_(passwordRightBand) {
  setModuleName("AccountPay");
  setTitleText("输入密码");
  outcome_.send = [this] { return sendPayment(); };
  outcome_.lookUp = [this] { return checkOrder(); };
}

TWLBalancePaymentViewController::~TWLBalancePaymentViewController() = default;

void TWLBalancePaymentViewController::setRequestOrder(std::optional<TWLModelOrder> order) {
  requestOrder_ = std::move(order);
  if (requestOrder_) outcome_.bindOrder(requestOrder_->orderId());
}

uint32_t TWLBalancePaymentViewController::secondsCountDown() const {
  return countdown_ ? countdown_->secondsCountDown() : 0;
}

void TWLBalancePaymentViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  showViews();
}

void TWLBalancePaymentViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (!openedAnimated_) openedAnimated_ = animated;
}

void TWLBalancePaymentViewController::showViews() {
  const double w = screenWidth();
  auto weak = weakAs<TWLBalancePaymentViewController>();
  auto changed = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeSaveButtonBackground();
  };

  loginView_ = kit::View::make({0, 99, w, 114});
  loginView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(loginView_);
  kit::View& panel = *loginView_;

  panel.addSubview(account::makeLine({0, 0, w, 1}));
  userPasswordTextField_ = account::makeInputField({10, 1, w - 10, 45}, "请输入账户登录密码，非银行卡密码", 5);
  userPasswordTextField_->setSecureTextEntry(true);
  // An empty 55-point band at the right edge, always there where the screen has one: the
  // clear button sits left of it.
  if (passwordRightBand_) {
    auto rightSpacer = kit::View::make({0, 0, 55, 45});
    rightSpacer->setBackgroundColor(kit::Color::clear());
    userPasswordTextField_->setRightView(std::move(rightSpacer));
    userPasswordTextField_->setRightViewMode(kit::ViewMode::Always);
  }
  userPasswordTextField_->onEditingChanged = changed;
  panel.addSubview(userPasswordTextField_);
  panel.addSubview(account::makeLine({0, 46, w, 1}));
  panel.addSubview(account::makeBand({0, 47, w, 20}));
  panel.addSubview(account::makeLine({0, 67, w, 1}));

  auto codeRow = account::makeCodeRow(panel, 10, 68, 45, w, [weak] {
    if (auto self = weak.lock()) self->refetchVerificationCode();
  });
  mobileMacTextField_ = codeRow.field;
  mobileMacTextField_->onEditingChanged = changed;
  refetchVerificationCodeLabel_ = codeRow.label;
  kit::Rect labelFrame = refetchVerificationCodeLabel_->frame();
  labelFrame.size.height = codeLabelHeight_;
  refetchVerificationCodeLabel_->setFrame(labelFrame);
  countdown_ = TWLVerificationCodeCountdown::make(refetchVerificationCodeLabel_);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.width()) / 2, loginView_->frame().maxY() + 21};
  button->setFrame(frame);
  button->setTitle("确认支付", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmPay();
  };
  modifyPasswordButton_ = button;
  view()->addSubview(modifyPasswordButton_);

  changeSaveButtonBackground();
  userPasswordTextField_->becomeFirstResponder();
}

void TWLBalancePaymentViewController::changeSaveButtonBackground() {
  infomationCompleted_ = !userPasswordTextField_->text().empty() && !mobileMacTextField_->text().empty();
  // While the outcome is not known the button looks the order up, fields or not.
  account::colourMainButton(*modifyPasswordButton_, infomationCompleted_ || outcome_.isUnknown());
}

void TWLBalancePaymentViewController::refetchVerificationCode() {
  if (countdown_->isCounting()) return;
  refetchVerificationCodeLabel_->setText("     重新发送");
  // The countdown starts before the request goes out and runs on whatever becomes of
  // it (without a network the request layer only shows its alert).
  countdown_->startVerificationCodeTimer();
  showWaitView("发送中");
  interface().getMobileMacWithType("KalvoCash", userInfoValue("mobileNo"));
}

void TWLBalancePaymentViewController::confirmPay() {
  if (!requestOrder_) return;
  // Paid here (the person came back from what followed the payment): nothing more is
  // sent for the order, and the tap says why, whatever the fields hold.
  if (paid_ || outcome_.isDone()) {
    showToast(kOrderPaidText);
    return;
  }
  // One payment at a time, and none once the order is paid. While it is not known
  // whether a payment whose reply was lost went through, the order is looked up first
  // (the fields play no part in that): a second tap must not pay the order again, nor
  // do nothing for good.
  if (!infomationCompleted_ && !outcome_.isUnknown()) return;
  outcome_.confirm();
}

bool TWLBalancePaymentViewController::sendPayment() {
  const TWLModelOrder& order = *requestOrder_;
  showWaitView();
  // Without a network the request layer shows its alert and no reply comes.
  return interface().accountPay({{"application", kPay},
                                 {"acctType", "00"},
                                 {"password", userPasswordTextField_->text()},
                                 {"mobileMac", mobileMacTextField_->text()},
                                 {"merchantId", order.merchantId()},
                                 {"productId", order.productId()},
                                 {"orderAmt", std::to_string(order.orderAmt())},
                                 {"orderId", order.orderId()},
                                 {"encodetype", "userpassword"},
                                 {"provname", ""},
                                 {"cityname", ""}});
}

bool TWLBalancePaymentViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != kPay && purpose != kLookup) return false;
  // A payment refused for an expired session stays on its way until the login sends
  // it again; only one that will never go out is given up here.
  const bool payment = outcome_.isSending();
  outcome_.refused();
  // Held by the payment gate, whose alert has said why: nothing more is said; refused by
  // it for a reason of its own: that reason.
  if (const std::string words = twlGateNotSentWords(why, kTWLPaymentNotSentText); payment && !words.empty())
    showToast(words);
  if (modifyPasswordButton_) changeSaveButtonBackground();
  return true;
}

void TWLBalancePaymentViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == kCode) {
    // Sent, not known (its answer lost: the code may have been sent), or refused. The
    // countdown runs on: a new code may be asked for once it has run out.
    showToast(account::codeReplyText(reply, userInfoValue("mobileNo")));
  } else if (purpose == kPay) {
    switch (outcome_.replied(reply)) {
      case TWLOrderPayment::Paid: paymentSucceeded(reply.value("tradeDesc")); break;
      case TWLOrderPayment::NotPaid: showToast("付款失败！" + respDesc()); break;
      case TWLOrderPayment::Unknown: break;  // looked up
    }
  } else if (purpose == kLookup && outcome_.isUnknown()) {
    switch (outcome_.lookedUp(twlOrderPaymentFrom(reply))) {
      case TWLOrderPayment::Paid: paymentSucceeded(twlPaidFromRecordsText(requestOrder_->realAmt())); break;
      case TWLOrderPayment::NotPaid:
        // Nothing was taken, which is no failure. The confirmation that looked the
        // order up first pays it now, once, with what the person typed, and its wait
        // view says why (a payment not sent has been told in twlRequestNotSent). After
        // a lost reply, "重新查询" or with a field still empty, the person is told and
        // confirms again.
        if (infomationCompleted_ && outcome_.lookUpConfirmed()) {
          if (outcome_.sendAfterLookUp()) {
            hideWaitView();
            showWaitView(kTWLPaymentPayingAgainText);
          }
        } else {
          showToast(kTWLPaymentNotMadeText);
        }
        break;
      case TWLOrderPayment::Unknown: break;  // the alert: look again, or later
    }
  }
  if (modifyPasswordButton_) changeSaveButtonBackground();
}

bool TWLBalancePaymentViewController::checkOrder() {
  if (!requestOrder_) return false;
  showWaitView(kTWLPaymentCheckingText);
  return interface().fetchSignatureInfoWith(requestOrder_->orderId(), "0");
}

void TWLBalancePaymentViewController::paymentSucceeded(const std::string& tradeDesc) {
  if (paid_) return;
  paid_ = true;
  if (auto stack = navigationStack()) openSuccessScreen(*stack, tradeDesc);
}

}  // namespace tarnwel
