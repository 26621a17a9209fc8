/*
 * Plays the payment service for tests: a posted envelope is parsed with libxml2, recorded, matched
 * to a scripted answer and turned into a transport reply. The answer is chosen when the request
 * arrives; holding delays only its delivery. Delivery goes through the main queue, either directly
 * or by way of the pending list that the release methods empty. Envelopes that cannot be read get
 * a failure with status 400 and are counted, not recorded.
 */
#include "ScriptedService.h"

#include "kit/core/Runtime.h"
#include "tarnwel/service/XmlText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tarnwel::testing {

namespace {

// libxml2 gives null for an empty value, and a std::string must not be built from null.
std::string text(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

}  // namespace

// The tree is freed at the single exit below, so a bad node only clears `ok` and the loops run on.
// Names and values are copied out before that.
std::optional<ReceivedRequest> ReceivedRequest::read(std::string xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  std::optional<ReceivedRequest> result;
  if (xmlNode* root = xmlDocGetRootElement(doc)) {
    ReceivedRequest request;
    bool ok = true;
    for (xmlAttr* a = root->properties; a; a = a->next) {
      xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
      request.attributes.set(text(a->name), text(value));
      xmlFree(value);
    }
    // Blank text between elements counts as a node here, so an indented envelope is rejected.
    for (xmlNode* child = root->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) {
        ok = false;
        continue;
      }
      for (xmlNode* inner = child->children; inner; inner = inner->next)
        if (inner->type != XML_TEXT_NODE) ok = false;
      // The returned string is a separate allocation that the caller must free, apart from the
      // document.
      xmlChar* value = xmlNodeGetContent(child);
      request.body.set(text(child->name), text(value));
      xmlFree(value);
    }
    request.code = request.attribute("application");
    // "Abc.Req" becomes "Abc"; a bare ".Req" stays whole, so the code is not cut down to nothing.
    if (request.code.size() > 4 && request.code.ends_with(".Req")) request.code.resize(request.code.size() - 4);
    request.xml = std::move(xml);
    if (ok) result = std::move(request);
  }
  xmlFreeDoc(doc);
  return result;
}

std::vector<ReceivedRequest> ScriptedService::requestsFor(const std::string& code) const {
  std::vector<ReceivedRequest> out;
  for (const auto& r : requests_)
    if (r.code == code) out.push_back(r);
  return out;
}

std::string ScriptedService::replyXml(const std::string& code, const Dictionary& reply) {
  XmlWriter xml;
  xml.open("VxPay").attribute("application", code + ".Rsp");
  for (const char* key : {"respCode", "respDesc"}) {
    auto it = reply.find(key);
    if (it != reply.end()) xml.attribute(key, it->second);
  }
  // `application` is skipped because the root already carries it, built from the code.
  for (const auto& [key, value] : reply)
    if (key != "respCode" && key != "respDesc" && key != "application") xml.element(key, value);
  return xml.close().take();
}

Answer ScriptedService::answerFor(const ReceivedRequest& request) {
  auto queued = queued_.find(request.code);
  // A used-up queue stays in the map, so finding the code is not enough; an empty queue falls
  // through to the standing answer.
  if (queued != queued_.end() && !queued->second.empty()) {
    Answer answer = std::move(queued->second.front());
    queued->second.pop_front();
    return answer;
  }
  auto always = always_.find(request.code);
  if (always != always_.end()) return always->second;
  // Counted even when onUnscripted supplies the answer.
  ++unscripted_;
  return onUnscripted ? onUnscripted(request) : Answer::failure();
}

void ScriptedService::post(std::string requestXml, Completion completion) {
  TransportReply reply;
  std::optional<ReceivedRequest> request = ReceivedRequest::read(requestXml);
  if (!request) {
    ++unreadable_;
    reply = TransportReply::failure("the service could not read the envelope", 400);
  } else {
    requests_.push_back(*request);
    Answer answer = answerFor(*request);
    switch (answer.kind) {
      case Answer::Kind::Reply:
        reply = TransportReply::success(replyXml(request->code, answer.reply));
        break;
      case Answer::Kind::Text:
        // A status outside 200 to 299 becomes a failure and the scripted body is dropped: 404
        // arrives as "HTTP status 404".
        reply = answer.status >= 200 && answer.status <= 299
                    ? TransportReply::success(answer.body, answer.status)
                    : TransportReply::failure("HTTP status " + std::to_string(answer.status), answer.status);
        break;
      case Answer::Kind::Failure:
        reply = TransportReply::failure("the connection broke");
        break;
      case Answer::Kind::NeverSent:
        reply = TransportReply::neverSent("could not connect");
        break;
    }
  }
  // The closure owns both the completion and the reply, since it may run long after post has
  // returned.
  auto deliver = [completion = std::move(completion), reply = std::move(reply)] { completion(reply); };
  if (held_) {
    pending_.push_back(std::move(deliver));
  } else {
    kit::dispatchToMain(std::move(deliver));
  }
}

// Works whether or not the service is still held. Clearing the hold releases nothing by itself, so
// answers already waiting need a release call and later ones can overtake them.
void ScriptedService::releaseNext() {
  if (pending_.empty()) return;
  kit::dispatchToMain(std::move(pending_.front()));
  pending_.pop_front();
}

// With A, B and C waiting, C is delivered first and a following releaseAll sends A, then B.
void ScriptedService::releaseLast() {
  if (pending_.empty()) return;
  kit::dispatchToMain(std::move(pending_.back()));
  pending_.pop_back();
}

void ScriptedService::releaseAll() {
  while (!pending_.empty()) releaseNext();
}

}  // namespace tarnwel::testing
