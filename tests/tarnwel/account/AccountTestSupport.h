#pragma once
// What the registration, retrieval and password-change tests share: an application
// with a plain home screen at the root of its navigation stack, a fake login screen
// registered in place of the real one (it records how it was opened), and small
// readers of what the user sees.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/StackApp.h"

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
using testing::backgroundOf;
using testing::pixelOf;
using testing::screenshotPath;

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

class AccountApp : public testing::StackApp<HomeScreen> {
public:
  explicit AccountApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568())
      : StackApp(accountAppOptions(std::move(profile))) {
    app.screens().add<FakeLogin>(kTWLScreenLogin);
  }

  void goOffline() { app.app.network->setStatus(kit::ReachabilityStatus::None); }
  std::vector<ShownAlert>& alerts() { return app.app.alerts->shown; }
};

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

}  // namespace tarnwel::accounttest
