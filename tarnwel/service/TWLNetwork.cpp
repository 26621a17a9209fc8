#include "tarnwel/service/TWLNetwork.h"

#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/PaymentTransport.h"
#include "tarnwel/service/ReplyDocument.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLAlertPresenter.h"
#include "tarnwel/service/TWLConnectionTool.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace tarnwel {

namespace {

// An object as the log names it: "<TypeName: 0x...>", or "(null)" for none.
std::string objectDescription(const void* object, const std::type_info& type) {
  if (!object) return "(null)";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  char address[32];
  std::snprintf(address, sizeof address, "%p", object);
  return "<" + name + ": " + address + ">";
}

std::string describe(const kit::HttpFields& fields) {
  std::string out = "{";
  for (const auto& [key, value] : fields) out += (out.size() > 1 ? ", " : " ") + key + " = " + value;
  return out + " }";
}

XRURLResponse failure(const Fields& request, const char* description) {
  XRURLResponse reply;
  reply.response.emplace("respDesc", description);
  reply.request = request;
  return reply;
}

// A request sent whose reply did not come, or could not be read: the service may have
// carried it out.
XRURLResponse replyLost(const Fields& request) {
  return failure(request,
                 request.value("application") == "RequestOrder" ? kTWLOrderReplyLostDesc : kTWLTransportFailureDesc);
}

}  // namespace

bool TWLNetwork::isNetworkConnected() {
  // Wi-Fi or a mobile connection. Before the first probe has answered (just after
  // start-up) the request is tried: a missing connection then fails it as a transport
  // failure, instead of refusing every request of the first screen.
  kit::Reachability& reachability = ServiceContext::current().reachability();
  if (reachability.status() != kit::ReachabilityStatus::None) return true;
  // Refused for now; the network is looked at again, so that the next try finds it as
  // it is by then rather than as it was.
  reachability.check();
  return false;
}

void TWLNetwork::showNetworkError() {
  ServiceContext& context = ServiceContext::current();
  if (TWLAlertPresenter* presenter = context.alertPresenter()) {
    presenter->showAlert("提示", "请检查您的网络是否可用，然后重试！", "确定");
  } else {
    context.log("no alert presenter for the no-network alert");
  }
}

std::optional<kit::HttpFields> TWLNetwork::handleRequestParameters(const Fields& request, const std::string& code,
                                                                   std::string* failure) {
  Fields withCode = request;
  withCode.set("application", code);
  return handleRequestParameters(withCode, failure);
}

std::optional<kit::HttpFields> TWLNetwork::handleRequestParameters(const Fields& request, std::string* failure) {
  Fields copy = request;
  TWLConnectionTool::Envelope envelope =
      TWLConnectionTool::parseRequestString(copy, ServiceContext::current().login().info());
  if (!envelope.ok()) {
    if (failure) *failure = envelope.failure;
    return std::nullopt;
  }
  TWLNetWorkDelegate* delegate = delegate_.get();
  const std::string delegateText =
      delegate ? objectDescription(delegate, typeid(*delegate)) : objectDescription(nullptr, typeid(void));
  ServiceContext::current().log("delegate: " + delegateText + " POST: " +
                            ServiceContext::current().payment().endpoint() + ", " + request.value("application") +
                            " data: " + envelope.text);
  return kit::HttpFields{{"requestXml", std::move(envelope.text)}};
}

void TWLNetwork::startPostRequest(const Fields& request, const std::string& purpose) {
  responseFromURL(request.value("application"), request, purpose);
}

void TWLNetwork::responseFromURL(const std::string& code, const Fields& fields, const std::string& purpose) {
  if (!delegate_) return;
  ServiceContext& context = ServiceContext::current();
  // The envelope goes out as the caller made it; only a code given apart is put in.
  Fields request = fields;
  std::string why;
  std::optional<kit::HttpFields> parameters;
  if (fields.value("application") == code) {
    parameters = handleRequestParameters(fields, &why);
  } else {
    request.set("application", code);
    parameters = handleRequestParameters(fields, code, &why);
  }
  if (!parameters) {
    // Fails here, alone; nothing else in flight is touched.
    context.log("error:" + why);
    kit::dispatchToMain(
        whileAlive([this, request, purpose] {
          XRURLResponse unwritten = failure(request, kTWLTransportFailureDesc);
          unwritten.notSent = true;
          deliver(std::move(unwritten), purpose);
        }));
    return;
  }
  context.log("post requestXMLDic:" + describe(*parameters));
  context.log("real url:" + context.payment().endpoint());

  context.transport().post(std::move(parameters->front().second),
                           whileAlive([this, request, purpose](TransportReply transportReply) {
                             if (!delegate_) return;
                             deliver(readReply(std::move(transportReply), request, purpose, ReplyFormat::Envelope),
                                     purpose);
                           }));
}

