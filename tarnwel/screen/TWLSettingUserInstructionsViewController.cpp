#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLSettingUserInstructionsViewController::TWLSettingUserInstructionsViewController() { setModuleName("Setting"); }

void TWLSettingUserInstructionsViewController::viewDidLoad() {
  // The title goes into the bar the base builds.
  setTitleText(titleValue_);
  TWLBaseViewController::viewDidLoad();
  showHelpPage(urlKey_);
}

void TWLSettingUserInstructionsViewController::showHelpPage(const std::string& pageId) {
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double top = TWLCommon::navigationBarBottom();
  view()->setBackgroundColor(pageBackground_);
  webView_ = kit::WebView::make({0, top, screen.width, screen.height - 64});
  webView_->setBackgroundColor(pageBackground_);
  view()->addSubview(webView_);
  // No stored address: nothing is loaded and the page stays blank.
  if (auto address = TWLTool::fetchUserInstruction(pageId); address && !address->empty())
    webView_->loadRequest({*address});
}

}  // namespace tarnwel
