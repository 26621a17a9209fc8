#include "kit/ui/TipBubble.h"

#include "kit/core/Timer.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

#include <algorithm>

namespace kit {

namespace {
constexpr double kArrow = 8;
constexpr double kPadding = 8;
constexpr double kMaxWidth = 200;
constexpr double kMargin = 5;
}  // namespace

TipBubble::TipBubble(std::string text) : text_(std::move(text)) {
  setBackgroundColor(Color::black().withAlpha(0.8));
  setCornerRadius(4);
  label_ = Label::make({}, text_);
  label_->setFont(Font::system(13));
  label_->setTextColor(Color::white());
  label_->setNumberOfLines(0);
  addSubview(label_);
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
  if (!UiContext::exists()) return;
  auto w = UiContext::current().keyWindow();
  if (!w) return;
  arrow_ = arrow;
  Size text = label_->sizeThatFits({kMaxWidth, 0});
  double bw = text.width + 2 * kPadding, bh = text.height + 2 * kPadding;
  Rect a = anchor.convertTo(anchor.bounds(), nullptr);
  Rect area = w->bounds();
  double x = 0, y = 0;
  switch (arrow) {
    case Arrow::Up: x = a.midX() - bw / 2, y = a.maxY() + kArrow; break;
    case Arrow::Down: x = a.midX() - bw / 2, y = a.minY() - kArrow - bh; break;
    case Arrow::Left: x = a.maxX() + kArrow, y = a.midY() - bh / 2; break;
    case Arrow::Right: x = a.minX() - kArrow - bw, y = a.midY() - bh / 2; break;
  }
  // Kept on the window.
  x = std::clamp(x, kMargin, std::max(kMargin, area.width() - kMargin - bw));
  y = std::clamp(y, kMargin, std::max(kMargin, area.height() - kMargin - bh));
  setFrame({x, y, bw, bh});
  label_->setFrame({kPadding, kPadding, text.width, text.height});
  w->overlay()->addSubview(shared_from_this());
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
  auto keep = shared_from_this();
  removeFromSuperview();
  if (onDismiss) onDismiss(*this);
}

}  // namespace kit
