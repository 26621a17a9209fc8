/*
 * Builds the amount screens for credit card repayment and bank transfer, turns the typed amount
 * into an order and pushes a confirmation screen once the service accepts it. The base lays out
 * the card header, amount row and button; the mode and transfer screens then add a choice row with
 * a picker. A tap on the button runs the subclass's createOrder, which ends in sendOrder, and the
 * reply comes back through twlNetworkResponse, which asks orderScreen for the screen to push.
 * Replies with another purpose go to otherResponse, where the repayment screens pick up the
 * product and mode data their orders depend on. The card dictionary feeds the header, the order
 * and the confirmation screen alike.
 */
#include "tarnwel/cards/TWLServiceOlderRepayment.h"
#include "kit/core/Json.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

namespace tarnwel {
namespace {

// The picker is docked to the bottom edge and its bar sits directly on top of it: on a screen 800
// high the picker starts at 638 and the bar ends there.
constexpr double kOrPickerHeight = 162;

// A white row of the screen with a thin line just above it and just below it.
void addLinedRow(kit::View& root, const std::shared_ptr<kit::View>& row) {
  // A row at y 100 with height 60 gets its lines at 99.5 and 160. The lines belong to the root, so
  // moving the row later would leave them behind.
  const kit::Rect frame = row->frame();
  addFormHairline(root, 0, frame.y() - 0.5, frame.width());
  root.addSubview(row);
  addFormHairline(root, 0, frame.maxY(), frame.width());
}

// Gives "" when no user is stored. The user is read again on each call, so the order and the
// confirmation screen take the number as it stands at that moment.
std::string orUserMobile() {
  Dictionary* user = TWLTool::fetchUserInfo();
  return user ? cards::textOf(*user, "mobileNo") : "";
}

}  // namespace

TWLServiceBaseRepaymentViewController::TWLServiceBaseRepaymentViewController() {
  setModuleName("Service");
  setRightMenuImageName("setting_user_instructions_right");
}

// The dereference relies on cardInfo_ not being null, which setCardInfo keeps by putting an empty
// dictionary in place of a null pointer.
std::string TWLServiceBaseRepaymentViewController::cardValue(std::string_view key) const {
  return cards::textOf(*cardInfo_, key);
}

void TWLServiceBaseRepaymentViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = cards::screenSize().width;
  view()->setBackgroundColor(cards::kPanelGrey);
  // The handlers below are stored in controls that this screen owns, so they hold it weakly; a
  // strong pointer would form a cycle and keep the screen alive for good.
  std::weak_ptr<TWLServiceBaseRepaymentViewController> weak = weakAs<TWLServiceBaseRepaymentViewController>();
  double y = TWLCommon::navigationBarBottom() + 14;
  auto header = cards::whiteBand(y, 60);
  header->addSubview(cards::bankCardRowContent(cardValue("bankId"), cardValue("bankName"), cardValue("accountNo"),
                                               cardValue("name"), w, false));
  addLinedRow(*view(), header);
  // The step is the header's 60 plus a gap of 14. With the navigation bar ending at 64, the header
  // starts at 78, the amount row at 152 and the button, 65 below that, at 217.
  y += 74;
  paymentView_ = cards::whiteBand(y, 45);
  paymentTextField_ = TWLMoneyTextField::make({13, 0, w - 26, 45});
  paymentTextField_->setPlaceholder(repaymentAmountTip_);
  paymentTextField_->setTextColor(cards::kDarkText);
  paymentTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  paymentTextField_->setKeyboardKind(kit::KeyboardKind::DecimalPad);
  paymentTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeNextButtonBackground();
  };
  paymentView_->addSubview(paymentTextField_);
  addLinedRow(*view(), paymentView_);
  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setTitle("下一步");
  const kit::Rect frame = nextStepButton_->frame();
  nextStepButton_->setFrame({(w - frame.width()) / 2, y + 65, frame.width(), frame.height()});
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->createOrder();
  };
  view()->addSubview(nextStepButton_);
  // Sets the colours for the empty field, since the editing handler runs just on later changes. It
  // needs both the field and the button, so it stays after them.
  changeNextButtonBackground();
  helpPanel_->build(view(), helpPageId());
}

