/*
 * Edits one collection reason and sends it to the service as an add or an update, depending on
 * whether an id was set. The text and id must be set before the view loads and before saving,
 * respectively. A tap leads to saveDescription, and the answer comes back through
 * twlNetworkResponse, which either keeps the editor open or has the delegate reload and pops the
 * screen. The saving flag links the two and blocks a second request in between.
 */
#include "tarnwel/payment/TWLCollectionDescriptionViewController.h"

#include "tarnwel/controls/TWLPaymentOutcome.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/UIPlaceHolderTextView.h"
#include "tarnwel/service/Fields.h"

namespace tarnwel {

TWLCollectionDescriptionViewController::TWLCollectionDescriptionViewController() {
  setModuleName("Collection");
  setTitleText("添加收款说明");
}

std::string TWLCollectionDescriptionViewController::reasonWithoutSpaces(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  // Working byte by byte is sound for UTF-8, where no byte of a multi-byte character equals 0x20:
  // "a b c" becomes "abc", and Chinese text is untouched.
  for (char c : text)
    if (c != ' ') kept += c;
  return kept;
}

void TWLCollectionDescriptionViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = kit::UiContext::current().profile().size.width;

  doneButton_ = kit::Button::make({w - 65, 30, 45, 24});
  doneButton_->setTitle("完成");
  doneButton_->titleLabel()->setFont(kit::Font::named("ArialMT", 16));
  doneButton_->setBackgroundColor(kit::Color::clear());
  doneButton_->setBorderWidth(1);
  doneButton_->setBorderColor(kit::Color::white());
  doneButton_->setCornerRadius(2);
  doneButton_->setClipsToBounds(true);
  auto weak = weakAs<TWLCollectionDescriptionViewController>();
  doneButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->saveDescription();
  };
  view()->addSubview(doneButton_);

  tvContent_ = UIPlaceHolderTextView::make({10, 74, w - 20, 200});
  tvContent_->setPlaceholder("在此添加收款说明");
  tvContent_->setClipsToBounds(true);
  tvContent_->setFont(kit::Font::named("ArialMT", 17));
  tvContent_->setBackgroundColor(kit::Color::white());
  tvContent_->setText(customDescription_);
  view()->addSubview(tvContent_);
  tvContent_->becomeFirstResponder();
}

void TWLCollectionDescriptionViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  kit::setKeyboardManagerEnabled(false);
}

// Turns the manager back on for other screens; the setting is shared, so this must stay paired
// with viewWillAppear.
void TWLCollectionDescriptionViewController::viewWillDisappear(bool animated) {
  TWLBaseViewController::viewWillDisappear(animated);
  kit::setKeyboardManagerEnabled(true);
}

void TWLCollectionDescriptionViewController::saveDescription() {
  // The editor is null until the view has loaded.
  if (saving_ || !tvContent_) return;
  const std::string reason = reasonWithoutSpaces(tvContent_->text());
  // The stripped text goes back into the editor, so the merchant sees exactly what is sent; input
  // of spaces alone ends up empty and is refused below.
  tvContent_->setText(reason);
  if (reason.empty()) {
    showToast("请输入收款说明");
    return;
  }
  Fields fields{{"reason", reason}, {"status", "01"}};
  const bool update = !resonId_.empty();
  const std::string code = update ? kUpdateCode : kAddCode;
  if (update) fields.set("reasonId", resonId_);
  fields.set("application", code);
  // The flag takes the call's own result, so when that is false the button keeps working.
  saving_ = interface().saveCustomerCollectionReason(fields, code);
}

void TWLCollectionDescriptionViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                 const std::string& purpose) {
  if (purpose != kAddCode && purpose != kUpdateCode) return;
  // Cleared before the outcome is examined, so a refused save can be tried again with the text
  // still in the editor.
  saving_ = false;
  hideWaitView();
  // The answer was lost: the reason may be saved, and saving it again could add it
  // twice. The list is asked afresh and shows what the service holds.
  if (twlReplyLost(reply)) {
    showToast(kSaveUnknownText);
    if (auto delegate = delegate_.lock()) delegate->queryCollectionDescription();
    if (auto stack = navigationStack()) stack->pop(false);
    return;
  }
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  // The delegate is held weakly and may be gone; the screen closes all the same.
  if (auto delegate = delegate_.lock()) delegate->queryCollectionDescription();
  if (auto stack = navigationStack()) stack->pop(false);
}

}  // namespace tarnwel
