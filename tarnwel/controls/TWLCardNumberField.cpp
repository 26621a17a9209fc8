#include "tarnwel/controls/TWLCardNumberField.h"

#include "kit/ui/TipBubble.h"
#include "kit/ui/Window.h"

namespace tarnwel {

std::string cardNumberDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool cardNumberLengthValid(std::string_view text) {
  const size_t digits = cardNumberDigits(text).size();
  return digits >= 15 && digits <= 20;
}

std::optional<std::string> groupedCardNumber(std::string_view text, kit::TextRange range, std::string_view replacement) {
  const std::string typed = cardNumberDigits(replacement);
  for (char c : typed)
    if (c < '0' || c > '9') return std::nullopt;
  std::optional<std::string> changed = kit::replaceUtf16(text, range, typed);
  if (!changed) return std::nullopt;
  const std::string digits = cardNumberDigits(*changed);
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    grouped += digits[i];
    if (i % 4 == 3 && i + 1 < digits.size()) grouped += ' ';
  }
  if (grouped.size() > kTWLCardNumberMaxText) return std::nullopt;
  return grouped;
}

bool TWLCardNumberFieldDelegate::textFieldShouldChange(kit::TextField& field, kit::TextRange range,
                                                       const std::string& replacement) {
  std::optional<std::string> grouped = groupedCardNumber(field.text(), range, replacement);
  if (!grouped) return false;
  field.setText(*grouped);
  if (showsTip_) showTip(field);
  if (onChange) onChange(field);
  return false;
}

void TWLCardNumberFieldDelegate::textFieldDidEndEditing(kit::TextField& field) {
  dismissTip();
  if (onEndEditing) onEndEditing(field);
}

void TWLCardNumberFieldDelegate::showTip(kit::TextField& field) {
  dismissTip();
  if (field.text().empty()) return;
  tip_ = kit::TipBubble::make(field.text(), kit::Font::named("Arial-BoldMT", 28));
  // The enlarged number only shows what is typed: it takes no touch, so what lies under
  // it stays within reach. It goes when the field ends editing.
  tip_->setUserInteractionEnabled(false);
  // It sits on the side of the field with more room on the window: the number fields lie
  // just under the screen's top bar, and a bubble above one would lie over the bar's title.
  const kit::Rect at = field.convertTo(field.bounds(), nullptr);
  const double below = field.window() ? field.window()->bounds().maxY() - at.maxY() : 0;
  tip_->showFrom(field, below > at.minY() ? kit::TipBubble::Arrow::Up : kit::TipBubble::Arrow::Down);
}

void TWLCardNumberFieldDelegate::dismissTip() {
  if (tip_) tip_->dismiss();
  tip_.reset();
}

}  // namespace tarnwel