void TWLServiceBaseRepaymentViewController::addChoiceRow(const std::string& caption) {
  const kit::Size screen = cards::screenSize();
  const double w = screen.width;
  std::weak_ptr<TWLServiceBaseRepaymentViewController> weak = weakAs<TWLServiceBaseRepaymentViewController>();
  // Measured from the finished amount row, so the base's viewDidLoad must have run before this
  // method: paymentView_ and nextStepButton_ are null until then.
  const double y = paymentView_->frame().y() + paymentView_->frame().height() + 14;
  auto row = cards::whiteBand(y, 45);
  auto title = kit::Label::make({13, 0, 100, 45}, caption);
  title->setFont(kit::Font::named("ArialMT", 15));
  title->setTextColor(cards::kDarkText);
  row->addSubview(title);
  choiceLabel_ = kit::Label::make({w - 160, 0, 120, 45}, "");
  choiceLabel_->setTextAlignment(kit::TextAlignment::Right);
  choiceLabel_->setTextColor(kit::Color::white(0.5));
  row->addSubview(choiceLabel_);
  row->addSubview(kit::ImageView::make({w - 40, 0, 40, 45}, kit::ImageRef("common_arrow_more")));
  row->setUserInteractionEnabled(true);
  row->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto s = weak.lock()) s->showPicker();
  }));
  addLinedRow(*view(), row);
  // The button goes as far below the new row as it was below the amount row. With the amount row
  // at 152 the choice row lands at 211 and the button moves from 217 to 276.
  const kit::Rect button = nextStepButton_->frame();
  nextStepButton_->setFrame({button.x(), y + 65, button.width(), button.height()});

  pickerCaption_ = caption;
  picker_ = kit::PickerView::make({0, screen.height - kOrPickerHeight, w, kOrPickerHeight});
  picker_->setBackgroundColor(kit::Color::white());
  picker_->setDataSource(weakAs<kit::PickerDataSource>());
  picker_->setDelegate(weakAs<kit::PickerDelegate>());
  picker_->setHidden(true);
  view()->addSubview(picker_);
  pickerBar_ = makePickerBar(
      screen.height - kOrPickerHeight - kTWLPickerBarHeight, w,
      [weak] {
        if (auto s = weak.lock()) s->cancelPicker();
      },
      [weak] {
        if (auto s = weak.lock()) s->confirmPicker();
      });
  view()->addSubview(pickerBar_);
}

int TWLServiceBaseRepaymentViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  // Component 0 is a wheel with the caption as its single row; the names are in component 1, which
  // is why the selection is read and set there.
  return component == 0 ? 1 : static_cast<int>(choiceNames().size());
}

std::shared_ptr<kit::View> TWLServiceBaseRepaymentViewController::pickerViewForRow(kit::PickerView& picker, int row, int component,
                                                     std::shared_ptr<kit::View>) {
  return makePickerRowLabel(pickerWidthForComponent(picker, component), pickerTitleForRow(picker, row, component), 14);
}

std::string TWLServiceBaseRepaymentViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  if (component == 0) return pickerCaption_;
  const std::vector<std::string> names = choiceNames();
  // A row past the end reads as "". The names are built anew on each call, so the list may have
  // changed since the wheel last asked for its number of rows.
  return row >= 0 && static_cast<size_t>(row) < names.size() ? names[static_cast<size_t>(row)] : "";
}

void TWLServiceBaseRepaymentViewController::showPicker() {
  // A screen without a choice row has neither picker nor bar.
  if (!picker_) return;
  // The keyboard is closed first because it comes up from the same bottom edge the picker
  // occupies. The rows are then reloaded before one is selected, so that the selection is made
  // among the current names.
  view()->endEditing(true);
  picker_->reloadAllComponents();
  picker_->selectRow(pickerRowOnShowing(), 1, false);
  picker_->setHidden(false);
  pickerBar_->setHidden(false);
}

