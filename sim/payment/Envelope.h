#pragma once
// The payment service's side of the request envelope: the form body that carries it,
// the XML document with its root attributes and body fields, the sign, and the reply
// document written back.
#include "sim/payment/ReplyCodes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::payment {

// The root element of requests and replies.
inline constexpr const char* kEnvelopeRoot = "VxPay";

// The client version and application tag the service serves; a request root carrying
// others is refused.
inline constexpr const char* kServedClientVersion = "2.9.9";
inline constexpr const char* kServedAppUser = "dorvatelkimu";

// The request root's attributes, exactly these and in this order.
inline constexpr const char* kRequestRootAttributes[] = {
    "application", "version", "osType", "clientType", "appUser", "userIP",
    "mobileSerialNum", "phone", "token", "customerId", "longitude", "latitude"};

// One request as it arrived: the root's attributes and the body's fields (without sign).
struct ReceivedRequest {
  std::string code;  // the root's application attribute without its ".Req" ending
  std::map<std::string, std::string> attributes;
  std::map<std::string, std::string> fields;
  std::string sign;  // the text of the last child, sign

  // The value, or "" when absent.
  std::string attribute(const std::string& name) const;
  std::string field(const std::string& name) const;
  bool hasField(const std::string& name) const { return fields.count(name) != 0; }
};

struct ReadResult {
  bool ok = false;
  ReceivedRequest request;  // as much as could be read, also when not ok
  std::string problem;      // why the request was refused, for the log
};

// Reads the request XML. Refuses text that is not well-formed XML, a root other than
// VxPay, a root without an application attribute ending in ".Req", a root whose
// attributes are not the twelve request attributes in their order, a version or appUser
// other than the served ones, a body whose last
// child is not sign or that holds a field twice, a body application that differs from
// the root's code, and a body that carries token, phone or customerId (those travel
// only as root attributes).
ReadResult readRequest(std::string_view xml);

// The value of one field of an application/x-www-form-urlencoded body ("+" is a
// space, "%XX" a byte); nothing when the field is absent or badly escaped.
std::optional<std::string> formValue(std::string_view body, std::string_view name);

// Percent-encoding of the sign: ASCII letters, digits and "-._~" stay, every other
// byte becomes "%" and two upper-case hex digits, and the space becomes "+".
std::string signEncode(std::string_view text);

// The sign of an envelope whose sign element holds the shared key: the upper-case
// hex MD5 of the encoded text.
std::string envelopeDigest(std::string_view serialised);

// Checks the sign of the received text: the text "<sign>" + sign + "</sign>" is put
// back to "<sign>" + key + "</sign>" and its digest must equal the sign exactly.
bool signMatches(std::string_view xml, std::string_view sign, std::string_view key);

using ReplyFields = std::vector<std::pair<std::string, std::string>>;

// A reply document: root VxPay with the attributes application (code + ".Rsp"),
// respCode and respDesc, and one child element per field, in the given order.
std::string writeReply(std::string_view code, std::string_view respCode, std::string_view respDesc,
                       const ReplyFields& fields = {});
inline std::string writeReply(std::string_view code, ReplyCode reply, const ReplyFields& fields = {}) {
  return writeReply(code, reply.code, reply.desc, fields);
}

}  // namespace sim::payment
