#include "tarnwel/service/TWLReplyHandling.h"

#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

void TWLReplyHandling::willReceivedData(const std::optional<std::string>& respCode,
                                        const std::optional<std::string>& respDesc, const std::string& purpose) {
  respCode_ = respCode.value_or("");
  respDesc_ = respDesc && *respDesc != "null" && *respDesc != "(null)" ? *respDesc : "";
  respOK_ = respCode == "0000";
  hideWaitView();

  bool timedOut = respCode == "0001" || respCode == "0002";
  SessionExpiry& expiry = ServiceContext::current().sessionExpiry();
  // After the person left the login an expiry brought up for this screen, its expired
  // replies are refusals like any other: the login does not come back.
  if (timedOut && purpose != "UserLogin" && !expiry.leftLogin(*this)) {
    if (TWLBaseInterface* login = topLoginInterface()) {
      expiry.adoptLogin(*login);
    } else if (TWLBaseInterface* pushed = pushLoginScreen()) {
      expiry.adoptLogin(*pushed);
    }
  } else if (respCode == kTWLReloginCode && purpose == "UserLogin" && respDesc == kTWLReloginOtherUserDesc) {
    // This is the login screen, and another user signed in on it: the screens under it
    // are the earlier user's and close; his held requests were dropped (told as not
    // sent). The closing may end this screen, so nothing of it is touched afterwards.
    closeEarlierUserScreens();
  } else if (respCode == kTWLReloginCode && purpose == "UserLogin") {
    // This is the login screen: close it, then send the refused requests again. The
    // pop may end this screen, so nothing of it is touched afterwards.
    kit::WeakRef<TWLBaseInterface> replayVia(delegateInterface());
    popTopScreen();
    if (TWLBaseInterface* via = replayVia.get()) {
      via->restartPostRequest();
    } else {
      TWLBaseInterface::replayExpiredRequests();
    }
  }
}

}  // namespace tarnwel
