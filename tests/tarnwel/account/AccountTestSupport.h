#pragma once
// What the registration, retrieval and password-change tests share: an application
// with a plain home screen at the root of its navigation stack, a fake login screen
// registered in place of the real one (it records how it was opened), and small
// readers of what the user sees.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/AppContext.h"
#include "tarnwel/account/TWLAccountSupport.h"
#include "tarnwel/main/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarnwel::accounttest {

using testing::Answer;
using testing::ScreenApp;
using testing::ScreenAppOptions;
using testing::ScriptedService;
using testing::ShownAlert;

class HomeScreen final : public TWLBaseViewController {
public:
  HomeScreen() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

class FakeLogin final : public TWLBaseViewController, public TWLLoginScreenRole {
public:
  FakeLogin() {
    setModuleName("login");
    setTitleText("登录");
  }
  void setDelegate(std::weak_ptr<TWLInterfaceViewController> d) override {
    delegate_ = std::move(d);
    delegateSet = true;
  }
  std::shared_ptr<TWLInterfaceViewController> delegate() const override { return delegate_.lock(); }
  void setLoginPageId(int id) override { pageId = id; }

  int pageId = 0;
  bool delegateSet = false;

private:
  std::weak_ptr<TWLInterfaceViewController> delegate_;
};

inline ScreenAppOptions accountAppOptions(kit::ScreenProfile profile) {
  ScreenAppOptions o;
  o.profile = std::move(profile);
  o.installScreens = false;
  return o;
}

class AccountApp {
public:
  explicit AccountApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568())
      : app(accountAppOptions(std::move(profile))) {
    app.app.context->registerLoginScreen([] { return std::make_shared<FakeLogin>(); });
    stack = kit::NavigationStack::make(home);
    app.ui.window()->setRootScreen(stack);
    flush();
  }

  // Pushes a new screen of the type, without animation, and shows it.
  template <class T>
  std::shared_ptr<T> open() {
    auto screen = std::make_shared<T>();
    stack->push(screen, false);
    flush();
    return screen;
  }
  template <class T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(stack->topScreen());
  }

  // Runs what is due now (replies, pushes) without moving the clock.
  void flush() { app.advance(0); }
  void advance(double seconds) { app.advance(seconds); }

  void signIn(const std::string& mobileNo) {
    TWLTool::userInfo(Dictionary{{"mobileNo", mobileNo}, {"userName", mobileNo}, {"customerId", "C1"}, {"token", "T7"}});
    TWLTool::hasLogin(true);
  }
  void goOffline() { app.app.network->setStatus(kit::ReachabilityStatus::None); }

  kit::Driver& driver() { return app.driver; }
  ScriptedService& service() { return *app.app.service; }
  std::vector<ShownAlert>& alerts() { return app.app.alerts->shown; }

  ScreenApp app;
  std::shared_ptr<HomeScreen> home = std::make_shared<HomeScreen>();
  std::shared_ptr<kit::NavigationStack> stack;
};

// The colour a button's background shows in a state (its one-colour picture).
inline kit::Pixel backgroundOf(const kit::Button& button, kit::ControlState state = kit::ControlState::Normal) {
  const kit::ImageRef ref = button.backgroundImage(state);
  if (!ref.image || ref.image->pixels().empty()) return {};
  return ref.image->pixel(0, 0);
}
inline kit::Pixel pixelOf(kit::Color color) { return kit::Pixel::from(color); }

inline const kit::Pixel kPurple = kit::Pixel::from(kit::Color::rgb(144, 100, 207));
inline const kit::Pixel kPurplePressed = kit::Pixel::from(kit::Color::rgb(131, 88, 193));
inline const kit::Pixel kGreyPixel = kit::Pixel::from(kit::Color::white(0.5));

// True when the text is one RSA block of 256 lower-case hexadecimal digits.
inline bool isCipherBlock(const std::string& text) {
  if (text.size() != 256) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

inline std::string screenshotPath(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(TARNWEL_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

}  // namespace tarnwel::accounttest
