#pragma once
// Asks the number-location web service where a mobile number is registered: one
// SOAP 1.2 POST to "/WebServices/MobileCodeWS.asmx" through the kit's HTTP client,
// the reply handed to the shared SoapNAL reader (which shows the answer in an alert).
// Log lines go to the application's log when there is a request-layer context.
//
// A client made with make_shared lives as long as its request: once sent, the
// application's tool context keeps it until its reply has been read (or none came), so a
// reply is read and shown also when the screen that asked has gone. Nothing of the
// screen is called back.
//
// The service (configuration keys, defaults on loopback):
//   mobileCode.host   host name or address   (default 127.0.0.1)
//   mobileCode.port   HTTP port              (default 7031)
// Its namespace is "http://<host>/".
#include "kit/net/HttpClient.h"
#include "tarnwel/common/SoapNAL.h"

#include <memory>
#include <string>

namespace kit {
class Config;
}

namespace tarnwel {

struct SCMobileCodeService {
  std::string host = "127.0.0.1";
  int port = 7031;

  static SCMobileCodeService fromConfig(const kit::Config& config);
  // The Runtime's configuration, or the defaults without a Runtime.
  static SCMobileCodeService configured();
  std::string url() const;
  std::string namespaceUri() const { return "http://" + host + "/"; }
};

class SCHttpClient final : public std::enable_shared_from_this<SCHttpClient> {
public:
  // Replies are handed to the shared reader (SoapNAL::shareInstance).
  explicit SCHttpClient(SCMobileCodeService service = SCMobileCodeService::configured());
  SCHttpClient(const SCHttpClient&) = delete;
  SCHttpClient& operator=(const SCHttpClient&) = delete;

  // Sends the request for the number; the reply arrives on the main thread.
  void postRequestWithPhoneNumber(const std::string& phoneNumber);
  // Whether a request was sent whose reply has not been read yet.
  bool isWaiting() const { return waiting_; }

  // The envelope for the number (the number's text escaped for XML), on one line.
  static std::string soapMessage(const std::string& phoneNumber, const std::string& namespaceUri);

  // The reply bytes received so far.
  const std::string& soapData() const { return soapData_; }
  SoapNAL& reader() { return *reader_; }

private:
  void connectionDidReceiveResponse() { soapData_.clear(); }
  void connectionDidReceiveData(const std::string& bytes);

  void requestEnded();

  SCMobileCodeService service_;
  std::string soapData_;
  bool waiting_ = false;
  std::shared_ptr<SoapNAL> reader_;
  // Last: destroyed first, so no reply arrives at a half-destroyed client.
  kit::HttpClient http_;
};

}  // namespace tarnwel
