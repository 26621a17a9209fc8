/*
 * Shows the agreement page for the chosen authentication type and, on a tap on the bottom bar,
 * pushes the next screen of the chain. The type and the return route are set from outside;
 * viewDidLoad reads the type to choose the page, so it has to be set before the view loads.
 * nextStep reads the user's stored status at the moment of the tap and hands both values to
 * whichever screen it creates.
 */
#include "tarnwel/auth/TWLUserAuthenticationAgreementViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationSignatureAgreementViewController.h"
#include "tarnwel/auth/TWLUserIdentificationPhotoUploadViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLUserAuthenticationAgreementViewController::TWLUserAuthenticationAgreementViewController() {
  setTitleText("实名认证协议");
  setModuleName("Authentication");
}

void TWLUserAuthenticationAgreementViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  // With a 64 point top bar the page ends at 64 + h - 98.5 = h - 34.5, just where the bottom bar
  // begins.
  webView_ = kit::WebView::make({0, top, w, h - 98.5});
  webView_->setBackgroundColor(auth::kBackgroundGrey);
  // Any type other than individual gets the merchant page. If no address is found, nothing is
  // loaded into the web view.
  const char* page = authenticationType_ == kTWLAuthenticationTypeIndividual ? "signPerson.info" : "signmerchant.info";
  if (std::optional<std::string> address = TWLTool::fetchUserInstruction(page))
    webView_->loadRequest(kit::UrlRequest{.url = *address});
  view()->addSubview(webView_);

  auto bar = kit::View::make({0, h - 34.5, w, 34.5});
  bar->setBackgroundColor(kit::Color::white());
  auto line = kit::View::make({0, 0, w, 0.5});
  line->setBackgroundColor(kit::Color::rgb(176, 176, 176));
  bar->addSubview(line);
  auto confirm = kit::Label::make({0, 0.5, w, 34}, "签名确认");
  confirm->setFont(kit::Font::named("ArialMT", 18));
  confirm->setTextColor(auth::kTextDarkGrey);
  confirm->setTextAlignment(kit::TextAlignment::Center);
  confirm->setUserInteractionEnabled(true);
  std::weak_ptr<TWLUserAuthenticationAgreementViewController> weak =
      weakAs<TWLUserAuthenticationAgreementViewController>();
  confirm->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->nextStep();
  }));
  bar->addSubview(confirm);
  view()->addSubview(bar);
}

void TWLUserAuthenticationAgreementViewController::nextStep() {
  auto stack = navigationStack();
  if (!stack) return;
  if (userInfoValue("authenFlag") == kTWLAuthenticateStatusProfileCompleted) {
    auto photos = std::make_shared<TWLUserIdentificationPhotoUploadViewController>();
    // Type and route are set before the push, so the new screen has them when its view loads.
    photos->setAuthenticationType(authenticationType_);
    photos->setAuthenticationFlag(authenticationStr_);
    stack->push(photos, false);
    return;
  }
  auto signature = std::make_shared<TWLUserAuthenticationSignatureAgreementViewController>();
  signature->setAuthenticationType(authenticationType_);
  signature->setAuthenticationFlag(authenticationStr_);
  stack->push(signature, false);
}

}  // namespace tarnwel
