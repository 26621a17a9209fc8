#pragma once
// Stand-ins for the entry into the account screens until they are built: the account
// button of every tab screen pushes the user profile screen, loaded from the bundle
// "JQUserAccountResources", onto that screen's navigation stack.
#include "stock/shell/JQMyViewController.h"

#include <nlohmann/json.hpp>

namespace stock {

class JQUserProfileController final : public JQMyViewController {
public:
  explicit JQUserProfileController(const nlohmann::json& = {}) {}
};

class JQUserAccountDependencies final {
public:
  // Pushes the profile screen, animated, when the screen's stack holds any screen.
  void installUserAccountControlerFormView(kit::Screen& from);
};

}  // namespace stock
