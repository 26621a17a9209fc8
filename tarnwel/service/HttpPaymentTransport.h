#pragma once
// The payment service over HTTPS: one process-wide HTTP client (peer verified against
// the configured CA bundle) posting each envelope as the single form field
// "requestXml", UTF-8, with "Accept: application/json".
#include "tarnwel/service/PaymentTransport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kit {
class HttpClient;
}

namespace tarnwel {

class HttpPaymentTransport final : public PaymentTransport {
public:
  // Needs the kit Runtime, which must outlive it.
  HttpPaymentTransport(std::string endpoint, std::filesystem::path caBundle);
  ~HttpPaymentTransport() override;

  const std::string& endpoint() const { return endpoint_; }
  void post(std::string requestXml, Completion completion) override;

private:
  std::string endpoint_;
  std::unique_ptr<kit::HttpClient> client_;
};

}  // namespace tarnwel
