#pragma once
// Pages for a web view, fetched over the module's transport: the page's bytes are
// reported as they arrive, the HTML that came back goes to the caller, and the text the
// caller hands back is shown in the web view with the page's address as its base, so
// the page enters the web view's history. A page that cannot be had (a bad address, no
// answer, a status outside 200 to 299) fails with an error and leaves the web view as
// it was.
//
// One loader serves one web view. A new load supersedes the one before: what the old
// one still reports is dropped, as is everything that arrives after the loader or the
// web view has gone.
#include "kit/net/HttpResponse.h"
#include "kit/ui/WebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace stock {

class JQWebPageLoader final {
public:
  // Bytes in the last chunk, bytes so far, bytes expected (-1 when the server gives no
  // length).
  using Progress = std::function<void(int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)>;
  // The response and the page's HTML; answers the HTML to show.
  using Success = std::function<std::string(const kit::HttpResponse& response, const std::string& html)>;
  using Failure = std::function<void(const kit::WebError& error)>;

  // The error codes of pages that could not be had (the domain is the web view's).
  static constexpr int kBadUrl = -1000;
  static constexpr int kUnsupportedUrl = -1002;
  static constexpr int kTimedOut = -1001;
  static constexpr int kCannotConnect = -1004;
  static constexpr int kBadServerResponse = -1011;
  static constexpr int kSecureConnectionFailed = -1200;
  static constexpr int kUnknown = -1;

  explicit JQWebPageLoader(std::weak_ptr<kit::WebView> webView) : webView_(std::move(webView)) {}
  JQWebPageLoader(const JQWebPageLoader&) = delete;
  JQWebPageLoader& operator=(const JQWebPageLoader&) = delete;

  // Main thread. Progress, success and failure come on the main thread, never inside
  // this call.
  void loadRequest(const kit::UrlRequest& request, Progress progress, Success success, Failure failure);

private:
  std::weak_ptr<kit::WebView> webView_;
  // The number of the latest load; shared with the loads' callbacks, which hold it weakly.
  std::shared_ptr<unsigned> latest_ = std::make_shared<unsigned>(0);
};

// An error as one line: Error Domain=<domain> Code=<code> "<description>".
std::string jqDescribeWebError(const kit::WebError& error);

}  // namespace stock
