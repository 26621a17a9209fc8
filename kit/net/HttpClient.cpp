#include "kit/net/HttpClient.h"

#include "kit/core/Runtime.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {

namespace {

// The worker wakes at least this often even when curl has nothing due.
constexpr int kPollLimitMs = 1000;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpError errorFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::CouldNotConnect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpError::TlsFailure;
    default:
      return HttpError::Other;
  }
}

// A header line must not be able to start another header or end the block.
bool safeHeaderText(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// What the client shares with deliveries waiting on the main queue. Deliveries hold
// it weakly: once the client has gone, they find nothing.
struct HttpClient::State {
  std::mutex mutex;
  std::map<RequestId, Completion> completions;  // requests not yet completed
};

// The one HTTP engine of the process: one multi handle run by one worker thread for
// every client, so connections (and TLS sessions, and resolved names) are kept in one
// pool and reused whichever client asks, and the CA bundle is read once into the
// multi handle's certificate store instead of once a connection. It lives while any
// client does: the last client to go stops the worker and closes the connections.
struct HttpClient::Engine {
  struct Submission {
    RequestId id = 0;
    std::weak_ptr<State> owner;
    std::shared_ptr<const Options> options;
    HttpRequest request;
  };

  std::mutex mutex;
  std::deque<Submission> incoming;
  std::vector<RequestId> cancels;
  RequestId nextId = 1;
  bool stop = false;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::thread worker;

  Engine() {
    multi = curl_multi_init();
    if (!multi) return;
    // Only the worker uses the share, so it needs no locks.
    share = curl_share_init();
    if (share) {
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    worker = std::thread([this] { work(); });
  }

  ~Engine() {
    if (!multi) return;
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    curl_multi_wakeup(multi);
    worker.join();
    curl_multi_cleanup(multi);
    if (share) curl_share_cleanup(share);
  }

  void wake() { curl_multi_wakeup(multi); }
  void work();

  static std::shared_ptr<Engine> shared() {
    static std::mutex guard;
    static std::weak_ptr<Engine> current;
    std::lock_guard lock(guard);
    auto engine = current.lock();
    if (!engine) {
      engine = std::make_shared<Engine>();
      current = engine;
    }
    return engine;
  }
};

// One transfer, owned by the worker.
struct HttpClient::Transfer {
  RequestId id = 0;
  std::weak_ptr<State> owner;
  std::shared_ptr<const Options> options;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpResponse response;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Sent a second time already, on a fresh connection.
  bool resent = false;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    static_cast<Transfer*>(self)->response.body.append(data, size * count);
    return size * count;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto& response = static_cast<Transfer*>(self)->response;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      // A new status line (after an interim 100 Continue, say): its headers replace any before.
      response.headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
  }
};

namespace {

void deliverTo(const std::weak_ptr<void>& alive, HttpClient::Completion completion, HttpResponse response) {
  dispatchToMain([alive, completion = std::move(completion), response = std::move(response)]() mutable {
    if (alive.expired() || !completion) return;
    completion(std::move(response));
  });
}

}  // namespace

HttpClient::HttpClient(Options options)
    : options_(std::make_shared<const Options>(std::move(options))), state_(std::make_shared<State>()) {
  initCurlOnce();
  engine_ = Engine::shared();
}

HttpClient::~HttpClient() {
  // What is still in flight is dropped by the worker; nothing more is delivered, as
  // deliveries find the state gone.
  std::vector<RequestId> pending;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& entry : state_->completions) pending.push_back(entry.first);
    state_->completions.clear();
  }
  if (!engine_->multi || pending.empty()) return;
  {
    std::lock_guard lock(engine_->mutex);
    engine_->cancels.insert(engine_->cancels.end(), pending.begin(), pending.end());
  }
  engine_->wake();
}

HttpClient::RequestId HttpClient::send(HttpRequest request, Completion completion) {
  RequestId id;
  {
    std::lock_guard lock(engine_->mutex);
    id = engine_->nextId++;
  }
  if (!engine_->multi) {
    deliverTo(state_, std::move(completion), HttpResponse::failure(HttpError::Other, "HTTP engine unavailable"));
    return id;
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->completions.emplace(id, std::move(completion));
  }
  {
    std::lock_guard lock(engine_->mutex);
    engine_->incoming.push_back(Engine::Submission{id, state_, options_, std::move(request)});
  }
  engine_->wake();
  return id;
}

void HttpClient::cancel(RequestId id) {
  Completion completion;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->completions.find(id);
    if (it == state_->completions.end()) return;
    completion = std::move(it->second);
    state_->completions.erase(it);
  }
  {
    std::lock_guard lock(engine_->mutex);
    engine_->cancels.push_back(id);
  }
  engine_->wake();
  deliverTo(state_, std::move(completion), HttpResponse::failure(HttpError::Cancelled, "cancelled"));
}

void HttpClient::cancelAll() {
  std::map<RequestId, Completion> cancelled;
  {
    std::lock_guard lock(state_->mutex);
    cancelled.swap(state_->completions);
  }
  if (cancelled.empty()) return;
  {
    std::lock_guard lock(engine_->mutex);
    for (const auto& entry : cancelled) engine_->cancels.push_back(entry.first);
  }
  engine_->wake();
  for (auto& [id, completion] : cancelled)
    deliverTo(state_, std::move(completion), HttpResponse::failure(HttpError::Cancelled, "cancelled"));
}

