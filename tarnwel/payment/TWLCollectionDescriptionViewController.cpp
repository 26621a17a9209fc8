#include "tarnwel/payment/TWLCollectionDescriptionViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/UIPlaceHolderTextView.h"
#include "tarnwel/service/Fields.h"

namespace tarnwel {

namespace {

// The length of the blank at the start of the text, 0 when there is none.
size_t blankAt(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  if (text.starts_with(kIdeographicSpace)) return kIdeographicSpace.size();
  if (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '\r')) return 1;
  return 0;
}

size_t blankBefore(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  if (text.ends_with(kIdeographicSpace)) return kIdeographicSpace.size();
  if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    return 1;
  return 0;
}

}  // namespace

TWLCollectionDescriptionViewController::TWLCollectionDescriptionViewController() {
  setModuleName("Collection");
  setTitleText("添加收款说明");
}

std::string TWLCollectionDescriptionViewController::trimmedReason(std::string_view text) {
  for (size_t n = blankAt(text); n > 0; n = blankAt(text)) text.remove_prefix(n);
  for (size_t n = blankBefore(text); n > 0; n = blankBefore(text)) text.remove_suffix(n);
  return std::string(text);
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

void TWLCollectionDescriptionViewController::saveDescription() {
  if (saving_ || !tvContent_) return;
  const std::string reason = trimmedReason(tvContent_->text());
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
  saving_ = interface().saveCustomerCollectionReason(fields, code);
}

void TWLCollectionDescriptionViewController::twlNetworkResponse(const XRURLResponse&, const std::string& purpose) {
  if (purpose != kAddCode && purpose != kUpdateCode) return;
  saving_ = false;
  hideWaitView();
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  if (auto delegate = delegate_.lock()) delegate->queryCollectionDescription();
  if (auto stack = navigationStack()) stack->pop(false);
}

}  // namespace tarnwel
