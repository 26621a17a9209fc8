/*
 * Builds two stacked blocks, one for individuals and one for merchants, each with a coloured
 * header, a row that folds its rules in and out, and a web view for the rules. viewDidLoad lays
 * both out unfolded, starts reading their pages, then folds them with shrinkRule. Taps on headers
 * and rule rows all arrive in navigateToMenu, which tells them apart by view tag. A header opens
 * the agreement screen with its type and flagId_; the individual rule row also has to move the
 * merchant block lying below it.
 */
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"

#include "kit/core/Text.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/WebView.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationAgreementViewController.h"
#include "tarnwel/service/TWLPageReader.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr double kHeaderHeight = 67;
constexpr double kRuleRowHeight = 29;
constexpr double kRuleWebHeight = 80;

}  // namespace

TWLUserAuthenticationTypeViewController::TWLUserAuthenticationTypeViewController() {
  setTitleText("实名认证");
  setModuleName("Authentication");
}

// Counts the pieces between "\r\n" separators, which sets the height of the rule area. "a\r\nb"
// gives 2, and a trailing separator counts one more piece, so "a\r\n" also gives 2. Empty text
// gives 0.
unsigned TWLUserAuthenticationTypeViewController::ruleCount(const std::string& stored) {
  if (stored.empty()) return 0;
  unsigned pieces = 1;
  for (size_t at = stored.find("\r\n"); at != std::string::npos; at = stored.find("\r\n", at + 2)) ++pieces;
  return pieces;
}

TWLUserAuthenticationTypeViewController::Block TWLUserAuthenticationTypeViewController::makeBlock(
    double y, kit::Color colour, int headerTag, const char* picture, const char* title, int ruleTag,
    const char* helpId, unsigned count) {
  const double width = screenWidth() - 28;
  std::weak_ptr<TWLUserAuthenticationTypeViewController> weak = weakAs<TWLUserAuthenticationTypeViewController>();
  Block b;
  // The height is the header's 67, the rule row's 29 and the detail area's 18 * count + 2, hence
  // the 98. With count 3 the detail area is 56 high and the block 152. Changing one of these
  // heights means changing this sum too.
  b.block = kit::View::make({14, y, width, 18.0 * count + 98});
  b.block->setBackgroundColor(kit::Color::clear());

  auto header = kit::View::make({0, 0, width, kHeaderHeight});
  header->setBackgroundColor(colour);
  header->setTag(headerTag);
  header->addGestureRecognizer(tagTapGesture(weak, &TWLUserAuthenticationTypeViewController::navigateToMenu));
  // The picture is 40 wide and starts 52 left of the caption, leaving a gap of 12 between them;
  // 13.5 centres it in the header's 67.
  header->addSubview(kit::ImageView::make({width * 0.42 - 52, 13.5, 40, 40}, picture));
  auto caption = kit::Label::make({width * 0.42, 0, width * 0.58, kHeaderHeight}, title);
  caption->setFont(kit::Font::named("ArialMT", 19));
  caption->setTextColor(kit::Color::white());
  header->addSubview(caption);
  b.block->addSubview(header);

  b.ruleView = kit::View::make({0, kHeaderHeight, width, kRuleRowHeight});
  b.ruleView->setBackgroundColor(kit::Color::white());
  b.ruleView->setTag(ruleTag);
  b.ruleView->addGestureRecognizer(tagTapGesture(weak, &TWLUserAuthenticationTypeViewController::navigateToMenu));
  auto rules = kit::Label::make({11, 0, 100, kRuleRowHeight}, "查看业务规则");
  rules->setFont(kit::Font::named("ArialMT", 12));
  rules->setTextColor(colour);
  b.ruleView->addSubview(rules);
  // Made without a picture; shrinkRule gives it the first one.
  b.expand = kit::ImageView::make({width - 13 - 12, (kRuleRowHeight - 7) / 2, 12, 7});
  b.ruleView->addSubview(b.expand);
  b.block->addSubview(b.ruleView);

  b.ruleDetailView = kit::View::make({0, kHeaderHeight + kRuleRowHeight, width, 18.0 * count + 2});
  b.ruleDetailView->setBackgroundColor(kit::Color::white());
  // The web view is 80 high whatever the count, so it can reach below its detail view: with count
  // 1 that view is only 20 high. The extra room is added when the individual rules unfold.
  b.web = kit::WebView::make({0, 0, width, kRuleWebHeight});
  b.web->setBackgroundColor(kit::Color::white());
  b.ruleDetailView->addSubview(b.web);
  readRules(b.web, helpId);
  b.block->addSubview(b.ruleDetailView);
  view()->addSubview(b.block);
  return b;
}

