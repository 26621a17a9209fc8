#pragma once
// The PIN pad of readers without a keypad: a panel with the title, the amount to pay,
// a field of six places that fill with dots as digits are typed on the phone's number
// pad, and the buttons "取消" and "确认" ("确认" only once six digits are in). The
// digits go into a hidden secure field that takes the keyboard while the pad shows.
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLPasswordPadView final : public kit::View, public kit::TextFieldDelegate {
public:
  static constexpr const char* kTitle = "请输入银行卡密码";
  static constexpr std::size_t kPinLength = 6;

  // With an amount (fen) the pad shows "您本次支付的金额为￥N.NN" under its title.
  explicit TWLPasswordPadView(std::optional<int64_t> amountFen);
  static std::shared_ptr<TWLPasswordPadView> make(std::optional<int64_t> amountFen);

  // The amount line for an amount in fen.
  static std::string amountText(int64_t fen);

  // "确认" with the six digits, "取消".
  std::function<void(const std::string& pin)> onConfirm;
  std::function<void()> onCancel;

  // Opens the number pad (the hidden field becomes first responder); closes it.
  void beginEntry();
  void endEntry();

  const std::shared_ptr<kit::TextField>& passwordTextField() const { return passwordTextField_; }
  const std::shared_ptr<kit::ImageView>& passwordImageView() const { return passwordImageView_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }
  // The dots shown, one per digit typed.
  std::size_t dotCount() const { return dots_.size(); }
  const std::vector<std::shared_ptr<kit::ImageView>>& dots() const { return dots_; }

  // Digits only, six at most; a deletion takes the last dot away.
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;

private:
  void showDots(std::size_t count);

  std::shared_ptr<kit::TextField> passwordTextField_;
  std::shared_ptr<kit::ImageView> passwordImageView_;
  std::shared_ptr<kit::Button> confirmButton_;
  std::shared_ptr<kit::Button> cancelButton_;
  std::vector<std::shared_ptr<kit::ImageView>> dots_;
};

}  // namespace tarnwel
