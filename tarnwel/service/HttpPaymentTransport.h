#pragma once
// The payment service over HTTPS: one process-wide HTTP client (peer verified against
// the configured CA bundle) posting each envelope as the single form field
// "requestXml", UTF-8, with "Accept: application/json".
#include "tarnwel/service/PaymentTransport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kit {
class HttpClient;
struct HttpRequest;
}

namespace tarnwel {

class HttpPaymentTransport final : public PaymentTransport {
public:
  // Needs the kit Runtime, which must outlive it.
  HttpPaymentTransport(std::string endpoint, std::filesystem::path caBundle);
  ~HttpPaymentTransport() override;

  const std::string& endpoint() const { return endpoint_; }
  void post(std::string requestXml, Completion completion) override;
  void get(std::string url, Completion completion) override;
  void cancelAll() override;
  void cancel(std::string_view path) override;

private:
  void send(kit::HttpRequest request, Completion completion);

  std::string endpoint_;
  std::unique_ptr<kit::HttpClient> client_;
  // The requests in flight, with the path of each (main thread).
  std::shared_ptr<std::map<std::uint64_t, std::string>> inFlight_ = std::make_shared<std::map<std::uint64_t, std::string>>();
};

}  // namespace tarnwel
