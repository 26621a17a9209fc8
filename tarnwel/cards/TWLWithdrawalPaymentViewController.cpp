/*
 * Builds the form for a withdrawal amount, fills it from two chained requests and opens the
 * password screen once the amount has passed its checks. Loading the view lays out the controls,
 * preselects the settlement kind and asks for the balance; that reply starts the query for the
 * day's limit. The chosen kind lives in paymentType_, which is at once the picker row, the index
 * into kPaymentTypeList and the code handed on. The "下一步" button runs the limit test, then the
 * payment gate, and the gate's answer decides whether the password screen is pushed.
 */
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/TWLNetwork.h"

#include <algorithm>

namespace tarnwel {

using namespace cards;

namespace {

// Used twice in buildViews: for the picker's own frame at the bottom edge and for the bar's
// position directly above it, so the two stay joined when it changes.
constexpr double kWithdrawalPickerHeight = 162;

std::shared_ptr<kit::Label> withdrawalCaption(kit::Rect frame, std::string text, double size = 15) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::named("ArialMT", size));
  label->setTextColor(kDarkText);
  return label;
}

// The unit stands two points after the amount's text.
void wdFollowAmount(kit::Label& amount, kit::Label& unit) {
  // The text's width is capped at the label's own. The balance label starts at 135 and is 100
  // wide: a text 48 wide puts the unit at 135 + 48 + 2 = 185, and one wider than the label puts it
  // at 237.
  const kit::Rect at = amount.frame();
  const double width = std::min(at.width(), amount.sizeThatFits({at.width(), at.height()}).width);
  const kit::Rect old = unit.frame();
  unit.setFrame({at.x() + width + 2, old.y(), old.width(), old.height()});
}

}  // namespace

TWLWithdrawalPaymentViewController::TWLWithdrawalPaymentViewController() {
  setTitleText("提款结算");
  setModuleName("Withdrawal");
  setRightMenuImageName("setting_user_instructions_right");
}

// The views must exist first, since the steps after buildViews use the picker, the labels and the
// limit line. A settlement type that is neither of the two named leaves paymentType_ at its
// default, 0.
void TWLWithdrawalPaymentViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  buildViews();
  if (withdrawalType_ == kTWLWithdrawalTypeRealTime) {
    paymentType_ = 1;
  } else if (withdrawalType_ == kTWLWithdrawalTypeNormal) {
    paymentType_ = 0;
  }
  // Component 1 holds the kinds. Confirming straight after selecting reads the row back, so the
  // kind's name, the limit line and the hidden picker come from the same code as a choice made by
  // hand.
  paymentPicker_->selectRow(static_cast<int>(paymentType_), 1);
  confirmPaymentPicker();
  fetchAccount();
  helpPanel_->build(view(), withdrawalHelpPageId(withdrawalType_));
  std::weak_ptr<kit::View> root = view();
  // The handler holds the root view weakly, so the panel does not keep it alive. Opening the panel
  // ends editing, which puts the keyboard away.
  helpPanel_->setOnChange([root](bool open) {
    if (auto view = root.lock(); view && open) view->endEditing(true);
  });
}