void TWLServiceBaseRepaymentViewController::cancelPicker() {
  if (!picker_) return;
  picker_->setHidden(true);
  pickerBar_->setHidden(true);
}

void TWLServiceBaseRepaymentViewController::changeNextButtonBackground() {
  // Goes by the text alone: "0" colours the button as ready, although the mode and transfer
  // screens still refuse that amount in createOrder.
  account::colourMainButton(*nextStepButton_, !paymentTextField_->text().empty());
}

void TWLServiceBaseRepaymentViewController::sendOrder(TWLModelOrder order) {
  showWaitView("请求中,请稍等...");
  // The fields every order shares are filled in here; the subclasses set merchant, product,
  // amount, description and remark beforehand.
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(kTWLOrderPayToolCard);
  order.setMobileNo(orUserMobile());
  requestOrder_ = order;
  twlSendRepaymentOrder(interface(), order);
}

void TWLServiceBaseRepaymentViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "RequestOrder") {
    otherResponse(reply, purpose);
    return;
  }
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  // The confirmation screen is built from the order in the reply, not from requestOrder_, because
  // the fee text needs the real amount the service returns.
  stack->push(orderScreen(TWLModelOrder::orderWithDictionary(reply.response)), false);
}

// ---- Repayment

TWLServiceCreditCardRepaymentBase::TWLServiceCreditCardRepaymentBase() { setTitleText("信用卡还款"); }

void TWLServiceCreditCardRepaymentBase::selectCreditDelay() {
  showWaitView();
  // The answer arrives in otherResponse as "SelectCreditDelay" and fills productId_. Until then
  // orderInMode sends nothing in the standard mode.
  interface().selectCreditDelayWithCreditCardNo(cardValue("accountNo"));
}

void TWLServiceCreditCardRepaymentBase::orderInMode(const std::string& merchantId, const std::string& productId,
                                                    std::string modeName, bool standard) {
  // No amount orders nothing; nor does the standard mode before the card's product has come.
  if (paymentTextField()->text().empty() || (standard && productId.empty())) return;
  (*cardInfo_)["repaymentAmount"] = paymentTextField()->text();
  // Kept from the moment of ordering, because orderScreen runs when the reply arrives and the
  // choice row may name another mode by then.
  orderedModeName_ = std::move(modeName);
  TWLModelOrder order;
  order.setMerchantId(merchantId);
  order.setProductId(productId);
  order.setMerchantName("信用卡还款");
  order.setOrderAmt(paymentTextField()->money());
  // Five fields parted by commas, the middle three empty: name "Li" and date "15" give "Li,,,,15".
  // The commas must stay, or the date would move to another position.
  order.setOrderRemark(cardValue("name") + ",,,," + cardValue("repaymentDate"));
  order.setOrderDesc(cardValue("accountNo"));
  sendOrder(std::move(order));
}

std::shared_ptr<TWLBaseOrderViewController> TWLServiceCreditCardRepaymentBase::orderScreen(const TWLModelOrder& order) {
  auto screen = std::make_shared<TWLServiceCreditCardOrderViewController>();
  screen->setOrderDescriptionLabelTextValue(orderedModeName_);
  screen->setOrderReceiverLabelTextValue(cardValue("accountNo"));
  screen->setOrderAccountLabelTextValue(orUserMobile());
  // The receiver name slot carries the fee text here, worked out from the real and the ordered
  // amount, and the account slot above carries the user's mobile number.
  screen->setOrderReceiverNameLabelTextValue(twlRepaymentFeeText(order.realAmt(), order.orderAmt()));
  screen->setRequestOrder(order);
  return screen;
}

void TWLServiceCreditCardRepaymentBase::otherResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "SelectCreditDelay") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // The first entry's product id, empty too (the standard mode then orders nothing); a
  // reply without entries leaves the product id as it was.
  std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"));
  if (rows && !rows->empty()) productId_ = cards::textOf(rows->front(), "productId");
}

void TWLServiceCreditCardRepaymentViewController::viewDidLoad() {
  TWLServiceCreditCardRepaymentBase::viewDidLoad();
  // The row comes before the request because the reply writes to the choice label and reloads the
  // picker, both of which addChoiceRow creates.
  addChoiceRow("还款方式");
  showWaitView();
  interface().getShoppingCardType("9");
}

