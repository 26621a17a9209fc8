#pragma once
// The movie-ticket partner web shop: the partner's pages in a web view with a bar of
// back, forward, reload and close buttons. Two bridge schemes: "fetchuserinfo" hands
// the signed-in user's number back to the page ("tarnwelCallback(N)", digits only);
// "orderpay" hands an order over, whose amount comes from "GetOrderMess" before the
// movie order screen opens. A movie order confirmed there is shown (its detail page) at
// the next opening. A tips overlay covers the page at every opening until "我知道了！"
// has been tapped once on the device.
#include "kit/ui/WebView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class ProgressView;
}  // namespace kit

namespace tarnwel {

inline constexpr const char* kTWLBuyMovieTicketsOrderIdKey = "BuyMovieTicketsOrderId";
// Whose the pending order is: the number of the user signed in when it was stored.
inline constexpr const char* kTWLBuyMovieTicketsOrderUserKey = "BuyMovieTicketsOrderUser";
inline constexpr const char* kTWLBMTFirstViewKey = "BMTFirstViewKey";

// The partner sites' addresses ("http://host:port"), from the configuration.
std::string twlMovieSiteUrl();
std::string twlMallSiteUrl();

// What a bridge address carries: the partner order id is the value of the first
// query parameter (the query cut at "&" and "=" first, then each piece decoded, so an
// encoded "&" stays inside the id). Nothing for an address without a query value.
std::optional<std::string> twlPartnerOrderIdOfUrl(const std::string& url);
// The movie order-detail page of a partner order id, the id encoded.
std::string twlMovieDetailUrl(const std::string& orderId);
// Stores the order as pending, for the user signed in now.
void twlKeepPendingMovieOrder(const std::string& orderId);
// The first page of a partner shop: the detail page of a pending movie order of the
// user signed in (the key is then removed), else `fallback`. "(null)" counts as no
// order and stays. Another user's pending order is removed unseen: one user's order
// page is never opened for the next.
std::string twlTakePendingMovieOrderPage(const std::string& fallback);

class TWLServiceBuyMovieTicketsFirstView;

class TWLServiceBuyMovieTicketsViewController final : public TWLBaseViewController,
                                                       public kit::WebViewDelegate {
public:
  TWLServiceBuyMovieTicketsViewController();

  const std::string& buyMovieTicketsUrl() const { return buyMovieTicketsUrl_; }
  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  const std::shared_ptr<kit::ProgressView>& progressView() const { return proView_; }
  const std::shared_ptr<TWLServiceBuyMovieTicketsFirstView>& firstView() const { return firstView_; }
  const std::string& orderId() const { return orderId_; }

  // The tips overlay's button.
  void btnHasClicked();
  // The close button: back to the root of the stack.
  void backToParent() override;

  bool webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest&, kit::NavigationKind) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError&) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

protected:
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

private:
  void getMovieOrderMessage(const std::string& orderId);

  std::string buyMovieTicketsUrl_;
  std::shared_ptr<kit::WebView> webView_;
  std::shared_ptr<kit::ProgressView> proView_;
  std::shared_ptr<TWLServiceBuyMovieTicketsFirstView> firstView_;
  std::string orderId_;
  std::string orderAmount_;
};

// The tips overlay: the header picture, five tips and "我知道了！".
class TWLServiceBuyMovieTicketsFirstView final : public kit::View {
public:
  explicit TWLServiceBuyMovieTicketsFirstView(kit::Rect frame);
  static std::shared_ptr<TWLServiceBuyMovieTicketsFirstView> make(kit::Rect frame) {
    auto view = std::make_shared<TWLServiceBuyMovieTicketsFirstView>(frame);
    view->createUI();
    return view;
  }
  std::function<void()> onIKnow;

private:
  void createUI();
};

}  // namespace tarnwel
