/*
 * Finds the home screen through the registry's tab stacks and hands it the page choice, giving up
 * quietly at the first missing link.
 */
#include "tarnwel/screen/TWLHomeMainPage.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"

namespace tarnwel {

void twlSetRootMainPage(bool mainPage) {
  if (!TWLScreenRegistry::exists()) return;
  TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks();
  if (!tabs) return;
  const auto& root = tabs->mainNavigationController();
  // Calling front() on an empty list is undefined, so emptiness is ruled out first.
  if (!root || root->screens().empty()) return;
  if (auto* home = dynamic_cast<TWLHomeMainPage*>(root->screens().front().get())) home->setMainPage(mainPage);
}

}  // namespace tarnwel
