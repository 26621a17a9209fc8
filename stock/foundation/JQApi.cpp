#include "stock/foundation/JQApi.h"

#include "kit/core/Json.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApiRequestSerializer.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQTransport.h"
#include "stock/foundation/JQValue.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace stock {
namespace {

// The partner's refusal of a member token that has ended.
constexpr const char* kJQTokenInvalid = "TOKEN_INVALID";

const char* methodText(unsigned code) {
  switch (code) {
    case JQHttpGet: return "GET";
    case JQHttpPost: return "POST";
    case JQHttpPut: return "PUT";
    case JQHttpDelete: return "DELETE";
    default: return nullptr;
  }
}

// The path of a full URL, without its query.
std::string urlPath(std::string_view url) {
  size_t scheme = url.find("://");
  size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  size_t slash = url.find('/', start);
  if (slash == std::string_view::npos) return {};
  size_t end = url.find_first_of("?#", slash);
  return std::string(url.substr(slash, end == std::string_view::npos ? std::string_view::npos : end - slash));
}

bool acceptedContentType(std::string_view contentType) {
  std::string type(contentType.substr(0, contentType.find(';')));
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  return type == "application/json" || type == "text/json" || type == "text/javascript" ||
         type == "application/vnd.korvanel.api";
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The parsed body of an acceptable reply: a 2xx status, an accepted content type and
// JSON (an empty body reads as null). Nothing otherwise.
std::optional<nlohmann::json> acceptedBody(const kit::HttpResponse& http) {
  if (!http.ok() || http.status < 200 || http.status > 299) return std::nullopt;
  if (!acceptedContentType(http.contentType)) return std::nullopt;
  if (blank(http.body)) return nlohmann::json();
  return kit::parseJson(http.body);
}

JQApiShared::Callbacks pathCallbacks(const JQApiShared& shared, const std::string& key) {
  auto it = shared.callbackCache.find(key);
  return it == shared.callbackCache.end() ? JQApiShared::Callbacks{} : it->second;
}

void callAll(const JQApiShared::Callbacks& callbacks, const JQApiResponse& response) {
  for (const auto& [id, callback] : callbacks)
    if (callback) callback(response);
}

// An answer decided before sending: the caller first, then the module-wide callbacks,
// then those of the path.
void answerNow(JQApiShared& shared, const std::string& key, const JQApiCallback& callback,
               const JQApiResponse& response) {
  JQApiShared::Callbacks globals, paths;
  {
    std::lock_guard lock(shared.mutex);
    globals = shared.globalCallbacks;
    paths = pathCallbacks(shared, key);
  }
  if (callback) callback(response);
  callAll(globals, response);
  callAll(paths, response);
}

// What came back for a request that was sent, delivered on the background queue: the
// module-wide callbacks, those of the path, then the caller. A lost reply whose caller
// tells it skips the module-wide callbacks.
void complete(const std::weak_ptr<JQApiShared>& weak, const std::string& key, bool memberWrite,
              const std::optional<std::string>& token, const JQApiCallback& callback, JQLostReply lost,
              const kit::HttpResponse& http) {
  auto shared = weak.lock();
  if (!shared) return;
  bool noResponse = !http.ok();
  JQApiShared::Callbacks globals, paths;
  {
    std::lock_guard lock(shared->mutex);
    shared->connectedButNoResponse = noResponse;
    globals = shared->globalCallbacks;
    paths = pathCallbacks(*shared, key);
  }
  if (auto body = acceptedBody(http)) {
    // The partner no longer takes the token the request carried: the login and its
    // figures end on the main queue, ahead of whatever the callbacks bring there.
    if (token && jqvalue::text(jqvalue::field(*body, "code")) == kJQTokenInvalid && kit::Runtime::exists())
      kit::dispatchToMain([token = *token] {
        if (JQContext::exists()) JQContext::current().session().tokenEnded(token);
      });
    // Each group gets an answer of its own; the last one made takes the parsed body.
    int groups = !globals.empty() + !paths.empty() + static_cast<bool>(callback);
    auto fresh = [&] {
      JQApiResponse response = JQApiResponse::fromApiResponse(--groups ? *body : std::move(*body));
      response.statusCode = http.status;
      return response;
    };
    if (!globals.empty()) callAll(globals, fresh());
    if (!paths.empty()) callAll(paths, fresh());
    if (callback) callback(fresh());
    return;
  }
  // No answer of the service's: for a write, whatever came (a gateway's 5xx, nothing)
  // leaves it not known, and its words say so.
  const JQApiResponse& error = JQApiResponse::lost(memberWrite, !noResponse && http.status != 0);
  if (lost == JQLostReply::ModuleWide) callAll(globals, error);
  callAll(paths, error);
  if (callback) callback(error);
}

int statusCode(kit::ReachabilityStatus status) {
  switch (status) {
    case kit::ReachabilityStatus::None: return 0;
    case kit::ReachabilityStatus::Mobile: return 1;
    case kit::ReachabilityStatus::Wifi: return 2;
    default: return -1;
  }
}

void reachabilityChanged(const std::weak_ptr<JQApiShared>& weak, kit::ReachabilityStatus status) {
  auto shared = weak.lock();
  if (!shared) return;
  int code = statusCode(status);
  {
    std::lock_guard lock(shared->mutex);
    if (!shared->working) return;
    shared->networkStatus = code;
    shared->networkStatusGot = true;
  }
  nlohmann::json info = {{"networkReached", code == 1 || code == 2},
                         {"network", code == 1 ? "wwan" : code == 2 ? "wifi" : ""}};
  kit::Runtime::current().notifications().post("jqsdk.networkChanged", nullptr, std::move(info));
}

}  // namespace

JQApi::JQApi() {
  JQContext& context = JQContext::current();
  shared_ = context.apiShared();
  transport_ = context.transport();
  baseUrl_ = context.partner().baseUrl();
  salt_ = context.partner().salt;
  // Every client says which environment it talks to.
  JQ_LOG(context.partner().product ? "当前处于<生产环境>" : "当前处于<测试环境>");
}

void JQApi::start() {
  auto shared = JQContext::current().apiShared();
  auto monitor = networkReachabilityManger();
  {
    std::lock_guard lock(shared->mutex);
    shared->working = true;
  }
  if (!monitor) return;
  std::weak_ptr<JQApiShared> weak = shared;
  monitor->onChange = [weak](kit::ReachabilityStatus status) { reachabilityChanged(weak, status); };
  // Monitoring starts with a report of what is known already.
  if (monitor->status() != kit::ReachabilityStatus::Unknown) reachabilityChanged(weak, monitor->status());
  if (auto* probe = dynamic_cast<kit::ProbeReachability*>(monitor.get())) probe->check();
}

void JQApi::shutdown() {
  auto shared = JQContext::current().apiShared();
  std::shared_ptr<kit::Reachability> monitor;
  {
    std::lock_guard lock(shared->mutex);
    shared->working = false;
    shared->globalCallbacks.clear();
    shared->callbackCache.clear();
    shared->networkStatus = -1;
    shared->networkStatusGot = false;
    monitor = std::move(shared->monitor);
  }
  if (!monitor) return;
  // The monitor lives on the main thread; a shutdown from a completion lets it go there.
  auto release = [monitor]() mutable {
    monitor->onChange = nullptr;
    monitor.reset();
  };
  if (kit::Runtime::current().runLoop().isMainThread()) {
    release();
  } else {
    kit::dispatchToMain(std::move(release));
  }
}

bool JQApi::networkReachable() {
  auto shared = JQContext::current().apiShared();
  std::lock_guard lock(shared->mutex);
  bool reachable = shared->networkStatus == 1 || shared->networkStatus == 2;
  return shared->monitor && reachable && !shared->connectedButNoResponse;
}

std::shared_ptr<kit::Reachability> JQApi::networkReachabilityManger() {
  JQContext& context = JQContext::current();
  auto shared = context.apiShared();
  std::lock_guard lock(shared->mutex);
  if (!shared->monitor) shared->monitor = context.makeReachability();
  return shared->monitor;
}

JQApi::CallbackId JQApi::registerGlobalApiCallback(JQApiCallback callback) {
  auto shared = JQContext::current().apiShared();
  std::lock_guard lock(shared->mutex);
  CallbackId id = shared->nextCallbackId++;
  shared->globalCallbacks.emplace_back(id, std::move(callback));
  return id;
}

void JQApi::unRegisterGlobalApiCallback(CallbackId id) {
  auto shared = JQContext::current().apiShared();
  std::lock_guard lock(shared->mutex);
  std::erase_if(shared->globalCallbacks, [id](const auto& entry) { return entry.first == id; });
}

JQApi::CallbackId JQApi::registerApiBlock(JQApiCallback callback, std::string_view path, std::string_view method) {
  auto shared = JQContext::current().apiShared();
  std::lock_guard lock(shared->mutex);
  CallbackId id = shared->nextCallbackId++;
  shared->callbackCache[callbackKeyForURLString(path, method)].emplace_back(id, std::move(callback));
  return id;
}

void JQApi::unRegisterApiBlock(CallbackId id, std::string_view path, std::string_view method) {
  auto shared = JQContext::current().apiShared();
  std::lock_guard lock(shared->mutex);
  auto it = shared->callbackCache.find(callbackKeyForURLString(path, method));
  if (it == shared->callbackCache.end()) return;
  std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
}

std::string JQApi::callbackKeyForURLString(std::string_view path, std::string_view method) {
  std::string key(method);
  key.append(path);
  return key;
}

void JQApi::get(std::string_view path, const JQApiRequest& request, JQApiCallback callback, JQLostReply lost) {
  send(path, request, JQHttpGet, std::move(callback), lost);
}
void JQApi::post(std::string_view path, const JQApiRequest& request, JQApiCallback callback, JQLostReply lost) {
  send(path, request, JQHttpPost, std::move(callback), lost);
}
void JQApi::put(std::string_view path, const JQApiRequest& request, JQApiCallback callback, JQLostReply lost) {
  send(path, request, JQHttpPut, std::move(callback), lost);
}
void JQApi::del(std::string_view path, const JQApiRequest& request, JQApiCallback callback, JQLostReply lost) {
  send(path, request, JQHttpDelete, std::move(callback), lost);
}

std::optional<kit::HttpRequest> JQApi::buildRequest(std::string_view path, const JQApiRequest& request,
                                                    unsigned method) const {
  const char* text = methodText(method);
  if (!text) return std::nullopt;
  std::string url = baseUrl_;
  url.append(path);
  auto http = JQApiRequestSerializer::serializerWithSalt(salt_).requestWithMethod(text, url, request);
  if (http) http->timeout = timeout_;
  return http;
}

void JQApi::send(std::string_view path, const JQApiRequest& request, unsigned method, JQApiCallback callback,
                 JQLostReply lost) {
  auto shared = shared_.lock();
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    if (!shared->working) return;
  }
  // Parameters that could not be written are not sent as a request without data: the
  // service would act on a request stripped of what the caller asked for (a sale without
  // its quantity). The caller is told it never went out.
  std::optional<kit::HttpRequest> http;
  if (!request.dataUnwritable) http = buildRequest(path, request, method);
  if (!http) {
    const char* text = methodText(method);
    answerNow(*shared, callbackKeyForURLString(path, text ? text : ""), callback, JQApiResponse::unwritableError());
    return;
  }
  // A change for the member: a write that carries the member's token.
  const bool memberWrite = method != JQHttpGet && request.env.token.has_value();
  sendBuilt(std::move(*http), std::move(callback), lost, memberWrite, request.env.token);
}

