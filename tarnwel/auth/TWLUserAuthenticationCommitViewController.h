#pragma once
// The end of real-name authentication ("实名认证"): "你的申请已提交…" and "我知道了",
// the only way on (the back button is hidden). By the return route it goes back to
// the investment confirmation, which first orders again; back to the wealth list; or,
// without a route, back to the root of the stack, the home screen set to show its
// main page no longer. A route whose screen is not in the stack does nothing.
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <string>

namespace tarnwel {

class TWLUserAuthenticationCommitViewController final : public TWLBaseViewController,
                                                        public TWLAuthenticationReturnRoute {
public:
  static constexpr const char* kMessage = "你的申请已提交，我们会及时处理。预计需要1－2工作日，请耐心等待！";

  TWLUserAuthenticationCommitViewController();

  const std::string& authenticationFlag() const { return authenticationFlag_; }
  void setAuthenticationFlag(std::string flag) override { authenticationFlag_ = std::move(flag); }

  // "我知道了".
  void nextStep();

protected:
  void viewDidLoad() override;

private:
  std::string authenticationFlag_;
};

}  // namespace tarnwel
