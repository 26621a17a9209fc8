#pragma once
// The stock fixture with a user interface: a phone screen of scale 2 and the
// application's resource bundles.
#include "StockFixture.h"
#include "kit/ui/UiContext.h"

namespace stock::testing {

class StockUiTest : public StockTest {
protected:
  kit::UiContext ui;
};

}  // namespace stock::testing
