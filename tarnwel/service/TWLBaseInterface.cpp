#include "tarnwel/service/TWLBaseInterface.h"

#include "kit/core/Runtime.h"
#include "kit/core/UserAction.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLMoneyGate.h"
#include "tarnwel/service/TWLReplyHandling.h"

namespace tarnwel {

namespace {

bool isSessionTimeout(const std::optional<std::string>& code) { return code && (*code == "0001" || *code == "0002"); }

std::optional<std::string> replyValue(const XRURLResponse& reply, const char* key) {
  auto it = reply.response.find(key);
  if (it == reply.response.end()) return std::nullopt;
  return it->second;
}

// Tells the senders of kept requests that will never go out, and why, once the login
// screen that dropped them has gone (on a later turn of the main queue). When their
// screens have closed (another user, or nobody, is signed in), what the telling makes
// them say reaches nobody: the next person hears nothing of the earlier user's requests.
void tellNotSent(std::vector<SessionExpiry::Pending> dropped, std::string why, bool unheard) {
  if (dropped.empty() || !kit::Runtime::exists()) return;
  kit::dispatchToMain([dropped = std::move(dropped), why = std::move(why), unheard] {
    for (const SessionExpiry::Pending& pending : dropped) {
      TWLBaseInterface* origin = pending.origin.get();
      TWLInterfaceDelegate* target = origin ? origin->delegate() : nullptr;
      // The screen asked for the same again since (as it appeared anew): that request's
      // answer speaks for this one, and the person hears one word, not two.
      if (!target || origin->sentCount(pending.purpose) != pending.sentBefore) continue;
      auto tell = [&] {
        if (target->twlRequestNotSent(pending.purpose, why)) return;
        // The service refused it (the session had ended) and it never went again: a
        // refusal, which nothing reads as a lost reply.
        XRURLResponse refused;
        refused.status = true;
        refused.response["respCode"] = kTWLRequestNotSentCode;
        refused.response["respDesc"] = why;
        refused.request = pending.request;
        origin->twlNetworkResponse(refused, pending.purpose);
      };
      if (unheard)
        target->tellUnheard(tell);
      else
        tell();
    }
  });
}

// Tells the sender of one request that it will not go out, and why: through
// twlRequestNotSent, or as a failed reply whose description says it.
void tellOneNotSent(TWLBaseInterface& origin, const Fields& request, const std::string& purpose,
                    const std::string& why) {
  TWLInterfaceDelegate* target = origin.delegate();
  if (!target) return;
  // No reply will come: the wait view shown for it goes, as without a network.
  if (auto* screen = dynamic_cast<TWLReplyHandling*>(target)) screen->hideWaitView();
  if (target->twlRequestNotSent(purpose, why)) return;
  XRURLResponse failed;
  failed.response["respDesc"] = why;
  failed.request = request;
  failed.notSent = true;
  origin.twlNetworkResponse(failed, purpose);
}

// Hands a money request to the gate, which sends it through `origin` once it may go.
void throughGate(TWLMoneyGate& gate, TWLBaseInterface& origin, const Fields& request, const std::string& purpose) {
  kit::WeakRef<TWLBaseInterface> weak(&origin);
  gate.admit(
      request,
      [weak, purpose](const Fields& admitted) {
        TWLBaseInterface* sender = weak.get();
        if (!sender) return false;
        sender->httpClient().startPostRequest(admitted, purpose);
        return true;
      },
      [weak, request, purpose](const std::string& why) {
        if (TWLBaseInterface* sender = weak.get()) tellOneNotSent(*sender, request, purpose, why);
      });
}

bool nobodySignedIn() {
  const LoginState& login = ServiceContext::current().login();
  return !login.hasLogin || !login.userInfo;
}

}  // namespace

TWLBaseInterface::TWLBaseInterface() { network_.setDelegate(this); }

TWLBaseInterface::TWLBaseInterface(TWLInterfaceDelegate* delegate) : TWLBaseInterface() { setDelegate(delegate); }

TWLBaseInterface::~TWLBaseInterface() { loginScreenGone(); }

bool TWLBaseInterface::loginScreenGone() {
  if (!ServiceContext::exists()) return false;
  std::vector<SessionExpiry::Pending> dropped = ServiceContext::current().sessionExpiry().loginGone(*this);
  if (dropped.empty()) return false;
  // Left after an attempt that failed (which signs the earlier user out): his screens
  // under it close, and hear it unheard.
  tellNotSent(std::move(dropped), kTWLRequestNotSentDesc, nobodySignedIn());
  return true;
}

bool TWLBaseInterface::startPostRequest(Fields request, const std::string& purpose) {
  if (!TWLNetwork::isNetworkConnected()) {
    if (alertNetworkError_) {
      if (auto* screen = dynamic_cast<TWLReplyHandling*>(delegate())) screen->hideWaitView();
      TWLNetwork::showNetworkError();
    }
    if (TWLInterfaceDelegate* target = delegate()) target->twlRequestNotSent(purpose, kTWLRequestNotSentOffline);
    return false;
  }
  ++sent_[purpose];
  // Whether the person's own touch sent it: after a login the person left, only such a
  // request brings the login up again.
  sentByTouch_[purpose] = kit::UserAction::active();
  // Money goes through the gate: it may hold the request while an earlier payment of
  // the user is looked up, and then send it or say why not.
  if (TWLMoneyGate* gate = ServiceContext::current().moneyGate(); gate && TWLMoneyGate::movesMoney(request)) {
    throughGate(*gate, *this, request, purpose);
    return true;
  }
  network_.startPostRequest(request, purpose);
  return true;
}

bool TWLBaseInterface::sentByTouch(const std::string& purpose) const {
  auto it = sentByTouch_.find(purpose);
  return it != sentByTouch_.end() && it->second;
}

uint64_t TWLBaseInterface::sentCount(const std::string& purpose) const {
  auto it = sent_.find(purpose);
  return it == sent_.end() ? 0 : it->second;
}

void TWLBaseInterface::replayExpiredRequests() {
  TWLMoneyGate* gate = ServiceContext::current().moneyGate();
  for (SessionExpiry::Pending& pending : ServiceContext::current().sessionExpiry().takePending()) {
    TWLBaseInterface* origin = pending.origin.get();
    if (!origin) continue;
    if (gate && TWLMoneyGate::movesMoney(pending.request)) {
      throughGate(*gate, *origin, pending.request, pending.purpose);
    } else {
      origin->httpClient().startPostRequest(pending.request, pending.purpose);
    }
  }
}

void TWLBaseInterface::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // The gate hears every reply, whether or not its screen is still there to read it; a
  // money reply whose screen has gone it tells itself.
  TWLMoneyGate* gate = ServiceContext::current().moneyGate();
  TWLInterfaceDelegate* target = delegate();
  if (gate && !target && TWLMoneyGate::movesMoney(reply.request)) gate->repliedUnread(reply);
  if (gate) gate->replied(reply);
  if (!target) return;
  SessionExpiry& expiry = ServiceContext::current().sessionExpiry();
  std::optional<std::string> code = replyValue(reply, "respCode");
  std::optional<std::string> desc = replyValue(reply, "respDesc");

