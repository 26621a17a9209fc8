#include "tarnwel/service/TWLNetwork.h"

#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/PaymentTransport.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLAlertPresenter.h"
#include "tarnwel/service/TWLConnectionTool.h"

namespace tarnwel {

namespace {

std::string describe(const kit::HttpFields& fields) {
  std::string out = "{";
  for (const auto& [key, value] : fields) out += (out.size() > 1 ? ", " : " ") + key + " = " + value;
  return out + " }";
}

XRURLResponse failure(const Fields& request, const char* description = kTWLTransportFailureDesc) {
  XRURLResponse reply;
  reply.response.emplace("respDesc", description);
  reply.request = request;
  return reply;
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

std::optional<kit::HttpFields> TWLNetwork::handleRequestParameters(const Fields& request, std::string* failure) {
  Fields copy = request;
  TWLConnectionTool::Envelope envelope =
      TWLConnectionTool::parseRequestString(copy, ServiceContext::current().login().info());
  if (!envelope.ok()) {
    if (failure) *failure = envelope.failure;
    return std::nullopt;
  }
  ServiceContext::current().log("delegate: " + std::string(delegate_ ? "set" : "none") + " POST: " +
                            ServiceContext::current().payment().endpoint() + ", " + request.value("application") +
                            " data: " + envelope.text);
  return kit::HttpFields{{"requestXml", std::move(envelope.text)}};
}

void TWLNetwork::startPostRequest(const Fields& request, const std::string& purpose) {
  if (!delegate_) return;
  ServiceContext& context = ServiceContext::current();

  std::string why;
  std::optional<kit::HttpFields> parameters = handleRequestParameters(request, &why);
  if (!parameters) {
    // Fails here, alone; nothing else in flight is touched.
    context.log("error:" + why);
    kit::dispatchToMain(whileAlive([this, request, purpose] { deliver(failure(request), purpose); }));
    return;
  }
  context.log("post requestXMLDic:" + describe(*parameters));
  context.log("real url:" + context.payment().endpoint());

  context.transport().post(std::move(parameters->front().second),
                           whileAlive([this, request, purpose](TransportReply transportReply) {
                             if (!delegate_) return;
                             ServiceContext& context = ServiceContext::current();
                             if (!transportReply.ok) {
                               context.log("error:" + transportReply.error);
                               // The network may have gone: the next request is told.
                               context.reachability().check();
                               deliver(failure(request), purpose);
                               return;
                             }
                             context.log("response:" + transportReply.body);
                             std::optional<Dictionary> dictionary =
                                 TWLConnectionTool::parseResponseStringToDic(transportReply.body);
                             if (!dictionary) {
                               context.log("error:the reply is not a reply document");
                               deliver(failure(request), purpose);
                               return;
                             }
                             // An order "made" without its order number is no order: nothing can
                             // be shown or paid under it, so it is a failure (an order made
                             // and not paid costs nothing; the person may order again).
                             if (purpose == "RequestOrder") {
                               auto code = dictionary->find("respCode"), id = dictionary->find("orderId");
                               if (code != dictionary->end() && code->second == "0000" &&
                                   (id == dictionary->end() || id->second.empty())) {
                                 context.log("error:an order reply without its order number");
                                 deliver(failure(request, kTWLOrderReplyUnusableDesc), purpose);
                                 return;
                               }
                             }
                             XRURLResponse reply;
                             reply.status = true;
                             reply.response = std::move(*dictionary);
                             reply.text = std::move(transportReply.body);
                             reply.request = request;
                             deliver(std::move(reply), purpose);
                           }));
}

void TWLNetwork::deliver(XRURLResponse reply, const std::string& purpose) {
  if (TWLNetWorkDelegate* delegate = delegate_.get()) delegate->twlNetworkResponse(reply, purpose);
}

}  // namespace tarnwel
