/*
 * Turns XML property lists into JSON values and back. Reading has libxml2 build a tree of the
 * whole text, which parseValue then walks recursively; writing is done by writeValue, which
 * appends indented elements to one string. Either walk stops at the first problem by throwing a
 * Failure, which the two public functions turn into an empty result and a reason. Dates and data
 * become JSON strings when read, so writing them again gives string elements.
 */
#include "kit/core/PropertyList.h"

#include "kit/core/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace kit {

using nlohmann::json;

namespace {

// libxml2 nests deeper than this only with XML_PARSE_HUGE; the walker checks anyway.
constexpr int kMaxDepth = 256;

// Thrown only inside this code and caught by parsePropertyList and writePropertyList, so it does
// not reach their callers.
struct Failure {
  std::string reason;
};

// The view points at the node's own name and is valid only while the document lives.
std::string_view nodeName(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Gathers the text of the node and everything below it. libxml2 returns an allocated copy, which
// has to be released with xmlFree once it has been copied into the string.
std::string textOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The element children of a node; text other than whitespace between them is an error.
std::vector<const xmlNode*> elementChildren(const xmlNode* node) {
  // Nodes that are neither elements nor text, such as comments, are passed over without an error.
  std::vector<const xmlNode*> children;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      children.push_back(child);
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (!isBlank(textOf(child)))
        throw Failure{"stray text inside <" + std::string(nodeName(node)) + ">"};
    }
  }
  return children;
}

// Tries signed first, then unsigned, so 18446744073709551615 is kept as an unsigned number instead
// of being refused. from_chars does not accept a leading plus, hence its removal. The end pointer
// must reach the end of the text, which rejects "12abc".
json parseInteger(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size()) return value;
  uint64_t big = 0;
  r = std::from_chars(text.data(), text.data() + text.size(), big);
  if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size()) return big;
  throw Failure{"bad <integer> \"" + std::string(text) + "\""};
}

json parseReal(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", which JSON numbers cannot express, so the value must
  // be finite as well as fully read.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
    throw Failure{"bad <real> \"" + std::string(text) + "\""};
  return value;
}

// Checks the base64 but does not decode it: the result is the text without its whitespace. "TWFu
// TQ==" becomes "TWFuTQ==", eight characters with two of padding, and passes. Empty data gives an
// empty string.
json parseData(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
  size_t padding = 0;
  for (size_t i = 0; i < compact.size(); ++i) {
    char c = compact[i];
    bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      // Padding may only close the text: once one has been counted, any other character is an
      // error.
      ++padding;
    } else if (!alphabet || padding > 0) {
      throw Failure{"bad base64 in <data>"};
    }
  }
  if (compact.size() % 4 != 0 || padding > 2) throw Failure{"bad base64 length in <data>"};
  return compact;
}

// The element's name picks the conversion, and containers recurse with the depth raised by one.
// The value directly under the root has depth 1.
json parseValue(const xmlNode* node, int depth) {
  if (depth > kMaxDepth) throw Failure{"nested too deeply"};
  std::string_view name = nodeName(node);
  if (name == "dict") {
    json object = json::object();
    auto children = elementChildren(node);
    // Keys and values alternate as siblings, so the loop takes them in pairs: even positions must
    // be keys, and each must have an element after it.
    for (size_t i = 0; i < children.size(); i += 2) {
      if (nodeName(children[i]) != "key") throw Failure{"<dict> entry without <key>"};
      if (i + 1 >= children.size()) throw Failure{"<key> without a value"};
      // A repeated key overwrites the earlier value, so the last one stays.
      object[textOf(children[i])] = parseValue(children[i + 1], depth + 1);
    }
    return object;
  }
  if (name == "array") {
    json array = json::array();
    for (const xmlNode* child : elementChildren(node)) array.push_back(parseValue(child, depth + 1));
    return array;
  }
  // Strings keep their surrounding whitespace, while numbers and dates are trimmed.
  if (name == "string") return textOf(node);
  if (name == "integer") return parseInteger(textOf(node));
  if (name == "real") return parseReal(textOf(node));
  if (name == "true") return true;
  if (name == "false") return false;
  // The date's text is taken as it stands, without checking its format.
  if (name == "date") return std::string(trimmed(textOf(node)));
  if (name == "data") return parseData(textOf(node));
  throw Failure{"unknown element <" + std::string(name) + ">"};
}

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

