#pragma once
// The partner's credit-card manager web app in a web view covering the whole screen.
// The screen first asks the service for the web app's access token, then loads the
// app with the user's identity in the address (each query value encoded on its own).
// The page speaks through the "gap" scheme: the screen fetches the page's queued bridge
// messages and acts on the first one: "backToParentInterface" closes the screen,
// "loadOrderInterface" hands a card over, which the screen looks up ("GetCreditCardInfo",
// then "QueryCreditInfo") before the repayment scene opens; a card lookup the service
// refuses opens the add-card scene instead, while a lookup whose reply was lost is told
// by a toast and the page stays. A token answer without a token still loads the page,
// which judges the token itself.
//
// Whether the site answers a page is learnt from the web view's own load, not from a
// fetch of the same address made beforehand and waited for on the main thread (which
// would freeze the screen and fetch every page twice). A load the site did not answer,
// or answered with a status other than 2xx, is what that fetch would have found: the
// toast "网络异常，请稍后重试！" and the screen leaves 2.0 s later. Any other load error (the
// site had answered) writes its log line only; a load cut short by the next is none.
#include "kit/ui/WebView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace tarnwel {

// The web app's address ("http://host:port"), from the configuration.
std::string twlCreditManagerSiteUrl();
inline constexpr const char* kTWLCreditManagerNetworkError = "网络异常，请稍后重试！";

class TWLServiceCreditCardManagementViewController final : public TWLBaseViewController,
                                                            public kit::WebViewDelegate {
public:
  TWLServiceCreditCardManagementViewController();

  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  const std::string& accessToken() const { return accessToken_; }
  // The card record the page handed over (JSON object text).
  const std::string& cardInfo() const { return cardInfo_; }
  const std::string& cardNo() const { return cardNo_; }
  const std::string& cardUserName() const { return cardUserName_; }

  // The page's address with the user's identity, each value encoded on its own.
  std::string creditManagerPageUrl() const;

  bool webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest&, kit::NavigationKind) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError&) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A token request that never went out leaves the page blank, its top bar covered:
  // the screen leaves as after a failed token.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

private:
  void getCreditManagerToken();
  void initWebView();
  void getCreditCardInfo();
  void fetchCreditInfo(const std::string& cardNo, const std::string& holderName);
  void handleBridgeMessages();
  void leaveAfter(double seconds);

  std::shared_ptr<kit::WebView> webView_;
  std::string accessToken_;
  std::string cardInfo_;
  std::string cardNumber_, cardName_;  // the page's record's `cardNumber` and `cardName`
  std::string cardNo_, cardUserName_;
  bool leaving_ = false;
};

}  // namespace tarnwel
