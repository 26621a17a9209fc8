#include "stock/screen/JQScreenRoles.h"

#include "stock/account/JQUserAccount.h"
#include "stock/market/JQSearch.h"
#include "stock/trade/JQWfdSelector.h"

namespace stock {

void JQScreenRoles::presentStockSearch(kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
  JQSearchWireframe().presentInViewController(from, std::move(delegate));
}

void JQScreenRoles::installUserAccount(kit::Screen& from) {
  JQUserAccountDependencies().installUserAccountControlerFormView(from);
}

void JQScreenRoles::pushWfdSelectorWithStock(const JQStock& stock, kit::NavigationStack& navigation) {
  JQWfdSelectorWireframe().pushWfdSelectorWithStock(stock, navigation);
}

}  // namespace stock