std::optional<json> parsePropertyList(std::string_view xml, std::string* error) {
  static std::once_flag initialised;
  // Initialises libxml2 a single time, even when several threads parse their first list at once.
  std::call_once(initialised, [] { xmlInitParser(); });
  // xmlCtxtReadMemory takes the length as an int, so the cast below needs this bound.
  if (xml.size() > static_cast<size_t>(INT_MAX)) {
    setError(error, "property list too large");
    return std::nullopt;
  }
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!context) {
    setError(error, "out of memory");
    return std::nullopt;
  }
  // No network, no external DTD, no entity substitution: the file is data only.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadMemory(context.get(), xml.data(), static_cast<int>(xml.size()), "plist.xml", nullptr, options),
      xmlFreeDoc);
  if (!doc) {
    // The error belongs to the context, which therefore has to be alive while the message is
    // copied. libxml2 ends its messages with a line break, which the trimming removes.
    const xmlError* e = xmlCtxtGetLastError(context.get());
    std::string reason(e && e->message ? trimmed(e->message) : std::string_view("unknown error"));
    if (e) reason += " at line " + std::to_string(e->line);
    setError(error, "not well-formed XML: " + reason);
    return std::nullopt;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || nodeName(root) != "plist") {
    setError(error, "the root element is not <plist>");
    return std::nullopt;
  }
  try {
    auto children = elementChildren(root);
    if (children.size() != 1) throw Failure{"<plist> must hold exactly one value"};
    return parseValue(children.front(), 1);
  } catch (const Failure& failure) {
    setError(error, failure.reason);
    return std::nullopt;
  }
}

namespace {

// Returns false at a control character that XML 1.0 cannot carry even when escaped. By then part
// of the text has been appended, so the caller must give up the whole output. Quotes need no
// escape, as the text goes only between tags.
bool appendEscaped(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += static_cast<char>(c);
    }
  }
  return true;
}

// Appends one value, indented by a tab for each level, and recurses into containers. After a
// Failure the string holds an unfinished document and must be dropped.
void writeValue(std::string& out, const json& value, int depth) {
  if (depth > kMaxDepth) throw Failure{"nested too deeply"};
  std::string indent(static_cast<size_t>(depth), '\t');
  switch (value.type()) {
    case json::value_t::object:
      out += indent + "<dict>\n";
      for (const auto& [key, element] : value.items()) {
        out += indent + "\t<key>";
        // Keys go through the same two checks as string values, so one bad key fails the whole
        // document.
        if (!isValidUtf8(key) || !appendEscaped(out, key)) throw Failure{"a key is not plain text"};
        out += "</key>\n";
        writeValue(out, element, depth + 1);
      }
      out += indent + "</dict>\n";
      return;
    case json::value_t::array:
      out += indent + "<array>\n";
      for (const auto& element : value) writeValue(out, element, depth + 1);
      out += indent + "</array>\n";
      return;
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      out += indent + "<string>";
      if (!isValidUtf8(text) || !appendEscaped(out, text)) throw Failure{"a text is not plain text"};
      out += "</string>\n";
      return;
    }
    case json::value_t::number_integer:
      out += indent + "<integer>" + std::to_string(value.get<int64_t>()) + "</integer>\n";
      return;
    // Kept apart from the signed case so that values above the signed 64-bit maximum are written
    // in full.
    case json::value_t::number_unsigned:
      out += indent + "<integer>" + std::to_string(value.get<uint64_t>()) + "</integer>\n";
      return;
    case json::value_t::number_float: {
      double number = value.get<double>();
      if (!std::isfinite(number)) throw Failure{"a number is not finite"};
      char buffer[64];
      // Writes the shortest text that reads back as the same double, at most 24 characters, so the
      // buffer always suffices. 12.0 comes out as 12, and the real element around it keeps it a
      // floating-point number when read again.
      auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
      out += indent + "<real>" + std::string(buffer, r.ptr) + "</real>\n";
      return;
    }
    case json::value_t::boolean:
      out += indent + (value.get<bool>() ? "<true/>\n" : "<false/>\n");
      return;
    // Null and binary values end up here: one null anywhere in the document makes the whole write
    // fail.
    default:
      throw Failure{"a value has no property-list form"};
  }
}

}  // namespace

std::optional<std::string> writePropertyList(const json& value, std::string* error) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n";
  try {
    // Depth 0 puts the outermost value at the left margin, level with the plist tags.
    writeValue(out, value, 0);
  } catch (const Failure& failure) {
    setError(error, failure.reason);
    return std::nullopt;
  }
  out += "</plist>\n";
  return out;
}

}  // namespace kit
