#pragma once
// One application with its screens for a screen test: the TestApp (virtual clock,
// scripted payment service, recorded alerts), the device services, the user interface
// on a phone profile, the application's screens installed, and a driver over the key
// window. launch() starts the shell and lets the launch picture go.
#include "kit/device/DeviceServices.h"
#include "kit/testing/Driver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/shell/TWLScreens.h"

#include "TestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnwel::testing {

struct ScreenAppOptions {
  TestAppOptions app{};
  kit::ScreenProfile profile = kit::ScreenProfile::phone568();
  // False: the home, the login and the tab roots are left out (the test registers its
  // own); the screens areas open in other areas are installed either way, as in the
  // application.
  bool installScreens = true;
};

class ScreenApp {
public:
  explicit ScreenApp(ScreenAppOptions options = {}) : app(options.app), ui(options.profile) {
    tarnwel::installScreens(screens());
    if (!options.installScreens)
      for (TWLScreenId entry : {TWLScreenId::Home, TWLScreenId::Login, TWLScreenId::TabRoot}) screens().remove(entry);
  }

  // Starts the shell and waits out the launch picture.
  bool launch() {
    if (!delegate().didFinishLaunchingWithOptions()) return false;
    advance(kTWLLaunchHoldSeconds + 0.1);
    return true;
  }

  TWLAppDelegate& delegate() { return app.context->appDelegate(); }
  TWLScreenRegistry& screens() { return app.context->screens(); }
  kit::NavigationStack& stack() { return *delegate().mainNavigationController(); }
  std::shared_ptr<kit::Screen> top() { return stack().topScreen(); }
  template <class T>
  std::shared_ptr<T> topAs() {
    return std::dynamic_pointer_cast<T>(top());
  }

  // Moves the virtual clock (timers, animations) and runs what is due.
  void advance(double seconds) {
    app.runtime.advance(kit::seconds(seconds));
    app.drain();
  }
  // Lets replies arrive and pushes and pops end.
  void settle() { advance(1); }

  TestApp app;
  kit::DeviceServices device;
  kit::UiContext ui;
  kit::Driver driver;
};

// A confirmation sheet as the logout and delete sheets draw it: its title, "确定" a plain
// button, then "取消" the cancel button drawn in the destructive style.
inline void expectConfirmationSheet(const kit::ActionSheet& sheet, const std::string& title) {
  EXPECT_EQ(sheet.title(), title);
  EXPECT_EQ(sheet.buttonTitle(0), "确定");
  EXPECT_EQ(sheet.buttonStyle(0), kit::DialogButtonStyle::Default);
  EXPECT_EQ(sheet.buttonTitle(1), "取消");
  EXPECT_EQ(sheet.cancelButtonIndex(), 1);
  EXPECT_EQ(sheet.destructiveButtonIndex(), 1);
}

}  // namespace tarnwel::testing
