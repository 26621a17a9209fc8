#pragma once
// Partner replies are read with the application's one tolerant reader of JSON values.
#include "kit/core/JsonValue.h"

namespace stock {
namespace jqvalue = kit::jsonvalue;
}  // namespace stock
