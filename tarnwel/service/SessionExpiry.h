#pragma once
// The session-expiry state of the request front, one per request-layer context.
// A request refused with "0001" or "0002" (session timed out) is kept together with
// the interface that sent it; the login screen that the expiry brings up is adopted
// as the one login that may end the state; when that login succeeds the state ends
// and every kept request is sent again through its own interface, so each reply
// reaches the screen that sent the request (a request whose screen has gone is
// dropped). Replies to other requests, and logins from other login screens, leave the
// state as it is. When the adopted login screen goes without a login, or another user
// signs in on it, the state ends and the kept requests are handed back to be reported
// as not sent: one user's requests never go out under another's session.
// A login the person left is the end of that road: the screens whose requests it held,
// and those the person goes back through, are remembered, and an expired reply to what
// they send by themselves (as they appear, on a timer) brings no login screen up again
// (it reaches them as the refusal it is), so that no screen asks for the login over
// and over while the person tries to leave. A request the person sends by a touch on
// such a screen (a confirmation tapped again) brings the login up as any other does.
#include "kit/core/WeakRef.h"
#include "tarnwel/service/Fields.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwel {

class TWLBaseInterface;
class TWLInterfaceDelegate;

class SessionExpiry final {
public:
  struct Pending {
    Fields request;
    std::string purpose;
    kit::WeakRef<TWLBaseInterface> origin;
    // How many requests of the purpose the origin had sent when this one was held: one
    // sent since (the screen asked again as it appeared) answers for it.
    uint64_t sentBefore = 0;
  };

  // Set from the first expired reply until the adopted login succeeds.
  bool timeoutLogin() const { return active_; }

  // A request sent through `origin` was refused for an expired session. The first
  // refusal, or one that follows an abandoned login screen, starts a new expiry and
  // forgets requests kept before it. user: the mobile number of the user whose session
  // expired (empty when not known).
  void requestExpired(Fields request, std::string purpose, TWLBaseInterface& origin, std::string user = {});
  // The login screen on top after an expiry sends its login through `login`.
  void adoptLogin(TWLBaseInterface& login);
  bool isExpiryLogin(const TWLBaseInterface& interface) const;
  // The adopted login of `user` succeeded: the state ends; the kept requests wait for
  // replay, or, when another user than the expired one signed in, are handed over to be
  // told they were not sent.
  std::vector<Pending> loginSucceeded(const std::string& user = {});
  // An interface is going. When it is the adopted login's, the login was left without
  // success: the state ends and the kept requests, which will never be sent, are
  // handed over to be told so.
  std::vector<Pending> loginGone(const TWLBaseInterface& interface);
  // The adopted login is being left: the screens whose requests it keeps take their
  // expired replies as refusals from now on (loginGone ends the state once it has gone).
  void loginLeaving();
  // Hands over the kept requests, leaving none.
  std::vector<Pending> takePending();
  size_t pendingCount() const { return pending_.size(); }

  // Whether the person left a login that an expiry brought up while this screen was on
  // the way back from it (it had a request held for that login, or stood under it), and
  // nobody has signed in since: its expired replies bring no login screen up.
  bool leftLogin(const TWLInterfaceDelegate& screen) const;
  // The screen stood under a login that the person left (loginGone ended an expiry).
  void loginLeftOver(TWLInterfaceDelegate& screen);
  // The person asked again, by a touch, on a screen whose login was left: its expired
  // replies bring the login screen up again.
  void askedAgain(const TWLInterfaceDelegate& screen);
  // Someone signed in: every screen may bring the login screen up again.
  void signedIn() { leftBy_.clear(); }

private:
  bool active_ = false;
  bool loginAdopted_ = false;
  kit::WeakRef<TWLBaseInterface> login_;
  std::vector<Pending> pending_;
  std::string user_;
  std::vector<kit::WeakRef<TWLInterfaceDelegate>> leftBy_;
};

}  // namespace tarnwel
