#include "tarnwel/service/SessionExpiry.h"

#include "tarnwel/service/TWLBaseInterface.h"

namespace tarnwel {

void SessionExpiry::requestExpired(Fields request, std::string purpose, TWLBaseInterface& origin) {
  bool loginAbandoned = loginAdopted_ && !login_;
  if (!active_ || loginAbandoned) {
    pending_.clear();
    loginAdopted_ = false;
    login_ = {};
  }
  active_ = true;
  pending_.push_back({std::move(request), std::move(purpose), kit::WeakRef<TWLBaseInterface>(&origin)});
}

void SessionExpiry::adoptLogin(TWLBaseInterface& login) {
  if (!active_) return;
  login_ = kit::WeakRef<TWLBaseInterface>(&login);
  loginAdopted_ = true;
}

bool SessionExpiry::isExpiryLogin(const TWLBaseInterface& interface) const {
  return active_ && login_.refersTo(&interface);
}

void SessionExpiry::loginSucceeded() {
  active_ = false;
  loginAdopted_ = false;
  login_ = {};
}

std::vector<SessionExpiry::Pending> SessionExpiry::loginGone(const TWLBaseInterface& interface) {
  if (!active_ || !loginAdopted_ || !login_.refersTo(&interface)) return {};
  active_ = false;
  loginAdopted_ = false;
  login_ = {};
  return takePending();
}

std::vector<SessionExpiry::Pending> SessionExpiry::takePending() { return std::exchange(pending_, {}); }

}  // namespace tarnwel
