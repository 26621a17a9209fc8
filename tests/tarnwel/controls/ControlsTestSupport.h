#pragma once
// What the controls' tests share: a Runtime on the virtual clock with the
// application's resources, the user interface on a 568-point phone (or another
// profile), and the device services.
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

#include <filesystem>
#include <memory>

namespace tarnwel::testing {

inline std::filesystem::path resourceFolder() { return std::filesystem::path(TARNWEL_SOURCE_DIR) / "resources"; }

struct ControlsWorld {
  explicit ControlsWorld(kit::ScreenProfile profile = kit::ScreenProfile::phone568())
      : runtime({.resources = resourceFolder()}), ui(std::move(profile)) {}

  kit::Window& window() { return *ui.window(); }
  void advance(double seconds) { runtime.advance(kit::seconds(seconds)); }

  kit::Runtime runtime;
  kit::UiContext ui;
  kit::DeviceServices device;
};

}  // namespace tarnwel::testing