void TWLNetwork::responseFromGetURL(const std::string& path, const Fields& fields, const std::string& purpose) {
  if (!delegate_) return;
  ServiceContext& context = ServiceContext::current();
  std::string url = context.payment().endpoint() + path;
  if (fields.size() > 0) {
    kit::HttpFields query;
    for (const auto& [key, value] : fields) query.emplace_back(key, value);
    url += (url.find('?') == std::string::npos ? "?" : "&") + kit::formEncode(query);
  }
  context.log("real url:" + url);
  context.transport().get(url, whileAlive([this, fields, purpose](TransportReply transportReply) {
                            if (!delegate_) return;
                            deliver(readReply(std::move(transportReply), fields, purpose, ReplyFormat::Json), purpose);
                          }));
}

void TWLNetwork::responseFromImageURL(const std::string& url, const std::string& /*purpose*/) {
  ServiceContext::current().transport().get(url, [](TransportReply reply) {
    if (!reply.ok && ServiceContext::exists()) ServiceContext::current().log("error:" + reply.error);
  });
}

XRURLResponse TWLNetwork::readReply(TransportReply transportReply, const Fields& request, const std::string& purpose,
                                    ReplyFormat format) {
  ServiceContext& context = ServiceContext::current();
  if (!transportReply.ok) {
    context.log("error:" + transportReply.error);
    // The network may have gone: the next request is told.
    context.reachability().check();
    XRURLResponse lost = replyLost(request);
    lost.notSent = transportReply.notSent;
    return lost;
  }
  context.log("response:" + transportReply.body);
  XRURLResponse reply;
  reply.status = true;
  reply.request = request;
  if (purpose == kTWLPurposeList) {
    reply.text = std::move(transportReply.body);
    return reply;
  }
  if (purpose == kTWLPurposeContent) {
    reply.response.emplace("text", transportReply.body);
    reply.text = std::move(transportReply.body);
    return reply;
  }
  std::optional<Dictionary> dictionary = format == ReplyFormat::Json
                                             ? readJsonReply(transportReply.body)
                                             : TWLConnectionTool::parseResponseStringToDic(transportReply.body);
  if (!dictionary) {
    context.log("error:the reply is not a reply document");
    return replyLost(request);
  }
  // An order "made" without its order number is no order: nothing can be shown or paid
  // under it, so it is a failure (an order made and not paid costs nothing; the person
  // may order again).
  if (purpose == "RequestOrder") {
    auto code = dictionary->find("respCode"), id = dictionary->find("orderId");
    if (code != dictionary->end() && code->second == "0000" && (id == dictionary->end() || id->second.empty())) {
      context.log("error:an order reply without its order number");
      return failure(request, kTWLOrderReplyUnusableDesc);
    }
  }
  reply.response = std::move(*dictionary);
  reply.text = std::move(transportReply.body);
  return reply;
}

void TWLNetwork::cancelAllHTTPResponse() { ServiceContext::current().transport().cancelAll(); }

void TWLNetwork::cancelAllHTTPResponse(std::string_view path) { ServiceContext::current().transport().cancel(path); }

void TWLNetwork::setAppParameter(std::string url) { ServiceContext::current().appBaseURL() = std::move(url); }

std::string TWLNetwork::appBaseURL() { return ServiceContext::current().appBaseURL(); }

void TWLNetwork::deliver(XRURLResponse reply, const std::string& purpose) {
  if (TWLNetWorkDelegate* delegate = delegate_.get()) delegate->twlNetworkResponse(reply, purpose);
}

}  // namespace tarnwel
