#pragma once
// The red-envelope rules page: one of the service's two help pages ("玩法规则",
// "常见问题") in a web view, presented modally without a navigation stack of its own;
// its back button dismisses it.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class WebView;
}

namespace tarnwel {

class TWLRedEnvelope_Scene_Rule final : public TWLBaseViewController {
public:
  TWLRedEnvelope_Scene_Rule();

  // Both are read when the view loads. An empty address leaves the page empty.
  const std::string& titleStr() const { return titleStr_; }
  void setTitleStr(std::string title) { titleStr_ = std::move(title); }
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::shared_ptr<kit::WebView>& webview() const { return webview_; }

  // The back button: the page goes away as it came.
  void backToParent() override;

protected:
  void viewDidLoad() override;

private:
  std::string titleStr_;
  std::string url_;
  std::shared_ptr<kit::WebView> webview_;
};

}  // namespace tarnwel
