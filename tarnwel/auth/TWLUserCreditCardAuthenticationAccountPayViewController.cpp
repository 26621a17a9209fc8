/*
 * Puts the membership fee beside the account balance and turns a tap on the pay button into an
 * order paid from that balance. Loading asks for the fee and each appearance asks for the balance;
 * both replies arrive in twlNetworkResponse, which keeps them as feeFen_ and balanceFen_.
 * accountPay works from those two values alone: it asks for the fee again, offers a recharge or
 * sends the order. A good order reply pushes the order screen defined at the end, whose
 * confirmation opens the balance payment.
 */
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLCreditCardSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

// Reply purposes that twlNetworkResponse tells apart; a reply under another purpose is left alone.
constexpr const char* kFeeRequest = "GetMemberShipFee";
constexpr const char* kFeeBalanceRequest = "KalvoAcctEnquiry";
constexpr const char* kFeeOrderRequest = "RequestOrder";
constexpr kit::Color kFeeBlue = kit::Color::rgb(100, 192, 252);

// Empty when there is no user info or it lacks the number; the order then goes out with an empty
// remark and is not held back.
std::string feeUserMobile() {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find("mobileNo");
  return it == info->end() ? std::string() : it->second;
}

// A value without a text form becomes an empty string, so the fee parser is handed a string in
// either case.
std::string feeJsonText(const nlohmann::json& value) { return kit::jsonvalue::text(value).value_or(""); }

// The box is 1000 wide, far more than these short texts need, so the result is the width of the
// text on one line.
double feeTextWidth(const kit::Label& label) { return label.sizeThatFits({1000, 100}).width; }

}  // namespace

TWLUserCreditCardAuthenticationAccountPayViewController::TWLUserCreditCardAuthenticationAccountPayViewController() {
  setModuleName(auth::kVIPApplyModule);
}

void TWLUserCreditCardAuthenticationAccountPayViewController::viewDidLoad() {
  setTitleText(isRenewal_ ? "会员续费" : "信用卡认证");
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  auto weak = weakAs<TWLUserCreditCardAuthenticationAccountPayViewController>();

  // y runs down the screen. A renewal has no step indicator, so its panel starts 10 points under
  // the top bar; with the fallback bar height of 64 that is 74, and the balance line follows at 74
  // + 81.5 + 10 = 165.5.
  double y = top;
  if (!isRenewal_) {
    topView_ = TWLCommon::initWith("process3", 3);
    kit::Rect frame = topView_->frame();
    frame.origin = {0, top};
    topView_->setFrame(frame);
    view()->addSubview(topView_);
    y = frame.maxY();
  }
  y += 10;
  // The height is two rows of 40 and three lines of 0.5, which is why the rows start at 0.5 and
  // 41.
  auto panel = kit::View::make({0, y, w, 81.5});
  panel->setBackgroundColor(kit::Color::white());
  panel->addSubview(account::makeLine({0, 0, w, 0.5}));
  panel->addSubview(account::makeLine({0, 40.5, w, 0.5}));
  panel->addSubview(account::makeLine({0, 81, w, 0.5}));
  // Returns the value label on the right, because the fee is filled in only when its reply comes.
  auto row = [&](double rowY, const char* caption, const std::string& value) {
    auto left = kit::Label::make({15, rowY, 100, 40}, caption);
    left->setFont(kit::Font::named("ArialMT", 14));
    panel->addSubview(left);
    auto right = kit::Label::make({w - 15 - 200, rowY, 200, 40}, value);
    right->setFont(kit::Font::named("ArialMT", 14));
    right->setTextAlignment(kit::TextAlignment::Right);
    panel->addSubview(right);
    return right;
  };
  membershipFeeValeLabel_ = row(0.5, "会员费", "");
  validityLabel_ = row(41, "有效期", isRenewal_ ? "1年" : "审核通过起1年内有效");
  view()->addSubview(panel);

  const double lineY = panel->frame().maxY() + 10;
  // The three labels of this line start with width 0; refreshAvailableAmoutView measures and
  // places them.
  tipLabel_ = kit::Label::make({15, lineY, 0, 20}, "当前账户余额为");
  tipLabel_->setFont(kit::Font::system(13));
  tipLabel_->setTextColor(kit::Color::black());
  view()->addSubview(tipLabel_);
  userAvailableAmountLabel_ = kit::Label::make({0, lineY, 0, 20}, userAvailableAmout_);
  userAvailableAmountLabel_->setFont(kit::Font::system(13));
  userAvailableAmountLabel_->setTextColor(kFeeBlue);
  view()->addSubview(userAvailableAmountLabel_);
  unitLabel_ = kit::Label::make({0, lineY, 0, 20}, "元");
  unitLabel_->setFont(kit::Font::system(13));
  unitLabel_->setTextColor(kit::Color::black());
  view()->addSubview(unitLabel_);
  refreshAvailableAmoutView();

  auto shortLink = kit::Label::make({w - 80, lineY, 70, 20}, "余额不足？");
  shortLink->setFont(kit::Font::system(13));
  shortLink->setTextColor(kFeeBlue);
  shortLink->setUserInteractionEnabled(true);
  // The handler hangs on a view of this screen, so it holds the screen weakly; a strong pointer
  // would form a cycle and keep the screen alive.
  shortLink->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->navigateToRechargePage();
  }));
  auto underline = kit::View::make({0, 19, 65, 1});
  underline->setBackgroundColor(kFeeBlue);
  shortLink->addSubview(underline);
  view()->addSubview(shortLink);

  auto pay = TWLCompletionButton::make();
  kit::Rect frame = pay->frame();
  // Centres the button 69.5 points below lineY whatever its height: one of 40 points starts at
  // lineY + 49.5.
  frame.origin = {(w - frame.size.width) / 2, lineY + 19.5 + 50 - frame.size.height / 2};
  pay->setFrame(frame);
  pay->setTitle("账户余额支付", kit::ControlState::Normal);
  pay->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->accountPay();
  };
  view()->addSubview(pay);

  // Comes last because the reply writes to membershipFeeValeLabel_, which must exist by then.
  fetchMemberShipFee();
}

