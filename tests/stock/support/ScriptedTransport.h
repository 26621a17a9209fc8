#pragma once
// A partner API at the transport seam for tests: records every request with its envelope
// decoded (query or body, Base64 data parsed) and answers from a script of handlers by
// method and path. A request without a handler, or whose handler gives no reply, stays
// pending until the test replies to it (after sending its body in chunks, if it likes).
// Scripted answers arrive on the main queue, never inside send() or receive() (run them
// with runtime.drain()); a pending request's chunks and answer arrive inside
// progressPending() and replyPending(), which the test calls on the main thread.
#include "kit/core/Json.h"
#include "kit/core/Encoding.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "stock/foundation/JQTransport.h"

#include <openssl/evp.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace stock::testing {

struct RecordedRequest {
  kit::HttpRequest http;
  std::string method;                        // "GET", "POST", ...
  std::string path;                          // without the query
  std::map<std::string, std::string> query;  // decoded
  nlohmann::json envelope;                   // the args or the body, parsed (null if neither parses)
  nlohmann::json data;                       // the Base64 data decoded and parsed (null when absent)
  std::string dataText;                      // the same as text

  const nlohmann::json& env() const {
    static const nlohmann::json none = nlohmann::json::object();
    auto it = envelope.find("env");
    return it == envelope.end() ? none : *it;
  }
  bool hasSign() const { return envelope.contains("sign"); }
};

inline std::string base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

class ScriptedTransport final : public JQTransport {
public:
  using Handler = std::function<std::optional<kit::HttpResponse>(const RecordedRequest&)>;

  // Answers every request of the method and path with the handler's reply.
  void on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[method + " " + path] = std::move(handler);
  }
  void answer(const std::string& method, const std::string& path, kit::HttpResponse reply) {
    on(method, path, [reply](const RecordedRequest&) { return reply; });
  }
  // Answers the requests of the method and path with the replies in turn; those after
  // the last time out.
  void answerInTurn(const std::string& method, const std::string& path, std::vector<kit::HttpResponse> replies) {
    auto left = std::make_shared<std::deque<kit::HttpResponse>>(replies.begin(), replies.end());
    on(method, path, [left](const RecordedRequest&) -> std::optional<kit::HttpResponse> {
      if (left->empty()) return timedOut();
      kit::HttpResponse next = std::move(left->front());
      left->pop_front();
      return next;
    });
  }

  void send(kit::HttpRequest request, Completion completion) override {
    receive(std::move(request), {}, std::move(completion));
  }
  // A scripted reply arrives as one chunk; a pending request's body arrives in the chunks
  // the test sends with progressPending().
  void receive(kit::HttpRequest request, Progress progress, Completion completion) override {
    RecordedRequest recorded = record(std::move(request));
    std::optional<kit::HttpResponse> reply;
    {
      std::unique_lock lock(mutex_);
      requests_.push_back(recorded);
      auto it = handlers_.find(recorded.method + " " + recorded.path);
      Handler handler = it == handlers_.end() ? Handler{} : it->second;
      lock.unlock();
      if (handler) reply = handler(recorded);
      lock.lock();
      if (!reply) {
        pending_.push_back({recorded.method + " " + recorded.path, std::move(completion), std::move(progress)});
        return;
      }
    }
    kit::dispatchToMain([progress = std::move(progress), completion = std::move(completion),
                         reply = std::move(*reply)]() mutable {
      jqReportWholeBody(progress, reply);
      completion(std::move(reply));
    });
  }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : requests())
      if (r.method == method && r.path == path) out.push_back(r);
    return out;
  }
  size_t count(const std::string& method, const std::string& path) const { return requests(method, path).size(); }
  size_t pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }
  // Replies to the oldest pending request of the method and path; false if there is none.
  bool replyPending(const std::string& method, const std::string& path, kit::HttpResponse reply) {
    Completion completion;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(pending_.begin(), pending_.end(), [&](auto& p) { return p.key == method + " " + path; });
      if (it == pending_.end()) return false;
      completion = std::move(it->completion);
      pending_.erase(it);
    }
    completion(std::move(reply));
    return true;
  }
  // Another chunk of the body of the oldest pending request of the method and path
  // arrives, of the bytes expected (-1: the server gave no length); false if there is
  // none.
  bool progressPending(const std::string& method, const std::string& path, int64_t bytes, int64_t expected) {
    Progress progress;
    int64_t soFar = 0;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(pending_.begin(), pending_.end(), [&](auto& p) { return p.key == method + " " + path; });
      if (it == pending_.end()) return false;
      soFar = it->received += bytes;
      progress = it->progress;
    }
    if (progress) progress(bytes, soFar, expected);
    return true;
  }

  static kit::HttpResponse reply(int status, std::string body, std::string contentType = "application/json") {
    kit::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
  }
  // A successful answer with the payload.
  static kit::HttpResponse ok(nlohmann::json response = nlohmann::json::object(), std::string message = "成功") {
    nlohmann::json body = {{"code", "success"}, {"message", message}, {"success", 1}, {"response", response}};
    return reply(200, body.dump(), "application/vnd.korvanel.api;charset=UTF-8");
  }
  // A business failure.
  static kit::HttpResponse failure(std::string code, std::string message) {
    nlohmann::json body = {{"code", code}, {"message", message}, {"success", 0}};
    return reply(200, body.dump());
  }
  static kit::HttpResponse timedOut() { return kit::HttpResponse::failure(kit::HttpError::TimedOut, "timed out"); }

private:
  static RecordedRequest record(kit::HttpRequest request) {
    RecordedRequest r;
    r.method = kit::toString(request.method);
    std::string url = request.url;
    size_t start = url.find("://");
    size_t slash = url.find('/', start == std::string::npos ? 0 : start + 3);
    std::string rest = slash == std::string::npos ? "" : url.substr(slash);
    size_t question = rest.find('?');
    r.path = rest.substr(0, question);
    if (question != std::string::npos) {
      std::string query = rest.substr(question + 1);
      size_t at = 0;
      while (at <= query.size()) {
        size_t amp = query.find('&', at);
        std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        r.query[pair.substr(0, eq)] =
            eq == std::string::npos ? "" : kit::percentDecode(pair.substr(eq + 1)).value_or("<bad escape>");
        if (amp == std::string::npos) break;
        at = amp + 1;
      }
    }
    std::string envelopeText = r.query.count("args") ? r.query["args"] : request.body;
    r.envelope = kit::parseJson(envelopeText).value_or(nlohmann::json());
    if (r.envelope.is_object() && r.envelope.contains("data") && r.envelope["data"].is_string()) {
      r.dataText = base64Decode(r.envelope["data"].get<std::string>());
      r.data = kit::parseJson(r.dataText).value_or(nlohmann::json());
    }
    r.http = std::move(request);
    return r;
  }

  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<RecordedRequest> requests_;
  struct Pending {
    std::string key;  // method and path
    Completion completion;
    Progress progress;
    int64_t received = 0;
  };
  std::deque<Pending> pending_;
};

}  // namespace stock::testing
