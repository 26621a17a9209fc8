#include "stock/foundation/JQWebPageLoader.h"

#include "kit/core/Runtime.h"
#include "kit/device/UrlOpener.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQTransport.h"

#include <optional>

namespace stock {
namespace {

kit::WebError webError(int code, std::string description) {
  return kit::WebError{code, kit::WebError::kUrlDomain, std::move(description)};
}

// Why the text is no address of a web page that can be fetched, if it is not: control
// characters and blanks could split the request, and only http and https are fetched.
std::optional<kit::WebError> addressProblem(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return webError(JQWebPageLoader::kBadUrl, "bad URL");
  const std::string scheme = kit::urlScheme(url);
  if (scheme != "http" && scheme != "https") return webError(JQWebPageLoader::kUnsupportedUrl, "unsupported URL");
  const std::string_view rest = std::string_view(url).substr(scheme.size() + 1);
  if (!rest.starts_with("//") || rest.size() == 2 || rest.find_first_of("/?#", 2) == 2)
    return webError(JQWebPageLoader::kBadUrl, "bad URL");
  return std::nullopt;
}

// What went wrong with the answer, if anything did.
std::optional<kit::WebError> answerProblem(const kit::HttpResponse& response) {
  if (response.ok()) {
    if (response.status >= 200 && response.status <= 299) return std::nullopt;
    return webError(JQWebPageLoader::kBadServerResponse, "Request failed: status " + std::to_string(response.status));
  }
  std::string description = response.message.empty() ? kit::toString(response.error) : response.message;
  switch (response.error) {
    case kit::HttpError::TimedOut: return webError(JQWebPageLoader::kTimedOut, std::move(description));
    case kit::HttpError::CouldNotConnect: return webError(JQWebPageLoader::kCannotConnect, std::move(description));
    case kit::HttpError::TlsFailure: return webError(JQWebPageLoader::kSecureConnectionFailed, std::move(description));
    case kit::HttpError::Cancelled: return webError(kit::WebError::kCancelled, std::move(description));
    default: return webError(JQWebPageLoader::kUnknown, std::move(description));
  }
}

}  // namespace

std::string jqDescribeWebError(const kit::WebError& error) {
  return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" + error.description + "\"";
}

void JQWebPageLoader::loadRequest(const kit::UrlRequest& request, Progress progress, Success success, Failure failure) {
  const unsigned serial = ++*latest_;
  std::weak_ptr<unsigned> weakLatest = latest_;
  // Whether this load is still the loader's latest (and the loader still exists).
  auto current = [weakLatest, serial] {
    auto latest = weakLatest.lock();
    return latest && *latest == serial;
  };

  std::optional<kit::WebError> problem = addressProblem(request.url);
  std::shared_ptr<JQTransport> transport = JQContext::exists() ? JQContext::current().transport() : nullptr;
  if (!problem && !transport) problem = webError(kUnknown, "no transport");
  if (problem) {
    kit::dispatchToMain([current, failure = std::move(failure), error = *problem] {
      if (current() && failure) failure(error);
    });
    return;
  }

  kit::HttpRequest http = kit::HttpRequest::get(request.url);
  http.timeout = request.timeout;
  auto reportProgress = [current, progress = std::move(progress)](int64_t chunk, int64_t soFar, int64_t expected) {
    if (progress && current()) progress(chunk, soFar, expected);
  };
  // The transport completes on the main thread, right after the last progress report;
  // the answer is taken a turn later, after whatever that report handed to the main
  // queue (the bar it moves), so the page or the failure comes last.
  auto finish = [current, view = webView_, url = request.url, success = std::move(success),
                 failure = std::move(failure)](kit::HttpResponse response) mutable {
    kit::dispatchToMain([current, view, url, success, failure, response = std::move(response)] {
      if (!current()) return;
      if (auto error = answerProblem(response)) {
        if (failure) failure(*error);
        return;
      }
      std::string html = success ? success(response, response.body) : response.body;
      if (auto webView = view.lock()) webView->loadHtml(std::move(html), url);
    });
  };
  transport->receive(std::move(http), std::move(reportProgress), std::move(finish));
}

}  // namespace stock
