/*
 * Collects a payee's mobile number, an amount and a reason, has the number checked, and sends an
 * order whose reply opens the next screen. A change of the number drops the shown payee name; the
 * check's answer arrives through twlNetworkResponse and sets the registered and refused marks that
 * nextStep reads. An accepted next step keeps the order it sends, because the reply is combined
 * with that copy before openOrder gets the result. Derived screens steer the flow through the Form
 * values and the virtual hooks. The widgets exist only once viewDidLoad has run, and most methods
 * use them without a null test.
 */
#include "tarnwel/partners/TWLServicePaymentFormViewController.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kBackground = kTWLFormBackground;
constexpr kit::Color kDarkGrey = kTWLFormDarkGrey;
constexpr kit::Color kBlue = kit::Color::rgb(34, 174, 246);
constexpr double kPanelY = 99;
constexpr double kRowHeight = 45;
constexpr double kStripHeight = 15;
constexpr double kPickerHeight = 190;
constexpr double kPickerTopAboveBottom = 155;
constexpr int kContactsTag = 0;
constexpr int kOwnNumberTag = 1;
constexpr int kReasonTag = 2;

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

}  // namespace

const std::vector<std::string>& TWLServicePaymentFormViewController::paymentReasonList() {
  // Rows of the picker's component 1 are indexes into this list, and entry 0 is the reason shown
  // at load, so the list must not become empty.
  static const std::vector<std::string> reasons = {"货款", "餐费", "房租", "运费", "代购", "水电费"};
  return reasons;
}

TWLServicePaymentFormViewController::TWLServicePaymentFormViewController(Form form) : form_(std::move(form)) {
  setModuleName("Service");
  setRightMenuImageName("setting_user_instructions_right");
}

std::string TWLServicePaymentFormViewController::ownMobileNo() { return userInfoValue("mobileNo"); }

void TWLServicePaymentFormViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBackground);
  buildPanel();
  buildPicker();
  changeNextButtonBackground();
  if (!form_.drawerClass.empty()) helpPanel_.shareOpenFlag(form_.drawerClass);
  helpPanel_.build(view(), form_.helpPageId);
}

void TWLServicePaymentFormViewController::buildPanel() {
  const double w = screenSize().width;
  auto weak = weakAs<TWLServicePaymentFormViewController>();
  topView_ = kit::View::make({0, kPanelY, w, form_.panelHeight});
  topView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(topView_);
  kit::View& panel = *topView_;
  addFormHairline(panel, 0, 0, w);

  // y runs down the rows: number 0 to 45, payee 45 to 90, a strip of 15 plus 1, amount 106 to 151,
  // the form's strip plus 1, then the reason, 192 to 237 with the default strip of 40. The closing
  // hairline brings it to 238, so a form that changes stripHeight needs a panelHeight of
  // stripHeight + 198.
  double y = 0;
  mobileNoTextField_ = kit::TextField::make();
  styleFormField({13, y, 200, kRowHeight}, *mobileNoTextField_, "输入手机号码");
  mobileNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  // The handlers hold the screen weakly: the screen owns the field and the field its handler, so a
  // strong capture would keep both alive.
  mobileNoTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) {
      self->forgetPayee();
      self->changeNextButtonBackground();
    }
  };
  mobileNoTextField_->onEditingEnded = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->userInfoQuery();
  };
  panel.addSubview(mobileNoTextField_);
  // Called only while this method runs, so its references to y and panel stay valid. The tag set
  // here is what navigateToSelectPage gets to tell the icons apart.
  auto icon = [&](double x, const char* image, int tag) {
    auto view = kit::ImageView::make({x, y, 50, kRowHeight}, image);
    view->setContentMode(kit::ContentMode::Center);
    view->setTag(tag);
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(tagTapGesture(weak, &TWLServicePaymentFormViewController::navigateToSelectPage));
    panel.addSubview(view);
  };
  if (form_.ownNumberIcon) icon(w - 85, "service_currentaccount", kOwnNumberTag);
  icon(w - 50, "service_addresslist", kContactsTag);
  y += kRowHeight;

  addFormHairline(panel, 10, y, w - 10);
  panel.addSubview(makeFormLabel({13, y, 200, kRowHeight}, "收款人"));
  payeeNameLabel_ = makeFormLabel({w - 210, y, 200, kRowHeight}, "");
  payeeNameLabel_->setTextAlignment(kit::TextAlignment::Right);
  panel.addSubview(payeeNameLabel_);
  y += kRowHeight;

  addFormStrip(panel, y, kStripHeight, w);
  y += kStripHeight + 1;

  paymentAmountTextField_ = TWLMoneyTextField::make();
  styleFormField({13, y, 200, kRowHeight}, *paymentAmountTextField_, "请输入付款金额");
  paymentAmountTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeNextButtonBackground();
  };
  panel.addSubview(paymentAmountTextField_);
  y += kRowHeight;

  addFormStrip(panel, y, form_.stripHeight, w);
  y += form_.stripHeight + 1;

  // Label and arrow get the same tap, so the row opens the picker across its width: the label ends
  // at 13 + w - 48 = w - 35, just where the arrow begins.
  auto reasonTap = [&](kit::View& view) {
    view.setTag(kReasonTag);
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->selectPaymentReason();
    }));
  };
  paymentReasonLabel_ = makeFormLabel({13, y, w - 48, kRowHeight}, paymentReasonList()[paymentReasonIndex_]);
  reasonTap(*paymentReasonLabel_);
  panel.addSubview(paymentReasonLabel_);
  auto arrow = kit::ImageView::make({w - 35, y, 35, kRowHeight}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  reasonTap(*arrow);
  panel.addSubview(arrow);
  addFormHairline(panel, 0, y + kRowHeight, w);

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.width()) / 2, topView_->frame().maxY() + 26.5};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("下一步");
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(nextStepButton_);
}

