#pragma once
// A phone for the partner screens end to end: the card-payment phone with the live home
// screen at its root (the application's screens installed), its start-up over, a
// signed-in demo user, and the payment simulator in this process. openPage dispatches a
// page tag as the home's tile does.
#include "../payment/CardPayPhone.h"

#include "kit/core/Defaults.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/main/TWLFirstRunGuide.h"
#include "tarnwel/service/RequestCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarnwel::testing {

inline PhoneOptions homePhoneOptions() {
  PhoneOptions options;
  options.home = [] { return std::make_shared<TWLConvenienceMainViewController>(); };
  options.beforeLaunch = [](ScreenApp& app) {
    app.app.runtime.defaults().setBool(kTWLFirstImageKey, true);
    // The operator's notices are old news: no notice sheet over the grid.
    app.app.runtime.defaults().setString(kTWLPublicMaxNoticeCodeNew, "999999");
  };
  return options;
}

class HomePhone : public CardPayPhone {
public:
  HomePhone() : CardPayPhone(homePhoneOptions()) {
    // The operator's activity picture slides away after three seconds and a little.
    app.advance(4);
    app.settle();
  }

  kit::Driver& driver() { return app.driver; }

  // The screen of the type the page tag opened; nullptr when another is on top.
  template <class T>
  std::shared_ptr<T> openPage(int tag) {
    auto home = std::dynamic_pointer_cast<TWLConvenienceMainViewController>(app.stack().rootScreen());
    EXPECT_TRUE(home);
    if (!home) return nullptr;
    home->navigateToPage(tag);
    app.settle();
    return app.topAs<T>();
  }
};

}  // namespace tarnwel::testing
