#pragma once
// The about page: the server help page "aboutUs.info".
#include "kit/ui/ScrollView.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

namespace tarnwel {

class TWLSettingAboutUsViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLSettingAboutUsViewController() {
    setTitleValue("关于我们");
    setUrlKey("aboutUs.info");
  }

  // Kept with the screen; nothing sets or reads them.
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<kit::ScrollView> scrollView) { scrollView_ = std::move(scrollView); }
  const std::string& aboutUs() const { return aboutUs_; }
  void setAboutUs(std::string aboutUs) { aboutUs_ = std::move(aboutUs); }
  unsigned linespace() const { return linespace_; }
  void setLinespace(unsigned linespace) { linespace_ = linespace; }

private:
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::string aboutUs_;
  unsigned linespace_ = 0;
};

// Two screens nothing opens: feedback goes by mail instead.
class TWLSettingSuggestionFeedbackViewController final : public kit::Screen {};
class TWLSettingCompanyWeiboViewController final : public kit::Screen {};

}  // namespace tarnwel
