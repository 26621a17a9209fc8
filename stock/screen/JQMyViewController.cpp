/*
 * Puts a back button on a pushed screen and routes its tap to the close block or a pop.
 */
#include "stock/screen/JQMyViewController.h"

#include "kit/ui/NavigationStack.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {

void JQMyViewController::viewDidLoad() {
  button_ = kit::Button::make({0, 0, 44, 44});
  button_->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  button_->setImage(BundleResourceLoader::shareInstance().imageRefNamed("back", "png", kMarketStocksResources));
  // The screen owns the button, so a strong capture here would be a cycle.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  button_->onTap = [weak](kit::Button&) {
    if (auto screen = std::static_pointer_cast<JQMyViewController>(weak.lock())) screen->clickGoBack();
  };
  navigationItem().leftItems = {kit::BarItem::custom(button_)};
}

void JQMyViewController::clickGoBack() {
  if (closeBlock_) {
    closeBlock_();
    return;
  }
  // A pop takes whatever is on top, so a late tap must not remove another screen.
  if (auto stack = navigationStack(); stack && stack->topScreen().get() == this) stack->pop(true);
}

}  // namespace stock
