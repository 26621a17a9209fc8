#pragma once
// The application composed and owned in one object: the request layer's context (the
// payment settings and keys, the device facts, the login state, the session expiry,
// the network status, the transport, the alert presenter, the log), the tools' context
// (TWLTool's state and the card-reader stack), the screen factories and the
// application delegate. A test creates a fresh one after its kit::Runtime; the running
// application creates one at start-up. Exactly one exists at a time;
// AppContext::current() reaches it. The floors below reach their own contexts
// (ServiceContext, ToolContext) without it.
#include "tarnwel/service/ServiceContext.h"

#include <functional>
#include <map>
#include <memory>

namespace kit {
class AudioSession;
class Screen;
}  // namespace kit

namespace reader {
class ReaderContext;
}

namespace tarnwel {

class TWLAppDelegate;
class TWLInterfaceViewController;
class TWLTabStacks;
class ToolContext;
struct ToolState;

struct AppContextOptions : ServiceContextOptions {
  // Empty alert presenter: alerts on the key window of the kit's user interface.

  // The audio session the card readers on the headphone jack use. Empty: the session
  // that is current when the reader stack is first used, or a new one.
  std::shared_ptr<kit::AudioSession> audioSession;
};

class AppContext final {
public:
  // The kit Runtime must exist and outlive the context.
  explicit AppContext(AppContextOptions options = {});
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  static AppContext& current();
  static bool exists();

  // The request layer's context.
  ServiceContext& service() { return *service_; }
  // TWLTool's menu tables and flags.
  ToolState& toolState();
  // The card-reader stack's one context, made on first use with the application's
  // audio session (ToolContext::readerContext).
  reader::ReaderContext& readerContext();
  // The application delegate: start-up, the window, the navigation stack and the
  // per-tab screen stacks.
  TWLAppDelegate& appDelegate() { return *appDelegate_; }
  // The delegate's per-tab screen stacks, as the bottom menu reaches them.
  TWLTabStacks& tabStacks();

  // Makes the home screen, the root of the navigation stack, at start-up.
  using ScreenFactory = std::function<std::shared_ptr<kit::Screen>()>;
  void registerHomeScreen(ScreenFactory factory) { homeScreenFactory_ = std::move(factory); }
  const ScreenFactory& homeScreenFactory() const { return homeScreenFactory_; }
  // Makes the root screen of a bottom-menu tab (farm shop, wealth, shop, settings),
  // put on top of the home screen when the tab is first visited.
  void registerTabScreen(int tab, ScreenFactory factory) { tabScreenFactories_[tab] = std::move(factory); }
  ScreenFactory tabScreenFactory(int tab) const {
    auto it = tabScreenFactories_.find(tab);
    return it == tabScreenFactories_.end() ? ScreenFactory{} : it->second;
  }
  // Makes a login screen, for the request front to bring up after a session expiry.
  using LoginScreenFactory = std::function<std::shared_ptr<TWLInterfaceViewController>()>;
  void registerLoginScreen(LoginScreenFactory factory) { loginScreenFactory_ = std::move(factory); }
  const LoginScreenFactory& loginScreenFactory() const { return loginScreenFactory_; }

private:
  std::unique_ptr<ServiceContext> service_;
  std::unique_ptr<ToolContext> tools_;
  ScreenFactory homeScreenFactory_;
  LoginScreenFactory loginScreenFactory_;
  std::map<int, ScreenFactory> tabScreenFactories_;
  std::unique_ptr<TWLAppDelegate> appDelegate_;
};

}  // namespace tarnwel