void TWLServicePaymentFormViewController::buildPicker() {
  const kit::Size screen = screenSize();
  const double w = screen.width;
  // The picker's top 155 points above the screen's bottom (its lowest 35 points below
  // it), its bar laid over its top edge: a wheel, its selection line stays on the screen.
  paymentReasonPicker_ = kit::PickerView::make({0, screen.height - kPickerTopAboveBottom, w, kPickerHeight});
  paymentReasonPicker_->setBackgroundColor(kit::Color::white());
  paymentReasonPicker_->setDataSource(weakAs<kit::PickerDataSource>());
  paymentReasonPicker_->setDelegate(weakAs<kit::PickerDelegate>());
  paymentReasonPicker_->setHidden(true);
  view()->addSubview(paymentReasonPicker_);

  // Added after the picker, so it lies over the picker's top edge.
  auto weak = weakAs<TWLServicePaymentFormViewController>();
  pickerMenuLabel_ = makePickerBar(
      paymentReasonPicker_->frame().y(), w,
      [weak] {
        if (auto self = weak.lock()) self->cancelPaymentReason();
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmPaymentReason();
      });
  view()->addSubview(pickerMenuLabel_);
}

// Call it after the panel is built, as y is the bottom edge of the amount field. Each label starts
// 5 points after the one before: widths of 30 and 40 give x positions of 13, 48 and 93.
void TWLServicePaymentFormViewController::addStripLine(const std::vector<std::string>& texts, double middleFontSize) {
  double x = 13;
  const double y = paymentAmountTextField_->frame().maxY();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto label = kit::Label::make({x, y, 0, 20}, texts[i]);
    label->setFont(kit::Font::named("ArialMT", i == 1 ? middleFontSize : 11));
    label->setTextColor(i == 1 ? kBlue : kDarkGrey);
    // The label was made with width 0 and gets its real width here; the font has to be set before,
    // because the measured width depends on it.
    label->setFrame({x, y, label->sizeThatFits({1000, 20}).width, 20});
    topView_->addSubview(label);
    x = label->frame().maxX() + 5;
  }
}

std::shared_ptr<kit::View> TWLServicePaymentFormViewController::pickerRowLabel(double width, std::string text,
                                                                               double fontSize) {
  return makePickerRowLabel(width, std::move(text), fontSize);
}

void TWLServicePaymentFormViewController::tell(Notice notice, const std::string& text) {
  if (notice == Notice::Alert)
    account::showAlert("温馨提示", text, "确定");
  else
    tarnwel::showToast(text);
}

// ---- Number, contacts, payee check.

void TWLServicePaymentFormViewController::navigateToSelectPage(int tag) {
  if (tag == kOwnNumberTag) {
    useLocalMobileNo();
    return;
  }
  if (tag != kContactsTag) return;
  auto weak = weakAs<TWLServicePaymentFormViewController>();
  contacts_.present([weak](const std::string& number) {
    if (auto self = weak.lock()) self->contactPicked(number);
  });
}

void TWLServicePaymentFormViewController::forgetPayee() {
  // The name shown belongs to the number checked: left beside another number, a next
  // step taken before the field ends editing would name that payee on the order screen.
  payeeNameLabel_->setText("");
  // Where only a registered payee is ordered for, the mark stays as the latest check
  // left it until a check of the new number answers (the service refuses an order for a
  // number no user holds; the order screen then names the number, as no name is shown).
  if (!form_.ordersOnlyForRegisteredPayee) registered_ = false;
}

