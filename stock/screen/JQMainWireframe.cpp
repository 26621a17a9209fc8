/*
 * Turns the identifiers a subclass supplies into a screen that is ready to show. Installing goes
 * through the same path as making, so the stack receives a screen only after its delegate, title
 * and module roles are set.
 */
#include "stock/screen/JQMainWireframe.h"

#include "kit/ui/NavigationStack.h"
#include "stock/screen/JQMainViewController.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {

std::shared_ptr<JQMainViewController> JQMainWireframe::installAsRootViewControllerOfNavigationController(
    kit::NavigationStack& navigation, std::weak_ptr<JQMainViewControllerDelegate> delegate, const std::string& title) {
  auto screen = makeWiredScreen(std::move(delegate), title);
  if (!screen) return nullptr;
  navigation.setScreens({screen}, false);
  return screen;
}

std::shared_ptr<JQMainViewController> JQMainWireframe::makeWiredScreen(
    std::weak_ptr<JQMainViewControllerDelegate> delegate, const std::string& title) {
  // The cast also gives null when the loaded screen is of another type, so both cases end at the
  // check below.
  auto screen = std::dynamic_pointer_cast<JQMainViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(viewControllerId(), storyboardName(),
                                                                     resourceBundleName()));
  if (!screen) return nullptr;
  screen->setDelegate(std::move(delegate));
  screen->setTitle(title);
  configureDependenciesForViewController(screen);
  return screen;
}

}  // namespace stock
