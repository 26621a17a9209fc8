#pragma once
// What the payment-screen tests share: an application with a plain home screen at the
// root of its navigation stack (against the scripted service, or against the payment
// simulator over HTTPS on loopback), screens pushed and found by type, the colour of a
// button's background, strokes on a signature pad, and screenshots.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/main/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarnwel::paymenttest {

using testing::Answer;
using testing::ScreenApp;
using testing::ScreenAppOptions;
using testing::ScriptedService;

// A screen of no importance: the home screen at the root, or an opener in between.
class PlainScreen final : public TWLBaseViewController {
public:
  explicit PlainScreen(std::string title = "首页") {
    setModuleName("Main");
    setTitleText(std::move(title));
  }
};

inline ScreenAppOptions paymentAppOptions(int simulatorPort) {
  ScreenAppOptions o;
  o.installScreens = false;
  if (simulatorPort > 0) {
    o.app.scripted = false;
    o.app.payment.port = simulatorPort;
  }
  return o;
}

class PaymentApp {
public:
  // A port: the payment simulator there in place of the scripted service.
  explicit PaymentApp(int simulatorPort = 0) : app(paymentAppOptions(simulatorPort)) {
    stack = kit::NavigationStack::make(home);
    app.ui.window()->setRootScreen(stack);
    flush();
  }

  // Pushes the screen, without animation, and shows it.
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen) {
    stack->push(screen, false);
    flush();
    return screen;
  }
  template <class T>
  std::shared_ptr<T> open() {
    return push(std::make_shared<T>());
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

  kit::Driver& driver() { return app.driver; }
  ScriptedService& service() { return *app.app.service; }
  kit::Window& window() { return *app.ui.window(); }

  ScreenApp app;
  std::shared_ptr<PlainScreen> home = std::make_shared<PlainScreen>();
  std::shared_ptr<kit::NavigationStack> stack;
};

// The colour a button's background shows in a state (its one-colour picture).
inline kit::Pixel backgroundOf(const kit::Button& button, kit::ControlState state = kit::ControlState::Normal) {
  const kit::ImageRef ref = button.backgroundImage(state);
  if (!ref.image || ref.image->pixels().empty()) return {};
  return ref.image->pixel(0, 0);
}
inline kit::Pixel pixelOf(kit::Color color) { return kit::Pixel::from(color); }

// A stroke across a view, from and to points in the view's own coordinates, in `steps`
// finger moves (the window turns them through the view's transforms).
inline void strokeAcross(kit::Window& window, const kit::View& view, kit::Point from, kit::Point to, int steps) {
  window.drag(view.convertTo(from, nullptr), view.convertTo(to, nullptr), steps);
}

inline std::string screenshotPath(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(TARNWEL_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

}  // namespace tarnwel::paymenttest
