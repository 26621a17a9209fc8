#pragma once
// The screens a screen base or an area opens in another area, reached by what they do
// rather than by their types: the tab screens' search and account buttons, and the buy
// of a stock the market screens offer. So no screen base includes an area, and the
// market includes nothing of the trade area (the trade area stands on the market and
// opens the stock detail directly). The roles are function objects at this floor; the
// one place that knows the screens' types, the shell, fills them when the module starts
// (installModuleScreens), as it fills the interface catalogue below. A new such screen
// gets a role here and a line there.
#include <functional>
#include <memory>

namespace kit {
class NavigationStack;
class Screen;
}  // namespace kit

namespace stock {

struct JQStock;
class JQStockSearchViewControllerDelegate;

class JQScreenRoles final {
public:
  struct Roles {
    std::function<void(kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate)> stockSearch;
    std::function<void(kit::Screen& from)> userAccount;
    std::function<void(const JQStock& stock, kit::NavigationStack& navigation)> wfdSelector;
  };

  JQScreenRoles() = delete;
  // The roles from now on (the shell's, at the module's start).
  static void install(Roles roles);

  // The search screen presented over the screen given in a navigation stack of its
  // own, its way back to the delegate; nothing when it cannot be made.
  static void presentStockSearch(kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate);
  // The member's profile pushed on the screen's stack.
  static void installUserAccount(kit::Screen& from);
  // The scheme selector (the buy) for the stock pushed on the stack; nothing when it
  // cannot be loaded.
  static void pushWfdSelectorWithStock(const JQStock& stock, kit::NavigationStack& navigation);
};

}  // namespace stock
