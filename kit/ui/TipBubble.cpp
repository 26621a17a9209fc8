/*
 * Sizes a bubble around its text, places it beside an anchor view on the key window's overlay and
 * takes it away again. showFrom() measures the label, picks the side from the arrow, pulls the
 * frame inside the window and starts a timer if a duration is given. The tap and the timer both
 * end in dismiss(), as a direct call does.
 */
#include "kit/ui/TipBubble.h"

#include "kit/core/Timer.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// The gap between the anchor's edge and the bubble.
constexpr double kArrow = 8;
constexpr double kPadding = 8;
// The text breaks into lines no wider than this, or than the window leaves room for.
constexpr double kMaxWidth = 200;
constexpr double kMargin = 5;
}  // namespace

TipBubble::TipBubble(std::string text, Font font) : text_(std::move(text)) {
  setBackgroundColor(Color::black().withAlpha(0.8));
  setCornerRadius(4);
  label_ = Label::make({}, text_);
  label_->setFont(std::move(font));
  label_->setTextColor(Color::white());
  label_->setNumberOfLines(0);
  addSubview(label_);
  // The bubble is taken from the gesture, not captured, as a captured shared_ptr would make the
  // bubble own itself.
  addGestureRecognizer(TapGesture::make([](TapGesture& g) {
    if (auto bubble = std::dynamic_pointer_cast<TipBubble>(g.view())) bubble->dismiss();
  }));
}

TipBubble::~TipBubble() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<TipBubble> TipBubble::shown() {
  auto all = shownOnKeyWindow<TipBubble>();
  return all.empty() ? nullptr : all.back();
}

void TipBubble::showFrom(const View& anchor, Arrow arrow, Duration duration) {
  if (!UiContext::exists() || noticesHeld()) return;
  auto w = UiContext::current().keyWindow();
  if (!w) return;
  arrow_ = arrow;
  Rect area = w->bounds();
  // A line of large type (an enlarged card number) may take the window's whole width.
  const double room = std::max(kMaxWidth, area.width() - 2 * kMargin - 2 * kPadding);
  // In a window 320 wide, room is 294: text 120 wide gets a limit of 200, 250 gets 250, and 500
  // wraps at 294.
  const double widest = std::min(room, std::max(kMaxWidth, label_->sizeThatFits({0, 0}).width));
  Size text = label_->sizeThatFits({widest, 0});
  // Rounding up could pass a fractional limit, so it is capped again.
  text.width = std::min(std::ceil(text.width), widest);
  double bw = text.width + 2 * kPadding, bh = std::ceil(text.height) + 2 * kPadding;
  Rect a = anchor.convertTo(anchor.bounds(), nullptr);
  double x = 0, y = 0;
  switch (arrow) {
    case Arrow::Up: x = a.midX() - bw / 2, y = a.maxY() + kArrow; break;
    case Arrow::Down: x = a.midX() - bw / 2, y = a.minY() - kArrow - bh; break;
    case Arrow::Left: x = a.maxX() + kArrow, y = a.midY() - bh / 2; break;
    case Arrow::Right: x = a.minX() - kArrow - bw, y = a.midY() - bh / 2; break;
  }
  // Kept on the window.
  x = std::clamp(x, kMargin, std::max(kMargin, area.width() - kMargin - bw));
  // The inner max keeps the upper bound from dropping below the lower, which std::clamp does not
  // allow; a bubble too tall for the window starts at the margin.
  y = std::clamp(y, kMargin, std::max(kMargin, area.height() - kMargin - bh));
  setFrame({x, y, bw, bh});
  label_->setFrame({kPadding, kPadding, bw - 2 * kPadding, bh - 2 * kPadding});
  w->overlay()->addSubview(shared_from_this());
  // A timer left from an earlier showing would end this one early.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (duration > Duration::zero()) {
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::singleShot(duration, [weak] {
      if (auto b = std::static_pointer_cast<TipBubble>(weak.lock())) b->dismiss();
    });
  }
}

void TipBubble::dismiss() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (!isShowing()) return;
  // The overlay may hold the last reference, and onDismiss still needs the bubble after its
  // removal.
  auto keep = shared_from_this();
  removeFromSuperview();
  if (onDismiss) onDismiss(*this);
}

}  // namespace kit
