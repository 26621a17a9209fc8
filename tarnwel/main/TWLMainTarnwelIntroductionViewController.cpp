#include "tarnwel/main/TWLMainTarnwelIntroductionViewController.h"

#include "kit/ui/WebView.h"

namespace tarnwel {

TWLMainTarnwelIntroductionViewController::TWLMainTarnwelIntroductionViewController() {
  setTitleValue("掌柜入门");
  setUrlKey("korvessaIndex.info");
}

void TWLMainTarnwelIntroductionViewController::viewDidLoad() {
  TWLSettingUserInstructionsViewController::viewDidLoad();
  // The page sits on the application's grey rather than the help pages' white.
  const kit::Color grey = kit::Color::rgb(240, 240, 240);
  view()->setBackgroundColor(grey);
  if (webView()) webView()->setBackgroundColor(grey);
}

}  // namespace tarnwel
