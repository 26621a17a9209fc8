#pragma once
// What the payment-screen tests share: an application with a plain home screen at the
// root of its navigation stack (against the scripted service, or against the payment
// simulator over HTTPS on loopback), screens pushed and found by type, the colour of a
// button's background, strokes on a signature pad, and screenshots.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarnwel::paymenttest {

using testing::Answer;
using testing::ScreenApp;
using testing::ScreenAppOptions;
using testing::ScriptedService;
using testing::backgroundOf;
using testing::pixelOf;
using testing::screenshotPath;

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

class PaymentApp : public testing::StackApp<PlainScreen> {
public:
  // A port: the payment simulator there in place of the scripted service.
  explicit PaymentApp(int simulatorPort = 0) : StackApp(paymentAppOptions(simulatorPort)) {}
  // On a home folder of the test's: opened again on it, as after a restart.
  explicit PaymentApp(const std::filesystem::path& root) : StackApp(rooted(root)) {}

private:
  static ScreenAppOptions rooted(const std::filesystem::path& root) {
    ScreenAppOptions o = paymentAppOptions(0);
    o.app.root = root;
    return o;
  }
};

// A stroke across a view, from and to points in the view's own coordinates, in `steps`
// finger moves (the window turns them through the view's transforms).
inline void strokeAcross(kit::Window& window, const kit::View& view, kit::Point from, kit::Point to, int steps) {
  window.drag(view.convertTo(from, nullptr), view.convertTo(to, nullptr), steps);
}

}  // namespace tarnwel::paymenttest