// Lays the bands out from top to bottom with y as the running top edge: the card band is 60 high
// and y moves on by 75, which leaves a gap of 15. The handlers capture the screen weakly, because
// the screen owns these controls and a strong capture would keep both alive.
void TWLWithdrawalPaymentViewController::buildViews() {
  const kit::Size screen = screenSize();
  const double w = screen.width;
  view()->setBackgroundColor(kPanelGrey);
  std::weak_ptr<TWLWithdrawalPaymentViewController> weak = weakAs<TWLWithdrawalPaymentViewController>();

  double y = TWLCommon::navigationBarBottom() + 15;
  auto cardBand = whiteBand(y, 60);
  cardBand->addSubview(bankCardRowContent(bankCard_.bankId, bankCard_.cardBankName, bankCard_.cardCardNo,
                                          bankCard_.cardUserName, w, false));
  view()->addSubview(cardBand);

  y += 75;
  auto amountBand = whiteBand(y, 45);
  paymentTextField_ = TWLMoneyTextField::make({15, 0, w - 30, 45});
  paymentTextField_->setPlaceholder(kAmountTip);
  paymentTextField_->setFont(kit::Font::named("ArialMT", 17));
  paymentTextField_->setKeyboardKind(kit::KeyboardKind::DecimalPad);
  paymentTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  // The screen offers no edit menu: no copy, no paste into the amount.
  paymentTextField_->setEditMenuEnabled(false);
  paymentTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto screen = weak.lock()) screen->changeNextButtonBackground();
  };
  amountBand->addSubview(paymentTextField_);
  view()->addSubview(amountBand);

  y += 55;
  view()->addSubview(withdrawalCaption({15, y, 120, 20}, "您的可提现余额为", 14));
  // Empty until the balance reply comes. The unit starts at 137, where wdFollowAmount would put it
  // for a text of no width.
  availableLabel_ = withdrawalCaption({135, y, 100, 20}, "", 14);
  availableLabel_->setTextColor(kit::Color::rgb(255, 102, 0));
  view()->addSubview(availableLabel_);
  availableUnit_ = withdrawalCaption({137, y, 20, 20}, "元", 14);
  view()->addSubview(availableUnit_);

  y += 30;
  auto kindBand = whiteBand(y, 45);
  kindBand->addSubview(withdrawalCaption({15, 0, 100, 45}, "结算方式"));
  paymentTypeLabel_ = withdrawalCaption({w - 140, 0, 100, 45}, "");
  paymentTypeLabel_->setTextAlignment(kit::TextAlignment::Right);
  kindBand->addSubview(paymentTypeLabel_);
  kindBand->addSubview(kit::ImageView::make({w - 40, 0, 40, 45}, kit::ImageRef("common_arrow_more")));
  kindBand->setUserInteractionEnabled(true);
  kindBand->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->showPaymentPicker();
  }));
  view()->addSubview(kindBand);

  y += 55;
  limitLine_ = kit::View::make({0, y, w, 20});
  limitLine_->addSubview(withdrawalCaption({15, 0, 100, 20}, "您的T+0限额为", 14));
  limitLabel_ = withdrawalCaption({115, 0, 100, 20}, "", 14);
  limitLabel_->setTextColor(kit::Color::rgb(255, 102, 0));
  limitLine_->addSubview(limitLabel_);
  limitUnit_ = withdrawalCaption({117, 0, 60, 20}, "元/日", 14);
  limitLine_->addSubview(limitUnit_);
  view()->addSubview(limitLine_);

  y += 40;
  nextButton_ = TWLCompletionButton::make();
  nextButton_->setTitle("下一步");
  kit::Rect frame = nextButton_->frame();
  nextButton_->setFrame({(w - frame.width()) / 2, y, frame.width(), frame.height()});
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->createOrder();
  };
  view()->addSubview(nextButton_);
  // Needs both the button and the amount field, so it comes after they are made; it gives the
  // button its colour for the still empty field.
  changeNextButtonBackground();

  // Added after the form, so the picker and its bar lie over it when shown.
  paymentPicker_ = kit::PickerView::make({0, screen.height - kWithdrawalPickerHeight, w, kWithdrawalPickerHeight});
  paymentPicker_->setBackgroundColor(kit::Color::white());
  paymentPicker_->setDataSource(weakAs<kit::PickerDataSource>());
  paymentPicker_->setDelegate(weakAs<kit::PickerDelegate>());
  paymentPicker_->setHidden(true);
  view()->addSubview(paymentPicker_);
  pickerBar_ = makePickerBar(
      screen.height - kWithdrawalPickerHeight - kTWLPickerBarHeight, w,
      [weak] {
        if (auto screen = weak.lock()) screen->cancelPaymentPicker();
      },
      [weak] {
        if (auto screen = weak.lock()) screen->confirmPaymentPicker();
      });
  view()->addSubview(pickerBar_);
}

void TWLWithdrawalPaymentViewController::fetchAccount() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  // The wait view goes up before the request and comes down in twlNetworkResponse or, when nothing
  // was sent, in twlRequestNotSent. The offline return above comes before it, so no wait view is
  // left standing there.
  showWaitView();
  interface().fetchKalvoAcct("00");
}

void TWLWithdrawalPaymentViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "KalvoAcctEnquiry") {
    hideWaitView();
    // The day's limit is asked for whatever this reply says; its own outcome is read
    // from the reply itself, since the next request's reply replaces the screen's.
    const bool ok = respOK();
    const std::string desc = respDesc();
    interface().userInfoQuery();
    if (ok) {
      availableLabel_->setText(fenTextAsYuan(reply.value("cashAvailableAmt")));
      wdFollowAmount(*availableLabel_, *availableUnit_);
    } else {
      showToast(desc);
    }
    return;
  }
  if (purpose == "UserInfoQuery") {
    // A refusal leaves the limit label as it was. A good reply whose data cannot be read as an
    // object clears it, and the unit moves back beside the empty text.
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    std::optional<Dictionary> user = resultBeanObject(reply.value("data"));
    limitLabel_->setText(user ? fenTextAsYuan(textOf(*user, "accountday")) : "");
    wdFollowAmount(*limitLabel_, *limitUnit_);
  }
}

