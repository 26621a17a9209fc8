#pragma once
// One application with a home screen at the root of its stack, for the home screens'
// tests: a fake login screen, the first-run guide already seen unless a test wants it,
// replies with a JSON "data" element, and a table-driven check of what a page tag opens.
#include "kit/core/Defaults.h"
#include "kit/ui/Ui.h"
#include "tarnwel/main/TWLFirstRunGuide.h"

#include "FakeLogin.h"
#include "ScreenApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tarnwel::testing {

// The under-development notice covers the window.
inline bool developingShown(const kit::Driver& driver) {
  return !driver
              .findAll([](const kit::View& v) {
                auto* image = dynamic_cast<const kit::ImageView*>(&v);
                return image && image->imageName() == "common_tip_developing";
              })
              .empty();
}

template <class Home>
struct HomeScreenApp : ScreenApp {
  static ScreenAppOptions options(kit::ScreenProfile profile) {
    ScreenAppOptions o;
    o.profile = std::move(profile);
    return o;
  }
  explicit HomeScreenApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568(), bool guideSeen = true)
      : ScreenApp(options(std::move(profile))) {
    screens().add<FakeLogin>(kTWLScreenLogin);
    screens().add<Home>(kTWLScreenHome);
    if (guideSeen) defaults().setBool(kTWLFirstImageKey, true);
  }

  kit::Defaults& defaults() { return app.runtime.defaults(); }
  void start() { ASSERT_TRUE(launch()); }
  std::shared_ptr<Home> home() { return std::dynamic_pointer_cast<Home>(stack().rootScreen()); }
  // The reply with the JSON text in its "data" element.
  void answerData(const std::string& code, const nlohmann::json& data) {
    app.service->answer(code, Answer::ok({{"data", data.dump()}}));
  }
  size_t sent(const std::string& code) { return app.service->requestsFor(code).size(); }
  bool developingShown() { return testing::developingShown(driver); }
};

// What a page tag is expected to open: the screen on top passes the check.
using Opened = std::function<bool(const std::shared_ptr<kit::Screen>&)>;

template <class T>
Opened opens(std::function<bool(T&)> check = {}) {
  return [check](const std::shared_ptr<kit::Screen>& top) {
    auto screen = std::dynamic_pointer_cast<T>(top);
    return screen && (!check || check(*screen));
  };
}

struct Page {
  int tag;
  Opened opened;  // none: nothing is pushed
  bool animated = false;
  bool developing = false;
};

// After the page's tag was dispatched from the home screen: the notice shows when
// expected, and the screen is pushed over the home screen as expected (then popped
// again), or nothing is.
inline void expectPageOpened(ScreenApp& app, const std::shared_ptr<kit::Screen>& home, const Page& page,
                             bool developingShown) {
  EXPECT_EQ(developingShown, page.developing);
  app.settle();  // a notice has gone by now
  if (!page.opened) {
    EXPECT_EQ(app.top(), home);
    return;
  }
  ASSERT_EQ(app.stack().screens().size(), 2u);
  EXPECT_TRUE(page.opened(app.top()));
  EXPECT_EQ(app.stack().lastOperation().animated, page.animated);
  EXPECT_EQ(app.stack().lastOperation().kind, kit::NavigationStack::Operation::Kind::Push);
  app.stack().popToRoot(false);
  app.settle();
}

}  // namespace tarnwel::testing
