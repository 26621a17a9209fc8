#pragma once
// Card-number entry of the add-card screens: digits only, shown in groups of four
// separated by one space, at most 29 characters (24 digits); a keystroke or paste
// holding anything but digits and spaces is refused, and a change that would pass 29
// characters is dropped. The number used is the text without spaces; it must have 15
// to 20 digits (no check digit or bank prefix is tested). While the field holds a
// number, a tip bubble pointing at it shows the number large, unless its owner turns the
// tip off; it sits on the side of the field with more room, so never over the top bar.
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class TipBubble;
}  // namespace kit

namespace tarnwel {

inline constexpr const char* kTWLCardNumberLengthText = "卡号为15位到20位!";
inline constexpr size_t kTWLCardNumberMaxText = 29;

// The text without spaces.
std::string cardNumberDigits(std::string_view text);
// Whether the number (spaces ignored) has 15 to 20 digits.
bool cardNumberLengthValid(std::string_view text);
// The field's text after the edit, grouped by four; nothing when the edit is refused
// (a non-digit, a range outside the text) or the result passes 29 characters.
std::optional<std::string> groupedCardNumber(std::string_view text, kit::TextRange range, std::string_view replacement);

// The field's delegate: applies the rules, sets the grouped text itself and runs
// onChange after every accepted change; when editing ends the tip goes and
// onEndEditing runs.
class TWLCardNumberFieldDelegate final : public kit::TextFieldDelegate {
public:
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

  // Whether an accepted change shows the tip (it does unless turned off).
  void setShowsTip(bool shows) { showsTip_ = shows; }
  bool showsTip() const { return showsTip_; }

  // Shows the number below the field (a new bubble each time); none for an empty field.
  void showTip(kit::TextField& field);
  void dismissTip();
  const std::shared_ptr<kit::TipBubble>& tip() const { return tip_; }

  std::function<void(kit::TextField&)> onChange;
  std::function<void(kit::TextField&)> onEndEditing;

private:
  bool showsTip_ = true;
  std::shared_ptr<kit::TipBubble> tip_;
};

}  // namespace tarnwel
