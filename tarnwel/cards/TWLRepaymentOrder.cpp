// The SMS check before a repayment or transfer above the tier's check limit, and the
// order confirmation screens, which open the card payment.
#include "kit/core/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {
namespace {

// Turns a card's details into an order, sends it, and builds a confirmation screen from the
// server's reply. TWLRepaymentVerifyScene drives the longer path: a code is requested, then
// checked, and a passed check sends the order, whose reply pushes the confirmation screen. Its
// replies all arrive in one handler, which picks the next step by the request's purpose.
// Repayments and transfers share this path, and the kind decides which screen is built and which
// money road is used. Confirming opens the card payment with the order the screen holds, in one
// repayment case only after the web app has been told of it.
constexpr kit::Color kRoBlue = kit::Color::rgb(17, 127, 248);

// A missing key reads as empty text, so callers cannot tell it from a key stored with an empty
// value.
std::string roValue(const TWLRepaymentCardInfo& card, const std::string& key) {
  auto it = card.find(key);
  return it == card.end() ? std::string() : it->second;
}

// Read afresh at each call, so a code request, its check and the order each use the number held at
// that moment. It is empty when no user info is stored.
std::string roUserMobile() {
  Dictionary* user = TWLTool::fetchUserInfo();
  return user ? cards::textOf(*user, "mobileNo") : "";
}

// Without a navigation stack or a screen registry this does nothing, so a confirm tap leaves the
// person on the order screen. The screen opens without animation and receives the order as the
// screen currently holds it.
void roOpenCardPayment(TWLBaseOrderViewController& screen) {
  auto stack = screen.navigationStack();
  if (!stack || !TWLScreenRegistry::exists()) return;
  TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("order"), screen.requestOrder());
}

}  // namespace

// Fills an order locally without sending anything. The merchant and product ids are passed
// separately from the card info, so a caller may take them from elsewhere.
TWLModelOrder twlRepaymentOrder(const TWLRepaymentKind& kind, const TWLRepaymentCardInfo& card, std::string merchantId,
                                std::string productId, int64_t amount) {
  const std::string cardNo = roValue(card, "cardNo");
  TWLModelOrder order;
  // The card is both the single allowed tool and the chosen one, so the two settings have to be
  // changed together.
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(kTWLOrderPayToolCard);
  order.setMerchantName(kind.title);
  order.setMerchantId(std::move(merchantId));
  order.setProductId(std::move(productId));
  order.setOrderAmt(amount);
  // Holder name and card number are joined by a comma: "LI" and "6222" give "LI,6222". The comma
  // stays even when one or both are missing.
  order.setOrderRemark(roValue(card, "cardHolderName") + "," + cardNo);
  order.setOrderDesc(cardNo);
  order.setMobileNo(roUserMobile());
  order.setNeedHandsign(false);
  return order;
}

// Only these six fields travel. The merchant name, mobile number and handsign flag set on the
// order are not sent here. The amount goes as plain decimal text, so 150000 becomes "150000" with
// no separator or unit.
void twlSendRepaymentOrder(TWLInterface& interface, const TWLModelOrder& order) {
  interface.requestOrder(Fields{{"merchantId", order.merchantId()},
                                {"productId", order.productId()},
                                {"orderAmt", std::to_string(order.orderAmt())},
                                {"orderRemark", order.orderRemark()},
                                {"orderDesc", order.orderDesc()},
                                {"payTool", order.payTool()}});
}

// The delegate is passed on weakly, so opening the reader does not by itself keep the receiver of
// the card number alive.
void twlReadCardNumber(kit::Screen& screen, std::weak_ptr<TWLCardNumberDelegate> delegate, bool animated) {
  auto stack = screen.navigationStack();
  if (!stack || !TWLScreenRegistry::exists()) return;
  TWLScreenRegistry::current().open(*stack, animated, kTWLScreenCardReading,
                                    TWLCardReadingOptions::cardNumber(std::move(delegate)));
}

