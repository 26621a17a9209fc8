#pragma once
// The application composed and owned in one object: the request layer's context (the
// payment settings and keys, the device facts, the login state, the session expiry,
// the network status, the transport, the alert presenter, the log), the tools' context
// (TWLTool's state and the card-reader stack), the screen registry and the
// application delegate. A test creates a fresh one after its kit::Runtime; the running
// application creates one at start-up. Exactly one exists at a time;
// AppContext::current() reaches it. The floors below reach their own contexts
// (ServiceContext, ToolContext, TWLScreenRegistry) without it.
#include "tarnwel/service/ServiceContext.h"

#include <memory>

namespace kit {
class AudioSession;
}

namespace reader {
class ReaderContext;
}

namespace tarnwel {

class TWLAppDelegate;
class TWLScreenRegistry;
class ToolContext;
struct ToolState;

// The request layer's options (an empty alert presenter here: alerts on the key window
// of the kit's user interface) and the card readers' audio session.
struct AppContextOptions : ServiceContextOptions {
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
  // The screens found by role, empty until installScreens (TWLScreens.h) fills it.
  TWLScreenRegistry& screens() { return *screens_; }

  // The application delegate: start-up, the window, the navigation stack and the
  // per-tab screen stacks (registered with the screen registry).
  TWLAppDelegate& appDelegate() { return *appDelegate_; }

private:
  std::unique_ptr<ServiceContext> service_;
  std::unique_ptr<ToolContext> tools_;
  std::unique_ptr<TWLScreenRegistry> screens_;
  std::unique_ptr<TWLAppDelegate> appDelegate_;
};

}  // namespace tarnwel