  // A screen whose held requests were dropped with a login the person left takes its
  // expired replies as refusals, below: the login does not come back for it, unless
  // the person sent the request by a touch (a confirmation tapped again).
  if (isSessionTimeout(code) && purpose != "UserLogin" && expiry.leftLogin(*target) && sentByTouch(purpose))
    expiry.askedAgain(*target);
  if (isSessionTimeout(code) && purpose != "UserLogin" && !expiry.leftLogin(*target)) {
    // Whose session it was: the kept requests go out again only under the same user's.
    std::string user;
    if (const Dictionary* info = ServiceContext::current().login().info())
      if (auto it = info->find("mobileNo"); it != info->end()) user = it->second;
    expiry.requestExpired(reply.request, purpose, *this, std::move(user));
    target->willReceivedData(code, desc, purpose);
    return;
  }
  if (code == "0000" && purpose == "UserLogin") {
    expiry.signedIn();
    // Once the login screen has taken the user in, what is kept of that user's payments
    // is looked up.
    if (gate) kit::dispatchToMain([] {
        if (!ServiceContext::exists()) return;
        if (TWLMoneyGate* still = ServiceContext::current().moneyGate()) still->signedIn();
      });
  }
  if (code == "0000" && purpose == "UserLogin" && expiry.isExpiryLogin(*this)) {
    std::vector<SessionExpiry::Pending> dropped = expiry.loginSucceeded(replyValue(reply, "mobileNo").value_or(""));
    LoginState& login = ServiceContext::current().login();
    const uint64_t earlier = login.userGeneration;
    login.hasLogin = true;
    login.setUserInfo(reply.response);
    // Another user, whether told by the number whose session expired or by who signed in
    // last: nothing kept for the earlier one goes out, and the screens under the login,
    // which are his, close (the login screen hears it through the description).
    const bool another = !dropped.empty() || login.userGeneration != earlier;
    if (another)
      for (SessionExpiry::Pending& pending : expiry.takePending()) dropped.push_back(std::move(pending));
    tellNotSent(std::move(dropped), kTWLRequestNotSentOtherUser, true);
    target->willReceivedData(std::string(kTWLReloginCode),
                             std::string(another ? kTWLReloginOtherUserDesc : kTWLReloginDesc), "UserLogin");
    return;
  }
  std::weak_ptr<const int> self = anchor();
  target->willReceivedData(code, desc, purpose);
  // The first call may have closed the screen, and this interface with it.
  if (self.expired()) return;
  if (TWLInterfaceDelegate* still = delegate()) still->twlNetworkResponse(reply, purpose);
}

}  // namespace tarnwel