void TWLUserCreditCardAuthenticationAccountPayViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  fetchAccountInfo();
}

void TWLUserCreditCardAuthenticationAccountPayViewController::fetchMemberShipFee() {
  showWaitView();
  interface().fetchMemberShipFee();
}

void TWLUserCreditCardAuthenticationAccountPayViewController::fetchAccountInfo() {
  showWaitView();
  interface().fetchKalvoAcct("00");
}

void TWLUserCreditCardAuthenticationAccountPayViewController::refreshAvailableAmoutView() {
  // The text has to be set before measuring, and the frames follow from left to right, since each
  // label starts 2 points after the one before. With a tip 91 wide, the amount starts at 15 + 91 +
  // 2 = 108; if that is 26 wide, the unit starts at 136.
  userAvailableAmountLabel_->setText(userAvailableAmout_);
  kit::Rect tip = tipLabel_->frame();
  tip.size.width = feeTextWidth(*tipLabel_);
  tipLabel_->setFrame(tip);
  kit::Rect amount = userAvailableAmountLabel_->frame();
  amount.origin.x = tip.maxX() + 2;
  amount.size.width = feeTextWidth(*userAvailableAmountLabel_);
  userAvailableAmountLabel_->setFrame(amount);
  kit::Rect unit = unitLabel_->frame();
  unit.origin.x = amount.maxX() + 2;
  unit.size.width = feeTextWidth(*unitLabel_);
  unitLabel_->setFrame(unit);
}

void TWLUserCreditCardAuthenticationAccountPayViewController::accountPay() {
  // The fee is the one the service gave, in fen; without it there is nothing to order.
  if (!feeFen_) {
    // The tap is not resumed when the fee arrives; the user has to tap again.
    fetchMemberShipFee();
    return;
  }
  // A balance not yet known counts as 0, so a positive fee leads to the recharge alert. An equal
  // balance is enough: a fee of 9900 passes with 9900 fen and is stopped with 9899.
  if (*feeFen_ > balanceFen_.value_or(0)) {
    showAccountRechargeAlertView();
    return;
  }
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  showWaitView("请求中,请稍等...");
  TWLModelOrder order;
  order.setMerchantId(kTWLMembershipFeeMerchantId);
  order.setProductId(isRenewal_ ? "0000000001" : "0000000000");
  order.setOrderAmt(*feeFen_);
  // The order names the card whole, so the service can tell which card the fee is for
  // (two cards may share their first six and last four digits); the log masks it.
  order.setOrderDesc(creditCardNo_);
  order.setOrderRemark(feeUserMobile());
  order.setPayTool(kTWLOrderPayToolAccount);
  requestOrder_ = order;
  // The fields are read back from the order, so what is sent agrees with the copy kept in
  // requestOrder_.
  interface().requestOrder(Fields{{"application", "RequestOrder"},
                                  {"merchantId", order.merchantId()},
                                  {"productId", order.productId()},
                                  {"orderAmt", std::to_string(order.orderAmt())},
                                  {"orderDesc", order.orderDesc()},
                                  {"orderRemark", order.orderRemark()},
                                  {"payTool", order.payTool()}});
}

