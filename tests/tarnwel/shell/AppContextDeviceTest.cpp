// The application context's device facts and alerts come from the kit when it has them.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/shell/AppContext.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;
using testing::TestAppOptions;

// Clears the facts that TestApp otherwise supplies, so that the service context has to ask the
// kit's device services. The tests create DeviceServices or UiContext as local objects and never
// hand them to the application: the context finds them while they exist and falls back to
// defaults, or to the log for alerts, when they do not. Creating them late in a test therefore
// checks both paths in one run.
TestAppOptions fromTheDevice() {
  TestAppOptions options;
  options.device.reset();
  return options;
}

TEST(AppContextDeviceTest, FactsComeFromTheDeviceServicesAtEachUse) {
  TestApp app(fromTheDevice());
  // No device services: the defaults, the address found by the system.
  DeviceFacts bare = ServiceContext::current().device();
  EXPECT_EQ(bare.model, "iPhone");
  EXPECT_EQ(bare.systemVersion, "7.1");
  EXPECT_FALSE(bare.vendorIdentifier);
  EXPECT_FALSE(bare.ipAddress);
  EXPECT_EQ(bare.bundleIdentifier, "net.tarnwel.app");  // the bundle's own

  kit::DeviceServices device;
  kit::DeviceInfo& info = device.info();
  info.setModel("iPad");
  info.setSystemVersion("8.4");
  info.setBundleIdentifier("net.tarnwel.inhouse.app");
  ASSERT_TRUE(info.setInterfaceAddresses(
      {{"lo0", "127.0.0.1"}, {"en0", "10.0.0.5"}, {"pdp_ip0", "100.64.1.2"}, {"en1", "10.0.1.9"}}));
  DeviceFacts facts = ServiceContext::current().device();
  EXPECT_EQ(facts.model, "iPad");
  EXPECT_EQ(facts.systemVersion, "8.4");
  EXPECT_EQ(facts.bundleIdentifier, "net.tarnwel.inhouse.app");
  ASSERT_TRUE(facts.vendorIdentifier);
  EXPECT_EQ(facts.vendorIdentifier, info.vendorIdentifier());
  ASSERT_TRUE(facts.ipAddress);
  EXPECT_EQ(facts.ipAddress(), "10.0.1.9");  // the last wireless or wired address

  ASSERT_TRUE(info.setInterfaceAddresses({{"pdp_ip0", "100.64.1.2"}}));
  // ipAddress is a function that looks the address up when called, so facts taken before the
  // change see the new list. With only pdp_ip0 left it returns the text "error", not an empty one.
  EXPECT_EQ(facts.ipAddress(), "error");
  info.setVendorIdentifierOffered(false);
  EXPECT_FALSE(ServiceContext::current().device().vendorIdentifier);
}

TEST(AppContextDeviceTest, GivenFactsWin) {
  TestApp app;
  kit::DeviceServices device;
  device.info().setModel("iPad");
  EXPECT_EQ(ServiceContext::current().device().model, "iPhone");
  EXPECT_EQ(ServiceContext::current().device().bundleIdentifier, "net.tarnwel.app");
}

TEST(AppContextDeviceTest, TheNoNetworkAlertIsAKitAlertOnTheKeyWindow) {
  TestAppOptions options;
  // With recording off, alerts take the application's real path instead of being collected by
  // TestApp.
  options.recordAlerts = false;
  TestApp app(options);
  // Without a user interface the alert goes to the log.
  TWLNetwork::showNetworkError();
  ASSERT_FALSE(app.log.empty());
  EXPECT_NE(app.log.back().find("请检查您的网络是否可用，然后重试！"), std::string::npos);

  kit::UiContext ui;
  TWLNetwork::showNetworkError();
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "请检查您的网络是否可用，然后重试！");
  ASSERT_EQ(alert->buttonCount(), 1);
  EXPECT_EQ(alert->buttonTitle(0), "确定");
  EXPECT_TRUE(alert->press("确定"));
  EXPECT_FALSE(kit::Alert::shown());
}

}  // namespace
}  // namespace tarnwel
