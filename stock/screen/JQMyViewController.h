#pragma once
// The base of the screens pushed inside the module (order detail, records, account,
// bank card...): a back button at the left that runs the close block when one is set
// and pops the screen otherwise.
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"

#include <functional>
#include <memory>

namespace stock {

// The status bar and the navigation bar over a pushed screen: its content starts below.
inline constexpr double kJQTopBarsHeight = 64;

class JQMyViewController : public kit::Screen {
public:
  JQMyViewController() = default;

  const std::function<void()>& closeBlock() const { return closeBlock_; }
  void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
  // The back button, made when the view loads.
  const std::shared_ptr<kit::Button>& button() const { return button_; }
  void clickGoBack();
  // The right bar button of the screens that show one (the quote screens), or nothing.
  const std::shared_ptr<kit::Button>& rightButton() const { return rightButton_; }

protected:
  void viewDidLoad() override;
  // Puts the refresh picture at the right of the bar: a 44 x 44 button, its picture
  // aligned right. It carries no action of its own; these screens reload by themselves.
  void addRefreshBarItem();

private:
  std::function<void()> closeBlock_;
  std::shared_ptr<kit::Button> button_;
  std::shared_ptr<kit::Button> rightButton_;
};

}  // namespace stock
