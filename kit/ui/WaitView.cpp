/*
 * Shows a spinner and an optional text in a rounded dark box, centred on a cover that fills its
 * superview. show() puts the cover on the key window's overlay by way of showIn(), and hide()
 * stops the spinner and takes the cover off again. The box is sized from the text, so setText()
 * asks for a new layout.
 */
#include "kit/ui/WaitView.h"

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

#include <functional>

namespace kit {

WaitView::WaitView(std::string text) : text_(std::move(text)) {
  box_ = View::make();
  box_->setBackgroundColor(Color::black().withAlpha(0.7));
  box_->setCornerRadius(8);
  addSubview(box_);
  indicator_ = ActivityIndicator::make(ActivityIndicator::Style::WhiteLarge);
  box_->addSubview(indicator_);
  label_ = Label::make({}, text_);
  label_->setFont(Font::system(14));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  box_->addSubview(label_);
}

std::shared_ptr<WaitView> WaitView::shown() {
  if (!UiContext::exists()) return nullptr;
  auto w = UiContext::current().keyWindow();
  if (!w) return nullptr;
  std::shared_ptr<WaitView> found;
  // A view is visited before its subviews and earlier siblings before later ones, so the last
  // match left in found is the front-most.
  std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& v) {
    if (auto wv = std::dynamic_pointer_cast<WaitView>(v); wv && !wv->isHidden()) found = wv;
    for (auto& s : v->subviews()) visit(s);
  };
  visit(w);
  return found;
}

void WaitView::setText(std::string text) {
  text_ = std::move(text);
  label_->setText(text_);
  setNeedsLayout();
}

void WaitView::show() {
  if (!UiContext::exists() || noticesHeld()) return;
  if (auto w = UiContext::current().keyWindow()) showIn(*w->overlay());
}

void WaitView::showIn(View& view) {
  auto keep = shared_from_this();
  view.addSubview(keep);
  setFrame(view.bounds());
  indicator_->startAnimating();
  layoutSubviews();
}

void WaitView::hide() {
  indicator_->stopAnimating();
  removeFromSuperview();
}

void WaitView::layoutSubviews() {
  if (auto parent = superview()) setFrame(parent->bounds());
  Size text = text_.empty() ? Size{} : label_->sizeThatFits({180, 0});
  double w = std::max(120.0, text.width + 30);
  // Spinner height 37 plus 15 above and below; a text 17 high adds itself and a gap of 10, giving
  // h = 94 with the label from 62 to 79.
  double h = 37 + 30 + (text_.empty() ? 0 : text.height + 10);
  Rect b = bounds();
  box_->setFrame({(b.width() - w) / 2, (b.height() - h) / 2, w, h});
  indicator_->setFrame({(w - 37) / 2, 15, 37, 37});
  label_->setFrame({15, 62, w - 30, text.height});
}

}  // namespace kit
