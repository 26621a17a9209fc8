#pragma once
// The about page: the server help page "aboutUs.info".
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

namespace tarnwel {

class TWLSettingAboutUsViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLSettingAboutUsViewController() {
    setTitleValue("关于我们");
    setUrlKey("aboutUs.info");
  }
};

// Two screens nothing opens: feedback goes by mail instead.
class TWLSettingSuggestionFeedbackViewController final : public kit::Screen {};
class TWLSettingCompanyWeiboViewController final : public kit::Screen {};

}  // namespace tarnwel