void JQApi::request(kit::HttpRequest http, JQApiCallback callback, JQLostReply lost) {
  const bool memberWrite = http.method != kit::HttpMethod::Get;
  sendBuilt(std::move(http), std::move(callback), lost, memberWrite);
}

void JQApi::sendBuilt(kit::HttpRequest http, JQApiCallback callback, JQLostReply lost, bool memberWrite,
                      std::optional<std::string> token) {
  auto shared = shared_.lock();
  if (!shared) return;
  std::string key = callbackKeyForURLString(urlPath(http.url), kit::toString(http.method));
  bool unreachable = false;
  {
    std::lock_guard lock(shared->mutex);
    if (!shared->working) return;
    unreachable = shared->networkStatusGot && shared->networkStatus != 1 && shared->networkStatus != 2;
  }
  if (unreachable) {
    answerNow(*shared, key, callback, JQApiResponse::unreachableError());
    return;
  }
  auto transport = transport_.lock();
  if (!transport) return;
  std::weak_ptr<JQApiShared> weak = shared;
  // The answer comes on the main thread; the client delivers on the background queue.
  auto deliver = [weak, key, memberWrite, token = std::move(token), callback = std::move(callback),
                  lost](kit::HttpResponse response) mutable {
    kit::Runtime::current().globalQueue().async([weak, key = std::move(key), memberWrite, token = std::move(token),
                                                 callback = std::move(callback), lost, response = std::move(response)] {
      complete(weak, key, memberWrite, token, callback, lost, response);
    });
  };
  transport->send(std::move(http), std::move(deliver));
}

}  // namespace stock
