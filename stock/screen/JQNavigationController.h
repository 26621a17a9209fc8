#pragma once
// The module's navigation stack: the swipe back works on every screen but the root.
#include "kit/ui/NavigationStack.h"

namespace stock {

class JQNavigationController : public kit::NavigationStack, public kit::NavigationDelegate {
public:
  JQNavigationController() = default;

  // No swipe back from the root screen.
  bool navigationShouldBeginSwipeBack(kit::NavigationStack& stack) override { return stack.screens().size() != 1; }

protected:
  void viewDidLoad() override { setDelegate(weakAs<kit::NavigationDelegate>()); }
};

}  // namespace stock