std::vector<std::string> TWLServiceCreditCardRepaymentViewController::choiceNames() const {
  std::vector<std::string> names;
  // One name per mode in list order, so a picker row is also an index into creditCardList_; a mode
  // without a name must keep its place.
  for (const Dictionary& mode : creditCardList_) names.push_back(cards::textOf(mode, "name"));
  return names;
}

void TWLServiceCreditCardRepaymentViewController::otherResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetShoppingCardType") {
    TWLServiceCreditCardRepaymentBase::otherResponse(reply, purpose);
    return;
  }
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // Unreadable data becomes a null value, which fails the object test below. The key is tested
  // before it is read, since reading an absent key of a const json object is undefined.
  const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (!data.is_object() || !data.contains("getRbPassOnInfo") || !data["getRbPassOnInfo"].is_array()) return;
  std::vector<Dictionary> modes;
  // Entries that are not objects are dropped, and positions count what remains: from A, null, B
  // the list is A, B, and B is the standard mode.
  for (const auto& mode : data["getRbPassOnInfo"])
    if (mode.is_object()) modes.push_back(textDictionary(mode));
  // Without a usable mode the row, the ids and the list stay as they are, and front() below is not
  // reached on an empty vector.
  if (modes.empty()) return;
  merchantIdT0_ = cards::textOf(modes.front(), "merchantId");
  productIdT0_ = cards::textOf(modes.front(), "productId");
  choiceLabel()->setText(cards::textOf(modes.front(), "name"));
  creditCardList_.insert(creditCardList_.end(), modes.begin(), modes.end());
  picker()->reloadAllComponents();
}

bool TWLServiceCreditCardRepaymentViewController::standardModeShown() const {
  // The comparison is by name, so a further mode with the same name as the second would count as
  // standard too. With fewer than two modes there is no standard mode.
  return creditCardList_.size() > 1 && choiceLabel()->text() == cards::textOf(creditCardList_[1], "name");
}

void TWLServiceCreditCardRepaymentViewController::confirmPicker() {
  const int row = picker()->selectedRow(1);
  if (row >= 0 && static_cast<size_t>(row) < creditCardList_.size()) {
    choiceLabel()->setText(cards::textOf(creditCardList_[static_cast<size_t>(row)], "name"));
    // The card's product is asked for at each confirmation of the standard mode; the first mode's
    // ids are already known from the list.
    if (standardModeShown()) selectCreditDelay();
  }
  cancelPicker();
}

void TWLServiceCreditCardRepaymentViewController::createOrder() {
  if (paymentTextField()->text().empty() || paymentTextField()->money() == 0) return;
  // Before any mode has come there are no ids to order with: nothing happens, as for a
  // missing amount.
  if (creditCardList_.empty()) return;
  // The mode is the one the row names: the standard mode orders with the card's own
  // product, every other with the first mode's ids. The order screen's description is
  // the name of the mode whose ids are charged (the first mode's for any further mode),
  // so what the person reads there is what is ordered.
  if (standardModeShown()) {
    // With modes A, B and C listed, a row showing B orders with the card's product and is
    // described as B. A row showing C orders with A's ids and is described as A.
    orderInMode(kStandardMerchantId, productId(), choiceLabel()->text(), true);
  } else {
    orderInMode(merchantIdT0_, productIdT0_, cards::textOf(creditCardList_.front(), "name"), false);
  }
}

void TWLServiceCreditCardRepaymentDefaultViewController::viewDidLoad() {
  TWLServiceCreditCardRepaymentBase::viewDidLoad();
  // There is no mode to choose here, so the product is asked for at once; a tap before it arrives
  // orders nothing.
  selectCreditDelay();
}

void TWLServiceCreditCardRepaymentDefaultViewController::createOrder() {
  // No test of the amount's value: a field reading zero orders 0 fen.
  orderInMode(kStandardMerchantId, productId(), "信用卡还款", true);
}

// ---- Transfer

