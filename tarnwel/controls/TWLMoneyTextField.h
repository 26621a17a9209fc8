#pragma once
// The amount field: the user types yuan on the decimal pad, the field shows them
// behind the full-width yen sign "￥" with two decimals once editing ends, and
// money() gives the amount in fen. Its own delegate (TWLMoneyTextFieldDelegate)
// holds the edit rules: at most 6 integer digits before a point, single characters
// only (no pasting), at most 9 characters, only digits, the point and "￥"; the end
// of editing cuts the decimals to two. The field keeps that delegate: a delegate set
// by a screen is replaced at the next layout pass.
#include "kit/ui/TextField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwel {

// The full-width yen sign U+FFE5.
inline constexpr std::string_view kTWLYuanSign = "\xEF\xBF\xA5";

class TWLMoneyTextFieldDelegate final : public kit::TextFieldDelegate {
public:
  // A field showing no whole fen (￥0.00, empty) starts empty; any other keeps its text.
  void textFieldDidBeginEditing(kit::TextField& field) override;
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  // The text becomes "￥" and the amount with two decimals (cut, not rounded).
  void textFieldDidEndEditing(kit::TextField& field) override;
};

class TWLMoneyTextField final : public kit::TextField {
public:
  explicit TWLMoneyTextField(kit::Rect frame = {});
  static std::shared_ptr<TWLMoneyTextField> make(kit::Rect frame = {}) {
    return std::make_shared<TWLMoneyTextField>(frame);
  }

  // The amount in fen: the text without "￥" read as a decimal number (up to the
  // first character that does not belong to one), decimals beyond the second cut.
  // Read exactly, never through binary floating point.
  int64_t money() const;
  // The amount in thousandths of a yuan, read the same way with decimals beyond the
  // third cut: what a limit check compares, so that 5000.001 is over 5000.00.
  int64_t thousandthsOfYuan() const;

  const std::shared_ptr<TWLMoneyTextFieldDelegate>& moneyTextFieldDelegate() const { return moneyDelegate_; }

  void layoutSubviews() override;

private:
  void installDelegate();

  std::shared_ptr<TWLMoneyTextFieldDelegate> moneyDelegate_ = std::make_shared<TWLMoneyTextFieldDelegate>();
};

}  // namespace tarnwel
