/*
 * Shows a short text box on the key window's overlay or inside a given view and removes it when
 * its time is up. show() and showIn() differ in the parent they choose; both hand over to
 * showOn(), which hides the toasts already on the key window, adds the new one, lays it out and
 * starts its timer.
 */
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

namespace {

// Goes depth first in subview order and does not look inside a toast it has found.
void collectToasts(View& view, std::vector<std::shared_ptr<Toast>>& out) {
  for (const auto& sub : view.subviews()) {
    if (auto toast = std::dynamic_pointer_cast<Toast>(sub)) out.push_back(toast);
    else collectToasts(*sub, out);
  }
}

// Every toast on the key window: on its overlay first, then within its views.
std::vector<std::shared_ptr<Toast>> keyWindowToasts() {
  std::vector<std::shared_ptr<Toast>> out = shownOnKeyWindow<Toast>();
  if (!UiContext::exists()) return out;
  auto w = UiContext::current().keyWindow();
  if (!w) return out;
  // The overlay is passed over because its toasts are already in the list.
  for (const auto& sub : w->subviews())
    if (sub != w->overlay()) collectToasts(*sub, out);
  return out;
}

}  // namespace

std::shared_ptr<Toast> Toast::show(std::string text, Duration duration, Position position) {
  std::shared_ptr<Toast> toast = std::make_shared<Toast>(std::move(text), duration, position);
  // The caller gets a toast object even when nothing is shown; isShowing() tells the two apart.
  if (toast->text_.empty() || !UiContext::exists()) return toast;
  auto w = UiContext::current().keyWindow();
  if (!w) return toast;
  return showOn(*w->overlay(), std::move(toast));
}

std::shared_ptr<Toast> Toast::showIn(View& parent, std::string text, Duration duration, Position position) {
  std::shared_ptr<Toast> toast = std::make_shared<Toast>(std::move(text), duration, position);
  if (toast->text_.empty()) return toast;
  return showOn(parent, std::move(toast));
}

std::shared_ptr<Toast> Toast::showOn(View& parent, std::shared_ptr<Toast> toast) {
  // Checked before the old toasts are hidden, so a toast held back leaves the current one up.
  if (noticesHeld()) return toast;
  // The list holds its own references, so hiding a toast neither disturbs this loop nor destroys
  // the toast midway.
  for (auto& old : keyWindowToasts()) old->hide();
  parent.addSubview(toast);
  // Must follow addSubview(), since the frame is worked out from the parent's bounds.
  toast->layoutSubviews();
  // Weak, so that the timer does not keep a toast alive after its parent has let it go.
  std::weak_ptr<Toast> weak = toast;
  toast->timer_ = Timer::singleShot(toast->duration_, [weak] {
    if (auto t = weak.lock()) t->hide();
  });
  return toast;
}

std::shared_ptr<Toast> Toast::shown() {
  auto all = keyWindowToasts();
  return all.empty() ? nullptr : all.front();
}

void Toast::setText(std::string text) {
  text_ = std::move(text);
  label_->setText(text_);
  // The box is sized anew for the new words; without a parent this does nothing until the toast is
  // shown.
  layoutSubviews();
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
  // In a parent 480 high, a box 38 high gets y 80 at the top, 362 at the bottom and 221 in the
  // centre.
  double y = position_ == Position::Top      ? 80
             : position_ == Position::Bottom ? area.height() - 80 - h
                                             : (area.height() - h) / 2;
  setFrame({(area.width() - w) / 2, y, w, h});
  label_->setFrame({kPadding, kPadding, text.width, text.height});
}

}  // namespace kit