std::shared_ptr<TWLBaseOrderViewController> twlRepaymentOrderScreen(const TWLRepaymentKind& kind,
                                                                    const XRURLResponse& reply,
                                                                    const TWLRepaymentCardInfo& cardInfo, int source,
                                                                    const std::string& record) {
  // The order shown and later paid is the one read from the reply, not the one built before
  // sending. The fee text also comes from the reply's two amounts, while the card number and names
  // come from the caller's card info.
  const TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply.response);
  const std::string fee = twlRepaymentFeeText(order.realAmt(), order.orderAmt());
  const std::string cardNo = roValue(cardInfo, "cardNo");
  if (kind.repayment) {
    auto screen = std::make_shared<TWLServiceCreditCardOrderViewController>();
    screen->setOrderDescriptionLabelTextValue("信用卡还款");
    screen->setOrderReceiverLabelTextValue(TWLTool::fetchFormattedCardNo(cardNo));
    screen->setOrderAccountLabelTextValue(TWLTool::fetchFormattedMobileNo(roUserMobile()));
    // The receiver-name row carries the fee here, because the repayment screen's constructor heads
    // that row 手续费. Values and headings are set in different places and must be changed together.
    screen->setOrderReceiverNameLabelTextValue(fee);
    screen->setRequestOrder(order);
    // Source and record matter only at confirmation: source 1 with a matching record makes the
    // screen notify the web app before payment.
    screen->creditCardRepaymentSource = source;
    screen->creditCardInfoFromManagement = record;
    return screen;
  }
  auto screen = std::make_shared<TWLTransfer_Scene_Order>();
  // Only a payType of exactly "0" is shown as 超级转账; any other value, or none, reads as 普通转账.
  screen->setOrderDescriptionLabelTextValue(roValue(cardInfo, "payType") == "0" ? "转账汇款-超级转账"
                                                                                 : "转账汇款-普通转账");
  screen->setOrderReceiverNameLabelTextValue(TWLTool::fetchFormattedUserName(roValue(cardInfo, "cardHolderName")));
  screen->setOrderReceiverLabelTextValue(TWLTool::fetchFormattedCardNo(cardNo));
  // On the transfer screen the fee sits in the account row instead, matching the 手续费 heading given
  // to it there.
  screen->setOrderAccountLabelTextValue(fee);
  screen->setRequestOrder(order);
  return screen;
}

void twlOpenRepaymentOrder(TWLBaseViewController& screen, const TWLRepaymentKind& kind, const XRURLResponse& reply,
                           const TWLRepaymentCardInfo& cardInfo, int source, const std::string& record) {
  auto stack = screen.navigationStack();
  if (!stack) return;
  stack->push(twlRepaymentOrderScreen(kind, reply, cardInfo, source, record), true);
}

// ---- SMS check

TWLRepaymentVerifyScene::TWLRepaymentVerifyScene(const TWLRepaymentKind& kind) : kind_(kind) {
  setTitleText("输入验证码");
  setModuleName("Service");
}

TWLRepaymentVerifyScene::~TWLRepaymentVerifyScene() = default;

void TWLRepaymentVerifyScene::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = cards::screenSize().width;
  view()->setBackgroundColor(cards::kPanelGrey);
  // The handlers below are held by views this screen holds, so they capture it weakly; a strong
  // capture would form a cycle and keep the screen alive.
  std::weak_ptr<TWLRepaymentVerifyScene> weak = weakAs<TWLRepaymentVerifyScene>();
  const double y = TWLCommon::navigationBarBottom() + 15;
  auto row = cards::whiteBand(y, 45);
  // The row is split from the right. With a width of 375 the field runs from 15 for 229 points to
  // 244, where the separator stands, and the send label takes 245 to 375.
  verifyCodeTf_ = kit::TextField::make({15, 0, w - 15 - 131, 45});
  verifyCodeTf_->setPlaceholder("请输入短信验证码");
  verifyCodeTf_->setTextColor(cards::kDarkText);
  verifyCodeTf_->setClearButtonMode(kit::ViewMode::WhileEditing);
  verifyCodeTf_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  verifyCodeTf_->setDelegate(weakAs<kit::TextFieldDelegate>());
  verifyCodeTf_->onEditingChanged = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeNextButtonBackground();
  };
  row->addSubview(verifyCodeTf_);
  auto separator = kit::View::make({w - 131, 7, 0.5, 31});
  separator->setBackgroundColor(kit::Color::white(0.85));
  row->addSubview(separator);
  refetchLabel_ = kit::Label::make({w - 130, 0, 130, 45}, "发送手机验证码");
  refetchLabel_->setTextAlignment(kit::TextAlignment::Center);
  refetchLabel_->setTextColor(kit::Color::white(0.5));
  refetchLabel_->setFont(kit::Font::system(14));
  refetchLabel_->setBackgroundColor(kit::Color::white());
  // The label doubles as the send button, so it must accept touches for the tap gesture added
  // next.
  refetchLabel_->setUserInteractionEnabled(true);
  refetchLabel_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto s = weak.lock()) s->refetchVerificationCode();
  }));
  row->addSubview(refetchLabel_);
  view()->addSubview(row);
  auto hint = kit::Label::make({15, y + 50, w - 30, 20}, "我们将向您手机发送验证短信，请注意查收。");
  hint->setFont(kit::Font::system(13));
  hint->setTextColor(kit::Color::white(0.5));
  view()->addSubview(hint);
  confirmBt_ = kit::Button::make({15, y + 90, w - 30, 45});
  confirmBt_->setTitle("下一步");
  confirmBt_->setTitleColor(kit::Color::white());
  confirmBt_->setCornerRadius(5);
  confirmBt_->setBorderWidth(0.5);
  confirmBt_->setBorderColor(kit::Color::white(0.85));
  confirmBt_->setBackgroundColor(kRoBlue);
  confirmBt_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->confirmClicked();
  };
  view()->addSubview(confirmBt_);
  countdown_ = TWLVerificationCodeCountdown::make(refetchLabel_, "重新发送");
  // Runs last because it uses both the field and the button. With the field still empty it starts
  // the button disabled and grey.
  changeNextButtonBackground();
}

