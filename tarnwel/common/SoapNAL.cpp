/*
 * Feeds a whole reply to libxml2's push parser in a single chunk and gathers one element's text
 * from the events that come back. The start tag opens the gathering, character events add to it,
 * and the end tag delivers the text and stops the parser. These steps share their state through
 * the reader's members, which is why a feed clears the text and the flag when it finishes. The
 * callback stays stored until the next feed or setter replaces it.
 */
#include "tarnwel/common/SoapNAL.h"

#include "kit/ui/Alert.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/tools/ToolContext.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>

namespace tarnwel {

namespace {
constexpr std::string_view kResultElement = "getMobileCodeInfoResult";

// A string_view must not be built from a null pointer, so null becomes an empty view.
std::string_view text(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : ""; }
}  // namespace

// libxml2's callbacks, handed on to the reader.
struct SoapNALEvents {
  static void start(void* reader, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                    int, const xmlChar**) {
    static_cast<SoapNAL*>(reader)->elementStarted(text(localname));
  }
  static void end(void* reader, const xmlChar* localname, const xmlChar*, const xmlChar*) {
    static_cast<SoapNAL*>(reader)->elementEnded(text(localname));
  }
  // libxml2 gives the text as pointer and length, without a terminating zero, so the length has to
  // go along.
  static void characters(void* reader, const xmlChar* chars, int length) {
    if (length > 0)
      static_cast<SoapNAL*>(reader)->characters(
          std::string_view(reinterpret_cast<const char*>(chars), static_cast<size_t>(length)));
  }
  static void quiet(void*, const char*, ...) {}
};

std::shared_ptr<SoapNAL> SoapNAL::shareInstance() {
  // Main thread only, as every reply is read there.
  return ToolContext::exists() ? ToolContext::current().soapReader() : std::make_shared<SoapNAL>();
}

void SoapNAL::parserSoapXML(std::string_view data, Block block) {
  soapBlock_ = std::move(block);
  // xmlParseChunk takes its size as an int; a longer reply would not survive the cast below. The
  // new callback is already stored by then, but it is not called.
  if (data.size() > static_cast<size_t>(INT_MAX)) return;
  xmlSAXHandler handler;
  // Callbacks left unset must be null for libxml2 to skip them, and the magic number on the next
  // line makes it use the namespace-aware start and end callbacks.
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = &SoapNALEvents::start;
  handler.endElementNs = &SoapNALEvents::end;
  handler.characters = &SoapNALEvents::characters;
  handler.warning = &SoapNALEvents::quiet;
  handler.error = &SoapNALEvents::quiet;
  handler.fatalError = &SoapNALEvents::quiet;

  // Passing this as user data is what makes it the first argument of each callback in
  // SoapNALEvents.
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
  if (!context) return;
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // elementEnded needs the context to stop the parser from inside a callback. The member is
  // cleared before the context is freed, so it never points at freed memory.
  xmlParser_ = context;
  xmlParseChunk(context, data.data(), static_cast<int>(data.size()), 1);
  xmlParser_ = nullptr;
  xmlFreeParserCtxt(context);
  // The end of the reply, an error or the stop after the result: the result goes.
  soapResults_.reset();
  elementFound_ = false;
}

void SoapNAL::elementStarted(std::string_view name) {
  if (name != kResultElement) return;
  // A start tag nested in an open result keeps the text gathered so far.
  if (!soapResults_) soapResults_.emplace();
  elementFound_ = true;
}

void SoapNAL::characters(std::string_view chars) {
  // libxml2 may deliver one element's text in several pieces, for instance around an entity, so
  // the pieces are appended rather than assigned.
  if (elementFound_ && soapResults_) soapResults_->append(chars);
}

void SoapNAL::elementEnded(std::string_view name) {
  if (name != kResultElement || !elementFound_) return;
  // An empty element still counts as an answer: the callback and the alert then get an empty
  // string.
  const std::string result = soapResults_.value_or("");
  if (soapBlock_) soapBlock_(result);
  if (kit::UiContext::exists()) {
    auto alert = kit::Alert::make("手机号码信息", result);
    alert->addButton("确定");
    alert->show();
  }
  // Clearing the flag and stopping the parser keep a second result element in the same reply from
  // being delivered as well.
  elementFound_ = false;
  if (xmlParser_) xmlStopParser(xmlParser_);
}

}  // namespace tarnwel
