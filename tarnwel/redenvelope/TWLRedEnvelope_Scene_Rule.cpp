/*
 * Shows one web page under the navigation bar, with its title and address handed in before the
 * view loads.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Rule.h"

#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"

namespace tarnwel {

TWLRedEnvelope_Scene_Rule::TWLRedEnvelope_Scene_Rule() { setModuleName("AccountPay"); }

void TWLRedEnvelope_Scene_Rule::viewDidLoad() {
  // With an empty title the call is skipped, so whatever title the base controller has stays in
  // place.
  if (!titleStr_.empty()) setTitleText(titleStr_);
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kTWLRedEnvelopeBackground);
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double top = TWLCommon::navigationBarBottom();
  webview_ = kit::WebView::make({0, top, screen.width, screen.height - 64});
  webview_->setBackgroundColor(kTWLRedEnvelopeBackground);
  view()->addSubview(webview_);
  if (!url_.empty()) webview_->loadRequest({url_});
}

void TWLRedEnvelope_Scene_Rule::backToParent() { dismiss(true); }

}  // namespace tarnwel
