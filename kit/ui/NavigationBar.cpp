/*
 * Builds the bar's contents from a navigation item and places them in its bottom row. Each show
 * call throws away the previous buttons and title view, makes new ones and asks for a layout; the
 * layout then sets their positions from the widths they were given. Taps go out through the item's
 * own action or through onBack.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

namespace {
constexpr double kBarHeight = 44;
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
  setBackgroundColor(barTint_);
  titleLabel_ = Label::make();
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(titleLabel_);
}

std::shared_ptr<View> NavigationBar::itemView(const BarItem& item) {
  // A custom view is used as it is: the item's tag, enabled state and action are not applied to
  // it.
  if (item.customView) return item.customView;
  auto b = Button::make({0, 0, 44, kBarHeight});
  b->setTag(item.tag);
  b->setEnabled(item.enabled);
  if (!item.title.empty()) {
    b->setTitle(item.title);
    b->setTitleColor(Color::rgb(0, 122, 255));
    // Measured after the title is set, since the width follows from it: a 50-point title gives 60,
    // a 20-point one the minimum of 44.
    b->setFrame({0, 0, std::max(44.0, b->sizeThatFits({}).width + 10), kBarHeight});
  }
  if (!item.imageName.empty()) b->setImage(item.imageName);
  // The action is copied into the button, so a tap does not depend on the item still existing.
  auto action = item.onTap;
  b->onTap = [action](Button&) {
    if (action) action();
  };
  return b;
}

void NavigationBar::show(const NavigationItem& item, const std::string& title, const std::string& backTitle) {
  for (auto& v : left_) v->removeFromSuperview();
  for (auto& v : right_) v->removeFromSuperview();
  left_.clear();
  right_.clear();
  if (backButton_) backButton_->removeFromSuperview();
  backButton_.reset();
  if (titleView_) titleView_->removeFromSuperview();
  titleView_ = item.titleView;

  titleLabel_->setText(title);
  // The label keeps its text while a title view covers for it, so titleLabel() still gives the
  // title.
  titleLabel_->setHidden(titleView_ != nullptr);
  if (titleView_) addSubview(titleView_);
  if (!backTitle.empty() && !item.hidesBackButton && item.leftItems.empty()) {
    backButton_ = Button::withTitle(backTitle);
    backButton_->setTitleColor(Color::rgb(0, 122, 255));
    backButton_->setFrame({0, 0, std::max(44.0, backButton_->sizeThatFits({}).width + 20), kBarHeight});
    backButton_->onTap = [this](Button&) {
      if (onBack) onBack();
    };
    addSubview(backButton_);
  }
  for (auto& i : item.leftItems) {
    left_.push_back(itemView(i));
    addSubview(left_.back());
  }
  for (auto& i : item.rightItems) {
    right_.push_back(itemView(i));
    addSubview(right_.back());
  }
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  // The bar's 44-point row sits at its bottom (under the status bar from system 7 on).
  double w = bounds().width(), top = bounds().height() - kBarHeight;
  double x = 5;
  if (backButton_) {
    Rect f = backButton_->frame();
    backButton_->setFrame({x, top, f.width(), kBarHeight});
    x += f.width();
  }
  for (auto& v : left_) {
    Rect f = v->frame();
    v->setFrame({x, top + (kBarHeight - f.height()) / 2, f.width(), f.height()});
    x += f.width();
  }
  double r = w - 5;
  // Right items are laid from the edge inwards, so the first one in the list ends up rightmost.
  for (auto& v : right_) {
    Rect f = v->frame();
    r -= f.width();
    v->setFrame({r, top + (kBarHeight - f.height()) / 2, f.width(), f.height()});
  }
  // The wider side's margin is used on both sides, which keeps the title centred in the bar. In a
  // 320-point bar with a 70-point back button and one 44-point right item, x is 75 and the right
  // side takes 49, so side is 80 and the title gets 160 points. When the sides leave no room the
  // width stops at 0.
  double side = std::max(x, w - r) + 5;
  Rect titleArea{side, top, std::max(0.0, w - 2 * side), kBarHeight};
  titleLabel_->setFrame(titleArea);
  if (titleView_) {
    // Centred in the title area, and no taller than the bar's row: a title view made
    // before there was a bar to measure (a screen's 64-point guess) would otherwise reach
    // below the bar, over the screen's first row.
    Rect f = titleView_->frame();
    const double height = std::min(f.height(), kBarHeight);
    titleView_->setFrame({titleArea.midX() - f.width() / 2, titleArea.midY() - height / 2, f.width(), height});
  }
}

}  // namespace kit
