#pragma once
// A login screen for screen tests that are not about the login screen: it records the
// page id and the opener it was given and the replies of its own requests, and
// succeed() does what the real one does after a login it handled itself.
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "kit/ui/NavigationStack.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel::testing {

class FakeLogin final : public TWLBaseViewController, public TWLLoginScreenRole {
public:
  FakeLogin() {
    setModuleName("login");
    setTitleText("登录");
  }
  void setDelegate(std::weak_ptr<TWLInterfaceViewController> d) override { delegate_ = std::move(d); }
  std::shared_ptr<TWLInterfaceViewController> delegate() const override { return delegate_.lock(); }
  void setLoginPageId(int page) override { pageId = page; }
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.push_back(purpose + " " + reply.value("respCode"));
  }

  // Signs the user in, closes itself and hands the page id to the opener.
  void succeed() {
    TWLTool::hasLogin(true);
    auto opener = delegate();
    navigationStack()->pop(false);
    if (auto* pages = dynamic_cast<TWLPageNavigation*>(opener.get())) pages->navigateToPage(pageId);
  }

  int pageId = -1;
  std::vector<std::string> replies;

private:
  std::weak_ptr<TWLInterfaceViewController> delegate_;
};

}  // namespace tarnwel::testing