// Handles the balance enquiry alone, the request that put up the wait view; other purposes are
// answered with false.
bool TWLWithdrawalPaymentViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != "KalvoAcctEnquiry") return false;
  hideWaitView();
  // Without a network the request front's alert has said why.
  if (why != kTWLRequestNotSentOffline) showToast(why);
  return true;
}

// Component 0 is a fixed caption with a single row; component 1 has one row for each entry of
// kPaymentTypeList, in list order.
int TWLWithdrawalPaymentViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  return component == 0 ? 1 : static_cast<int>(kPaymentTypeList.size());
}

std::shared_ptr<kit::View> TWLWithdrawalPaymentViewController::pickerViewForRow(kit::PickerView& picker, int row, int component,
                                                     std::shared_ptr<kit::View>) {
  return makePickerRowLabel(pickerWidthForComponent(picker, component), pickerTitleForRow(picker, row, component), 14);
}

std::string TWLWithdrawalPaymentViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  if (component == 0) return "结算方式";
  // A row outside the list gives an empty title instead of reading past the array.
  return row >= 0 && static_cast<size_t>(row) < kPaymentTypeList.size() ? kPaymentTypeList[static_cast<size_t>(row)].name
                                                                        : "";
}

// Editing ends first, so that the keyboard does not stay up over the picker at the bottom of the
// screen.
void TWLWithdrawalPaymentViewController::showPaymentPicker() {
  view()->endEditing(true);
  paymentPicker_->setHidden(false);
  pickerBar_->setHidden(false);
  // Goes back to the confirmed kind, so a row turned to and then cancelled is not offered as the
  // choice next time.
  paymentPicker_->selectRow(static_cast<int>(paymentType_), 1, false);
}

// Leaves paymentType_ alone, so the earlier choice stands. confirmPaymentPicker uses it too, to
// close the picker.
void TWLWithdrawalPaymentViewController::cancelPaymentPicker() {
  paymentPicker_->setHidden(true);
  pickerBar_->setHidden(true);
}

void TWLWithdrawalPaymentViewController::confirmPaymentPicker() {
  const int row = paymentPicker_->selectedRow(1);
  // A row out of range keeps the previous kind, so the index used on the next line stays valid.
  // Row 1 gives "实时结算" and shows the limit line; row 0 gives "普通结算" and hides it.
  if (row >= 0 && static_cast<size_t>(row) < kPaymentTypeList.size()) paymentType_ = static_cast<unsigned>(row);
  paymentTypeLabel_->setText(kPaymentTypeList[paymentType_].name);
  cancelPaymentPicker();
  limitLine_->setHidden(paymentType_ != 1);
}

void TWLWithdrawalPaymentViewController::changeNextButtonBackground() {
  account::colourMainButton(*nextButton_, !paymentTextField_->text().empty());
}

void TWLWithdrawalPaymentViewController::createOrder() {
  if (paymentTextField_->text().empty()) return;
  // Refused from a thousandth of a yuan over the kind's limit, on the exact decimal typed.
  const int64_t limitThousandths = kPaymentTypeList[paymentType_].limitYuan * 1000;
  // For real time the limit is 5000 * 1000 = 5000000 thousandths: 5000.00 yuan is equal to it and
  // passes, 5000.001 yuan is 5000001 and is refused.
  if (paymentTextField_->thousandthsOfYuan() > limitThousandths) {
    showToast(kOverLimitText);
    return;
  }
  // A payment of the member's left not known is looked up and told before the password
  // is asked for; the password screen opens only once it is final or can no longer
  // arrive. A tap while that look-up runs does nothing.
  if (clearing_) return;
  // Set before the gate is called, so that the flag is right even if the answer comes at once.
  clearing_ = true;
  auto weak = weakAs<TWLWithdrawalPaymentViewController>();
  // Read at the tap: the gate and the password screen get the same figure, even if the field is
  // edited while the look-up runs.
  const int64_t amount = paymentTextField_->money();
  // Takes either answer of the gate. The weak pointer lets the screen go during the look-up, and
  // then nothing opens.
  auto done = [weak, amount](bool proceed) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared on both answers, before the early return, or a refusal would leave the button dead.
    self->clearing_ = false;
    auto stack = self->navigationStack();
    if (!proceed || !stack) return;
    auto password = std::make_shared<TWLWithdrawalPasswordViewController>();
    password->setBankCard(self->bankCard_);
    password->setCashType(std::to_string(self->paymentType_));
    password->setCashAmt(amount);
    stack->push(password, false);
  };
  twlClearPayment("", amount, [done] { done(true); }, [done] { done(false); });
}

void TWLWithdrawalPaymentViewController::rightMenuClicked() { helpPanel_->toggle(); }

}  // namespace tarnwel
