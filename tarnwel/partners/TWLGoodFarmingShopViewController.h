#pragma once
// The farm-produce mall in a web view, the screen of the bottom menu's farm tab. It
// starts at the mall's guide, or at the detail page of a movie order confirmed and not
// yet seen (which is then seen). After every finished load of a mall page the user is signed in to it ("vxlogin" with the
// login text enciphered and its digest); pages of other sites get nothing, since the
// sign-in would let them sign in to the mall as the member. A page hands
// an order over by "orderpay"; its figures come from "GetFarmerOrder" before the farm
// order screen opens. After a paid order the payment-finished screen reloads the
// product list here (refeshWebView).
#include "kit/ui/WebView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ProgressView;
}

namespace tarnwel {

class TWLGoodFarmingShopViewController final : public TWLBaseViewController, public kit::WebViewDelegate {
public:
  TWLGoodFarmingShopViewController();

  // The first page, or the product list once refreshed.
  const std::string& goodFarmingUrl() const { return goodFarmingUrl_; }
  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  const std::string& orderId() const { return orderId_; }
  // The text after the last "=" of the last request's decoded query.
  const std::string& orderAmount() const { return orderAmount_; }

  // The login cipher (percent-encoded Base64) and digest for the signed-in user;
  // nothing when they cannot be made.
  static std::optional<std::pair<std::string, std::string>> loginArguments();

  // A fresh page view showing the product list (the first page, before the view loads).
  void refeshWebView();
  void backToParent() override;
  void rightMenuClicked() override;

  bool webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest&, kit::NavigationKind) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError&) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

private:
  void makeWebView();

  std::string goodFarmingUrl_;
  std::shared_ptr<kit::WebView> webView_;
  std::shared_ptr<kit::ProgressView> proView_;
  std::string orderId_;
  std::string orderAmount_;
};

}  // namespace tarnwel
