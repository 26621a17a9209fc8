#pragma once
// The payment service as a script, in place of the HTTPS transport: it reads each
// envelope it is given (root attributes and body fields, in order), records it, and
// answers from what the test scripted for that request code. Answers arrive on the
// main queue like real replies (run them with runtime.drain()), or are held until the
// test releases them.
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/PaymentTransport.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel::testing {

// One request as the service received it.
struct ReceivedRequest {
  std::string xml;
  std::string code;   // the root's application without ".Req"
  Fields attributes;  // the root's attributes, in order
  Fields body;        // the body elements, in order, `sign` included

  std::string field(std::string_view key) const { return body.value(key); }
  std::string attribute(std::string_view key) const { return attributes.value(key); }
  bool has(std::string_view key) const { return body.has(key); }

  // The envelope read back; nothing when it is not one root element with children
  // holding text only.
  static std::optional<ReceivedRequest> read(std::string xml);
};

// How the service answers one request.
struct Answer {
  enum class Kind { Reply, Text, Failure, NeverSent };
  Kind kind = Kind::Reply;
  Dictionary reply;   // Reply: the reply dictionary (application is added)
  std::string body;   // Text: the raw body, sent with `status`
  int status = 200;

  // A reply document: application, respCode and respDesc as root attributes, every
  // other entry as a child element.
  static Answer withFields(Dictionary fields) { return {Kind::Reply, std::move(fields), {}, 200}; }
  // respCode "0000" with the given fields.
  static Answer ok(Dictionary fields = {}) {
    fields.emplace("respCode", "0000");
    fields.emplace("respDesc", "交易成功");
    return withFields(std::move(fields));
  }
  static Answer code(std::string respCode, std::string respDesc = "") {
    return withFields({{"respCode", std::move(respCode)}, {"respDesc", std::move(respDesc)}});
  }
  // A body sent as it is, with an HTTP status.
  static Answer raw(std::string body, int status = 200) { return {Kind::Text, {}, std::move(body), status}; }
  // The connection broke: the request went out and no reply came.
  static Answer failure() { return {Kind::Failure, {}, {}, 0}; }
  // No connection was made: the request never left the phone.
  static Answer neverSent() { return {Kind::NeverSent, {}, {}, 0}; }
};

class ScriptedService final : public PaymentTransport {
public:
  // The next request with the code gets this answer (answers queue up per code).
  void answer(const std::string& code, Answer answer) { queued_[code].push_back(std::move(answer)); }
  // Every request with the code gets this answer once the queued ones are used up.
  void answerAlways(const std::string& code, Answer answer) { always_[code] = std::move(answer); }
  // Answers a request with nothing scripted; unset: a transport failure.
  std::function<Answer(const ReceivedRequest&)> onUnscripted;

  // While held, answers wait until released, in the order the requests came.
  void hold(bool held) { held_ = held; }
  size_t heldCount() const { return pending_.size(); }
  void releaseNext();
  // The answer of the latest request held, before the earlier ones.
  void releaseLast();
  void releaseAll();

  const std::vector<ReceivedRequest>& requests() const { return requests_; }
  std::vector<ReceivedRequest> requestsFor(const std::string& code) const;
  const ReceivedRequest& last() const { return requests_.back(); }
  // Requests that found nothing scripted, and envelopes that could not be read.
  int unscripted() const { return unscripted_; }
  int unreadable() const { return unreadable_; }

  // The reply document for a code and a reply dictionary.
  static std::string replyXml(const std::string& code, const Dictionary& reply);

  void post(std::string requestXml, Completion completion) override;

private:
  Answer answerFor(const ReceivedRequest& request);

  std::map<std::string, std::deque<Answer>> queued_;
  std::map<std::string, Answer> always_;
  std::vector<ReceivedRequest> requests_;
  std::deque<std::function<void()>> pending_;
  bool held_ = false;
  int unscripted_ = 0;
  int unreadable_ = 0;
};

}  // namespace tarnwel::testing
