#pragma once
// A server help page in a web view, under a title the opener gives: the settings' help
// pages and the base of the older home's introduction page. The page's address is
// looked up by its id in the stored help list; an id without an address leaves an
// empty page.
#include "kit/gfx/Color.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class WebView;
}

namespace tarnwel {

class TWLSettingUserInstructionsViewController : public TWLBaseViewController {
public:
  TWLSettingUserInstructionsViewController();

  // Both are read when the view loads; later changes have no effect.
  const std::string& titleValue() const { return titleValue_; }
  void setTitleValue(std::string value) { titleValue_ = std::move(value); }
  const std::string& urlKey() const { return urlKey_; }
  void setUrlKey(std::string key) { urlKey_ = std::move(key); }
  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  // The ground of the view and of the web view, white unless set; read when the view loads.
  void setPageBackground(kit::Color color) { pageBackground_ = color; }

protected:
  void viewDidLoad() override;
  // Adds the web view and loads the help page with the id.
  void showHelpPage(const std::string& pageId);

private:
  std::string titleValue_;
  std::string urlKey_;
  std::shared_ptr<kit::WebView> webView_;
  kit::Color pageBackground_ = kit::Color::white();
};

}  // namespace tarnwel