void HttpClient::Engine::work() {
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> active;

  // Hands a finished request's response to the main thread, where it is delivered
  // unless the request was cancelled (or the client destroyed) in the meantime.
  auto finish = [&](const std::weak_ptr<State>& alive, RequestId id, HttpResponse response) {
    dispatchToMain([alive, id, response = std::move(response)]() mutable {
      auto s = alive.lock();
      if (!s) return;
      Completion completion;
      {
        std::lock_guard lock(s->mutex);
        auto it = s->completions.find(id);
        if (it == s->completions.end()) return;
        completion = std::move(it->second);
        s->completions.erase(it);
      }
      if (completion) completion(std::move(response));
    });
  };

  auto start = [&](Submission submission) {
    auto t = std::make_unique<Transfer>();
    const RequestId id = t->id = submission.id;
    t->owner = std::move(submission.owner);
    t->options = std::move(submission.options);
    t->request = std::move(submission.request);
    const HttpRequest& r = t->request;
    const Options& options = *t->options;
    std::optional<std::string> acceptEncoding;
    for (const auto& [name, value] : r.headers) {
      if (name.empty() || name.find(':') != std::string::npos || !safeHeaderText(name) || !safeHeaderText(value)) {
        finish(t->owner, id, HttpResponse::failure(HttpError::Other, "invalid header: " + trim(name.substr(0, 64))));
        return;
      }
      // The encodings a request accepts are curl's to send, so that it also decodes the reply.
      if (equalsIgnoringCase(name, "Accept-Encoding")) {
        acceptEncoding = value;
        continue;
      }
      t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    }
    // No 100-continue round trip before sending a body.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    bool sendsBody = r.method == HttpMethod::Post || r.method == HttpMethod::Put ||
                     (r.method == HttpMethod::Delete && !r.body.empty());
    // Without a type of its own a body goes untyped, not as a form.
    if (sendsBody && !r.headerValue("Content-Type")) t->headerList = curl_slist_append(t->headerList, "Content-Type:");

    CURL* e = t->easy = curl_easy_init();
    if (!e) {
      finish(t->owner, id, HttpResponse::failure(HttpError::Other, "could not create a transfer"));
      return;
    }
    long timeoutMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(r.timeout.value_or(options.defaultTimeout)).count());
    if (timeoutMs < 1) timeoutMs = 1;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) {
      curl_easy_setopt(e, CURLOPT_CAINFO, options.caBundle.c_str());
      curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    if (share) curl_easy_setopt(e, CURLOPT_SHARE, share);
    if (!options.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
    if (acceptEncoding) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, acceptEncoding->c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    switch (r.method) {
      case HttpMethod::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
      case HttpMethod::Post: break;
      case HttpMethod::Put:
      case HttpMethod::Delete: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, toString(r.method)); break;
    }
    if (sendsBody) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    }
    // A request that may change something on the server (anything but a GET) goes on a
    // connection of its own. On a kept-alive connection that breaks after the request
    // went out and before any reply byte came, curl sends the request once more on a
    // fresh connection; the server may have acted on the first one already (a payment,
    // a withdrawal), so such a request must fail instead, as a transport failure for its
    // caller to look into. On a fresh connection curl never sends it again.
    if (r.method != HttpMethod::Get) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    if (CURLMcode rc = curl_multi_add_handle(multi, e); rc != CURLM_OK) {
      finish(t->owner, id, HttpResponse::failure(HttpError::Other, curl_multi_strerror(rc)));
      return;
    }
    active.emplace(id, std::move(t));
  };

  auto drop = [&](RequestId id) {
    auto it = active.find(id);
    if (it == active.end()) return;
    curl_multi_remove_handle(multi, it->second->easy);
    active.erase(it);
  };

  auto complete = [&](CURL* easy, CURLcode code) {
    Transfer* t = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
    if (!t) return;
    // A kept-alive connection the server closed while it stood idle (servers drop idle
    // ones after a while) can break under a request that was already on its way out.
    // Only a GET goes on such a connection (see start), and asking again for what a GET
    // reads changes nothing, so it goes once more, on a fresh connection.
    long connects = -1;
    if (code == CURLE_SEND_ERROR && !t->resent && t->request.method == HttpMethod::Get &&
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0) {
      t->resent = true;
      t->response = HttpResponse{};
      t->errorBuffer[0] = '\0';
      curl_multi_remove_handle(multi, easy);
      curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      if (curl_multi_add_handle(multi, easy) == CURLM_OK) return;
    }
    HttpResponse response = std::move(t->response);
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      char* type = nullptr;
      if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    } else {
      // Whatever arrived before the failure is not a response.
      response = HttpResponse::failure(errorFor(code), t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code));
    }
    RequestId id = t->id;
    std::weak_ptr<State> owner = t->owner;
    drop(id);
    finish(owner, id, std::move(response));
  };

  for (;;) {
    std::deque<Submission> added;
    std::vector<RequestId> cancelled;
    {
      std::lock_guard lock(mutex);
      if (stop) break;
      added.swap(incoming);
      cancelled.swap(cancels);
    }
    // Start before cancelling, so a request cancelled right after it was sent is dropped too.
    for (auto& submission : added) start(std::move(submission));
    for (RequestId id : cancelled) drop(id);

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
      if (msg->msg == CURLMSG_DONE) complete(msg->easy_handle, msg->data.result);
    curl_multi_poll(multi, nullptr, 0, kPollLimitMs, nullptr);
  }

  for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy);
  active.clear();
}

}  // namespace kit
