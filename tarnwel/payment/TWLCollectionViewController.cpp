/*
 * Takes an amount typed on a twelve-key pad and hands it to the next collection screen. The amount
 * lives as a whole number of fen in amountFen_; the label, the length limit and the order amount
 * are derived from it through amountText. A key press goes through applyKey, which changes the
 * number and then refreshes the label and the button colour. The next-step button checks the
 * amount against the minimum before it pushes the details screen.
 */
#include "tarnwel/payment/TWLCollectionViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/payment/TWLCollectionAddViewController.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"

#include <cmath>
#include <cstdio>

namespace tarnwel {

namespace {

constexpr kit::Color kTextColour = kit::Color::rgb(43, 50, 58);
constexpr kit::Color kPurple = kit::Color::rgb(144, 100, 207);
constexpr kit::Color kPurplePressed = kit::Color::rgb(131, 88, 193);
// The platform's grey.
constexpr kit::Color kGrey = kit::Color::white(0.5);

constexpr double kKeyWidth = 80;
constexpr double kKeyHeight = 51;
// Distance between the left edges of neighbouring keys: a key of 80 plus a gap of 15.
constexpr double kKeyPitch = 95;

// The keys in reading order, with their tags and pictures.
struct Key {
  int tag;
  const char* image;
};
// The position in the array decides where a key stands, its tag what it does. Digit keys carry
// their own digit as the tag, which applyKey adds to the amount directly.
constexpr Key kKeys[12] = {
    {1, "collection_key1"}, {2, "collection_key2"},  {3, "collection_key3"},
    {4, "collection_key4"}, {5, "collection_key5"},  {6, "collection_key6"},
    {7, "collection_key7"}, {8, "collection_key8"},  {9, "collection_key9"},
    {TWLCollectionViewController::kKeyClear, "collection_keyc"},
    {0, "collection_key0"}, {TWLCollectionViewController::kKeyDelete, "collection_keydelete"},
};

int64_t minimumFen() { return std::llround(kTWLMinCollectionPrice * 100); }

std::shared_ptr<kit::View> rule(kit::Rect frame, kit::Color colour) {
  auto view = kit::View::make(frame);
  view->setBackgroundColor(colour);
  // The line lies on top of a key; without this it could take touches meant for the key.
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

TWLCollectionViewController::TWLCollectionViewController() {
  setModuleName("Collection");
  setTitleText("当面收款");
  setRightMenuImageName("setting_user_instructions_right");
  setSelectedBottomMenuIndex(kTWLBottomMenuMain);
}

std::string TWLCollectionViewController::amountText() const { return formatFenAsYuan(amountFen_); }

void TWLCollectionViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width, h = screen.height;
  const bool small = TWLCommon::screenIsIphone4();
  const bool ios7 = TWLCommon::OSVersionIsAtLeastIOS7();
  auto root = view();

  // Each position is 20 points lower from iOS 7 on, for both screen sizes; the amount label below
  // follows the same pattern.
  const double currencyY = ios7 ? (small ? 76 : 91) : (small ? 56 : 71);
  auto currency = kit::Label::make({24, currencyY, w, 15}, "RMB");
  currency->setFont(kit::Font::named("ArialMT", 18));
  currency->setTextColor(kTextColour);
  currency->setBackgroundColor(kit::Color::clear());
  root->addSubview(currency);

  const double amountY = ios7 ? (small ? 90 : 135) : (small ? 70 : 115);
  // Reset before the label is made, since its first text comes from amountText.
  amountFen_ = 0;
  amountLabel_ = kit::Label::make({0, amountY, w, 50}, amountText());
  amountLabel_->setFont(kit::Font::named("ArialMT", 56));
  amountLabel_->setTextAlignment(kit::TextAlignment::Center);
  amountLabel_->setTextColor(kTextColour);
  amountLabel_->setBackgroundColor(kit::Color::clear());
  root->addSubview(amountLabel_);

  // Needs the amount label in place, because the keys are laid out downwards from its lower edge.
  buildKeypad(amountLabel_->frame().maxY());

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.size.width) / 2, h - 120};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("当面收款");
  auto weak = weakAs<TWLCollectionViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  root->addSubview(nextStepButton_);

  // Gives the new button its grey look for the zero amount; after this, applyKey keeps the colour
  // in step.
  updateNextStepBackground();
  // One open flag for every collection screen.
  helpPanel_.shareOpenFlag("TWLCollectionViewController");
  helpPanel_.build(view(), kHelpPageId);
}

