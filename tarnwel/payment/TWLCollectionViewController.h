#pragma once
// Face-to-face collection, first step: the merchant types the amount on a cash-register
// keypad (digits enter at the right, two decimals always shown) and goes on to the
// collection details. The top bar's right icon slides a help page in from the right:
// the screen shrinks and moves aside, and a tap on it slides it back.
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class View;
class WebView;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

// The smallest amount that may be collected, in yuan.
inline constexpr double kTWLMinCollectionPrice = 1.0;

class TWLCollectionViewController final : public TWLBottomMenuBaseViewController {
public:
  // Key tags: the digits are their own tags.
  static constexpr int kKeyClear = 10;
  static constexpr int kKeyDelete = 12;
  // The longest amount text that still takes a digit is one shorter than this.
  static constexpr size_t kAmountMaxLength = 9;
  // The help page's id among the server's help pages.
  static constexpr const char* kHelpPageId = "shouKuan.info";

  TWLCollectionViewController();

  // Set by the opener and passed on; 2 hides the bottom menu.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int type) { paySuccessfulType_ = type; }

  // The amount as shown ("0.00" at start) and in fen.
  std::string amountText() const;
  int64_t amountFen() const { return amountFen_; }

  // What a key does when released over it (the key's tag).
  void applyKey(int tag);
  // The collect button's action: on to the collection details.
  void nextStep();
  // Opens the help page, or closes it when open.
  void rightMenuClicked() override;
  // The cover over the shrunken screen was tapped: the help page closes.
  void coverViewClicked();
  bool isNoticeOpen() const { return helpPanel_.isOpen(); }

  const std::shared_ptr<kit::Label>& amountLabel() const { return amountLabel_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  // The twelve keys, in reading order (1 2 3 / 4 5 6 / 7 8 9 / C 0 delete).
  const std::array<std::shared_ptr<kit::Button>, 12>& keys() const { return keys_; }
  const std::shared_ptr<kit::WebView>& webView() const { return helpPanel_.webView(); }
  const std::shared_ptr<kit::View>& coverView() const { return helpPanel_.coverView(); }

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void buildKeypad(double amountBottom);
  void showAmount();
  // Grey while the amount is zero, purple otherwise.
  void updateNextStepBackground();

  int paySuccessfulType_ = 0;
  int64_t amountFen_ = 0;
  std::shared_ptr<kit::Label> amountLabel_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::array<std::shared_ptr<kit::Button>, 12> keys_{};
  TWLHelpSidePanel helpPanel_;
};

}  // namespace tarnwel