void TWLUserAuthenticationTypeViewController::readRules(const std::shared_ptr<kit::WebView>& web, const char* helpId) {
  // The rules are the service's page, read as text; without an address the area stays empty.
  std::optional<std::string> address = TWLTool::fetchUserInstruction(helpId);
  if (!address || address->empty()) return;
  // Both blocks' pages share one wait view: the first read to start shows it and the last to
  // finish hides it.
  if (rulePagesReading_++ == 0) showWaitView();
  auto weak = weakAs<TWLUserAuthenticationTypeViewController>();
  std::weak_ptr<kit::WebView> weakWeb = web;
  // The page may arrive after the screen is gone, so the callback holds neither the controller nor
  // the web view alive.
  twlReadPage(*address, [weak, weakWeb](std::optional<std::string> text) {
    auto self = weak.lock();
    if (!self) return;
    if (auto page = weakWeb.lock(); page && text && kit::isValidUtf8(*text)) page->loadHtml(std::move(*text));
    // Reached also when the text is missing or is not valid UTF-8; skipping the decrement there
    // would leave the wait view up.
    if (--self->rulePagesReading_ == 0) self->hideWaitView();
  });
}

void TWLUserAuthenticationTypeViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  auto value = [](const char* id) { return TWLTool::fetchUserInstruction(id).value_or(""); };
  individualRuleCount_ = ruleCount(value("signPersonText.info"));
  merchantRuleCount_ = ruleCount(value("signmerchantText.info"));

  Block individual = makeBlock(91, kit::Color::rgb(103, 192, 247), kIndividualHeaderTag, "user_individual",
                               "我是个体户", kIndividualRuleTag, "signPersonText.info", individualRuleCount_);
  individualRuleView_ = individual.ruleView;
  individualRuleDetailView_ = individual.ruleDetailView;
  individualExpandImageView_ = individual.expand;
  individualWebView_ = individual.web;

  // Placed from the individual block's unfolded height, so this has to be worked out before
  // shrinkRule moves the block up. With count 1 the individual block is 116 high and the merchant
  // block starts at 91 + 116 + 22 = 229.
  const double merchantY = individual.block->frame().origin.y + individual.block->frame().size.height + 22;
  Block merchant = makeBlock(merchantY, kit::Color::rgb(89, 202, 172), kMerchantHeaderTag, "user_merchant",
                             "我是商户", kMerchantRuleTag, "signmerchantText.info", merchantRuleCount_);
  merchantBackgrouondView_ = merchant.block;
  merchantRuleView_ = merchant.ruleView;
  merchantRuleDetailView_ = merchant.ruleDetailView;
  merchantExpandImageView_ = merchant.expand;
  merchantWebView_ = merchant.web;
  shrinkRule();
}

void TWLUserAuthenticationTypeViewController::moveMerchantBlock(double dy) {
  kit::Rect frame = merchantBackgrouondView_->frame();
  frame.origin.y += dy;
  merchantBackgrouondView_->setFrame(frame);
}

// Expects both blocks freshly laid out and unfolded. Hiding the detail view does not change any
// frame, so the merchant block is moved up by hand: from 229 by 20 to 209 with count 1, which
// leaves 22 below the individual rule row. The move is relative, so each further call would shift
// the block up again.
void TWLUserAuthenticationTypeViewController::shrinkRule() {
  individualRuleDetailView_->setHidden(true);
  merchantRuleDetailView_->setHidden(true);
  individualOpen_ = merchantOpen_ = false;
  moveMerchantBlock(-individualRuleDetailView_->frame().size.height);
  individualExpandImageView_->setImage("user_individual_rule_expand");
  merchantExpandImageView_->setImage("user_merchant_rule_expand");
}

void TWLUserAuthenticationTypeViewController::openAgreement(unsigned type, bool animated) {
  auto stack = navigationStack();
  if (!stack) return;
  auto agreement = std::make_shared<TWLUserAuthenticationAgreementViewController>();
  agreement->setAuthenticationType(type);
  agreement->setAuthenticationStr(flagId_);
  stack->push(agreement, animated);
}

void TWLUserAuthenticationTypeViewController::navigateToMenu(int tag) {
  switch (tag) {
    case kIndividualHeaderTag: openAgreement(kTWLAuthenticationTypeIndividual, true); break;
    case kIndividualRuleTag: {
      // Unfolding and folding use the same distance, so the merchant block returns to where it
      // was. With count 1 the shift is 20 + 80 = 100, taking it from 209 to 309 and back.
      const double shift = individualRuleDetailView_->frame().size.height + kRuleWebHeight;
      individualOpen_ = !individualOpen_;
      individualRuleDetailView_->setHidden(!individualOpen_);
      moveMerchantBlock(individualOpen_ ? shift : -shift);
      individualExpandImageView_->setImage(individualOpen_ ? "user_individual_rule_shrink"
                                                           : "user_individual_rule_expand");
      break;
    }
    case kMerchantHeaderTag: openAgreement(kTWLAuthenticationTypeMerchant, false); break;
    case kMerchantRuleTag:
      // Nothing is laid out below the merchant block, so its rules fold without moving anything.
      merchantOpen_ = !merchantOpen_;
      merchantRuleDetailView_->setHidden(!merchantOpen_);
      merchantExpandImageView_->setImage(merchantOpen_ ? "user_merchant_rule_shrink" : "user_merchant_rule_expand");
      break;
    default: break;
  }
}

}  // namespace tarnwel
