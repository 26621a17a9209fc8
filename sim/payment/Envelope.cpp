/*
 * Turns a posted form into a checked request and turns a result back into XML. formValue takes one
 * decoded value out of a form body, and readRequest parses request XML into a code, root
 * attributes, body fields and sign, or names the first rule it breaks. signMatches works on the
 * XML text itself rather than on the parsed tree, because the digest covers its exact bytes; it
 * needs the text just as received. writeReply builds the answer's envelope. The functions share no
 * state of their own, and parsed trees live only within one call.
 */
#include "sim/payment/Envelope.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>

namespace sim::payment {
namespace {

// Frees the whole tree, so node pointers taken from a Doc are valid only while that Doc lives;
// text that must outlast it is copied into strings.
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The text of the node and everything nested in it, joined: <a>x<b>y</b></a> gives "xy". libxml2
// hands over an allocated copy, which must be released here with xmlFree.
std::string contentOf(xmlNode* node) {
  xmlChar* text = xmlNodeGetContent(node);
  std::string result = text ? chars(text) : "";
  xmlFree(text);
  return result;
}

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The simulator's own percent-decoding, on purpose: sharing the application's would let a fault in it hide.
std::optional<std::string> formDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only a literal plus becomes a blank; a plus sent as "%2B" comes out of the branch below (2 *
    // 16 + 11 = 43) and stays a plus.
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie within the text: "%41" has size 3 and passes at i = 0, while "%4"
      // makes the whole text invalid.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Empty text counts as blank too.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// A missing attribute and an empty one look the same to the caller.
std::string ReceivedRequest::attribute(const std::string& name) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? std::string() : it->second;
}

std::string ReceivedRequest::field(const std::string& name) const {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

// The checks run in order and the first failure returns with its problem; ok is set only after the
// last one. The request may be partly filled on failure, so ok must be looked at first.
ReadResult readRequest(std::string_view text) {
  ReadResult result;
  // xmlReadMemory takes the size as an int, so a longer text could not be passed on correctly.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) {
    result.problem = "empty or oversized request";
    return result;
  }
  xmlInitParser();
  Doc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "request.xml", "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    result.problem = "not well-formed XML";
    return result;
  }
  // Refusing a document type declaration means an accepted request cannot declare entities of its
  // own.
  if (xmlGetIntSubset(doc.get()) != nullptr) {
    result.problem = "document type declaration in a request";
    return result;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || std::string_view(chars(root->name)) != kEnvelopeRoot) {
    result.problem = "root element is not VxPay";
    return result;
  }
  ReceivedRequest& request = result.request;
  std::vector<std::string> order;
  for (xmlAttr* attr = root->properties; attr; attr = attr->next) {
    xmlChar* value = xmlNodeListGetString(doc.get(), attr->children, 1);
    request.attributes[chars(attr->name)] = value ? chars(value) : "";
    order.emplace_back(chars(attr->name));
    xmlFree(value);
  }
  const std::string application = request.attribute("application");
  const std::string suffix = ".Req";
  // A bare ".Req" is refused as well, so the code is never empty: "Pay.Req" gives "Pay".
  if (application.size() <= suffix.size() ||
      application.compare(application.size() - suffix.size(), suffix.size(), suffix) != 0) {
    result.problem = "root application attribute is not a request code followed by .Req";
    return result;
  }
  request.code = application.substr(0, application.size() - suffix.size());
  // The four-iterator form also compares lengths, so a missing or additional attribute fails just
  // as a swapped pair does.
  if (!std::equal(order.begin(), order.end(), std::begin(kRequestRootAttributes),
                  std::end(kRequestRootAttributes))) {
    result.problem = "root attributes are not the request attributes in their order";
    return result;
  }
  if (request.attribute("version") != kServedClientVersion) {
    result.problem = "root version is not " + std::string(kServedClientVersion);
    return result;
  }
  if (request.attribute("appUser") != kServedAppUser) {
    result.problem = "root appUser is not the served application";
    return result;
  }

