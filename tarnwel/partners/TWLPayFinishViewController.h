#pragma once
// The partner-shop payment-finished screens: a picture, "恭喜你交易成功，" and
// "随心支付，享受移动生活！" on two lines, and one button, "支付完成". On
// TWLPayFinishViewController (after a farm-produce payment) the button returns to the
// farm-produce shop and reloads its products; on TWLPayCommitViewController (which no
// screen opens) it opens a new movie-ticket shop. Neither sends a request; both keep
// the base's back button.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

// What both screens show; nextStep() is the button's action.
class TWLPayFinishedScreen : public TWLBaseViewController {
public:
  TWLPayFinishedScreen();

  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }
  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

  virtual void nextStep() = 0;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::shared_ptr<kit::Button> nextStepButton_;
  std::shared_ptr<kit::Label> messageLabel_;
  std::optional<bool> openedAnimated_;
};

class TWLPayFinishViewController final : public TWLPayFinishedScreen {
public:
  TWLPayFinishViewController() = default;
  // Reloads the lowest farm-produce shop in the stack and pops to it without
  // animation; nothing when the stack holds none.
  void nextStep() override;
};

}  // namespace tarnwel
