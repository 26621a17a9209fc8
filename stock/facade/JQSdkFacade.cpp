#include "stock/facade/JQSdkFacade.h"

#include "stock/shell/JQModuleScreens.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQUser.h"
#include "stock/shell/JQMainSlotController.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace stock {
namespace {

std::atomic<JQSdkFacade*> gFacade{nullptr};

constexpr char kNetworkUnstable[] = "网络连接不稳定，请重试";
constexpr char kNetworkChanged[] = "jqsdk.networkChanged";

}  // namespace

// The module's one toast: 1.5 seconds near the bottom of the screen, text only. Setting
// its text while it shows replaces the words on screen (a second refusal within the
// toast's time is read, not the first one's words); the toast keeps its place and its
// time. Only touched on the main thread.
struct JQSdkFacade::Toast {
  std::string text;
  std::weak_ptr<kit::Toast> shown;
  int count = 0;
  // A transport failure was shown and no answer has come since: the failures that
  // follow (a poll every few seconds while the service is unreachable) say nothing new.
  // Read and written on the delivering threads.
  std::atomic<bool> outageTold{false};

  bool isShowing() const {
    auto toast = shown.lock();
    return toast && toast->isShowing();
  }
  void setText(std::string words) {
    text = std::move(words);
    if (auto toast = shown.lock(); toast && toast->isShowing()) toast->setText(text);
  }
  void show() {
    shown = kit::Toast::show(text, kit::seconds(1.5), kit::Toast::Position::Bottom);
    ++count;
  }
};

JQSdkFacade::JQSdkFacade() : globalToast_(std::make_shared<Toast>()) {
  JQSdkFacade* expected = nullptr;
  if (!gFacade.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "stock: a second JQSdkFacade was created while one exists\n");
    std::abort();
  }
  // The module starts: its screens are found by class name and by role from now on.
  installModuleScreens();
}

JQSdkFacade::~JQSdkFacade() {
  if (kit::Runtime::exists()) kit::Runtime::current().notifications().removeObservers(this);
  gFacade.store(nullptr);
}

JQSdkFacade& JQSdkFacade::sharedInstance() {
  JQSdkFacade* facade = gFacade.load();
  if (!facade) {
    std::fprintf(stderr, "stock: no JQSdkFacade exists\n");
    std::abort();
  }
  return *facade;
}

bool JQSdkFacade::exists() { return gFacade.load() != nullptr; }

std::string JQSdkFacade::toastText() const { return globalToast_->text; }

int JQSdkFacade::toastsShown() const { return globalToast_->count; }

void JQSdkFacade::observeOnce() {
  // However often the host configures the module, each notification is handled once.
  if (observing_) return;
  observing_ = true;
  kit::NotificationCenter& notifications = kit::Runtime::current().notifications();
  notifications.addObserver(JQNoti_SdkWillClose, nullptr, [this](const kit::Notification& n) { sdkWillClose(n); }, this);
  notifications.addObserver(JQNoti_SdkDidClose, nullptr, [this](const kit::Notification& n) { sdkDidClose(n); }, this);
  notifications.addObserver(kNetworkChanged, nullptr, [this](const kit::Notification& n) { networkChanged(n); }, this);
  // Another member's login clears the stored one first: what the module kept of that
  // member on the device goes with it.
  notifications.addObserver(JQNoti_User_Logout, nullptr, [](const kit::Notification&) { forgetMemberTraces(); }, this);
}

void JQSdkFacade::configSdkWithMemberId(int32_t memberId, const std::string& token, bool tradableAnyTime,
                                        Processing processing, Completion completion) {
  JQContext& context = JQContext::current();
  JQApi::start();
  observeOnce();

  // Every failed answer passes here, on the thread that delivers it; the toast is only
  // touched on the main queue. Whether the network counts as reachable is read as the
  // answer arrives (a failed login shuts the client down right after). A server's
  // refusal is shown only while the network counts as reachable. A transport failure (a
  // time-out, or an answer not sent while the network is known to be down) makes it count
  // as unreachable, yet its text "网络连接不稳定，请重试" is shown all the same, on purpose:
  // a failed request is never silent. It is shown once an outage, not at every failed
  // poll: again only after an answer has come.
  // Registered at each configuration; the API client forgets it when the module closes.
  std::weak_ptr<Toast> weakToast = globalToast_;
  globalCallback_ = JQApi::registerGlobalApiCallback([weakToast](const JQApiResponse& response) {
    auto held = weakToast.lock();
    if (!held) return;
    if (response.statusCode != 0) held->outageTold = false;
    if (response.succeeded() || !kit::Runtime::exists()) return;
    const bool worthShowing =
        response.isClientError() ? !held->outageTold.exchange(true) : JQApi::networkReachable();
    kit::dispatchToMain([weakToast, message = response.message, worthShowing] {
      auto toast = weakToast.lock();
      if (!toast) return;
      toast->setText(message);
      if (!toast->isShowing() && worthShowing) toast->show();
    });
  });

  // Every alert of the module bounces in and shows its destructive buttons in white.
  kit::AlertStyle alertLook;
  alertLook.transition = kit::AlertTransition::Bounce;
  alertLook.destructiveButtonColor = kit::Color::white();
  jqSetAlertStyle(std::move(alertLook));

  if (tradableAnyTime) context.marketCenter().forceInTradingTime();
  context.marketCenter().start();
  context.database().syncStockDatabase();
  context.session().setKey(kJQSessionKey);
  JQApiRequestBuilder::setDistributeChannel(kJQSdkChannel);
  JQApiRequestBuilder::setTransactionChannel(kJQSdkChannel);
  if (processing) processing();

  context.sessionManager().loginMember(memberId, token, kJQSdkChannel,
                                       [completion = std::move(completion)](const JQApiResponse& response) {
                                         if (!response.succeeded()) JQApi::shutdown();
                                         if (completion) completion(response.succeeded(), response.code, response.message);
                                       });
}

void JQSdkFacade::presentInViewController(const std::shared_ptr<kit::Screen>& host, bool animated,
                                          std::function<void()> completion) {
  std::weak_ptr<kit::Screen> weakHost = host;
  kit::dispatchToMain([weakHost, animated, completion = std::move(completion)]() mutable {
    auto screen = weakHost.lock();
    if (!screen) return;
    screen->present(std::make_shared<JQMainSlotController>(), animated, std::move(completion));
  });
}

void JQSdkFacade::sdkWillClose(const kit::Notification&) {
  JQApi::shutdown();
  if (JQContext::exists()) JQContext::current().marketCenter().stop();
}

void JQSdkFacade::sdkDidClose(const kit::Notification&) {}

void JQSdkFacade::networkChanged(const kit::Notification& notification) {
  auto reached = notification.userInfo.find("networkReached");
  if (reached != notification.userInfo.end() && reached->is_boolean() && reached->get<bool>()) return;
  std::weak_ptr<Toast> weakToast = globalToast_;
  kit::dispatchToMain([weakToast] {
    auto toast = weakToast.lock();
    if (!toast) return;
    toast->text = kNetworkUnstable;
    toast->show();
  });
}

}  // namespace stock
