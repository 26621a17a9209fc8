#pragma once
// What every screen does with the replies of its own interface, apart from the
// screen itself: keeps the last reply's respCode, respDesc and respOK, hides the wait
// view, brings up the login screen when the session has expired, and closes the
// login screen and sends the refused requests again once the re-login succeeded (or,
// when another user signed in there, closes the earlier user's screens under it).
// The screen base implements the hooks on its navigation stack; tests fake them.
#include "tarnwel/service/TWLBaseInterface.h"
#include "tarnwel/service/TWLInterface.h"

#include <optional>
#include <string>

namespace tarnwel {

class TWLReplyHandling : public TWLInterfaceDelegate {
public:
  TWLReplyHandling() : interface_(this) {}

  // The screen's own catalogue of requests, with this screen as its delegate.
  TWLInterface& interface() { return interface_; }

  // The last reply's code ("" after a transport failure), its description ("" when
  // absent, "null" or "(null)") and whether the code was "0000".
  const std::string& respCode() const { return respCode_; }
  const std::string& respDesc() const { return respDesc_; }
  bool respOK() const { return respOK_; }

  void willReceivedData(const std::optional<std::string>& respCode, const std::optional<std::string>& respDesc,
                        const std::string& purpose) override;

  // Hooks. Hides the wait view if one is shown.
  virtual void hideWaitView() = 0;

protected:
  // The interface of the login screen on top of this screen's navigation stack, or
  // nullptr when the top screen is not a login screen.
  virtual TWLBaseInterface* topLoginInterface() = 0;
  // Pushes a new login screen, without animation, whose delegate is this screen;
  // returns its interface (nullptr when it could not be pushed).
  virtual TWLBaseInterface* pushLoginScreen() = 0;
  // Pops the top screen of this screen's navigation stack without animation.
  virtual void popTopScreen() = 0;
  // For the login screen an expiry brought up, once another user signed in on it: every
  // screen under it (and whatever they present) goes, back to the root of the
  // application's stack, without animation.
  virtual void closeEarlierUserScreens() = 0;
  // For a login screen: the interface of the screen that pushed it, nullptr when gone.
  virtual TWLBaseInterface* delegateInterface() = 0;

private:
  TWLInterface interface_;
  std::string respCode_;
  std::string respDesc_;
  bool respOK_ = false;
};

}  // namespace tarnwel
