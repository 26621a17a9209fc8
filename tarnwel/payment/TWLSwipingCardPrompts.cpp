// The card-payment screen's prompts: the covers and panels it lays over the key window
// while it waits for the card, loads chip keys or takes the PIN.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "reader/adapters/CSwiper.h"
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLPasswordPadView.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"

namespace tarnwel {

namespace {

// Above every screen, the top bar included; nothing without a user interface.
std::shared_ptr<kit::View> keyWindowOverlay() {
  if (!kit::UiContext::exists()) return nullptr;
  auto window = kit::UiContext::current().keyWindow();
  return window ? window->overlay() : nullptr;
}

// The view may be the one whose tap or button is being handled: it is released on
// the main queue's next turn.
template <class V>
void removeView(std::shared_ptr<V>& view) {
  if (!view) return;
  view->removeFromSuperview();
  if (kit::Runtime::exists()) kit::dispatchToMain([gone = std::shared_ptr<kit::View>(std::move(view))] {});
  view.reset();
}

}  // namespace

void TWLSwipingCardViewController::showSwipingView() {
  auto overlay = keyWindowOverlay();
  if (!overlay) return;
  removeView(swipingView_);
  removeView(coverView_);
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  coverView_ = TWLDimmedCover::make([weak] {
    if (auto s = weak.lock()) s->cancelSwipe();
  });
  swipingView_ = TWLSwipePromptView::make(TWLSwipePromptView::Kind::Stripe, swiper_ && swiper_->hasHeadset(),
                                          kit::Runtime::current().defaults().string(reader::kTWLDefaultBlueToothDevice));
  overlay->addSubview(coverView_);
  overlay->addSubview(swipingView_);
}

void TWLSwipingCardViewController::showICSwipingView() {
  if (coverView_ && coverView_->hasTapAction() && icSwipingView_) return;
  auto overlay = keyWindowOverlay();
  if (!overlay) return;
  removeView(icSwipingView_);
  removeView(coverView_);
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  coverView_ = TWLDimmedCover::make([weak] {
    if (auto s = weak.lock()) s->cancelSwipe();
  });
  icSwipingView_ = TWLSwipePromptView::make(TWLSwipePromptView::Kind::Chip, swiper_ && swiper_->hasHeadset(),
                                            kit::Runtime::current().defaults().string(reader::kTWLDefaultBlueToothDevice));
  overlay->addSubview(coverView_);
  overlay->addSubview(icSwipingView_);
}

void TWLSwipingCardViewController::showProgressView() {
  if (coverProgressView_ && swipeProgressView_) return;
  auto overlay = keyWindowOverlay();
  if (!overlay) return;
  removeSwipeProgressView();
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  coverProgressView_ = TWLDimmedCover::make([weak] {
    if (auto s = weak.lock()) s->cancelSwipe();
  });
  swipeProgressView_ = TWLSwipeProgressView::make();
  overlay->addSubview(coverProgressView_);
  overlay->addSubview(swipeProgressView_);
}

void TWLSwipingCardViewController::showPasswordView() {
  auto overlay = keyWindowOverlay();
  if (!overlay) return;
  removePasswordView();
  removeView(coverView_);
  coverView_ = TWLDimmedCover::make();
  std::optional<int64_t> amount;
  if (requestOrder_) amount = requestOrder_->realAmt();
  inputPasswordView_ = TWLPasswordPadView::make(amount);
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  inputPasswordView_->onConfirm = [weak](const std::string& pin) {
    if (auto s = weak.lock()) s->inputPasswordFinished(pin);
  };
  inputPasswordView_->onCancel = [weak] {
    if (auto s = weak.lock()) s->cancelInputPassword();
  };
  overlay->addSubview(coverView_);
  overlay->addSubview(inputPasswordView_);
  inputPasswordView_->beginEntry();
  // The number pad shows without the keyboard manager's toolbar over it.
  kit::setKeyboardToolbarEnabled(false);
}

void TWLSwipingCardViewController::removeSwipingView() {
  // Whichever prompt shows: a chip reader's prompt and its synchronisation panel, or
  // the stripe reader's prompt.
  removeSwipeProgressView();
  removeICSwipingView();
  isCheckingDevice_ = false;
  removeView(swipingView_);
  removeView(coverView_);
}

void TWLSwipingCardViewController::removeICSwipingView() {
  isCheckingDevice_ = false;
  removeView(icSwipingView_);
  removeView(coverView_);
}

void TWLSwipingCardViewController::removeSwipeProgressView() {
  removeView(swipeProgressView_);
  removeView(coverProgressView_);
}

void TWLSwipingCardViewController::removePasswordView() {
  removeView(coverView_);
  if (inputPasswordView_) {
    inputPasswordView_->onConfirm = nullptr;
    inputPasswordView_->onCancel = nullptr;
    inputPasswordView_->endEntry();
    removeView(inputPasswordView_);
  }
  kit::setKeyboardToolbarEnabled(true);
}

void TWLSwipingCardViewController::removeAllPromptViews() {
  removePasswordView();
  removeSwipingView();
}

}  // namespace tarnwel
