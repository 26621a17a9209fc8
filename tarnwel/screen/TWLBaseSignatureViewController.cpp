/*
 * Builds a landscape signing page inside a portrait root view. viewDidLoad lays everything out on
 * landscapeView_ with the screen's width and height swapped, and turns that one view at the end.
 * The close icon, the clear button and the confirm button lead to closeWindow, clearSign and sign
 * through weak references, since the screen owns the views that hold those handlers. The pad is
 * the one part replaced later: clearSign puts a new one in the same place.
 */
#include "tarnwel/screen/TWLBaseSignatureViewController.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <numbers>

namespace tarnwel {

namespace {

// The platform's standard grey.
constexpr kit::Color kGrey = kit::Color::white(0.5);
constexpr kit::Color kInk = kit::Color::rgb(43, 50, 58);

// Callers that pass an empty frame must call sizeToFit before they centre the label or read its
// width.
std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, std::string text, kit::Font font, kit::Color colour) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(std::move(font));
  label->setTextColor(colour);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

}  // namespace

TWLBaseSignatureViewController::TWLBaseSignatureViewController() {
  // With this flag the base's viewDidLoad returns before it builds a bar, a back button or a menu,
  // so the close icon made here is the way out.
  setHasNoneNavigationBar(true);
  agreementDescriptionText_ =
      "根据持卡人协议，本人同意通过" + TWLTool::whiteLabelText(kTWLIPAppName) + "支付上述金额";
}

TWLBaseSignatureViewController::~TWLBaseSignatureViewController() = default;

std::string TWLBaseSignatureViewController::amountText(std::string_view total) {
  return formatFenAsYuan(leadingInteger(total));
}

// viewDidLoad and clearSign both get their pad here, so a replaced pad looks the same as the first
// one.
std::shared_ptr<TWLSignatureView> TWLBaseSignatureViewController::makeCanvas(kit::Rect frame) const {
  auto canvas = TWLSignatureView::make(frame);
  canvas->setBackgroundColor(kBackgroundColor);
  return canvas;
}

void TWLBaseSignatureViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  // A portrait screen of 320 by 568 gives w = 568 and h = 320; the positions below are in these
  // swapped terms.
  const double w = screen.height;  // landscape
  const double h = screen.width;
  auto root = view();
  root->setBackgroundColor(kBackgroundColor);

  // The navigation stack sizes the root view to the portrait screen, so the landscape
  // surface is a view of its own, centred on the root view and turned a quarter.
  landscapeView_ = kit::View::make({0, 0, w, h});
  landscapeView_->setBackgroundColor(kBackgroundColor);
  landscapeView_->setCenter({root->bounds().width() / 2, root->bounds().height() / 2});
  root->addSubview(landscapeView_);
  kit::View& surface = *landscapeView_;
  auto weak = weakAs<TWLBaseSignatureViewController>();

  auto close = kit::ImageView::make({0, 0, 44, 44}, "collection_close");
  close->setContentMode(kit::ContentMode::Center);
  close->setUserInteractionEnabled(true);
  close->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->closeWindow();
  }));
  closeIconView_ = close;
  surface.addSubview(close);

  // topLineHidden hides the amount and the date-and-time line, as the identity
  // authentication's agreement signature (which sets it) relies on; the cardholder
  // signature leaves it clear. Both rules are drawn either way.
  if (!totalHidden_ && !topLineHidden_) {
    // totalHidden_ starts out true, so a subclass has to clear it for the amount to appear.
    amountLabel_ = makeLabel({}, amountText(total_), kit::Font::named("Arial-BoldMT", 40), kInk);
    amountLabel_->sizeToFit();
    amountLabel_->setCenter({w / 2 + 8, 28});
    surface.addSubview(amountLabel_);
    auto currency = makeLabel({}, "RMB", kit::Font::named("ArialMT", 16), kInk);
    currency->sizeToFit();
    // The currency's centre lies 30 points left of the amount's left edge, so it follows the
    // length of the amount. With w = 568 and an amount 100 wide, the amount is centred at 292, its
    // left edge is at 242 and the currency's centre at 212.
    currency->setCenter({amountLabel_->center().x - amountLabel_->frame().width() / 2 - 30, 37});
    surface.addSubview(currency);
  }

  auto upperRule = kit::View::make({12.5, 55, w - 25, 0.5});
  upperRule->setBackgroundColor(kGrey);
  surface.addSubview(upperRule);
  // The pad starts at 55.5, right under the upper rule, and ends at 225.5, where the lower rule
  // begins.
  signatureCanvasView_ = makeCanvas({12.5, upperRule->frame().maxY(), w - 25, 170});
  surface.addSubview(signatureCanvasView_);
  auto lowerRule = kit::View::make({12.5, signatureCanvasView_->frame().maxY(), w - 25, 0.5});
  lowerRule->setBackgroundColor(kGrey);
  surface.addSubview(lowerRule);

  auto agreement = makeLabel({0, 0, 372, 15}, agreementDescriptionText_, kit::Font::named("ArialMT", 12), kGrey);
  // A centre of 198.5 and a width of 372 put the left edge at 12.5, level with the start of the
  // rules.
  agreement->setCenter({198.5, h - 77.5});
  surface.addSubview(agreement);
  if (!topLineHidden_) {
    const kit::TimePoint now = kit::Runtime::current().now();
    dateTimeLabel_ = makeLabel({0, 0, 146, 15},
                               kit::formatDate(now, "yyyy-MM-dd HH:mm:ss", ServiceContext::current().timeZone()),
                               kit::Font::named("ArialMT", 12), kGrey);
    dateTimeLabel_->setTextAlignment(kit::TextAlignment::Right);
    // Half of 146 is 73, so the right edge falls at w - 12.5, level with the end of the rules.
    dateTimeLabel_->setCenter({w - 85.5, h - 77.5});
    surface.addSubview(dateTimeLabel_);
  }

  clearSignatureButton_ = kit::Button::make({12.5, h - 57.5, 150, 43});
  clearSignatureButton_->setTitle("清除签名", kit::ControlState::Normal);
  clearSignatureButton_->setTitleColor(kGrey, kit::ControlState::Normal);
  clearSignatureButton_->titleLabel()->setFont(kit::Font::named("ArialMT", 19));
  const kit::ImageRef white = toImageRef(TWLCommon::imageWithColor(kit::Color::white()));
  clearSignatureButton_->setBackgroundImage(white, kit::ControlState::Normal);
  // The same picture serves both states, so a press does not change the button's fill.
  clearSignatureButton_->setBackgroundImage(white, kit::ControlState::Highlighted);
  clearSignatureButton_->setCornerRadius(2);
  clearSignatureButton_->setBorderWidth(1);
  clearSignatureButton_->setBorderColor(kGrey);
  clearSignatureButton_->setClipsToBounds(true);
  clearSignatureButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->clearSign();
  };
  surface.addSubview(clearSignatureButton_);

  // The right edge is w - 281.5 + 269 = w - 12.5, in line with the rules, and the top is taken
  // from the clear button so the two stay level.
  signatureConfirmButton_ = kit::Button::make({w - 281.5, clearSignatureButton_->frame().y(), 269, 43});
  signatureConfirmButton_->setCornerRadius(2);
  signatureConfirmButton_->setClipsToBounds(true);
  applyConfirmButtonLook();
  signatureConfirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->sign();
  };
  surface.addSubview(signatureConfirmButton_);

  // The children are placed in the surface's own coordinates, so this single turn carries them
  // all. The surface shares its centre with the root view, so 568 by 320 covers 320 by 568 once
  // turned.
  landscapeView_->setTransform(kit::Transform::rotation(std::numbers::pi / 2));
}

