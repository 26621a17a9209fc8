#include "stock/screen/JQScreenRoles.h"

#include "kit/core/Log.h"

#include <string>
#include <utility>

namespace stock {

namespace {

// The roles hold no state of a run, only the ways to the screens: the same for every
// run of the module in the process.
JQScreenRoles::Roles& installedRoles() {
  static JQScreenRoles::Roles installed;
  return installed;
}

// A role asked for before the shell filled it: said in the log, nothing opens.
void roleMissing(const char* role) { kit::logError("stock", std::string("no screen is installed for ") + role); }

}  // namespace

void JQScreenRoles::install(Roles installed) { installedRoles() = std::move(installed); }

void JQScreenRoles::presentStockSearch(kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
  if (!installedRoles().stockSearch) return roleMissing("the stock search");
  installedRoles().stockSearch(from, std::move(delegate));
}

void JQScreenRoles::installUserAccount(kit::Screen& from) {
  if (!installedRoles().userAccount) return roleMissing("the user account");
  installedRoles().userAccount(from);
}

void JQScreenRoles::pushWfdSelectorWithStock(const JQStock& stock, kit::NavigationStack& navigation) {
  if (!installedRoles().wfdSelector) return roleMissing("the scheme selector");
  installedRoles().wfdSelector(stock, navigation);
}

}  // namespace stock
