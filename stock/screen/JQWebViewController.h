#pragma once
// One page of the partner's site inside the module (help centre, agreements, trading
// rules, the pages behind the banners...). Callers make it with an address and a title
// and push it. The page is fetched with a thin progress bar under the navigation bar and
// then shown; a link the user taps to another web page is fetched the same way. The back
// button steps back inside the page history before it leaves the screen; the close
// button, added once the user has stepped back inside the page, leaves at once.
//
// A page that cannot be had is written to the log and the web view keeps what it showed;
// when it had shown nothing yet, "页面无法打开" stands in place of a blank page.
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/WebView.h"
#include "stock/foundation/JQWebPageLoader.h"

#include <memory>
#include <string>
#include <string_view>

namespace stock {

class JQWebViewController final : public kit::Screen, public kit::WebViewDelegate {
public:
  JQWebViewController() = default;

  // A new screen for the address, with the title; the caller pushes it.
  static std::shared_ptr<JQWebViewController> webViewControllerWithURL(std::string url, std::string title);

  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  // Made when the view loads.
  const std::shared_ptr<kit::WebView>& webview() const { return webview_; }
  const std::shared_ptr<kit::ProgressView>& progressView() const { return progressView_; }
  // What a first page that could not be had shows in its place (made then).
  const std::shared_ptr<kit::Label>& unavailableNote() const { return unavailable_; }
  static constexpr const char* kUnavailable = "页面无法打开";
  const kit::BarItem& backItem() const { return backItem_; }
  const kit::BarItem& closeItem() const { return closeItem_; }

  // Fetches the page at the address with the progress bar and shows it.
  void loadURL(const std::string& url);
  void backAction();
  void closeAction();

  // Tapped links are fetched by loadURL instead; every other navigation goes on.
  bool webViewShouldStartLoad(kit::WebView& webView, const kit::UrlRequest& request,
                              kit::NavigationKind navigationType) override;

protected:
  void viewDidLoad() override;

private:
  void loadFailed(const kit::WebError& error);
  static void progressed(const std::weak_ptr<kit::Screen>& screen, int64_t bytesWritten, int64_t totalBytesWritten,
                         int64_t totalBytesExpectedToWrite);
  void pop();

  std::string url_;
  std::shared_ptr<kit::WebView> webview_;
  std::shared_ptr<kit::ProgressView> progressView_;
  std::shared_ptr<kit::Label> unavailable_;
  kit::BarItem backItem_;
  kit::BarItem closeItem_;
  std::unique_ptr<JQWebPageLoader> loader_;
};

// The partner's web page at the path, as the module's web page screen opens it.
std::string jqPartnerPage(std::string_view path);

}  // namespace stock