void TWLBaseSignatureViewController::applyConfirmButtonLook() {
  // Before the view is built there is no button to change; viewDidLoad calls this again once there
  // is one.
  if (!signatureConfirmButton_) return;
  // Each call also enables the button, so a caller that wants it disabled must do that afterwards.
  signatureConfirmButton_->setEnabled(true);
  signatureConfirmButton_->setTitle(confirmButtonText_, kit::ControlState::Normal);
  signatureConfirmButton_->titleLabel()->setFont(kit::Font::named("ArialMT", 19));
  const kit::ImageRef fill = toImageRef(TWLCommon::imageWithColor(confirmButtonFillColor_));
  signatureConfirmButton_->setBackgroundImage(fill, kit::ControlState::Normal);
  signatureConfirmButton_->setBackgroundImage(fill, kit::ControlState::Highlighted);
}

void TWLBaseSignatureViewController::clearSign() {
  if (!signatureCanvasView_ || !landscapeView_) return;
  // The frame is read before the old pad goes, so the new one takes exactly its place between the
  // rules.
  const kit::Rect frame = signatureCanvasView_->frame();
  // The old pad is emptied as well as removed, because a caller may still hold the pointer it got
  // from signatureCanvasView().
  signatureCanvasView_->setIncrementalImage(std::nullopt);
  signatureCanvasView_->setPath({});
  signatureCanvasView_->removeFromSuperview();
  signatureCanvasView_ = makeCanvas(frame);
  landscapeView_->addSubview(signatureCanvasView_);
}

void TWLBaseSignatureViewController::closeWindow() {
  auto stack = navigationStack();
  if (!stack) return;
  const auto& screens = stack->screens();
  // The search runs from the top of the stack down to index 1. The screen at index 0 has none
  // beneath it to return to, so closing does nothing there; an empty stack ends the loop at once.
  for (size_t i = screens.size(); i-- > 1;)
    if (screens[i].get() == this) {
      // Popping to the screen beneath this one also removes whatever lies above: with A, this
      // screen and B on the stack, A is left. The return matters because the pop may change the
      // list being walked.
      stack->popTo(*screens[i - 1], false);
      return;
    }
}

}  // namespace tarnwel
