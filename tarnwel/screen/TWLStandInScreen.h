#pragma once
// A screen of another area that is not built yet, standing in under its own class
// name so that the screens opening it can be built and tried: it shows its title in
// the top bar and records how it was opened. Each is replaced by the real screen.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <optional>
#include <string>

namespace tarnwel {

template <class Base = TWLBaseViewController>
class TWLStandInScreen : public Base {
public:
  TWLStandInScreen(std::string moduleName, std::string titleText) {
    this->setModuleName(std::move(moduleName));
    this->setTitleText(std::move(titleText));
  }

  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

protected:
  void viewWillAppear(bool animated) override {
    Base::viewWillAppear(animated);
    if (!openedAnimated_) openedAnimated_ = animated;
  }

private:
  std::optional<bool> openedAnimated_;
};

}  // namespace tarnwel
