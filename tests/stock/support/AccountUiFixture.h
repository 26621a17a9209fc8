#pragma once
// The stock fixture for the account area's screens: a member signed in (member 1001,
// 老王), the module's navigation stack on the window over a plain host screen, and the
// account dependencies that open the profile from it.
#include "StockUiFixture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Window.h"
#include "stock/account/JQUserAccount.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/screen/JQNavigationController.h"

#include <chrono>
#include <memory>

namespace stock::testing {

class AccountUiTest : public StockUiTest {
public:
  void SetUp() override {
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", profile);
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", profile}}));
    ui.window()->setRootScreen(stack);
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }
  void settle() { runtime.advance(std::chrono::seconds(1)); }
  // The screen on top, of the presented stack when one is presented.
  template <class T>
  std::shared_ptr<T> top() {
    auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen());
    return std::dynamic_pointer_cast<T>((presented ? presented : stack)->topScreen());
  }
  std::shared_ptr<JQUserProfileController> openProfile() {
    account.installUserAccountControlerFormView(*host);
    settle();
    return top<JQUserProfileController>();
  }
  // The profile, then the screen one of its actions opens.
  template <class T>
  std::shared_ptr<T> openFromProfile(void (JQUserProfileController::*open)()) {
    auto screen = openProfile();
    if (!screen) return nullptr;
    ((*screen).*open)();
    settle();
    return top<T>();
  }

  nlohmann::json profile{{"memberId", 1001},         {"nickName", "老王"},        {"mobile", "13800138000"},
                         {"idNo", "110101199003070011"}, {"realName", "王五"},     {"availableBalance", "10000.00"},
                         {"totalAssets", "10000.00"}, {"bankCardBinded", false}};
  std::shared_ptr<kit::Screen> host = std::make_shared<JQMyViewController>();
  std::shared_ptr<JQNavigationController> stack = [this] {
    auto s = std::make_shared<JQNavigationController>();
    s->setScreens({host}, false);
    return s;
  }();
  JQUserAccountDependencies account;
};

}  // namespace stock::testing
