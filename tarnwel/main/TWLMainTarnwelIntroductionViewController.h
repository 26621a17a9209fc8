#pragma once
// The introduction page "掌柜入门" of the older home's user panel: the server help page
// "korvessaIndex.info" in a web view; without a stored address the page stays empty.
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

namespace tarnwel {

class TWLMainTarnwelIntroductionViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLMainTarnwelIntroductionViewController();

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
