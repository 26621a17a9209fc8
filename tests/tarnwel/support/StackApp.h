#pragma once
// What the screen tests of one area share: an application whose window shows one
// navigation stack over a plain home screen of the test's own, screens pushed and found
// by type, the clock run on demand, a signed-in user the scripted service does not
// check, and small readers of what the user sees (a button's colour, screenshots).
#include "kit/gfx/Image.h"
#include "kit/ui/Ui.h"
#include "tarnwel/tools/TWLTool.h"

#include "ScreenApp.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace tarnwel::testing {

template <class Home>
class StackApp {
public:
  explicit StackApp(ScreenAppOptions options) : app(std::move(options)) {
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
  // Pushes a new screen of the type after `configure` has set it up.
  template <class T, class Configure>
  std::shared_ptr<T> open(Configure configure) {
    auto screen = std::make_shared<T>();
    configure(*screen);
    return push(screen);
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

  // A signed-in user the scripted service does not check.
  void signIn(const std::string& mobileNo) {
    TWLTool::userInfo(Dictionary{{"mobileNo", mobileNo}, {"userName", mobileNo}, {"customerId", "C1"}, {"token", "T7"}});
    TWLTool::hasLogin(true);
  }

  kit::Driver& driver() { return app.driver; }
  ScriptedService& service() { return *app.app.service; }
  kit::Window& window() { return *app.ui.window(); }

  ScreenApp app;
  std::shared_ptr<Home> home = std::make_shared<Home>();
  std::shared_ptr<kit::NavigationStack> stack;
};

// The colour a button's background shows in a state (its one-colour picture).
inline kit::Pixel backgroundOf(const kit::Button& button, kit::ControlState state = kit::ControlState::Normal) {
  const kit::ImageRef ref = button.backgroundImage(state);
  if (!ref.image || ref.image->pixels().empty()) return {};
  return ref.image->pixel(0, 0);
}
inline kit::Pixel pixelOf(kit::Color color) { return kit::Pixel::from(color); }

// Where a test writes a screenshot for people to look at.
inline std::string screenshotPath(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(TARNWEL_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

}  // namespace tarnwel::testing
