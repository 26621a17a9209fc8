#pragma once
// The application delegate: start-up, the one window and its one navigation stack with
// the home screen as root, the per-tab screen stacks the bottom menu swaps, the chat
// app's hand-back after a share, and usage analytics. One per application context.
#include "kit/core/WeakRef.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/tools/TWLChatAppLink.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {
class NavigationStack;
class Screen;
class Timer;
class View;
class Window;
}  // namespace kit

namespace tarnwel {

// The switch for push-notification registration, off. Nothing reads it: registration,
// the push handlers and the test notification are not built, since this machine has no
// push service to register with (the kit has no push client). Off, start-up never asks
// for notification permission, which is what the switch decides in this build.
inline constexpr bool kTWLCloudPushFlag = false;
inline constexpr const char* kTWLAnalyticsAppKey = "5f3a9c1e7b2d4e6f8a0c1b3d";
inline constexpr int kTWLAnalyticsReportPolicy = 1;
inline constexpr const char* kTWLAnalyticsChannel = "Web";
// How long the launch picture stays after start-up, in seconds.
inline constexpr double kTWLLaunchHoldSeconds = 2.0;

class TWLAppDelegate final : public TWLTabStacks, public kit::Anchored {
public:
  TWLAppDelegate();
  ~TWLAppDelegate();
  TWLAppDelegate(const TWLAppDelegate&) = delete;
  TWLAppDelegate& operator=(const TWLAppDelegate&) = delete;

  // Start-up: records the launch in user defaults, builds the window with its
  // navigation stack and the registered home screen as root, fills the tab stacks,
  // registers with the chat app, starts analytics, and holds the launch picture for
  // two seconds on the clock. False (logged) without a user-interface context.
  bool didFinishLaunchingWithOptions();
  // True while the launch picture is on screen.
  bool isHoldingLaunch() const { return launchCover_ != nullptr; }

  // The six tab stacks anew, each holding only the home screen.
  void resetBottomMenuNavigationControllers() override;

  // An address the application was opened with; true when the chat app took it.
  bool handleOpenURL(std::string_view url);
  // The chat app's answer to a share.
  void onResp(const ChatAppResponse& response);

  TWLChatAppLink& chatApp() { return chatApp_; }

  bool msgShowed() const override { return msgShowed_; }
  void setMsgShowed(bool shown) override { msgShowed_ = shown; }
  const std::shared_ptr<kit::Window>& window() const { return window_; }
  const std::shared_ptr<kit::Screen>& mainViewController() const { return mainViewController_; }
  const std::shared_ptr<kit::NavigationStack>& mainNavigationController() const override {
    return mainNavigationController_;
  }

  // The tab stacks, installed and saved by the bottom menu.
  ScreenStack& mainViewControllers() { return mainViewControllers_; }          // tab 0, home
  ScreenStack& goodframViewControllers() { return goodframViewControllers_; }  // tab 1, farm shop
  ScreenStack& financiaManagement() { return financiaManagement_; }            // tab 2, wealth
  ScreenStack& sellViewControllers() { return sellViewControllers_; }          // tab 3, shop
  ScreenStack& settingViewControllers() { return settingViewControllers_; }    // tab 4, settings
  ScreenStack& accountViewControllers() { return accountViewControllers_; }    // made, never used
  // The stacks of tabs 0 to 4 by their number; nullptr for any other.
  ScreenStack* tabStack(int tab) override;

private:
  void recordLaunch();
  void endLaunchHold();
  void returnTo(TWLShareReturnScreen::Place place);

  bool msgShowed_ = false;
  std::shared_ptr<kit::Window> window_;
  std::shared_ptr<kit::Screen> mainViewController_;
  std::shared_ptr<kit::NavigationStack> mainNavigationController_;
  ScreenStack mainViewControllers_;
  ScreenStack sellViewControllers_;
  ScreenStack accountViewControllers_;
  ScreenStack settingViewControllers_;
  ScreenStack financiaManagement_;
  ScreenStack goodframViewControllers_;
  TWLChatAppLink chatApp_;
  std::shared_ptr<kit::View> launchCover_;
  std::shared_ptr<kit::Timer> launchTimer_;
};

}  // namespace tarnwel