void TWLServicePaymentFormViewController::contactPicked(const std::string& number) {
  mobileNoTextField_->setText(number);
  forgetPayee();
  changeNextButtonBackground();
  userInfoQuery();
}

void TWLServicePaymentFormViewController::useLocalMobileNo() {
  // When signed out this empties the field, and the query below then ends without a request or a
  // message.
  mobileNoTextField_->setText(ownMobileNo());
  forgetPayee();
  userInfoQuery();
}

void TWLServicePaymentFormViewController::userInfoQuery() {
  // Cleared before the checks, so that an empty or unaccepted number does not keep the name of an
  // earlier one.
  payeeNameLabel_->setText("");
  const std::string number = mobileNoTextField_->text();
  if (number.empty() || !numberAccepted(number)) return;
  showWaitView(kWaitTitle);
  interface().userInfoQuery(number);
}

// Runs when a payee check starts and again in nextStep, so the same number can be objected to
// twice. The format is tested before the comparison with the user's own number, and only the first
// failure is told.
bool TWLServicePaymentFormViewController::numberAccepted(const std::string& number) {
  if (!TWLTool::isValidateMobile(number)) {
    tell(form_.invalidNumber, kInvalidNumber);
    return false;
  }
  if (form_.refusesOwnNumber && number == ownMobileNo()) {
    tell(Notice::Alert, kOwnNumber);
    return false;
  }
  return true;
}

void TWLServicePaymentFormViewController::handlePayee(const XRURLResponse& reply) {
  const std::string asked = reply.request.value("mobileNo");
  // An answer for a number no longer in the field says nothing of the one there.
  if (asked != mobileNoTextField_->text()) return;
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  auto text = [](const nlohmann::json& object, const char* outer, const char* key) {
    return kit::jsonvalue::string(kit::jsonvalue::field(object, outer), key);
  };
  if (text(data, "result", "resultCode") == "0000") {
    // The two marks are set as a pair here and in the other branch, and forgetPayee can only clear
    // the first, so they are never both true. Both false means that no answer counts at present.
    registered_ = true;
    refused_ = false;
    // The optional keeps a missing name apart from an empty one: an empty one gets the
    // application's user name in every form, a missing one only where the form says so. Otherwise
    // the label stays blank, as userInfoQuery left it, and pushOrderScreen falls back to the
    // number.
    const std::optional<std::string> realName =
        kit::jsonvalue::text(kit::jsonvalue::field(kit::jsonvalue::field(data, "resultBean"), "realName"));
    if (realName && !realName->empty())
      payeeNameLabel_->setText(*realName);
    else if (realName || form_.missingNameAsAppUser)
      payeeNameLabel_->setText(TWLTool::whiteLabelText(kTWLIPAppName) + "用户");
  } else {
    registered_ = false;
    refused_ = true;
    tell(form_.unregistered, form_.unregisteredText);
  }
  // The next button's look follows the fields and a contact taken, not the payee
  // check: the button stays tappable and the next step checks again.
}

// ---- Reason picker.

void TWLServicePaymentFormViewController::selectPaymentReason() {
  mobileNoTextField_->resignFirstResponder();
  showPicker(true);
}

void TWLServicePaymentFormViewController::cancelPaymentReason() { showPicker(false); }

void TWLServicePaymentFormViewController::confirmPaymentReason() {
  const int row = paymentReasonPicker_->selectedRow(1);
  // With six reasons the rows 0 to 5 are valid; any other value, such as -1 or 6, closes the
  // picker and keeps the former reason.
  if (row >= 0 && static_cast<size_t>(row) < paymentReasonList().size()) {
    paymentReasonIndex_ = static_cast<size_t>(row);
    setReasonText(paymentReasonList()[paymentReasonIndex_], kDarkGrey);
  }
  showPicker(false);
}

// This is more than display: nextStep copies the label's text into the order as its remark, so
// whatever is set here is sent.
void TWLServicePaymentFormViewController::setReasonText(const std::string& text, kit::Color color) {
  paymentReasonLabel_->setText(text);
  paymentReasonLabel_->setTextColor(color);
}

void TWLServicePaymentFormViewController::showPicker(bool shown) {
  paymentReasonPicker_->setHidden(!shown);
  pickerMenuLabel_->setHidden(!shown);
}

int TWLServicePaymentFormViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  return component == 0 ? 1 : static_cast<int>(paymentReasonList().size());
}

