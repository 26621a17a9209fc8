#include "stock/screen/JQWebViewController.h"

#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQViewUtils.h"

#include <cinttypes>
#include <cstdio>

namespace stock {
namespace {

constexpr double kProgressTop = 64;
constexpr double kProgressHeight = 10;

// A 44 x 44 bar button, content at the left, showing the module's image.
std::shared_ptr<kit::Button> barButton(const char* image, std::weak_ptr<kit::Screen> weak,
                                       void (JQWebViewController::*action)()) {
  auto button = kit::Button::make({0, 0, 44, 44});
  button->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  button->setImage(BundleResourceLoader::shareInstance().imageRefNamed(image, "png", kMarketStocksResources));
  button->onTap = [weak, action](kit::Button&) {
    if (auto screen = std::static_pointer_cast<JQWebViewController>(weak.lock())) ((*screen).*action)();
  };
  return button;
}

}  // namespace

std::shared_ptr<JQWebViewController> JQWebViewController::webViewControllerWithURL(std::string url, std::string title) {
  auto screen = std::make_shared<JQWebViewController>();
  screen->setTitle(std::move(title));
  screen->setUrl(std::move(url));
  return screen;
}

void JQWebViewController::viewDidLoad() {
  kit::Screen::viewDidLoad();
  auto root = view();

  webview_ = kit::WebView::make();
  webview_->setDelegate(weakAs<kit::WebViewDelegate>());
  JQViewUtils::installView(webview_, *root);
  loader_ = std::make_unique<JQWebPageLoader>(webview_);

  // Full width, 10 points high, 64 points below the top, over the page; shown from the
  // start.
  progressView_ = kit::ProgressView::make();
  root->addSubview(progressView_);
  progressView_->setFrame({0, kProgressTop, root->bounds().width(), kProgressHeight});
  progressView_->setAutoresizingMask(kit::FlexibleWidth);

  std::weak_ptr<kit::Screen> weak = weak_from_this();
  backItem_ = kit::BarItem::custom(barButton("back", weak, &JQWebViewController::backAction));
  navigationItem().leftItems = {backItem_};
  closeItem_ = kit::BarItem::custom(barButton("delete", weak, &JQWebViewController::closeAction));

  loadURL(url_);
}

void JQWebViewController::loadURL(const std::string& url) {
  if (!loader_) return;
  if (unavailable_) unavailable_->setHidden(true);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto screen = [weak] { return std::static_pointer_cast<JQWebViewController>(weak.lock()); };
  loader_->loadRequest(
      kit::UrlRequest{url},
      [weak](int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
        progressed(weak, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
      },
      [screen](const kit::HttpResponse&, const std::string& html) {
        if (auto self = screen()) self->progressView_->setHidden(true);
        return html;
      },
      [screen](const kit::WebError& error) {
        if (auto self = screen()) self->loadFailed(error);
      });
}

void JQWebViewController::loadFailed(const kit::WebError& error) {
  progressView_->setHidden(true);
  JQ_LOG(jqDescribeWebError(error));
  // A page already shown stays. Without one the screen would be left blank with nothing
  // said, so a first page that cannot be had shows "页面无法打开" in its place.
  if (error.code == kit::WebError::kCancelled || !webview_->loads().empty()) return;
  if (!unavailable_) {
    unavailable_ = kit::Label::make(webview_->frame(), kUnavailable);
    unavailable_->setTextAlignment(kit::TextAlignment::Center);
    unavailable_->setTextColor(kit::Color::rgb(90, 90, 96));
    unavailable_->setFont(kit::Font::system(16));
    unavailable_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    view()->insertSubviewAbove(unavailable_, *webview_);
  }
  unavailable_->setHidden(false);
}

// Any thread: the screen is reached, and the bar touched, on the main queue only.
void JQWebViewController::progressed(const std::weak_ptr<kit::Screen>& weak, int64_t bytesWritten,
                                     int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
  char line[160];
  std::snprintf(line, sizeof line,
                "progress: bytesWritten:%" PRId64 ", totalBytesWritten: %" PRId64
                ", totalBytesExpectedToWrite:%" PRId64,
                bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
  JQ_LOG(line);
  // Without a length from the server the bar shows the last chunk's share of the bytes
  // so far.
  const float share = totalBytesExpectedToWrite < 0
                          ? static_cast<float>(bytesWritten) / static_cast<float>(totalBytesWritten)
                          : static_cast<float>(totalBytesWritten) / static_cast<float>(totalBytesExpectedToWrite);
  if (!kit::Runtime::exists()) return;
  kit::dispatchToMain([weak, share] {
    auto self = std::static_pointer_cast<JQWebViewController>(weak.lock());
    if (!self) return;
    self->progressView_->setHidden(false);
    self->progressView_->setProgress(share);
  });
}

bool JQWebViewController::webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest& request,
                                                 kit::NavigationKind navigationType) {
  if (navigationType != kit::NavigationKind::LinkClicked) return true;
  // Every tapped link is fetched here, with the progress bar; an address the loader
  // cannot fetch fails like any page and is written to the log.
  loadURL(request.url);
  return false;
}

void JQWebViewController::backAction() {
  if (webview_ && webview_->canGoBack()) {
    navigationItem().leftItems = {backItem_, closeItem_};
    webview_->goBack();
    return;
  }
  pop();
}

void JQWebViewController::closeAction() { pop(); }

void JQWebViewController::pop() {
  if (auto stack = navigationStack(); stack && stack->topScreen().get() == this) stack->pop(true);
}

std::string jqPartnerPage(std::string_view path) {
  return JQContext::current().partner().baseUrl() + std::string(path);
}

}  // namespace stock
