#include "tarnwel/controls/TWLMoneyTextField.h"

#include "tarnwel/service/TextNumbers.h"

#include "kit/core/Text.h"

#include <limits>

namespace tarnwel {

namespace {

std::string withoutYuanSign(std::string_view text) { return withoutEvery(text, kTWLYuanSign); }

// Yuan text to fen, read the way a number is read from the front of a text: blanks
// skipped, an optional sign, digits, an optional point and digits; reading stops at
// the first character that does not fit, and decimals beyond the second are cut.
// No number gives 0. Amounts beyond the 64-bit range stop at its ends.
int64_t yuanTextToFen(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 100 - 1;
  int64_t yuan = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (yuan > (kLimit - 9) / 10) saturated = true;
    if (!saturated) yuan = yuan * 10 + (text[i] - '0');
  }
  int64_t fen = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (int place = 0; place < 2 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++place, ++i)
      fen += (text[i] - '0') * (place == 0 ? 10 : 1);
  }
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  int64_t total = yuan * 100 + fen;
  return negative ? -total : total;
}

// "￥" and the amount in yuan with two decimals.
std::string yuanText(int64_t fen) {
  std::string out(kTWLYuanSign);
  uint64_t magnitude = fen < 0 ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  if (fen < 0) out += '-';
  out += std::to_string(magnitude / 100);
  out += '.';
  out += static_cast<char>('0' + magnitude % 100 / 10);
  out += static_cast<char>('0' + magnitude % 10);
  return out;
}

// The first `count` characters of UTF-8 text.
std::string_view leadingCharacters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

bool onlyAmountCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kTWLYuanSign.size()) == kTWLYuanSign) {
      i += kTWLYuanSign.size();
    } else if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void TWLMoneyTextFieldDelegate::textFieldDidBeginEditing(kit::TextField& field) {
  if (yuanTextToFen(withoutYuanSign(field.text())) == 0) field.setText("");
}

bool TWLMoneyTextFieldDelegate::textFieldShouldChange(kit::TextField& field, kit::TextRange,
                                                      const std::string& replacement) {
  if (replacement.empty()) return true;  // deleting is always allowed
  const std::string& text = field.text();
  // Without a point, at most six integer digits.
  if (replacement != "." && text.find('.') == std::string::npos && kit::utf16Length(text) > 5) return false;
  // One character at a time: pasting is refused.
  if (kit::utf16Length(replacement) > 1) return false;
  if (kit::utf16Length(withoutYuanSign(text)) > 8) return false;
  return onlyAmountCharacters(replacement);
}

void TWLMoneyTextFieldDelegate::textFieldDidEndEditing(kit::TextField& field) {
  std::string text = field.text();
  // More than two decimals: cut to two (anything after a second point goes too).
  if (size_t point = text.find('.'); point != std::string::npos) {
    std::string_view first = std::string_view(text).substr(0, point);
    std::string_view rest = std::string_view(text).substr(point + 1);
    std::string_view second = rest.substr(0, rest.find('.'));
    if (kit::utf16Length(second) > 2) text = std::string(first) + "." + std::string(leadingCharacters(second, 2));
  }
  field.setText(yuanText(yuanTextToFen(withoutYuanSign(text))));
}

TWLMoneyTextField::TWLMoneyTextField(kit::Rect frame) : kit::TextField(frame) { installDelegate(); }

void TWLMoneyTextField::installDelegate() {
  setKeyboardKind(kit::KeyboardKind::DecimalPad);
  setDelegate(moneyDelegate_);
}

void TWLMoneyTextField::layoutSubviews() {
  installDelegate();
  kit::TextField::layoutSubviews();
}

int64_t TWLMoneyTextField::money() const { return yuanTextToFen(withoutYuanSign(text())); }

int64_t TWLMoneyTextField::thousandthsOfYuan() const {
  return readDecimal(withoutYuanSign(text()), 3, ExtraDigits::Truncate).value;
}

}  // namespace tarnwel
