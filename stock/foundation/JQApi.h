#pragma once
// The partner API client. Each request goes out through one of the four verbs with a
// path and an envelope; its answer, a JQApiResponse, reaches the module-wide callbacks,
// the callbacks registered for the method and path, and the caller's own callback, on
// the background (global) queue (a lost reply whose caller tells it skips the
// module-wide callbacks: JQLostReply). The client as a whole is switched on by start() and
// off by shutdown(): while off, every request is dropped without any answer. While the
// reachability monitor reports the API host unreachable, requests are answered at once,
// on the caller's thread, with the client error of a request kept back
// (JQApiResponse::unreachableError); requests whose parameters could not be written are
// answered the same way with JQApiResponse::unwritableError. Neither goes out, and
// neither counts as a lost reply.
//
// Instances are light: they share the module-wide state of the current JQContext and
// may be made on any thread. The class operations run on the main thread.
#include "kit/core/Time.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/Reachability.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQApiResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stock {

class JQTransport;

using JQApiCallback = std::function<void(const JQApiResponse&)>;

// How long the client waits for an answer.
inline constexpr std::chrono::seconds kJQApiTimeout{10};

// Method codes of buildRequest().
enum JQHttpMethodCode : unsigned { JQHttpGet = 0, JQHttpPost = 1, JQHttpPut = 2, JQHttpDelete = 3 };

// Who tells the person of a lost reply (the request went out and no answer of the
// service's came: JQApiResponse::replyLost). The module-wide callbacks (the module's
// toast) tell it by default. A write whose screen looks its outcome up and tells that
// itself (done, not done, or not known yet) says CallerTells: the lost reply then goes
// to the path's callbacks and the caller only, so that a write the screen finds done is
// not also told as a failure. Every other answer reaches the module-wide callbacks.
enum class JQLostReply { ModuleWide, CallerTells };

// The client's module-wide state, kept by the JQContext. Every field is guarded by the
// mutex; deliveries walk copies of the callback lists taken under it.
class JQApiShared final {
public:
  using CallbackId = uint64_t;
  using Callbacks = std::vector<std::pair<CallbackId, JQApiCallback>>;

  std::mutex mutex;
  bool working = false;           // between start() and shutdown()
  bool networkStatusGot = false;  // the monitor has reported since start()
  int networkStatus = -1;         // -1 none yet, 0 unreachable, 1 mobile, 2 Wi-Fi
  bool connectedButNoResponse = false;  // the last request ended without an HTTP response
  std::shared_ptr<kit::Reachability> monitor;
  Callbacks globalCallbacks;
  std::map<std::string, Callbacks> callbackCache;
  CallbackId nextCallbackId = 1;
};

class JQApi final {
public:
  using CallbackId = JQApiShared::CallbackId;

  // The current JQContext's partner host, salt and transport.
  JQApi();

  // Main thread. Switches the client on and starts watching reachability.
  static void start();
  // Switches the client off: requests are dropped, callbacks forgotten, the monitor
  // dropped. Requests in flight still deliver to whatever is registered then.
  static void shutdown();
  // The monitor reports the host reachable and the last request got an HTTP response.
  static bool networkReachable();
  // The monitor of the API host, made on first use after each shutdown.
  static std::shared_ptr<kit::Reachability> networkReachabilityManger();
  static CallbackId registerGlobalApiCallback(JQApiCallback callback);
  static void unRegisterGlobalApiCallback(CallbackId id);
  static CallbackId registerApiBlock(JQApiCallback callback, std::string_view path, std::string_view method);
  static void unRegisterApiBlock(CallbackId id, std::string_view path, std::string_view method);
  // The method text immediately followed by the path: "GET/user/profile".
  static std::string callbackKeyForURLString(std::string_view path, std::string_view method);

  const std::string& baseUrl() const { return baseUrl_; }
  const std::string& salt() const { return salt_; }
  kit::Duration timeout() const { return timeout_; }

  void get(std::string_view path, const JQApiRequest& request, JQApiCallback callback = {},
           JQLostReply lost = JQLostReply::ModuleWide);
  void post(std::string_view path, const JQApiRequest& request, JQApiCallback callback = {},
            JQLostReply lost = JQLostReply::ModuleWide);
  void put(std::string_view path, const JQApiRequest& request, JQApiCallback callback = {},
           JQLostReply lost = JQLostReply::ModuleWide);
  void del(std::string_view path, const JQApiRequest& request, JQApiCallback callback = {},
           JQLostReply lost = JQLostReply::ModuleWide);

  // The HTTP request for the path and method code (0 GET, 1 POST, 2 PUT, 3 DELETE),
  // with the client's time-out; nothing for another code or an envelope that cannot
  // be written.
  std::optional<kit::HttpRequest> buildRequest(std::string_view path, const JQApiRequest& request,
                                               unsigned method) const;
  // Sends a built request (see the class comment for when it is not sent); one of
  // another method than GET counts as a change for the member, so that a lost answer
  // to it is told as not known rather than as failed (it may have been carried out).
  void request(kit::HttpRequest request, JQApiCallback callback, JQLostReply lost = JQLostReply::ModuleWide);

private:
  void send(std::string_view path, const JQApiRequest& request, unsigned method, JQApiCallback callback,
            JQLostReply lost);
  // memberWrite: a change for the member (a write carrying the member's token), whose
  // lost answer says the outcome is not known (JQApiResponse::lost).
  // token: the member's token the request carries (a refusal of it ends the login).
  void sendBuilt(kit::HttpRequest request, JQApiCallback callback, JQLostReply lost, bool memberWrite,
                 std::optional<std::string> token = std::nullopt);

  std::weak_ptr<JQApiShared> shared_;
  std::weak_ptr<JQTransport> transport_;
  std::string baseUrl_;
  std::string salt_;
  kit::Duration timeout_ = kJQApiTimeout;
};

}  // namespace stock
