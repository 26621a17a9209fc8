#pragma once
// The module root presented over a host screen on the main window, against the scripted
// partner API.
#include "StockUiFixture.h"
#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Window.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQUser.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/shell/JQMainSlotController.h"

namespace stock::testing {

class ModuleTest : public StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    // The stock selection tab lays its one-time guide over the module; tests that do
    // not look at it have it seen already.
    if (!showGuide) {
      auto user = JQUser::currentUser();
      defaults().setBool(JQSelectStockPresenter::guideKey(user ? user->memberId : 0), true);
    }
    ui.window()->setRootScreen(host);
    host->present(slot, false);
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }

  std::shared_ptr<JQMainViewController> top() const {
    return std::dynamic_pointer_cast<JQMainViewController>(slot->topScreen());
  }
  // Taps the view as a finger does, then lets the main queue and the clock settle.
  void tap(const kit::View& view) {
    ASSERT_TRUE(ui.window()->tap(view));
    runtime.advance(std::chrono::seconds(1));
  }
  kit::Defaults& defaults() { return runtime.defaults(); }

  bool showGuide = false;
  std::shared_ptr<kit::Screen> host = std::make_shared<kit::Screen>();
  std::shared_ptr<JQMainSlotController> slot = std::make_shared<JQMainSlotController>();
};

}  // namespace stock::testing
