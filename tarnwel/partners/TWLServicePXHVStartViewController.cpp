/*
 * Asks the user to confirm the opening of a partner service, then enters it. The page is laid out
 * from top to bottom, with the text, button and agreement link placed from the frames of items set
 * before them. Confirming sends an authorization request, and its successful reply supplies the
 * token and member number that are handed to entry_. The agreement link pushes a separate page
 * instead.
 */
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

// The application's display name from the white-label settings.
std::string pxhvAppName() {
  auto settings = TWLTool::dicPlist();
  // The type checks come before the read because get<std::string> throws on a value that is not a
  // string. Without a usable name the result is empty, and the prompt shows only its two fixed
  // parts.
  if (settings && settings->is_object() && settings->contains(kTWLIPAppName) && (*settings)[kTWLIPAppName].is_string())
    return (*settings)[kTWLIPAppName].get<std::string>();
  return {};
}

}  // namespace

TWLServicePXHVStartViewController::TWLServicePXHVStartViewController() {
  setModuleName("Service");
  setTitleText("服务开通提示");
}

void TWLServicePXHVStartViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  kit::View& root = *view();
  root.setBackgroundColor(publicpayment::kBackground);
  const double w = publicpayment::screenSize().width;
  // Without a top bar, 64 stands in for its lower edge, so the panel starts at 79.
  const double top = topBarView() ? topBarView()->frame().maxY() : 64;
  auto panel = kit::View::make({0, top + 15, w, 200});
  panel->setBackgroundColor(kit::Color::white());
  auto picture = kit::ImageView::make({0, 0, w, 200}, "pellixhaven_top");
  panel->addSubview(picture);
  auto icon = kit::ImageView::make({85, 25, 50, 50}, "Icon-60");
  icon->setContentMode(kit::ContentMode::AspectFit);
  panel->addSubview(icon);
  root.addSubview(panel);

  double x = 18;
  const double y = panel->frame().maxY() + 30;
  double bottom = y;
  const std::pair<std::string, kit::Color> parts[] = {{"点击确认，将以", publicpayment::kDarkGrey},
                                                      {pxhvAppName(), kit::Color::rgb(255, 128, 0)},
                                                      {"用户信息开通本服务", publicpayment::kDarkGrey}};
  for (const auto& [text, colour] : parts) {
    // The width starts at 0 because it is known only once the text is measured. Each part then
    // moves x on: one 60 wide at 18 puts the next at 81.
    auto part = publicpayment::label({x, y, 0, 20}, text, 15, colour);
    kit::Size size = part->sizeThatFits({1000, 100});
    part->setFrame({x, y, size.width, size.height});
    root.addSubview(part);
    x = part->frame().maxX() + 3;
    bottom = part->frame().maxY();
  }

  auto weak = weakAs<TWLServicePXHVStartViewController>();
  nextButton_ = TWLCompletionButton::make();
  nextButton_->setTitle("确认");
  kit::Rect frame = nextButton_->frame();
  // Centres the button across the screen and puts its middle 70 below the text: with bottom at 300
  // and a height of 40, its top is at 350.
  frame.origin = {(w - frame.width()) / 2, bottom + 70 - frame.height() / 2};
  nextButton_->setFrame(frame);
  // The screen holds the button and the button holds this callback, so a strong reference captured
  // here would keep both alive.
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  root.addSubview(nextButton_);

  const double noteY = nextButton_->frame().maxY() + 10;
  auto note = publicpayment::label({50, noteY, 0, 20}, "确认即表示同意", 13, publicpayment::kDarkGrey);
  // The note is cut to its measured width because the link's left edge is taken from it.
  note->setFrame({50, noteY, note->sizeThatFits({1000, 20}).width, 20});
  root.addSubview(note);
  agreementLink_ = kit::Button::make();
  agreementLink_->setTitle("《沛立港湾服务协议》");
  agreementLink_->setTitleColor(kit::Color::rgb(70, 171, 237));
  agreementLink_->titleLabel()->setFont(kit::Font::named("ArialMT", 13));
  kit::Size linkSize = agreementLink_->titleLabel()->sizeThatFits({1000, 20});
  agreementLink_->setFrame({note->frame().maxX() + 5, noteY, linkSize.width, 20});
  agreementLink_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->showAgreement();
  };
  root.addSubview(agreementLink_);
}

// Only sends the request; the flow continues in twlNetworkResponse when the reply named
// "AuthorizeOpenAccount" arrives.
void TWLServicePXHVStartViewController::nextStep() {
  showWaitView();
  interface().authorizeOpenAccount();
}

void TWLServicePXHVStartViewController::showAgreement() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLServicePXHVAgreementViewController>(), true);
}

void TWLServicePXHVStartViewController::showPXHVPageWithToken(const std::string& token, int memberId) {
  entry_.showPXHVPageWithToken(*this, token, memberId);
}

void TWLServicePXHVStartViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "AuthorizeOpenAccount") return;
  if (!respOK()) {
    // After a lost reply the service may or may not have been opened, so a fixed text replaces the
    // refusal's description.
    showToast(twlReplyLost(reply) ? std::string(kOpeningUnknownText) : respDesc());
    return;
  }
  auto field = [&](const char* key) {
    auto it = reply.response.find(key);
    return it == reply.response.end() ? std::string() : it->second;
  };
  // The member number arrives as text and is converted to the int that showPXHVPageWithToken
  // takes.
  showPXHVPageWithToken(field("token"), TWLPartnerStockEntry::memberIdOf(field("memberId")));
}

TWLServicePXHVAgreementViewController::TWLServicePXHVAgreementViewController() {
  setTitleText("沛立港湾服务协议");
  setTitleValue("沛立港湾服务协议");
  setUrlKey("Pellixhaven.info");
  setPageBackground(publicpayment::kBackground);
}

}  // namespace tarnwel