bool TWLRepaymentVerifyScene::textFieldShouldChange(kit::TextField& field, kit::TextRange,
                                                    const std::string& replacement) {
  // An empty replacement is a deletion and must pass even when the field is full, or a wrong code
  // could not be corrected.
  if (replacement.empty()) return true;
  // Characters, not bytes: a pasted text of four characters of any script fills it.
  return kit::utf16Length(field.text()) != kCodeLength;
}

// Called once at load and then on each edit, so the button is enabled exactly while the text has
// the code's length, and its colour follows the same test.
void TWLRepaymentVerifyScene::changeNextButtonBackground() {
  const bool ready = kit::utf16Length(verifyCodeTf_->text()) == kCodeLength;
  confirmBt_->setEnabled(ready);
  confirmBt_->setBackgroundColor(ready ? kRoBlue : kit::Color::white(0.75));
}

// Runs the given step only if the payment gate lets it through. While one clearance is pending
// further calls are dropped, so repeated taps on either control cannot start a second one.
void TWLRepaymentVerifyScene::afterGate(std::function<void()> go) {
  if (clearing_) return;
  clearing_ = true;
  const int64_t amount =
      TWLModelOrder::getIntValueFromDictonary(Dictionary(cardInfo().begin(), cardInfo().end()), "amount", 0);
  auto weak = weakAs<TWLRepaymentVerifyScene>();
  // Both outcomes go through this one callback, which lowers the flag even on a refusal; otherwise
  // later taps would be ignored. The locked pointer keeps the screen alive while the step runs,
  // which is what lets the steps capture a bare this.
  auto done = [weak, go = std::move(go)](bool through) {
    auto self = weak.lock();
    if (!self) return;
    self->clearing_ = false;
    if (through) go();
  };
  twlClearPayment("", amount, [done] { done(true); }, [done] { done(false); },
                  kind_.repayment ? TWLMoneyRoad::Repayment : TWLMoneyRoad::Transfer);
}

void TWLRepaymentVerifyScene::refetchVerificationCode() {
  if (countdown_->isCounting()) return;
  // A code is asked for only once an earlier payment left not known has been told (the
  // person may come back here from the order screen of a payment whose reply was lost).
  // (`go` runs only while this screen lives.)
  afterGate([this] {
    // Looked at again because the gate may answer some time after the tap that passed the first
    // check.
    if (countdown_->isCounting()) return;
    refetchLabel_->setText("重新发送");
    countdown_->startVerificationCodeTimer();
    showWaitView("发送中");
    interface().getMobileMacWithType("KalvoCash", roUserMobile());
  });
}

void TWLRepaymentVerifyScene::confirmClicked() {
  // The code is checked, and the order made, only once an earlier payment left not
  // known has been told.
  afterGate([this] {
    showWaitView();
    interface().checkVerificationCode(Fields{
        {"application", "CheckVerificationCode"}, {"checkCode", verifyCodeTf_->text()}, {"mobileNo", roUserMobile()}});
  });
}

void TWLRepaymentVerifyScene::orderRequest() {
  showWaitView("请求中,请稍等...");
  const int64_t amount =
      TWLModelOrder::getIntValueFromDictonary(Dictionary(cardInfo().begin(), cardInfo().end()), "amount", 0);
  // The order is kept on the screen as well as sent. The ids come from the card info here, and a
  // missing one becomes empty text.
  requestOrder_ =
      twlRepaymentOrder(kind_, cardInfo(), roValue(cardInfo(), "merchantId"), roValue(cardInfo(), "productId"), amount);
  twlSendRepaymentOrder(interface(), *requestOrder_);
}

