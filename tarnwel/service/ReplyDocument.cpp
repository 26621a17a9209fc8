/*
 * Turns the raw text of a service reply, XML or JSON, into one flat dictionary of strings, so the
 * two formats look alike to the caller. The XML path checks the prolog by hand before libxml2 sees
 * the text, then copies the root's attributes and, if `application` is among them, the child
 * elements. The JSON path needs no such key. Both give nullopt for text they cannot accept.
 */
#include "tarnwel/service/ReplyDocument.h"

#include "kit/core/Json.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <mutex>

namespace tarnwel {
namespace {

// The text of an XML node's content (all text below it), as UTF-8.
std::string replyNodeText(xmlNode* node) {
  // xmlNodeGetContent hands over a buffer the caller must release, so the text is copied before
  // xmlFree; a null buffer gives "".
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// True when the document's prolog (before the root element) holds a document type
// declaration: replies never carry one, and entity definitions have no place in them.
bool replyHasDocumentType(std::string_view text) {
  size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::string_view rest = text.substr(i);
    size_t end;
    if (rest.substr(0, 4) == "<!--") {
      end = rest.find("-->");
      // An unclosed comment is not well-formed XML, so the parser can be left to refuse it.
      if (end == std::string_view::npos) return false;
      i += end + 3;
    } else if (rest.substr(0, 2) == "<?") {
      end = rest.find("?>");
      if (end == std::string_view::npos) return false;
      // `end` counts from the start of `rest`: for "<?a?>" it is 3, and `i` moves on by 5.
      i += end + 2;
    } else {
      return rest.substr(0, 2) == "<!";
    }
  }
}

}  // namespace

std::optional<Dictionary> readReplyDocument(std::string_view reply) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });

  if (reply.empty() || reply.size() > static_cast<size_t>(INT_MAX) || replyHasDocumentType(reply)) return std::nullopt;
  xmlDoc* doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  std::optional<Dictionary> result;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root && !doc->intSubset) {
    Dictionary dictionary;
    for (xmlAttr* attribute = root->properties; attribute; attribute = attribute->next) {
      xmlChar* value = xmlNodeListGetString(doc, attribute->children, 1);
      dictionary[reinterpret_cast<const char*>(attribute->name)] = value ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
    }
    auto application = dictionary.find("application");
    if (application != dictionary.end()) {
      std::string& code = application->second;
      for (size_t at = code.find(".Rsp"); at != std::string::npos; at = code.find(".Rsp", at)) code.erase(at, 4);
      // Elements come after the attributes, so a child replaces an attribute or an earlier child
      // of the same name.
      for (xmlNode* child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) dictionary[reinterpret_cast<const char*>(child->name)] = replyNodeText(child);
      result = std::move(dictionary);
    }
  }
  xmlFreeDoc(doc);
  return result;
}

std::optional<Dictionary> readJsonReply(std::string_view reply) {
  std::optional<nlohmann::json> json = kit::parseJson(reply);
  if (!json || !json->is_object()) return std::nullopt;
  Dictionary dictionary;
  // A number 5 becomes "5"; an empty object gives an empty dictionary, not nullopt.
  for (const auto& [key, value] : json->items())
    dictionary.insert_or_assign(key, value.is_string() ? value.get<std::string>() : kit::dumpJson(value));
  return dictionary;
}

}  // namespace tarnwel