std::string TWLServicePaymentFormViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  // Component 0 is a one-row caption beside the reasons. A row outside either component's range
  // gives an empty title instead of an access past the end.
  if (component == 0) return row == 0 ? "付款理由" : "";
  return row >= 0 && static_cast<size_t>(row) < paymentReasonList().size() ? paymentReasonList()[row] : "";
}

std::shared_ptr<kit::View> TWLServicePaymentFormViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                                 int component,
                                                                                 std::shared_ptr<kit::View>) {
  // Title and width come from the overridable picker methods, so a derived screen that changes
  // them is followed here. The view offered for reuse is ignored, and a new label is requested on
  // each call.
  return pickerRowLabel(pickerWidthForComponent(picker, component), pickerTitleForRow(picker, row, component), 18);
}

// ---- Next step and the order.

bool TWLServicePaymentFormViewController::formLooksComplete() {
  // Decides only how the button looks; a tap goes through nextStep's own checks whatever the
  // answer here. The amount's text is tested for emptiness before its value is read.
  return !mobileNoTextField_->text().empty() && !paymentAmountTextField_->text().empty() &&
         paymentAmountTextField_->money() != 0;
}

void TWLServicePaymentFormViewController::changeNextButtonBackground() {
  if (!nextStepButton_ || keepsNextButtonLook()) return;
  looksEnabled_ = formLooksComplete();
  setNextButtonLook(*nextStepButton_, looksEnabled_);
}

void TWLServicePaymentFormViewController::payeeRefusedOnNext() { tell(form_.unregistered, form_.unregisteredText); }

void TWLServicePaymentFormViewController::nextStep() {
  // The checks stop at the first failure, in the order number, payee, amount, then the screen's
  // own. An override of orderAccepted can therefore count on a valid number and an amount above
  // zero.
  const std::string number = mobileNoTextField_->text();
  if (number.empty() || !numberAccepted(number)) return;
  // With neither mark set, as before the first answer, a form that orders only for registered
  // payees stops here, while the other kind goes on: there only refused_ stops the step.
  if (!registered_ && (form_.ordersOnlyForRegisteredPayee || refused_)) {
    payeeRefusedOnNext();
    return;
  }
  const int64_t fen = paymentAmountTextField_->text().empty() ? 0 : paymentAmountTextField_->money();
  if (fen <= 0) {
    tarnwel::showToast(kNoAmount);
    return;
  }
  if (!orderAccepted()) return;

  const OrderIdentity identity = orderIdentity();
  TWLModelOrder order;
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(identity.payTool);
  order.setMerchantId(identity.merchantId);
  order.setMerchantName(identity.merchantName);
  order.setProductId(identity.productId);
  order.setOrderAmt(fen);
  order.setOrderRemark(paymentReasonLabel_->text());
  // The payee's number travels as the order's description, while the mobile number is the
  // signed-in user's own. pushOrderScreen reads the payee back from the description, so the two
  // must not be swapped.
  order.setOrderDesc(number);
  order.setMobileNo(ownMobileNo());
  order.setNeedHandsign(true);
  // Stored before the request goes out, because handleOrder drops a reply when no order is held.
  // The local order is moved from here, so the fields sent are read from the stored one.
  requestOrder_ = std::move(order);
  showWaitView(kWaitTitle);
  interface().requestOrder(collectionOrderFields(*requestOrder_));
}

void TWLServicePaymentFormViewController::pushOrderScreen(std::shared_ptr<TWLServicePaymentOrderViewController> screen,
                                                          TWLModelOrder order) {
  // The payee is the name shown, else the number ordered.
  const std::string& name = payeeNameLabel_->text();
  // The fallback number comes from the order that was sent, not from the field, which may have
  // been edited since; such an edit has also blanked the name.
  screen->setReceivePersonName(name.empty() && requestOrder_ ? requestOrder_->orderDesc() : name);
  screen->setRequestOrder(std::move(order));
  if (auto stack = navigationStack()) stack->push(screen, false);
}

void TWLServicePaymentFormViewController::handleOrder(const XRURLResponse& reply) {
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  if (!requestOrder_) return;
  // The held order is not cleared, since pushOrderScreen may still read the payee's number from it
  // while the order screen is being opened.
  openOrder(collectionOrderFromReply(reply.response, *requestOrder_));
}

void TWLServicePaymentFormViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // The two requests this form sends are told apart by purpose; a derived screen's own requests
  // reach handleReply, which does nothing unless overridden.
  if (purpose == "UserInfoQuery")
    handlePayee(reply);
  else if (purpose == "RequestOrder")
    handleOrder(reply);
  else
    handleReply(reply, purpose);
}

}  // namespace tarnwel
