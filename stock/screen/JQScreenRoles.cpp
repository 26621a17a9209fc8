#include "stock/screen/JQScreenRoles.h"

#include "kit/core/Log.h"

#include <mutex>
#include <utility>

namespace stock {

namespace {

// The roles hold no state of a run, only the ways to the screens: the same for every
// run of the module in the process.
JQScreenRoles::Roles& roles() {
  static JQScreenRoles::Roles installed;
  return installed;
}

// A role asked for before the shell filled it: said in the log, nothing opens.
void missing(const char* role) { kit::logError("stock", std::string("no screen is installed for ") + role); }

}  // namespace

void JQScreenRoles::install(Roles installed) { roles() = std::move(installed); }

void JQScreenRoles::presentStockSearch(kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
  if (!roles().stockSearch) return missing("the stock search");
  roles().stockSearch(from, std::move(delegate));
}

void JQScreenRoles::installUserAccount(kit::Screen& from) {
  if (!roles().userAccount) return missing("the user account");
  roles().userAccount(from);
}

void JQScreenRoles::pushWfdSelectorWithStock(const JQStock& stock, kit::NavigationStack& navigation) {
  if (!roles().wfdSelector) return missing("the scheme selector");
  roles().wfdSelector(stock, navigation);
}

}  // namespace stock
