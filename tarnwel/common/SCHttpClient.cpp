/*
 * Builds a SOAP envelope for a phone number, posts it and passes the reply to the shared reader.
 * Sending registers the client with the tool context, and the end of the request, with or without
 * a reply, releases it again. Received bytes gather in soapData_, which is emptied before each
 * request.
 */
#include "tarnwel/common/SCHttpClient.h"

#include "kit/core/Config.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/ToolContext.h"

namespace tarnwel {

namespace {

void log(std::string_view line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

// Works one character at a time on the input, so an ampersand it has written is not escaped again:
// "a&<" becomes "a&amp;&lt;". Bytes of multi-byte characters pass unchanged.
std::string escapeXml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// The struct's defaults serve as fallbacks, so each key may be left out on its own.
SCMobileCodeService SCMobileCodeService::fromConfig(const kit::Config& config) {
  SCMobileCodeService service;
  service.host = config.string("mobileCode.host", service.host);
  service.port = static_cast<int>(config.integer("mobileCode.port", service.port));
  return service;
}

SCMobileCodeService SCMobileCodeService::configured() {
  return kit::Runtime::exists() ? fromConfig(kit::Runtime::current().config()) : SCMobileCodeService{};
}

// The port is part of this address but not of namespaceUri, so changing it leaves the envelope's
// namespace as it is.
std::string SCMobileCodeService::url() const {
  return "http://" + host + ":" + std::to_string(port) + "/WebServices/MobileCodeWS.asmx";
}

SCHttpClient::SCHttpClient(SCMobileCodeService service)
    : service_(std::move(service)), reader_(SoapNAL::shareInstance()) {}

std::string SCHttpClient::soapMessage(const std::string& phoneNumber, const std::string& namespaceUri) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap12:Body>"
         "<getMobileCodeInfo xmlns=\"" +
         escapeXml(namespaceUri) +
         "\">"
         "<mobileCode>" +
         escapeXml(phoneNumber) +
         "</mobileCode>"
         "<userID></userID>"
         "</getMobileCodeInfo>"
         "</soap12:Body>"
         "</soap12:Envelope>";
}

void SCHttpClient::postRequestWithPhoneNumber(const std::string& phoneNumber) {
  std::string body = soapMessage(phoneNumber, service_.namespaceUri());
  log("SOAPMsg==" + body);
  kit::HttpRequest request;
  request.method = kit::HttpMethod::Post;
  request.url = service_.url();
  request.header("Content-Type", "application/soap+xml; charset=utf-8");
  // Counted in bytes, and before the body is moved into the request on the next line.
  request.header("Content-Length", std::to_string(body.size()));
  request.body = std::move(body);
  soapData_.clear();
  waiting_ = true;
  // Kept by the application until the request ends, not by the screen that made it.
  if (auto self = weak_from_this().lock(); self && ToolContext::exists()) ToolContext::current().keepSoapClient(self);
  // The callback holds a bare pointer; keeping the client registered until requestEnded is what
  // lets it outlive its screen.
  http_.send(std::move(request), [this](kit::HttpResponse response) {
    // Whatever the server sends is read, an error status included; only a request
    // that got no reply at all ends here, with nothing to read.
    if (response.ok()) {
      connectionDidReceiveResponse();
      if (!response.body.empty()) connectionDidReceiveData(response.body);
    }
    // Comes after the reading, so isWaiting stays true until the reply has been handed to the
    // reader.
    requestEnded();
  });
}

void SCHttpClient::requestEnded() {
  waiting_ = false;
  // Let go at the main queue's next turn, not inside the HTTP client's own completion.
  std::weak_ptr<SCHttpClient> weak = weak_from_this();
  // A client not owned by a shared pointer was not registered when it sent, so there is nothing to
  // release.
  if (weak.expired()) return;
  kit::dispatchToMain([weak] {
    auto self = weak.lock();
    if (self && ToolContext::exists()) ToolContext::current().releaseSoapClient(self.get());
  });
}

void SCHttpClient::connectionDidReceiveData(const std::string& bytes) {
  soapData_ += bytes;
  log("得到的XML=" + (kit::isValidUtf8(bytes) ? bytes : std::string("(null)")));
  // The reader gets everything gathered so far, not just the newest bytes.
  reader_->parserSoapXML(soapData_, [](const std::string& result) { log("parserXML==" + result); });
}

}  // namespace tarnwel
