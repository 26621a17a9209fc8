/*
 * Sends payment requests through one HTTP client and turns each response into a TransportReply.
 * Both post and get go through send, which notes the request's id and path in a shared map; the
 * callback removes that entry before it reports. The cancel methods look ids up in the map, by
 * path or all of them.
 */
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

namespace {

// The path of a URL: from the first "/" after the host to the query, "/" when none.
std::string pathOf(std::string_view url) {
  size_t start = url.find("://");
  start = url.find('/', start == std::string_view::npos ? 0 : start + 3);
  if (start == std::string_view::npos) return "/";
  const size_t end = url.find_first_of("?#", start);
  return std::string(url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

void HttpPaymentTransport::post(std::string requestXml, Completion completion) {
  kit::HttpRequest request = kit::HttpRequest::form(endpoint_, {{"requestXml", std::move(requestXml)}});
  for (auto& [name, value] : request.headers)
    if (name == "Content-Type") value = "application/x-www-form-urlencoded; charset=utf-8";
  send(std::move(request), std::move(completion));
}

void HttpPaymentTransport::get(std::string url, Completion completion) {
  send(kit::HttpRequest::get(std::move(url)), std::move(completion));
}

void HttpPaymentTransport::cancelAll() {
  // Iterates over a copy, so a callback that erases its entry during the loop cannot invalidate
  // the iterator.
  for (const auto& [id, path] : std::map(*inFlight_)) client_->cancel(id);
}

void HttpPaymentTransport::cancel(std::string_view path) {
  for (const auto& [id, itsPath] : std::map(*inFlight_))
    if (itsPath == path) client_->cancel(id);
}

void HttpPaymentTransport::send(kit::HttpRequest request, Completion completion) {
  request.header("Accept", "application/json");
  const std::string path = pathOf(request.url);
  // The id is known only once the client's send returns, so the callback reads it through this
  // shared cell. It also shares the map, whose member is destroyed before client_.
  auto id = std::make_shared<kit::HttpClient::RequestId>(0);
  *id = client_->send(std::move(request), [completion = std::move(completion), inFlight = inFlight_,
                                           id](kit::HttpResponse response) {
    inFlight->erase(*id);
    const std::string what = std::string(kit::toString(response.error)) + ": " + response.message;
    // Tested before the general failure, because only these two errors mark the request as never
    // sent; a time-out falls through to a plain failure with status 0.
    if (response.error == kit::HttpError::CouldNotConnect || response.error == kit::HttpError::TlsFailure) {
      completion(TransportReply::neverSent(what));
    } else if (!response.ok()) {
      completion(TransportReply::failure(what));
    } else if (response.status < 200 || response.status > 299) {
      completion(TransportReply::failure("HTTP status " + std::to_string(response.status), response.status));
    } else {
      completion(TransportReply::success(std::move(response.body), response.status));
    }
  });
  inFlight_->emplace(*id, path);
}

}  // namespace tarnwel
