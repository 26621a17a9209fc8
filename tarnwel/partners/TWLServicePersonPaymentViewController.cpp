/*
 * Extends the shared payment form with a two-column picker of merchant types and their merchants,
 * loaded from the service. viewDidLoad asks for the types, handleReply stores them and asks for
 * each type's merchants, and the picker methods read both columns out of merchantTypeList_.
 * Confirming a pair fixes the merchant and product ids; orderAccepted refuses an order while the
 * merchant id is empty, orderIdentity puts both ids into the order, and openOrder sends it to the
 * collection's order screen.
 */
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel {

namespace {

TWLServicePaymentFormViewController::Form merchantForm() {
  TWLServicePaymentFormViewController::Form form;
  form.helpPageId = "TwPay.info";
  form.panelHeight = 208;
  form.stripHeight = 10;
  // A payee not known to be unregistered may be paid: the check stops the next step
  // only when it answered that the number is not registered.
  form.ordersOnlyForRegisteredPayee = false;
  return form;
}

}  // namespace

TWLServicePersonPaymentViewController::TWLServicePersonPaymentViewController()
    : TWLServicePaymentFormViewController(merchantForm()) {
  setTitleText("我要付款");
}

void TWLServicePersonPaymentViewController::viewDidLoad() {
  TWLServicePaymentFormViewController::viewDidLoad();
  // The prompt stands in the reason field in a pale colour until confirmPaymentReason replaces it
  // with the chosen pair in a darker grey.
  setReasonText(kPrompt, kit::Color::rgb(195, 198, 207));
  showWaitView(kWaitTitle);
  interface().fetchCollecMerchantTypeList();
  if (paySuccessfulType_ == 2) useLocalMobileNo();
}

void TWLServicePersonPaymentViewController::handleReply(const XRURLResponse& reply, const std::string& purpose) {
  // Both lists are read from whatever data the reply carries; a failure shows nothing
  // and leaves the columns empty.
  if (purpose == "GetMerchantType") {
    auto types = collectionMerchantTypes(reply.value("data"));
    // A reply without a readable type list leaves the stored list and the picker as they are.
    if (!types) return;
    merchantTypeList_ = std::move(*types);
    // One merchant request goes out per type, so five types mean five replies, each filled into
    // merchantTypeList_ on its own. The list has to be stored before the first of them is handled.
    for (const TWLCollectionMerchantType& type : merchantTypeList_) {
      showWaitView(kWaitTitle);
      interface().fetchCollecMerchantInfoList(type.value("merchantType"));
    }
    paymentReasonPicker()->reloadComponent(0);
  } else if (purpose == "GetMerchantInfo") {
    std::optional<size_t> filled = collectionFillMerchants(merchantTypeList_, reply.value("data"));
    // The type shown first gets its merchants as soon as they arrive.
    if (filled && *filled == 0) paymentReasonPicker()->reloadComponent(1);
  }
}

int TWLServicePersonPaymentViewController::pickerNumberOfRows(kit::PickerView& picker, int component) {
  // The second column depends on the type row selected at the moment of the call, which is why
  // pickerDidSelectRow reloads it when the type changes.
  return collectionPickerRows(merchantTypeList_, picker.selectedRow(0), component);
}

std::string TWLServicePersonPaymentViewController::pickerTitleForRow(kit::PickerView& picker, int row, int component) {
  return collectionPickerTitle(merchantTypeList_, picker.selectedRow(0), row, component);
}

std::shared_ptr<kit::View> TWLServicePersonPaymentViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                                   int component,
                                                                                   std::shared_ptr<kit::View>) {
  return pickerRowLabel(pickerWidthForComponent(picker, component), pickerTitleForRow(picker, row, component), 16);
}

void TWLServicePersonPaymentViewController::pickerDidSelectRow(kit::PickerView& picker, int, int component) {
  if (component == 0) picker.reloadComponent(1);
}

void TWLServicePersonPaymentViewController::confirmPaymentReason() {
  kit::PickerView& picker = *paymentReasonPicker();
  const TWLCollectionMerchantType* type = collectionTypeAt(merchantTypeList_, picker.selectedRow(0));
  // The merchant is looked up only when there is a type, so a non-null merchant implies a non-null
  // type, and the lines below use the type without another test.
  const Dictionary* merchant = type ? collectionMerchantAt(*type, picker.selectedRow(1)) : nullptr;
  // Nothing to take while a column is empty: the picker stays open.
  if (!merchant) return;
  // Both ids come from the type. The merchant contributes only its name to the reason text: type
  // value "A" with merchant "B" reads "A-B".
  merchantId_ = type->value("merchantId");
  productId_ = type->value("productId");
  setReasonText(type->value("merchantValue") + "-" + collectionMerchantName(*merchant), kit::Color::white(1.0 / 3));
  showPicker(false);
}

bool TWLServicePersonPaymentViewController::orderAccepted() {
  // Only confirmPaymentReason fills merchantId_, so turning the picker without confirming still
  // stops the order here with the message.
  if (!merchantId_.empty()) return true;
  showToast(kNoMerchant);
  return false;
}

TWLServicePaymentFormViewController::OrderIdentity TWLServicePersonPaymentViewController::orderIdentity() {
  return {merchantId_, productId_, kTWLOrderPayToolCard, ""};
}

void TWLServicePersonPaymentViewController::openOrder(TWLModelOrder order) {
  // The payee's name is read from the form's label at this moment. Without a navigation stack
  // nothing opens.
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenCollectionOrder, std::move(order),
                                      payeeNameLabel()->text(), paySuccessfulType_);
}

}  // namespace tarnwel
