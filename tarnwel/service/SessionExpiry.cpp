/*
 * Requests refused for an expired session collect in one list, and a flag plus a weak reference
 * track the login that may end the expiry. A successful login leaves the list for takePending
 * unless the user differs, while a departed one empties it at once. The list must be taken before
 * the next expired reply, which otherwise finds the state inactive and clears it.
 */
#include "tarnwel/service/SessionExpiry.h"

#include "tarnwel/service/TWLBaseInterface.h"

#include <algorithm>

namespace tarnwel {

void SessionExpiry::requestExpired(Fields request, std::string purpose, TWLBaseInterface& origin, std::string user) {
  // The flag tells a login that was adopted and then destroyed from one not adopted yet; the weak
  // reference is empty in both cases.
  bool loginAbandoned = loginAdopted_ && !login_;
  if (!active_ || loginAbandoned) {
    pending_.clear();
    loginAdopted_ = false;
    login_ = {};
    user_.clear();
  }
  if (user_.empty()) user_ = std::move(user);
  active_ = true;
  // Read before purpose is moved from below. A count of 2 here and 3 later means the purpose was
  // sent again meanwhile.
  const uint64_t sent = origin.sentCount(purpose);
  pending_.push_back({std::move(request), std::move(purpose), kit::WeakRef<TWLBaseInterface>(&origin), sent});
}

void SessionExpiry::adoptLogin(TWLBaseInterface& login) {
  if (!active_) return;
  login_ = kit::WeakRef<TWLBaseInterface>(&login);
  loginAdopted_ = true;
}

bool SessionExpiry::isExpiryLogin(const TWLBaseInterface& interface) const {
  return active_ && login_.refersTo(&interface);
}

std::vector<SessionExpiry::Pending> SessionExpiry::loginSucceeded(const std::string& user) {
  active_ = false;
  loginAdopted_ = false;
  login_ = {};
  // An empty number on either side counts as the same user, so the requests stay in pending_.
  const bool anotherUser = !user_.empty() && !user.empty() && user != user_;
  user_.clear();
  if (anotherUser) return takePending();
  return {};
}

std::vector<SessionExpiry::Pending> SessionExpiry::loginGone(const TWLBaseInterface& interface) {
  if (!active_ || !loginAdopted_ || !login_.refersTo(&interface)) return {};
  active_ = false;
  loginAdopted_ = false;
  login_ = {};
  // Must run before takePending, since it finds the screens by walking pending_.
  loginLeaving();
  return takePending();
}

void SessionExpiry::loginLeaving() {
  std::erase_if(leftBy_, [](const kit::WeakRef<TWLInterfaceDelegate>& screen) { return !screen; });
  for (const Pending& pending : pending_) {
    TWLBaseInterface* origin = pending.origin.get();
    if (TWLInterfaceDelegate* screen = origin ? origin->delegate() : nullptr) loginLeftOver(*screen);
  }
}

void SessionExpiry::loginLeftOver(TWLInterfaceDelegate& screen) {
  if (!leftLogin(screen)) leftBy_.emplace_back(&screen);
}

void SessionExpiry::askedAgain(const TWLInterfaceDelegate& screen) {
  std::erase_if(leftBy_, [&screen](const kit::WeakRef<TWLInterfaceDelegate>& left) {
    return !left || left.refersTo(&screen);
  });
}

bool SessionExpiry::leftLogin(const TWLInterfaceDelegate& screen) const {
  return std::any_of(leftBy_.begin(), leftBy_.end(),
                     [&screen](const kit::WeakRef<TWLInterfaceDelegate>& left) { return left.refersTo(&screen); });
}

std::vector<SessionExpiry::Pending> SessionExpiry::takePending() { return std::exchange(pending_, {}); }

}  // namespace tarnwel
