#include "tarnwel/shell/TWLAppDelegate.h"

#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/controls/TWLJavaScriptAlert.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

TWLAppDelegate::TWLAppDelegate() = default;

TWLAppDelegate::~TWLAppDelegate() {
  if (launchTimer_) launchTimer_->invalidate();
  if (kit::Runtime::exists()) kit::Runtime::current().notifications().removeObservers(this);
  if (kit::DeviceServices::exists()) kit::DeviceServices::current().urlOpener().onOpenUrl = nullptr;
  // The window may outlive the application: its screens go now, while the services they
  // reach on their way out (the card reader a payment screen lets go) still exist.
  if (window_ && mainNavigationController_ && window_->rootScreen() == mainNavigationController_)
    window_->setRootScreen(nullptr);
}

void TWLAppDelegate::recordLaunch() {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (defaults.boolean(kTWLEverLaunched)) {
    defaults.setBool(kTWLFirstLaunch, false);
  } else {
    defaults.setBool(kTWLEverLaunched, true);
    defaults.setBool(kTWLFirstLaunch, true);
  }
  defaults.synchronize();
}

bool TWLAppDelegate::didFinishLaunchingWithOptions() {
  recordLaunch();
  if (!kit::UiContext::exists()) {
    ServiceContext::current().log("start-up without a user interface");
    return false;
  }
  kit::UiContext& ui = kit::UiContext::current();
  // Every web view's page dialogs, without any set-up by the screens.
  if (!ui.webPageDialogs()) ui.setWebPageDialogs(std::make_shared<TWLJavaScriptAlert>());

  // The one window, with the status bar shown.
  window_ = ui.window();
  window_->setStatusBarHidden(false);
  window_->setFrame(ui.profile().bounds());
  window_->setBackgroundColor(kit::Color::white());

  // The home screen as root of the one navigation stack.
  mainViewController_ = TWLScreenRegistry::current().make(kTWLScreenHome);
  if (!mainViewController_) mainViewController_ = std::make_shared<kit::Screen>();
  mainNavigationController_ = kit::NavigationStack::make(mainViewController_);
  window_->setRootScreen(mainNavigationController_);
  window_->makeKeyAndVisible();

  resetBottomMenuNavigationControllers();
  // Another user signed in: the tabs' kept stacks hold the earlier user's screens (the
  // wealth totals, the shop's own shop, the farm shop's page signed in as him). Each tab
  // starts anew on its next visit, its root asking for the new user as when first made;
  // the stack on screen stays, and its screens ask again as they appear.
  kit::Runtime::current().notifications().addObserver(
      kTWLUserChangedNotification, nullptr,
      [this, alive = anchor()](const kit::Notification&) {
        if (!alive.expired()) resetBottomMenuNavigationControllers();
      },
      this);
  window_->setStatusBarStyle(kit::StatusBarStyle::LightContent);
  chatApp_.registerApp(kTWLChatAppId);
  if (kit::DeviceServices::exists()) {
    kit::DeviceServices& device = kit::DeviceServices::current();
    // Addresses the application is opened with: the chat app's hand-back after a share.
    device.urlOpener().onOpenUrl = [this, alive = anchor()](std::string_view url) {
      return !alive.expired() && handleOpenURL(url);
    };
    device.analytics().start(kTWLAnalyticsAppKey, kTWLAnalyticsReportPolicy, kTWLAnalyticsChannel);
  }

  // The launch picture stays over everything, taking every touch, for the hold.
  launchCover_ = kit::ImageView::make(ui.profile().bounds(), "launch_picture");
  launchCover_->setUserInteractionEnabled(true);
  window_->overlay()->addSubview(launchCover_);
  if (TWLScreenRegistry::exists()) TWLScreenRegistry::current().setLaunchHeld(true);
  launchTimer_ = kit::Timer::singleShot(kit::seconds(kTWLLaunchHoldSeconds), whileAlive([this] { endLaunchHold(); }));
  return true;
}

void TWLAppDelegate::endLaunchHold() {
  if (launchCover_) launchCover_->removeFromSuperview();
  launchCover_.reset();
  launchTimer_.reset();
  if (TWLScreenRegistry::exists()) TWLScreenRegistry::current().setLaunchHeld(false);
}

void TWLAppDelegate::resetBottomMenuNavigationControllers() {
  for (ScreenStack* stack : {&mainViewControllers_, &sellViewControllers_, &accountViewControllers_,
                             &settingViewControllers_, &financiaManagement_, &goodframViewControllers_})
    *stack = ScreenStack{mainViewController_};
}

TWLAppDelegate::ScreenStack* TWLAppDelegate::tabStack(int tab) {
  switch (tab) {
    case kTWLBottomMenuMain: return &mainViewControllers_;
    case kTWLBottomMenuGoodFarm: return &goodframViewControllers_;
    case kTWLBottomMenuFinancial: return &financiaManagement_;
    case kTWLBottomMenuSell: return &sellViewControllers_;
    case kTWLBottomMenuSetting: return &settingViewControllers_;
    default: return nullptr;
  }
}

bool TWLAppDelegate::handleOpenURL(std::string_view url) {
  return chatApp_.handleOpenUrl(url, [this](const ChatAppResponse& response) { onResp(response); });
}

void TWLAppDelegate::returnTo(TWLShareReturnScreen::Place place) {
  if (!mainNavigationController_) return;
  for (const auto& screen : mainNavigationController_->screens()) {
    auto* candidate = dynamic_cast<const TWLShareReturnScreen*>(screen.get());
    if (candidate && candidate->shareReturnPlace() == place) {
      mainNavigationController_->popTo(*screen, true);
      return;
    }
  }
}

void TWLAppDelegate::onResp(const ChatAppResponse& response) {
  ServiceContext& context = ServiceContext::current();
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  std::string share = defaults.string(kTWLShareKey);
  if (share == "Setting") {
    context.log("share from the settings returned");
  } else if (share == "FinancialRedEnvelope" && (response.errCode == 0 || response.errCode == -2)) {
    returnTo(response.errCode == 0 ? TWLShareReturnScreen::Place::FinancialList
                                   : TWLShareReturnScreen::Place::InvestmentSuccess);
    defaults.remove(kTWLShareKey);
    defaults.synchronize();
  }
  context.log("resp123==" + std::to_string(response.type));
}

}  // namespace tarnwel
