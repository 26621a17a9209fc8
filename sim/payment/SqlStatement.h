#pragma once
// The payment store's statements are the simulators' shared ones.
#include "sim/SqlStatement.h"

namespace sim::payment {

using sim::Statement;

}  // namespace sim::payment
