// The older home screen's two dispatchers: page tags of the grid, the picture panel and
// the assets strip (network and login first), and the tiles of the user panel.
#include "tarnwel/main/TWLMainViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/main/TWLMainMoreViewController.h"
#include "tarnwel/main/TWLMainTarnwelIntroductionViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

void TWLMainViewController::navigateToPage(int page) {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (!TWLTool::hasLogin()) {
    switch (page) {
      case kTWLMainPageBackToGrid: setMainPage(true); break;
      case kTWLMainPageSettings: openPage(page); break;
      case kTWLMainPageCode: break;
      default: login(page); break;
    }
    return;
  }
  openPage(page);
}

void TWLMainViewController::login(int tag) { openLoginScreen(tag); }

void TWLMainViewController::push(std::shared_ptr<kit::Screen> screen, bool animated) {
  if (auto stack = navigationStack()) stack->push(std::move(screen), animated);
}

void TWLMainViewController::navigateToWithdrawalViewController() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeNormal);
}

void TWLMainViewController::openPage(int tag) {
  auto stack = navigationStack();
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  if (!stack || screens.openServicePage(*stack, tag)) return;
  // The services menu and "更 多" take the stock entry's permission with them: while it
  // is being asked (at each appearance, right after a login too), they open with the
  // answer rather than with what was known before it.
  if ((tag == 1002 || tag == kTWLMenuTagMore) && askingAuthority_) {
    pageAwaitingAuthority_ = tag;
    return;
  }
  switch (tag) {
    case 1000: screens.open(*stack, false, kTWLScreenCollection); break;
    case 1001: screens.open(*stack, false, kTWLScreenShop); break;
    case 1002: screens.open(*stack, false, kTWLScreenServices, hasPXHVAuthority_); break;
    case 1004: navigateToWithdrawalViewController(); break;
    case 1010: screens.open(*stack, false, kTWLScreenMobilePayment); break;
    case 1011: screens.open(*stack, false, kTWLScreenJDRecharge); break;
    case kTWLMainPageBackToGrid: setMainPage(true); break;
    case kTWLMainPageUserPanel: setMainPage(false); break;
    case kTWLMainPageChangePicture: changeUserPicture(); break;
    case kTWLMainPageSettings: screens.open(*stack, false, kTWLScreenSettings); break;
    case kTWLMainPageHideAmounts: hideAmounts(); break;
    case kTWLMainPageShowAmounts:
      showWaitView();
      interface().fetchKalvoAcct("00");
      break;
    // The red envelopes are not part of this screen, whatever the build says.
    case 1045: TWLTool::showTipDevelopingView(); break;
    case 1050: screens.open(*stack, true, kTWLScreenCreditCardManagement); break;
    case 1052: whetherCertification(); break;
    case 1053: screens.open(*stack, true, kTWLScreenFarmShop); break;
    case kTWLMenuTagMore: {
      auto more = std::make_shared<TWLMainMoreViewController>();
      more->setHasPXHVAuthority(hasPXHVAuthority_);
      push(more, false);
      break;
    }
    default: break;  // the code icon and tags without a destination
  }
}

void TWLMainViewController::navigateToUserMenu(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  auto open = [&](TWLUserPage page) { openUserPage(*stack, page, powerFlag_); };
  switch (tag) {
    case 1003: open(TWLUserPage::Transactions); break;
    case 1004: navigateToWithdrawalViewController(); break;
    case 1014: open(TWLUserPage::Messages); break;
    case 1015: open(TWLUserPage::PasswordType); break;
    case 1016: open(TWLUserPage::Authentication); break;
    case 1017: push(std::make_shared<TWLMainTarnwelIntroductionViewController>(), false); break;
    case 1049: open(TWLUserPage::MyWealth); break;
    default: break;
  }
}

// ---- The partner stock entry.

void TWLMainViewController::whetherCertification() { partnerEntry_.whetherCertification(*this); }

void TWLMainViewController::showPXHVPageWithToken(const std::string& token, int memberId) {
  partnerEntry_.showPXHVPageWithToken(*this, token, memberId);
}

}  // namespace tarnwel