TWLServiceTransferRepaymentViewController::TWLServiceTransferRepaymentViewController() {
  setTitleText("转账汇款");
  // Set in the constructor because viewDidLoad copies the tip into the amount field's placeholder.
  setRepaymentAmountTip("请输入转账金额");
}

void TWLServiceTransferRepaymentViewController::viewDidLoad() {
  TWLServiceBaseRepaymentViewController::viewDidLoad();
  addChoiceRow("转账方式");
  // Turning the wheel to the stored kind and confirming it fills the choice label through the same
  // path as a tap on the bar, and leaves picker and bar hidden.
  picker()->selectRow(transferType_, 1);
  confirmPicker();
}

std::vector<std::string> TWLServiceTransferRepaymentViewController::choiceNames() const {
  return {kTransferTypeList[0].name, kTransferTypeList[1].name};
}

void TWLServiceTransferRepaymentViewController::pickerDidSelectRow(kit::PickerView&, int row, int component) {
  ServiceContext::current().log("component:" + std::to_string(component) + ",row:" + std::to_string(row));
}

void TWLServiceTransferRepaymentViewController::confirmPicker() {
  const int row = picker()->selectedRow(1);
  // Other rows are ignored, which keeps transferType_ at 0 or 1, the valid indexes of
  // kTransferTypeList.
  if (row == 0 || row == 1) transferType_ = row;
  choiceLabel()->setText(kTransferTypeList[transferType_].name);
  cancelPicker();
}

void TWLServiceTransferRepaymentViewController::createOrder() {
  // Text such as "0" passes the test for empty text, so the value is tested as well.
  if (paymentTextField()->text().empty() || paymentTextField()->money() <= 0) return;
  const TransferKind& kind = kTransferTypeList[transferType_];
  TWLModelOrder order;
  order.setMerchantId(kMerchantId);
  order.setProductId(kind.productId);
  order.setMerchantName(kind.name);
  order.setOrderAmt(paymentTextField()->money());
  order.setOrderDesc(cardValue("accountNo"));
  // The same five positions as in the repayment remark, with the last one empty: name, city, bank
  // and branch of "Li", "1", "2" and "3" give "Li,1,2,3,".
  order.setOrderRemark(cardValue("name") + "," + cardValue("bankCityId") + "," + cardValue("bankId") + "," +
                       cardValue("branchBankId") + ",");
  sendOrder(std::move(order));
}

std::shared_ptr<TWLBaseOrderViewController> TWLServiceTransferRepaymentViewController::orderScreen(
    const TWLModelOrder& order) {
  auto screen = std::make_shared<TWLServiceTransferRepaymentOrderViewController>();
  screen->setOrderDescriptionLabelTextValue(kTransferTypeList[transferType_].name);
  screen->setOrderReceiverLabelTextValue(cardValue("accountNo"));
  screen->setOrderReceiverNameLabelTextValue(cardValue("name"));
  // The account slot holds the fee, matching the caption the order screen's constructor gives it;
  // the payee's account number is in the receiver slot.
  screen->setOrderAccountLabelTextValue(twlRepaymentFeeText(order.realAmt(), order.orderAmt()));
  screen->setRequestOrder(order);
  return screen;
}

TWLServiceTransferRepaymentOrderViewController::TWLServiceTransferRepaymentOrderViewController() {
  setModuleName("Service");
  setMoneyRoad(TWLMoneyRoad::Transfer);
  // These captions pair with the values set in the transfer screen's orderScreen; changing what a
  // slot holds means changing both places.
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverNameLabelText("收款人");
  setOrderReceiverLabelText("收款人银行账户");
  setOrderAccountLabelText("手续费");
}

void TWLServiceTransferRepaymentOrderViewController::confirmPay() {
  auto stack = navigationStack();
  // Whether a registry exists is tested before current() is used. Without a stack or a registry
  // the tap does nothing.
  if (!stack || !TWLScreenRegistry::exists()) return;
  // Payment is left to the card swiping screen, which receives the order that orderScreen stored
  // with setRequestOrder.
  TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("TransferOrder"), requestOrder());
}

}  // namespace tarnwel
