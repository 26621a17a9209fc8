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

protected:
  void viewDidLoad() override;

private:
  std::function<void()> closeBlock_;
  std::shared_ptr<kit::Button> button_;
};

}  // namespace stock