void TWLUserCreditCardAuthenticationAccountPayViewController::showAccountRechargeAlertView() {
  auto alert = kit::Alert::make("", "亲爱的用户，您的账户余额不足，请先进行充值！");
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  // The alert may still be open when the screen is gone; the weak pointer makes a late tap do
  // nothing.
  auto weak = weakAs<TWLUserCreditCardAuthenticationAccountPayViewController>();
  alert->addButton("去充值", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->navigateToRechargePage();
  });
  alert->show();
}

void TWLUserCreditCardAuthenticationAccountPayViewController::navigateToRechargePage() {
  if (auto stack = navigationStack()) TWLScreenRegistry::current().open(*stack, false, kTWLScreenPersonPaymentOfType, 2);
}

void TWLUserCreditCardAuthenticationAccountPayViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                                 const std::string& purpose) {
  // This test stands before hideWaitView so that a reply to some other request does not take the
  // wait view away.
  if (purpose != kFeeRequest && purpose != kFeeBalanceRequest && purpose != kFeeOrderRequest) return;
  hideWaitView();
  // A failed reply changes neither stored amount; a fee or balance received earlier stays in use.
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  if (purpose == kFeeRequest) {
    // The "data" field is itself JSON text and needs its own parse. The key depends on isRenewal_,
    // so that flag must be set before the screen loads, as the title and layout depend on it too.
    auto data = kit::parseJson(reply.value("data"));
    if (!data || !data->is_object()) return;
    const char* key = isRenewal_ ? "GOTOFEE" : "BINGFEE";
    std::optional<int64_t> fee = data->contains(key) ? auth::creditCardFenOf(feeJsonText((*data)[key])) : std::nullopt;
    // An unreadable fee leaves feeFen_ as it was; if it was never set, the next tap on pay asks
    // again.
    if (!fee) return;
    feeFen_ = fee;
    membershipFeeValeLabel_->setText(auth::creditCardFenText(*fee) + "元");
  } else if (purpose == kFeeBalanceRequest) {
    std::optional<int64_t> balance = auth::creditCardFenOf(reply.value("availableAmt"));
    if (!balance) return;
    balanceFen_ = balance;
    // The text is made from the parsed fen, so the amount shown is the one accountPay compares.
    userAvailableAmout_ = auth::creditCardFenText(*balance);
    refreshAvailableAmoutView();
  } else {
    auto stack = navigationStack();
    if (!stack) return;
    auto order = std::make_shared<TWLUserCreditCardAuthenticationOrderViewController>();
    // The order screen gets the order built from the service's reply, not the requestOrder_ kept
    // here.
    order->setRequestOrder(TWLModelOrder::orderWithDictionary(reply.response));
    stack->push(order, true);
  }
}

// ---- The fee order.

TWLUserCreditCardAuthenticationOrderViewController::TWLUserCreditCardAuthenticationOrderViewController() {
  setModuleName("Service");
  setItemsCount(3);
  setOrderDescriptionLabelText("付款说明");
  setOrderReceiverLabelText("支付方式");
}

void TWLUserCreditCardAuthenticationOrderViewController::viewDidLoad() {
  // Both values are set before the base class loads, so they are in place for it.
  setOrderDescriptionLabelTextValue("会员费");
  const bool card = requestOrder() && requestOrder()->payTool() == kTWLOrderPayToolCard;
  setOrderReceiverLabelTextValue(card ? "刷卡支付" : "账户支付");
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLUserCreditCardAuthenticationOrderViewController::confirmPay() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, true, kTWLScreenAccountPayWith, requestOrder(),
                                      TWLAccountPayOptions{.paySuccessfulType = 1});
}

}  // namespace tarnwel
