/*
 * Turns role ids into pushes, searches and pops on a navigation stack. The header's role templates
 * end here: a made screen, possibly null, goes to pushScreen, and a search by role goes through
 * firstOnStack to plays, which tests the screen's type. Service pages take the same way after a
 * tag lookup. The constructor claims the slot that current() and exists() read; the destructor
 * releases it.
 */
#include "tarnwel/screen/TWLScreenRegistry.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/service/CurrentInstance.h"

namespace tarnwel {

namespace {
using RegistrySlot = CurrentInstance<TWLScreenRegistry>;
constexpr const char* kRegistryFamily = "TWLScreenRegistry";
}  // namespace

TWLScreenRegistry::TWLScreenRegistry() { RegistrySlot::claim(this, kRegistryFamily); }

TWLScreenRegistry::~TWLScreenRegistry() { RegistrySlot::release(); }

TWLScreenRegistry& TWLScreenRegistry::current() { return RegistrySlot::get(kRegistryFamily); }

bool TWLScreenRegistry::exists() { return RegistrySlot::exists(); }

bool TWLScreenRegistry::pushScreen(kit::NavigationStack& stack, std::shared_ptr<kit::Screen> screen, bool animated) {
  // make() gives null for a role without a factory, so the stack stays untouched.
  if (!screen) return false;
  stack.push(std::move(screen), animated);
  return true;
}

bool TWLScreenRegistry::plays(const kit::Screen* screen, TWLScreenId id) const {
  const Entry& entry = entries_[index(id)];
  // The test is empty for an unregistered role and for a factory returning plain kit::Screen.
  return screen && entry.plays && entry.plays(*screen);
}

std::shared_ptr<kit::Screen> TWLScreenRegistry::firstOnStack(const kit::NavigationStack& stack, TWLScreenId id) const {
  for (const auto& screen : stack.screens())
    if (plays(screen.get(), id)) return screen;
  return nullptr;
}

void TWLScreenRegistry::popToFirst(kit::NavigationStack& stack, TWLScreenId id) const {
  if (auto target = firstOnStack(stack, id)) stack.popTo(*target, false);
}

void TWLScreenRegistry::addServicePage(int tag, TWLScreenRole<> role, bool animated) {
  // A tag added twice keeps the later role and animation.
  servicePages_[tag] = {role, animated};
}

bool TWLScreenRegistry::openServicePage(kit::NavigationStack& stack, int tag) const {
  auto it = servicePages_.find(tag);
  return it != servicePages_.end() && open(stack, it->second.animated, it->second.role);
}

// Declared beside the home screens' interface; the application's navigation stack is
// known through the registry.
void twlSetRootMainPage(bool mainPage) {
  // Registry, tab stacks or root screen may each be absent; the flag is then dropped, not kept for
  // later.
  if (!TWLScreenRegistry::exists()) return;
  TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks();
  if (!tabs) return;
  const auto& root = tabs->mainNavigationController();
  if (!root || root->screens().empty()) return;
  if (auto* home = dynamic_cast<TWLHomeMainPage*>(root->screens().front().get())) home->setMainPage(mainPage);
}

}  // namespace tarnwel
