#pragma once
// The screens a screen base or an area opens in another area, reached by what they do
// rather than by their types: the tab screens' search and account buttons, and the buy
// of a stock the market screens offer. So no screen base includes an area, and the
// market includes nothing of the trade area (the trade area stands on the market and
// opens the stock detail directly). The one place that knows the screens' types is the
// shell (JQScreenRoles.cpp), as JQInterfaceCatalogue.cpp is for the classes the
// resources name; a new such screen gets a line here and one there.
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
  JQScreenRoles() = delete;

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