void TWLCollectionViewController::buildKeypad(double amountBottom) {
  const double w = kit::UiContext::current().profile().size.width;
  // Three pitches make 285, but the last one includes a gap with no key after it, so 15 is given
  // back to centre the visible keys. At a width of 320 the keys start at 25, 120 and 215 and end
  // at 295, leaving 25 on both sides.
  const double x0 = std::floor((w - 285 + 15) / 2);
  const double gap = TWLCommon::screenIsIphone4() ? 10 : 30;
  // One key height is taken off because rows are counted from 1. With the amount ending at 140 and
  // a gap of 10, base is 99, so row 1 starts at 150 and row 4 at 303.
  const double base = std::floor(gap + amountBottom) - kKeyHeight;
  auto weak = weakAs<TWLCollectionViewController>();
  for (size_t i = 0; i < keys_.size(); ++i) {
    // Index 10, the zero key, gives row 4 and column 1, the middle of the last row.
    const int row = static_cast<int>(i / 3) + 1;
    const int column = static_cast<int>(i % 3);
    auto key = kit::Button::make({x0 + kKeyPitch * column, row * kKeyHeight + base, kKeyWidth, kKeyHeight});
    key->setTag(kKeys[i].tag);
    key->setBackgroundImage(kKeys[i].image, kit::ControlState::Normal);
    // The first three rows get a two-tone line along the lower edge of the key, between 50 and 51
    // of its 51 points; the last row has no keys below to be set apart from.
    if (row <= 3) {
      key->addSubview(rule({0.5, 50, 79, 0.5}, kit::Color::rgb(128, 128, 137)));
      key->addSubview(rule({0.5, 50.5, 78, 0.5}, kit::Color::rgb(170, 173, 187)));
    }
    key->onTouchDown = [](kit::Button& button) { button.setAlpha(0.5); };
    key->onTap = [weak](kit::Button& button) {
      button.setAlpha(1.0);
      if (auto self = weak.lock()) self->applyKey(button.tag());
    };
    view()->addSubview(key);
    keys_[i] = key;
  }
}

void TWLCollectionViewController::applyKey(int tag) {
  if (tag >= 0 && tag <= 9) {
    // The amount is held in fen and the length limit keeps it within 999999.99, so
    // the new digit cannot overflow.
    if (amountText().size() >= kAmountMaxLength) return;
    amountFen_ = amountFen_ * 10 + tag;
  } else if (tag == kKeyClear) {
    amountFen_ = 0;
  } else if (tag == kKeyDelete) {
    // Integer division drops the last digit: 123 becomes 12, 5 becomes 0, and 0 stays 0.
    amountFen_ /= 10;
  } else {
    return;
  }
  showAmount();
  updateNextStepBackground();
}

void TWLCollectionViewController::showAmount() {
  if (amountLabel_) amountLabel_->setText(amountText());
}

void TWLCollectionViewController::updateNextStepBackground() {
  if (!nextStepButton_) return;
  // Grey is a look, not a lock: the button still receives taps at zero, and nextStep turns them
  // away. Both states are set so that a press at zero shows no purple.
  const bool zero = amountFen_ == 0;
  nextStepButton_->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(zero ? kGrey : kPurple)),
                                      kit::ControlState::Normal);
  nextStepButton_->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(zero ? kGrey : kPurplePressed)),
                                      kit::ControlState::Highlighted);
}

void TWLCollectionViewController::nextStep() {
  if (amountFen_ == 0) return;
  // Compared in fen, so no rounding of the typed amount can decide the result. Zero has already
  // returned without a message; an amount from 1 fen up to just below the minimum gets the toast.
  if (amountFen_ < minimumFen()) {
    char text[64];
    std::snprintf(text, sizeof text, "当面收款最少为%d元", static_cast<int>(kTWLMinCollectionPrice));
    showToast(text);
    return;
  }
  auto details = std::make_shared<TWLCollectionAddViewController>();
  // Passes on the same text the label shows, so the order carries exactly the amount the user saw.
  details->setOrderAmount(amountText());
  details->setPaySuccessfulType(paySuccessfulType_);
  if (auto stack = navigationStack()) stack->push(details, false);
}

void TWLCollectionViewController::rightMenuClicked() { helpPanel_.toggle(); }

void TWLCollectionViewController::coverViewClicked() { helpPanel_.coverTapped(); }

void TWLCollectionViewController::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  // Repeated at each appearance, after the base class has run, so the menu is hidden again when
  // the user comes back from a later screen.
  if (paySuccessfulType_ == 2 && bottomMenuView()) bottomMenuView()->setHidden(true);
}

}  // namespace tarnwel
