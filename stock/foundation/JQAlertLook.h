#pragma once
// The module's alerts share one look, set once when the module is configured; alerts made
// before that (or without a module context) are the plain alert.
#include "kit/ui/Alert.h"

#include <memory>
#include <optional>
#include <string>

namespace stock {

// The look every alert of the module takes from now on, for as long as the context lives.
void jqSetAlertStyle(kit::AlertStyle style);
std::optional<kit::AlertStyle> jqAlertStyle();
// An alert of the module, in the module's look once one is set.
std::shared_ptr<kit::Alert> jqAlert(std::string title, std::string message);

}  // namespace stock
