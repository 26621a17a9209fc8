#pragma once
// Carries one request to the payment service and one result back: has the envelope
// written with the current user information, posts it through the application's
// transport, reads the reply and hands an XRURLResponse to its delegate on the main
// thread. Also the network test and the no-network alert used before requests.
#include "kit/core/WeakRef.h"
#include "kit/net/HttpRequest.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/PaymentTransport.h"
#include "tarnwel/service/XRURLResponse.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

// The description of the reply made for a request that got no readable reply (no
// connection, a time-out, an HTTP error status, a body that is no reply document):
// empty. The reply has no respCode either, so no screen takes it for the service's
// answer; each screen says what it says with this empty description. An order request
// sent and not answered is the one exception: kTWLOrderReplyLostDesc.
inline constexpr const char* kTWLTransportFailureDesc = "";
// The description of a failure made of an order reply that carries no order number.
inline constexpr const char* kTWLOrderReplyUnusableDesc = "订单生成失败，请稍后重试！";
// The description of an order request ("RequestOrder") sent and not answered: the order
// may have been made. Making an order takes no money, so it is unpaid either way, and
// the person may order again; saying nothing would leave him wondering.
inline constexpr const char* kTWLOrderReplyLostDesc = "订单生成结果未知，未扣款，请重新提交";

class TWLNetWorkDelegate : public kit::Anchored {
public:
  virtual ~TWLNetWorkDelegate() = default;
  virtual void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) = 0;
  // A reply as text; nothing calls it.
  virtual void twlNetworkStringResponse(const std::string& /*reply*/, const std::string& /*purpose*/) {}
};

// Purposes that the two request variants (responseFromURL, responseFromGetURL) treat
// apart: "list" answers a reply with status 1 and no dictionary, "content" with the
// dictionary { text: the raw reply }.
inline constexpr const char* kTWLPurposeList = "list";
inline constexpr const char* kTWLPurposeContent = "content";

class TWLNetwork final : public kit::Anchored {
public:
  TWLNetwork() = default;
  TWLNetwork(const TWLNetwork&) = delete;
  TWLNetwork& operator=(const TWLNetwork&) = delete;

  // Held weakly: a request whose delegate has gone completes silently.
  TWLNetWorkDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(TWLNetWorkDelegate* delegate) { delegate_ = kit::WeakRef<TWLNetWorkDelegate>(delegate); }

  // True when Wi-Fi or any other connection is reachable.
  static bool isNetworkConnected();
  // "提示" / "请检查您的网络是否可用，然后重试！" / "确定", no callback.
  static void showNetworkError();

  // Posts one request. The delegate gets exactly one twlNetworkResponse for it, on
  // the main thread and never inside this call, unless the delegate or this object
  // has gone by then. A request that cannot be written (a key that is no element
  // name) is not sent and fails like a transport failure.
  void startPostRequest(const Fields& request, const std::string& purpose);
  // The form fields of the request, { requestXml: envelope }, written from a copy with
  // the current user information; nothing (and the reason in `failure`) when it
  // cannot be written.
  std::optional<kit::HttpFields> handleRequestParameters(const Fields& request, std::string* failure = nullptr);
  // The same with `application` set to the code first.
  std::optional<kit::HttpFields> handleRequestParameters(const Fields& request, const std::string& code,
                                                         std::string* failure = nullptr);

  // Cancels every request of the application's transport in flight, whichever screen
  // sent it; each fails. Nothing calls it: a money request cancelled so would lose its
  // reply.
  static void cancelAllHTTPResponse();
  // Cancels the transport's requests in flight to the path; each fails.
  static void cancelAllHTTPResponse(std::string_view path);

  // The envelope of the code and fields posted like startPostRequest, the reply read
  // by purpose (kTWLPurposeList, kTWLPurposeContent, any other as startPostRequest).
  void responseFromURL(const std::string& code, const Fields& fields, const std::string& purpose);
  // A GET of the endpoint followed by the path, with the fields as its query; the reply
  // read as a JSON object (its values as text) unless the purpose is one of the two.
  void responseFromGetURL(const std::string& path, const Fields& fields, const std::string& purpose);
  // Fetches the picture at the URL; a failure is logged, nothing is delivered.
  void responseFromImageURL(const std::string& url, const std::string& purpose);

  // A base-URL text kept for the application; nothing uses it.
  static void setAppParameter(std::string url);
  static std::string appBaseURL();

private:
  enum class ReplyFormat { Envelope, Json };
  // The result of a reply that came, read by purpose and format.
  static XRURLResponse readReply(TransportReply reply, const Fields& request, const std::string& purpose,
                                 ReplyFormat format);
  void deliver(XRURLResponse reply, const std::string& purpose);

  kit::WeakRef<TWLNetWorkDelegate> delegate_;
};

}  // namespace tarnwel
