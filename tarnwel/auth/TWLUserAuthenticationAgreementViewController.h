#pragma once
// The authentication agreement ("实名认证协议"): the service's agreement page for the
// authentication type ("signPerson.info" for individuals, "signmerchant.info" for
// merchants) over a bottom bar "签名确认", which leads on to the signature, or,
// for a user whose form was already accepted (status "1"), straight to the photos.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class WebView;
}

namespace tarnwel {

class TWLUserAuthenticationAgreementViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationAgreementViewController();

  unsigned authenticationType() const { return authenticationType_; }
  void setAuthenticationType(unsigned type) { authenticationType_ = type; }
  // The return route, handed on.
  const std::string& authenticationStr() const { return authenticationStr_; }
  void setAuthenticationStr(std::string flag) { authenticationStr_ = std::move(flag); }
  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }

  // The tap on "签名确认".
  void nextStep();

protected:
  void viewDidLoad() override;

private:
  unsigned authenticationType_ = 0;
  std::string authenticationStr_;
  std::shared_ptr<kit::WebView> webView_;
};

}  // namespace tarnwel
