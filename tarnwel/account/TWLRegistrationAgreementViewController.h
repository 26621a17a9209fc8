#pragma once
// The service agreement of registration: the help page "UserRegist.Login" in a web
// view, loaded afresh on each visit; empty when no address is known for it.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace kit {
class WebView;
}

namespace tarnwel {

class TWLRegistrationAgreementViewController : public TWLBaseViewController {
public:
  TWLRegistrationAgreementViewController();

  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::WebView> webView_;
};

}  // namespace tarnwel
