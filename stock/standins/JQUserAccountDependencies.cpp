/*
 * Loads the user profile screen and pushes it onto the given screen's stack; without a stack that
 * already holds a screen, or when loading yields nothing, nothing happens.
 */
#include "stock/standins/JQUserAccountDependencies.h"

#include "kit/ui/NavigationStack.h"
#include "stock/shell/BundleResourceLoader.h"

namespace stock {

void JQUserAccountDependencies::installUserAccountControlerFormView(kit::Screen& from) {
  auto stack = from.navigationStack();
  if (!stack || stack->screens().empty()) return;
  auto profile = BundleResourceLoader::shareInstance().loadViewControllerWithId(
      "JQUserProfileController", "JQUserProfileController", kUserAccountResources);
  if (profile) stack->push(profile, true);
}

}  // namespace stock