  // Finds the last element while allowing line breaks and indentation between elements; any other
  // text directly under the root is refused.
  xmlNode* last = nullptr;
  for (xmlNode* child = root->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      last = child;
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (!isBlank(contentOf(child))) {
        result.problem = "text outside the body elements";
        return result;
      }
    }
  }
  if (!last || std::string_view(chars(last->name)) != "sign") {
    result.problem = "the last body element is not sign";
    return result;
  }
  request.sign = contentOf(last);
  for (xmlNode* child = root->children; child != last; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::string name = chars(child->name);
    if (name == "sign") {
      result.problem = "sign is not the last body element";
      return result;
    }
    // emplace leaves an existing entry alone and reports it, so a repeated field is refused
    // instead of one value silently winning.
    if (!request.fields.emplace(name, contentOf(child)).second) {
      result.problem = "body field " + name + " appears twice";
      return result;
    }
  }
  for (const char* rootOnly : {"token", "phone", "customerId"}) {
    if (request.hasField(rootOnly)) {
      result.problem = std::string("body carries ") + rootOnly;
      return result;
    }
  }
  // The code is not empty here, so a body without an application field fails this comparison too.
  if (request.field("application") != request.code) {
    result.problem = "body application differs from the root's request code";
    return result;
  }
  result.ok = true;
  return result;
}

// The first pair with this name decides. A badly encoded key is skipped, but a badly encoded value
// gives nullopt, the same as an absent name. A name without "=" gives an empty string.
std::optional<std::string> formValue(std::string_view body, std::string_view name) {
  size_t start = 0;
  // For "a=1&b=2" (size 7) the pairs start at 0 and 4, then start becomes 8 and the loop ends.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    size_t eq = pair.find('=');
    std::optional<std::string> key = formDecode(pair.substr(0, eq));
    if (key && *key == name) {
      if (eq == std::string_view::npos) return std::string();
      return formDecode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The simulator's own percent-encoding, on purpose: sharing the application's would let a fault in it hide.
std::string signEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The byte must be unsigned: a signed one above 0x7F would give a negative index into hex. The
  // UTF-8 bytes C3 A9 become "%C3%A9".
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';  // "%20" written as "+"
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

// The simulator's own MD5 in hexadecimal, on purpose: sharing the application's would let a fault in it hide.
std::string envelopeDigest(std::string_view serialised) {
  std::string encoded = signEncode(serialised);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty result on failure can never equal the 32-character sign that signMatches compares it
  // with.
  if (EVP_Digest(encoded.data(), encoded.size(), md, &length, EVP_md5(), nullptr) != 1) return {};
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 0x0F];
  }
  return out;
}

// The sign is the digest of the same text with the key standing where the sign stands. This puts
// the key back, digests the result and compares. Lower-case hexadecimal is refused, since
// envelopeDigest writes upper case.
bool signMatches(std::string_view xml, std::string_view sign, std::string_view key) {
  if (sign.size() != 32) return false;
  for (char c : sign) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  const std::string signed_ = "<sign>" + std::string(sign) + "</sign>";
  // Searching from the end picks the closing sign element even if the same text occurs earlier.
  // The element must be written exactly so, without attributes or blanks around the value.
  size_t at = xml.rfind(signed_);
  if (at == std::string_view::npos) return false;
  std::string original(xml);
  original.replace(at, signed_.size(), "<sign>" + std::string(key) + "</sign>");
  return envelopeDigest(original) == sign;
}

std::string writeReply(std::string_view code, std::string_view respCode, std::string_view respDesc,
                       const ReplyFields& fields) {
  Doc doc(xmlNewDoc(xml("1.0")));
  xmlNode* root = xmlNewDocNode(doc.get(), nullptr, xml(kEnvelopeRoot), nullptr);
  xmlDocSetRootElement(doc.get(), root);
  const std::string application = std::string(code) + ".Rsp";
  // libxml2 needs zero-terminated text, which a string_view does not promise, hence the copies.
  const std::string codeText(respCode);
  const std::string descText(respDesc);
  xmlNewProp(root, xml("application"), xml(application.c_str()));
  xmlNewProp(root, xml("respCode"), xml(codeText.c_str()));
  xmlNewProp(root, xml("respDesc"), xml(descText.c_str()));
  for (const auto& [name, value] : fields) {
    // xmlNewTextChild escapes "&" and "<" in the value, whereas xmlNewChild would read "&" as the
    // start of an entity reference.
    xmlNewTextChild(root, nullptr, xml(name.c_str()), xml(value.c_str()));
  }
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &memory, &size, "UTF-8");
  // The text is empty when libxml2 could not produce the document.
  std::string out = memory ? std::string(chars(memory), static_cast<size_t>(size)) : std::string();
  xmlFree(memory);
  return out;
}

}  // namespace sim::payment