// Any wait view is taken down first, whichever request was answered; a passed check then puts up a
// new one through orderRequest.
void TWLRepaymentVerifyScene::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  // A code request's answer, refused or lost, says nothing: the countdown runs on and then
  // offers a new code, which is what a person does either way.
  if (purpose == "GetMobileMac") return;
  if (purpose == "CheckVerificationCode") {
    // The check may have been taken: not said to have failed. Checking the same code
    // again is answered as the first (the code stays valid for its order).
    if (twlReplyLost(reply)) {
      showToast(kCheckUnknownText);
      return;
    }
    if (!respOK()) {
      showToast("短信码验证失败!" + respDesc());
      return;
    }
    orderRequest();
    return;
  }
  if (purpose == "RequestOrder") {
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    // No card-manager source on this road: the order screen goes straight to the card payment.
    twlOpenRepaymentOrder(*this, kind_, reply, cardInfo(), 0, "");
  }
}

// Only the code check is handled here, with true returned for it; other purposes return false and
// get no treatment from this method.
bool TWLRepaymentVerifyScene::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "CheckVerificationCode") {
    // Never sent, so nothing was checked; without a network the request layer has said so.
    hideWaitView();
    if (why != kTWLRequestNotSentOffline) showToast(why);
    return true;
  }
  return false;
}

// ---- Order confirmation

TWLServiceCreditCardOrderViewController::TWLServiceCreditCardOrderViewController() {
  setModuleName("Service");
  // The same road the SMS screen gives the gate for a repayment, so the two need to stay in step.
  setMoneyRoad(TWLMoneyRoad::Repayment);
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverNameLabelText("手续费");
  setOrderReceiverLabelText("还款信用卡卡号");
  setOrderAccountLabelText("支付账户");
}

void TWLServiceCreditCardOrderViewController::confirmPay() {
  // The web app hears of the new order when the card number as this screen shows it ends
  // with the web app's number for the card (an empty number ends nothing); any other
  // order goes to the card payment.
  const Dictionary record = twlCardManagerRecord(creditCardInfoFromManagement);
  const std::string webCard = cards::textOf(record, "cardNumber");
  // All three conditions are needed. A web number of "1234" matches a shown number ending in 1234,
  // but only with source 1. Orders opened from the SMS screen carry source 0 and an empty record,
  // so they go straight to the card payment.
  if (creditCardRepaymentSource == 1 && !webCard.empty() && orderReceiverLabelTextValue().ends_with(webCard)) {
    sendCreditManagerOrderId();
    return;
  }
  navigateToSwipePage();
}

void TWLServiceCreditCardOrderViewController::navigateToSwipePage() { roOpenCardPayment(*this); }

// Links the web app's earlier order id, taken from the record, to the new order's id. Without an
// order the id is sent empty and the amount as "0". The card payment is not opened here but by the
// reply handler.
void TWLServiceCreditCardOrderViewController::sendCreditManagerOrderId() {
  const Dictionary record = twlCardManagerRecord(creditCardInfoFromManagement);
  const std::optional<TWLModelOrder>& order = requestOrder();
  showWaitView();
  interface().sendCreditManagerOrderId(Fields{{"application", "SendCreditManagerOrderId"},
                                              {"oldOrderId", cards::textOf(record, "orderId")},
                                              {"orderId", order ? order->orderId() : ""},
                                              {"payNo", cards::textOf(record, "cardNumber")},
                                              {"paymentMoney", std::to_string(order ? order->orderAmt() : 0)}});
}

// Success opens the card payment; a failure only shows a message and leaves the person on this
// screen. A lost reply gets its own wording, since the web app may already have taken the notice.
void TWLServiceCreditCardOrderViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string&) {
  if (!respOK()) {
    showToast(twlReplyLost(reply) ? std::string(kNoticeUnknownText) : respDesc());
    return;
  }
  navigateToSwipePage();
}

TWLTransfer_Scene_Order::TWLTransfer_Scene_Order() {
  setModuleName("Service");
  setMoneyRoad(TWLMoneyRoad::Transfer);
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverNameLabelText("收款人");
  setOrderReceiverLabelText("收款人银行账户");
  setOrderAccountLabelText("手续费");
}

// A transfer has no web app to notify, so confirming goes directly to the card payment.
void TWLTransfer_Scene_Order::confirmPay() { roOpenCardPayment(*this); }

}  // namespace tarnwel
