#include "tarnwel/service/HttpPaymentTransport.h"

#include "kit/net/HttpClient.h"

namespace tarnwel {

HttpPaymentTransport::HttpPaymentTransport(std::string endpoint, std::filesystem::path caBundle)
    : endpoint_(std::move(endpoint)) {
  kit::HttpClient::Options options;
  options.caBundle = std::move(caBundle);
  client_ = std::make_unique<kit::HttpClient>(options);
}

HttpPaymentTransport::~HttpPaymentTransport() = default;

void HttpPaymentTransport::post(std::string requestXml, Completion completion) {
  kit::HttpRequest request = kit::HttpRequest::form(endpoint_, {{"requestXml", std::move(requestXml)}});
  for (auto& [name, value] : request.headers)
    if (name == "Content-Type") value = "application/x-www-form-urlencoded; charset=utf-8";
  request.header("Accept", "application/json");
  client_->send(std::move(request), [completion = std::move(completion)](kit::HttpResponse response) {
    if (!response.ok()) {
      completion(TransportReply::failure(std::string(kit::toString(response.error)) + ": " + response.message));
    } else if (response.status < 200 || response.status > 299) {
      completion(TransportReply::failure("HTTP status " + std::to_string(response.status), response.status));
    } else {
      completion(TransportReply::success(std::move(response.body), response.status));
    }
  });
}

}  // namespace tarnwel
