/*
 * Shows the card row, the service's note and the sample pictures in a scroll view, with the change
 * button fixed at the bottom. The enlarged sample and its dimming view are built while the view
 * loads, one below the screen's edge and one transparent, and slide moves them later. btnPressed_
 * ties the steps together: picBtnClick sets it and raises the picture, removeImage lowers it, and
 * the flag falls once the lowering has ended. Bank, digits and note are read at load time, so
 * setters called afterwards do not change what is shown.
 */
#include "tarnwel/wealth/TWLMyBankCardViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLChangeFinancialCardViewController.h"

namespace tarnwel {

void TWLMyBankCardViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  // The closures below live in views that this screen owns, so a strong pointer in them would keep
  // the screen alive in a cycle.
  auto weak = weakAs<TWLMyBankCardViewController>();
  auto scroll = kit::ScrollView::make({0, 64, w, screen.height - 104});
  auto row = kit::View::make({0, 15, w, 60});
  row->setBackgroundColor(kit::Color::white());
  row->addSubview(MyUtil::createImageView({10, 10, 40, 40}, TWLTool::fetchBankIconName(dataAt(0))));
  row->addSubview(MyUtil::createLabel({60, 8, w - 70, 22}, TWLTool::fetchBankAbbreviationName(dataAt(0)), 16,
                                      kit::Color::black()));
  row->addSubview(MyUtil::createLabel({60, 32, w - 70, 20}, dataAt(1), 14, kit::Color::rgb(129, 129, 135)));
  scroll->addSubview(row);
  tipsLabel_ = MyUtil::createLabel({10, 80, w - 20, 30}, returnMessage_, 12, kit::Color::rgb(129, 129, 135));
  tipsLabel_->setNumberOfLines(0);
  if (!returnMessage_.empty()) tipsLabel_->setAttributedText(TWLCommon::stringChange(returnMessage_));
  scroll->addSubview(tipsLabel_);
  // Keeps the proportion 600 to 470: a width of 320 gives a picture of 300 by 235, and the legend
  // then starts at 350.
  const double pictureHeight = (w - 20) / 600 * 470;
  scroll->addSubview(MyUtil::createImageView({10, 105, w - 20, pictureHeight}, "myBankCard_123"));
  double y = 105 + pictureHeight + 10;
  auto legend = MyUtil::createLabel({10, y, 100, 20}, "图例", 15, kit::Color::black());
  legend->setFont(kit::Font::named("Arial-BoldMT", 15));
  scroll->addSubview(legend);
  y += 30;
  // Two columns with margins of 10 and a gap of 12: a width of 320 gives samples 144 wide, the
  // second column starting at 166.
  const double sw = (w - 32) / 2, sh = sw * 193 / 283;
  auto pledge = MyUtil::createBtnFrame({10, y, sw, sh}, "my_bankcard_pledge", "", "", [weak] {
    if (auto self = weak.lock()) self->picBtnClick();
  });
  pledge->addSubview(MyUtil::createImageView({(sw - 20) / 2, (sh - 20) / 2, 20, 20}, "my_bankcard_magnifier"));
  scroll->addSubview(pledge);
  scroll->addSubview(MyUtil::createImageView({22 + sw, y, sw, sh}, "my_bankcard_sample1"));
  scroll->addSubview(MyUtil::createImageView({10, y + sh + 12, sw, sh}, "my_bankcard_sample2"));
  scroll->setContentSize({w, y + 2 * sh + 12 + 20});
  view()->addSubview(scroll);

  auto change = kit::Button::make({0, screen.height - 44, w, 44});
  change->setTitle("申请更换理财卡");
  change->setTitleColor(kit::Color::white());
  change->setBackgroundColor(kit::Color::rgb(232, 73, 54));
  change->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->changeCardBtnClick();
  };
  view()->addSubview(change);

  // Added after the button, so that both overlays cover it. Their touches stay off while hidden,
  // or the transparent dimming view would take the taps meant for the screen.
  shadowView_ = kit::View::make({0, 0, w, screen.height});
  shadowView_->setBackgroundColor(kit::Color::black());
  shadowView_->setAlpha(0);
  shadowView_->setUserInteractionEnabled(false);
  imageView_ = MyUtil::createImageView({0, screen.height, w, 420}, "myfinancial_sampel");
  imageView_->setUserInteractionEnabled(false);
  for (const auto& v : {shadowView_, std::static_pointer_cast<kit::View>(imageView_)}) {
    v->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->removeImage();
    }));
    view()->addSubview(v);
  }
}

void TWLMyBankCardViewController::picBtnClick() {
  // The flag holds from this tap until the picture has sunk again, so further taps start no second
  // slide.
  if (btnPressed_ || !imageView_) return;
  btnPressed_ = true;
  // Rises until its bottom edge lies on the screen's, the screen dimming behind it;
  // it takes touches once it is up.
  const double h = kit::UiContext::current().profile().size.height;
  slide(h - imageView_->frame().size.height, 0.5, [](TWLMyBankCardViewController& self) {
    self.imageView_->setUserInteractionEnabled(true);
    self.shadowView_->setUserInteractionEnabled(true);
  });
}

void TWLMyBankCardViewController::removeImage() {
  // The overlays still take touches while sinking; without the timer check a tap then would
  // restart the slide from halfway.
  if (!btnPressed_ || !imageView_ || (slideTimer_ && slideTimer_->isValid())) return;
  // Sinks until its top edge lies on the screen's bottom edge; only then may it rise again.
  slide(kit::UiContext::current().profile().size.height, 0, [](TWLMyBankCardViewController& self) {
    self.imageView_->setUserInteractionEnabled(false);
    self.shadowView_->setUserInteractionEnabled(false);
    self.btnPressed_ = false;
  });
}

void TWLMyBankCardViewController::slide(double toY, double toAlpha,
                                        std::function<void(TWLMyBankCardViewController&)> done) {
  // Over 0.8 seconds in even steps, easing in and out.
  constexpr int kSteps = 16;
  const double fromY = imageView_->frame().origin.y, fromAlpha = shadowView_->alpha();
  // Shared, because a value captured by this lambda is const and could not be counted up.
  auto step = std::make_shared<int>(0);
  // The timer holds the screen weakly and stops with it.
  slideTimer_ = kit::Timer::repeating<TWLMyBankCardViewController>(
      kit::seconds(0.8 / kSteps), weakAs<TWLMyBankCardViewController>(),
      [step, fromY, toY, fromAlpha, toAlpha, done = std::move(done)](TWLMyBankCardViewController& self) {
        const double t = static_cast<double>(++*step) / kSteps;
        // Step 4 of 16 gives t = 0.25 and eased = 0.125, so a rise from 568 to 148 stands at
        // 515.5; step 8 is exactly halfway.
        const double eased = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        kit::Rect frame = self.imageView_->frame();
        frame.origin.y = *step >= kSteps ? toY : fromY + (toY - fromY) * eased;
        self.imageView_->setFrame(frame);
        self.shadowView_->setAlpha(*step >= kSteps ? toAlpha : fromAlpha + (toAlpha - fromAlpha) * eased);
        if (*step < kSteps) return;
        // Stopped before done runs, so that removeImage no longer sees a slide under way.
        self.slideTimer_->invalidate();
        done(self);
      });
}

void TWLMyBankCardViewController::changeCardBtnClick() {
  auto stack = navigationStack();
  if (!stack) return;
  auto change = std::make_shared<TWLChangeFinancialCardViewController>();
  change->setOldCardStatus(messageFlag_);
  change->setOldCardNo(dataAt(2));
  stack->push(change, true);
}

}  // namespace tarnwel
