/*
 * Fills the area under the navigation bar with a web view and loads the agreement into it as soon
 * as the screen's view is built.
 */
#include "tarnwel/account/TWLRegistrationAgreementViewController.h"

#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLRegistrationAgreementViewController::TWLRegistrationAgreementViewController() {
  setModuleName("Registration");
  setTitleText(TWLTool::whiteLabelText(kTWLIPAppName) + "服务协议");
}

void TWLRegistrationAgreementViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  view()->setBackgroundColor(account::kBandColor);

  const double top = TWLCommon::navigationBarBottom();
  webView_ = kit::WebView::make({0, top, w, h - 64});
  // The same colour as the view behind it, so the area looks uniform while no page is shown.
  webView_->setBackgroundColor(account::kBandColor);
  view()->addSubview(webView_);

  // Without an address no request is made, and the web view stays in place, blank.
  if (auto address = TWLTool::fetchUserInstruction("UserRegist.Login")) webView_->loadRequest({*address});
}

}  // namespace tarnwel
