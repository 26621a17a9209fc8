#pragma once
// The request front between the screens and the transport. It refuses to send
// without a network (alert, no callback), sorts each reply, and runs the
// session-expiry cycle: a request refused with "0001"/"0002" is kept with the
// interface that sent it and only reported to the screen (which brings up the login
// screen); the login sent from that login screen, when it succeeds, signs the user in
// and is reported as "9999"; the login screen then calls restartPostRequest, which
// sends every kept request again through its own interface. When another user than the
// one whose session expired signs in there, no kept request goes out: the login screen,
// told by the description, closes the earlier user's screens under it, and each sender
// hears that its request was not sent where nobody hears what it says (the next user is
// told nothing of the earlier one's requests). When that login screen goes without a
// login, the kept requests are dropped and each sender hears that its request was not
// sent (unheard, when an attempt that failed there signed the earlier user out and his
// screens close); an expired reply to those senders then brings the login screen up no
// more (it reaches them as the refusal it is) until someone signs in, so a screen that
// asks for something each time it appears does not bring back the login that the
// person has just left.
#include "kit/core/WeakRef.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/XRURLResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarnwel {

// What a screen receives from its interface. Both calls are optional to implement.
class TWLInterfaceDelegate : public kit::Anchored {
public:
  virtual ~TWLInterfaceDelegate() = default;
  // Every reply's code and description, before twlNetworkResponse; both are absent
  // after a transport failure.
  virtual void willReceivedData(const std::optional<std::string>& /*respCode*/,
                                const std::optional<std::string>& /*respDesc*/, const std::string& /*purpose*/) {}
  virtual void twlNetworkResponse(const XRURLResponse& /*reply*/, const std::string& /*purpose*/) {}
  // The request will get no reply, and the service did not carry it out: it was not
  // sent (no network; called before the sending call returns false, after the
  // no-network alert), or it was refused for an expired session and held for a new
  // login that the person left, or that another user made (called on a later turn of
  // the main queue). `why` says which, in words a person reads (one of the
  // kTWLRequestNotSent texts below). Whatever waits for its reply stops waiting here.
  // Answers whether the screen took it: a held request that the screen does not take
  // reaches it as a refusal (status true, code kTWLRequestNotSentCode, description
  // `why`), through willReceivedData and twlNetworkResponse, so that what it marked as
  // running clears as a refusal clears it, and nothing reads it as a lost reply whose
  // outcome is not known. (Without a network the sending call's false says it.)
  virtual bool twlRequestNotSent(const std::string& /*purpose*/, const std::string& /*why*/) { return false; }
  // The screen has closed: another user signed in on the login an expired session
  // brought up over it, or the person left that login with nobody signed in. What it is
  // still told (its held requests, not sent) runs through here, and whatever that makes
  // it say reaches nobody; the screen base holds the window's notices while `tell` runs.
  virtual void tellUnheard(const std::function<void()>& tell) { tell(); }
};

// Why a request was not sent, as told to its screen: no network; held for a login that
// the person left; held for the login of a user whose session had expired, and another
// user signed in instead, so nothing of the first user's went out under the second's.
inline constexpr const char* kTWLRequestNotSentOffline = "网络不可用，操作未提交，请检查网络后重试";
inline constexpr const char* kTWLRequestNotSentDesc = "未重新登录，操作未提交，请登录后重试";
inline constexpr const char* kTWLRequestNotSentOtherUser = "已登录其他用户，此前的操作未提交";
// The code of the refusal a held request that was not sent reaches its screen with: no
// code of the service's, so that no screen takes it for one.
inline constexpr const char* kTWLRequestNotSentCode = "NOTSENT";

// The code and description of a successful login that renewed an expired session, and
// the description when another user than the one whose session expired signed in there
// (the screens under that login are the earlier user's and close).
inline constexpr const char* kTWLReloginCode = "9999";
inline constexpr const char* kTWLReloginDesc = "login success after session timeout";
inline constexpr const char* kTWLReloginOtherUserDesc = "login of another user after session timeout";

class TWLBaseInterface : public TWLNetWorkDelegate {
public:
  TWLBaseInterface();
  explicit TWLBaseInterface(TWLInterfaceDelegate* delegate);
  // The adopted login of a session expiry going without a login drops the kept requests
  // (loginScreenGone).
  ~TWLBaseInterface() override;
  TWLBaseInterface(const TWLBaseInterface&) = delete;
  TWLBaseInterface& operator=(const TWLBaseInterface&) = delete;

  // Held weakly: replies for a delegate that has gone are dropped.
  TWLInterfaceDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(TWLInterfaceDelegate* delegate) { delegate_ = kit::WeakRef<TWLInterfaceDelegate>(delegate); }
  TWLNetwork& httpClient() { return network_; }
  bool alertNetworkError() const { return alertNetworkError_; }
  void setAlertNetworkError(bool alert) { alertNetworkError_ = alert; }

  // Without a network: hides the delegate's wait view and shows the no-network alert
  // (when alertNetworkError), and tells the delegate twlRequestNotSent. Otherwise sends.
  // Answers whether it sent, that is whether a reply will reach the delegate.
  bool startPostRequest(Fields request, const std::string& purpose);
  // Sends every request kept by the session expiry again, each through the interface
  // that first sent it (dropped when that one has gone), with no network check.
  void restartPostRequest() { replayExpiredRequests(); }
  // The same, for callers without an interface at hand.
  static void replayExpiredRequests();
  // The login screen that sends through this interface has left its stack. When a
  // session expiry brought it up and nobody signed in on it, the person left that login:
  // the kept requests are dropped and each one's screen is told it was not sent. Answers
  // whether that was so.
  bool loginScreenGone();

  // The reply sorter.
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  // How many requests of the purpose this interface has sent (startPostRequest).
  uint64_t sentCount(const std::string& purpose) const;

  // Whether the last request of the purpose was sent by the person's own touch.
  bool sentByTouch(const std::string& purpose) const;

private:
  std::map<std::string, uint64_t> sent_;
  std::map<std::string, bool> sentByTouch_;
  kit::WeakRef<TWLInterfaceDelegate> delegate_;
  TWLNetwork network_;
  bool alertNetworkError_ = true;
};

}  // namespace tarnwel
