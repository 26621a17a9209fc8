// The older home screen's two dispatchers: page tags of the grid, the picture panel and
// the assets strip (network and login first), and the tiles of the user panel.
#include "tarnwel/main/TWLMainViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/main/TWLMainMoreViewController.h"
#include "tarnwel/main/TWLMainTarnwelIntroductionViewController.h"
#include "tarnwel/main/TWLServicePages.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

// The screens only this dispatcher opens this way.
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLServiceCreditCardManagementViewController.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServiceViewController.h"
#include "tarnwel/payment/TWLCollectionViewController.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"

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
  push(std::make_shared<TWLWithdrawalViewController>(), false);
}

void TWLMainViewController::openPage(int tag) {
  auto stack = navigationStack();
  if (!stack || openSharedServicePage(*stack, tag)) return;
  switch (tag) {
    case 1000: push(std::make_shared<TWLCollectionViewController>(), false); break;
    case 1001: push(std::make_shared<TWLSellMainViewController>(), false); break;
    case 1002: {
      auto services = std::make_shared<TWLServiceViewController>();
      services->setHasPXHVAuthority(hasPXHVAuthority_);
      push(services, false);
      break;
    }
    case 1004: navigateToWithdrawalViewController(); break;
    case 1010: push(std::make_shared<TWLServiceMobilePaymentViewController>(), false); break;
    case 1011: push(std::make_shared<TWLServiceJDRechargeViewController>(), false); break;
    case kTWLMainPageBackToGrid: setMainPage(true); break;
    case kTWLMainPageUserPanel: setMainPage(false); break;
    case kTWLMainPageChangePicture: changeUserPicture(); break;
    case kTWLMainPageSettings: push(std::make_shared<TWLSettingViewController>(), false); break;
    case kTWLMainPageHideAmounts: hideAmounts(); break;
    case kTWLMainPageShowAmounts:
      showWaitView();
      interface().fetchKalvoAcct("00");
      break;
    // The red envelopes are not part of this screen, whatever the build says.
    case 1045: TWLTool::showTipDevelopingView(); break;
    case 1050: push(std::make_shared<TWLServiceCreditCardManagementViewController>(), true); break;
    case 1052: whetherCertification(); break;
    case 1053: push(std::make_shared<TWLGoodFarmingShopViewController>(), true); break;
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
