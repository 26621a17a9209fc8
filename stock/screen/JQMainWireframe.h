#pragma once
// The base of the wireframes whose screen becomes the root of a navigation stack: the
// four tab modules. A subclass names its screen and wires the module's roles; the base
// loads the screen from the storyboard and installs it.
#include <memory>
#include <string>

namespace kit {
class NavigationStack;
}

namespace stock {

class JQMainViewController;
class JQMainViewControllerDelegate;

class JQMainWireframe {
public:
  virtual ~JQMainWireframe() = default;

  // Loads the screen, gives it the delegate and the title, wires the module and makes
  // the screen the whole stack; nothing (and the stack untouched) when the screen
  // cannot be loaded.
  std::shared_ptr<JQMainViewController> installAsRootViewControllerOfNavigationController(
      kit::NavigationStack& navigation, std::weak_ptr<JQMainViewControllerDelegate> delegate,
      const std::string& title);

  // Loads the screen, gives it the delegate and the title and wires the module; nothing
  // when the screen cannot be loaded. Where it goes is the caller's.
  std::shared_ptr<JQMainViewController> makeWiredScreen(std::weak_ptr<JQMainViewControllerDelegate> delegate,
                                                        const std::string& title);

  // The storyboard identifier of the module's screen (its class name); none here.
  virtual std::string viewControllerId() const { return {}; }
  virtual std::string storyboardName() const { return "JQSelectStockViewController"; }
  virtual std::string resourceBundleName() const { return "Market_Stocks_Resources"; }
  // Builds the module's other roles around the loaded screen.
  virtual void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>&) {}
};

}  // namespace stock
