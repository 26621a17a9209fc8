#include "kit/ui/Toast.h"

#include "kit/core/Timer.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
constexpr double kMaxTextWidth = 240;
constexpr double kPadding = 10;
}  // namespace

Toast::Toast(std::string text, Duration duration, Position position)
    : text_(std::move(text)), duration_(duration), position_(position) {
  setUserInteractionEnabled(false);
  setBackgroundColor(Color::black().withAlpha(0.8));
  setCornerRadius(5);
  label_ = Label::make({}, text_);
  label_->setFont(Font::system(15));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  addSubview(label_);
}

Toast::~Toast() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<Toast> Toast::show(std::string text, Duration duration, Position position) {
  auto toast = std::make_shared<Toast>(std::move(text), duration, position);
  if (toast->text_.empty() || !UiContext::exists()) return toast;
  auto w = UiContext::current().keyWindow();
  if (!w) return toast;
  for (auto& old : shownOnKeyWindow<Toast>()) old->hide();
  w->overlay()->addSubview(toast);
  toast->layoutSubviews();
  std::weak_ptr<Toast> weak = toast;
  toast->timer_ = Timer::singleShot(duration, [weak] {
    if (auto t = weak.lock()) t->hide();
  });
  return toast;
}

std::shared_ptr<Toast> Toast::shown() {
  auto all = shownOnKeyWindow<Toast>();
  return all.empty() ? nullptr : all.back();
}

void Toast::hide() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  removeFromSuperview();
}

void Toast::layoutSubviews() {
  auto parent = superview();
  if (!parent) return;
  Size text = label_->sizeThatFits({kMaxTextWidth, 0});
  double w = text.width + 2 * kPadding, h = text.height + 2 * kPadding;
  Rect area = parent->bounds();
  double y = position_ == Position::Top      ? 80
             : position_ == Position::Bottom ? area.height() - 80 - h
                                             : (area.height() - h) / 2;
  setFrame({(area.width() - w) / 2, y, w, h});
  label_->setFrame({kPadding, kPadding, text.width, text.height});
}

}  // namespace kit
