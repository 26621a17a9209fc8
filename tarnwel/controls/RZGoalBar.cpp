/*
 * Shows a percentage as a ring segment with the remainder as a number in the middle, and can swap
 * the ring for a thumb on a circle. setPercent sets the ring at once or starts a count, in which
 * scheduleStep and delayedDraw follow each other through one-shot timers until finalPercent_ is
 * reached; a tap sets the same goal. Whether thumbLayer_ is hidden serves as the mode flag for
 * layout, touches and the thumb methods. The number is written in layoutSubviews, so a new value
 * or text needs relayout to show. Timers start only once a shared_ptr owns the gauge.
 */
#include "tarnwel/controls/RZGoalBar.h"

#include "tarnwel/common/TWLImages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarnwel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr kit::Color kOrange = kit::Color::rgb(255, 127, 0);
constexpr double kThumbRadius = 75;

std::shared_ptr<kit::ImageView> layerWithImage(const char* name) {
  kit::Size size = imageSize(name);
  return kit::ImageView::make({0, 0, size.width, size.height}, name);
}

}  // namespace

RZGoalBar::RZGoalBar(kit::Rect frame) : kit::Control(frame) {
  const double w = bounds().width();
  setBackgroundColor(kit::Color::clear());
  setClipsToBounds(false);

  percentLabel_ = kit::Label::make({0, 0, 125, 125});
  percentLabel_->setFont(kit::Font::named("ArialMT", 32));

  // The caption, like the % sign placed in layoutSubviews, has fixed coordinates, while the number
  // and the ring follow the middle of the bounds; another frame size shifts them against each
  // other.
  captionLabel_ = kit::Label::make({43, 32, 55, 25}, "还剩");
  captionLabel_->setBackgroundColor(kit::Color::clear());
  captionLabel_->setTextAlignment(kit::TextAlignment::Left);
  captionLabel_->setTextColor(kOrange);
  captionLabel_->setFont(kit::Font::named("ArialMT", 13));
  addSubview(captionLabel_);

  symbolLable_ = kit::Label::make({}, "%");
  symbolLable_->setBackgroundColor(kit::Color::clear());
  symbolLable_->setTextAlignment(kit::TextAlignment::Left);
  symbolLable_->setTextColor(kOrange);
  symbolLable_->setFont(kit::Font::named("ArialMT", 14));
  addSubview(symbolLable_);

  percentLabel_->setTextColor(kOrange);
  percentLabel_->setTextAlignment(kit::TextAlignment::Center);
  percentLabel_->setBackgroundColor(kit::Color::clear());
  percentLabel_->setMinimumFontSize(10);
  addSubview(percentLabel_);

  thumbLayer_ = layerWithImage("circle_thumb");
  const kit::Size thumb = thumbLayer_->bounds().size;
  thumbLayer_->setFrame({w / 2 - thumb.width / 2, 0, thumb.width, thumb.height});
  thumbLayer_->setHidden(true);
  ridgeLayer_ = layerWithImage("circle_ridge");
  thumbLayer_->addSubview(ridgeLayer_);
  imageLayer_ = layerWithImage("circle_outline");
  // Drawn artwork has no size of its own: the outline then rings the whole gauge.
  if (imageLayer_->bounds().size.width <= 0) imageLayer_->setFrame(bounds());

  percentLayer_ = RZGoalBarPercentLayer::make(bounds());
  addSubview(percentLayer_);
  addSubview(imageLayer_);
  addSubview(thumbLayer_);
}

RZGoalBar::~RZGoalBar() {
  for (auto& timer : stepTimers_) timer->invalidate();
  if (thumbTimer_) thumbTimer_->invalidate();
}

// ---- The count

void RZGoalBar::setPercent(int percent, bool animated) {
  if (animated) {
    finalPercent_ = std::clamp(percent, 0, 100);
    scheduleStep(static_cast<int>(percentLayer_->percent() * 100), kit::seconds(0.001));
    return;
  }
  const double value = std::clamp(percent / 100.0, 0.0, 1.0);
  percentLayer_->setPercent(value);
  relayout();
  moveThumbToPosition(value * 2 * kPi);
}

void RZGoalBar::scheduleStep(int from, kit::Duration delay) {
  auto self = std::dynamic_pointer_cast<RZGoalBar>(weak_from_this().lock());
  if (!self) return;
  // A new count runs beside one already running; both step toward the one goal and
  // end there.
  std::erase_if(stepTimers_, [](const auto& timer) { return !timer->isValid(); });
  stepTimers_.push_back(
      kit::Timer::singleShot<RZGoalBar>(delay, self, [from](RZGoalBar& bar) { bar.delayedDraw(from); }));
}

// From 30 with a goal of 33 the steps draw 31, 32 and 33, and the last one schedules nothing. The
// goal is read afresh at each step, so a new finalPercent_ redirects a running count.
void RZGoalBar::delayedDraw(int value) {
  currentAnimating_ = true;
  // One percent toward the goal; a count that starts at its goal steps one away and
  // comes back on the next step.
  value += value < finalPercent_ ? 1 : -1;
  percentLayer_->setPercent(value / 100.0);
  relayout();
  moveThumbToPosition(value / 100.0 * 2 * kPi);
  if (value != finalPercent_ && !dragging_)
    scheduleStep(value, kit::seconds(0.001));
  else
    currentAnimating_ = false;
}

void RZGoalBar::setCustomText(std::string text) {
  customText_ = std::move(text);
  if (customText_.empty()) {
    percentLabel_->setFont(kit::Font::named("Futura-CondensedMedium", 60));
    percentLabel_->setNumberOfLines(1);
  } else {
    percentLabel_->setFont(kit::Font::named("Futura-CondensedMedium", 30));
    percentLabel_->setNumberOfLines(0);
  }
  relayout();
}

// layoutIfNeeded acts only on a view marked for layout, so both calls are needed to update the
// number at once.
void RZGoalBar::relayout() {
  setNeedsLayout();
  layoutIfNeeded();
}

void RZGoalBar::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  if (!customText_.empty()) {
    percentLabel_->setText(customText_);
  } else if (thumbLayer_->isHidden()) {
    // Rounding matters: 0.29 * 100 falls slightly under 29 in floating point, and cutting it off
    // would show 72 open instead of 71. The % sign then moves right with the number of digits: x
    // is 70 for 9, 78 for 71 and 86 for 100.
    const long sold = std::lround(percentLayer_->percent() * 100);
    const long open = 100 - sold;
    percentLabel_->setText(std::to_string(open));
    if (open >= 0 && open <= 9)
      symbolLable_->setFrame({70, 55, 30, 25});
    else if (open >= 10 && open <= 99)
      symbolLable_->setFrame({78, 55, 30, 25});
    else
      symbolLable_->setFrame({86, 55, 30, 25});
  } else {
    double value = totalCalcuation();
    if (allowSwitching_) value += currentGoal_;
    char text[64];
    std::snprintf(text, sizeof text, allowDecimal_ ? "%.2f" : "%.0f", value);
    percentLabel_->setText(text);
  }
  // The label keeps its size whatever the text. Dividing by 2.5 starts a 125-point label 50 points
  // above the gauge's middle, which puts its own middle 12.5 points below it.
  const kit::Size size = percentLabel_->bounds().size;
  percentLabel_->setFrame({w / 2 - size.width / 2, h / 2 - size.height / 2.5, size.width, size.height});
  percentLayer_->setFrame(bounds());
}

// ---- Touches

void RZGoalBar::touchBegan(const kit::Touch& touch) {
  kit::Control::touchBegan(touch);
  const kit::Point p = convertFrom(touch.location, nullptr);
  if (tappableRect_.contains(p) && allowSwitching_) {
    switchModes_ = true;
    imageLayer_->setImage("circle_outline_pressed");
  } else if (allowTap_ && thumbLayer_->isHidden()) {
    // A tap at three o'clock is a quarter turn and gives 25. While a count is running only the
    // goal changes, and that count turns toward it.
    finalPercent_ = static_cast<int>(angleBetweenCenterAndPoint(p) / (2 * kPi) * 100);
    if (!currentAnimating_)
      scheduleStep(static_cast<int>(percentLayer_->percent() * 100), kit::seconds(0.0001));
  } else if (thumbLayer_->frame().contains(p)) {
    thumbTouch_ = true;
    lastAngle_ = angleBetweenCenterAndPoint(p);
  }
}

// atan2 measures counterclockwise from three o'clock with y upward, hence the flipped dy. u makes
// the angle clockwise, and the added quarter turn moves zero to the top: a point straight below
// gives t = -pi/2, u = pi/2 and a result of pi.
double RZGoalBar::angleBetweenCenterAndPoint(kit::Point point) const {
  const double dx = point.x - bounds().width() / 2;
  const double dy = bounds().height() / 2 - point.y;
  const double t = std::atan2(dy, dx);
  const double u = t > 0 ? 2 * kPi - t : std::abs(t);
  return std::fmod(u + kPi / 2, 2 * kPi);
}

// ---- Thumb mode

void RZGoalBar::moveThumbToPosition(double angle) {
  const kit::Size thumb = thumbLayer_->bounds().size;
  const double w = bounds().width(), h = bounds().height();
  // cos and sin start at three o'clock, so a quarter turn is taken off: angle 0 puts the thumb's
  // centre 75 points above the middle, pi/2 puts it 75 points to the right.
  thumbLayer_->setFrame({w / 2 + kThumbRadius * std::cos(angle - kPi / 2) - thumb.width / 2,
                         h / 2 + kThumbRadius * std::sin(angle - kPi / 2) - thumb.height / 2, thumb.width,
                         thumb.height});
}

// Ring and thumb are never shown together by this call; the relayout is needed because the number
// now comes from the other source.
void RZGoalBar::setThumbEnabled(bool enabled) {
  moveThumbToPosition(0);
  thumbLayer_->setHidden(!enabled);
  percentLayer_->setHidden(enabled);
  relayout();
}

void RZGoalBar::displayChartMode() {
  imageLayer_->setImage("circle_outline");
  if (thumbEnabled() && allowSwitching_) {
    setThumbEnabled(false);
    setCustomText("");
  }
}

// Turns up to about 2 degrees count as zero. Beyond that each 36 degrees begun is a step, rounded
// away from zero: 90 degrees gives 3, -90 gives -3. In decimal mode a step is a quarter, so 3
// becomes 0.75; otherwise steps past 100 count 25 each, so 104 becomes 200.
double RZGoalBar::totalCalcuation() {
  double value = 0;
  if (std::abs(totalAngle_) > 0.0349) {
    const double steps = totalAngle_ * 180 / kPi / 36;
    value = steps > 0 ? std::ceil(steps) : std::floor(steps);
  }
  if (allowDecimal_)
    value /= 4;
  else if (value > 100)
    value = 100 + (value - 100) * 25;
  else if (value < -100)
    value = -100 + (value + 100) * 25;
  lastValue_ = value;
  return value;
}

bool RZGoalBar::thumbHitTest(kit::Point point) const {
  return !thumbLayer_->isHidden() && thumbLayer_->frame().contains(point);
}

int RZGoalBar::bailOutAnimation() const {
  return thumbTimer_ && thumbTimer_->isValid() && thumbEnabled() ? static_cast<int>(maxTotal_) : 0;
}

void RZGoalBar::animateThumbToZero() {
  auto self = std::dynamic_pointer_cast<RZGoalBar>(weak_from_this().lock());
  if (!self) return;
  if (thumbTimer_) thumbTimer_->invalidate();
  thumbTimer_ = kit::Timer::repeating<RZGoalBar>(kit::seconds(0.01), self, [](RZGoalBar& bar) { bar.thumbStep(); });
}

void RZGoalBar::thumbStep() {
  if (thumbTouch_) {
    stopThumbAnimation();
    return;
  }
  // Each tick takes off about 10 degrees. The limit of 0.2 is larger than one step, so the angle
  // cannot jump past zero, and it yields the exact 0 tested below: 0.5, 0.3255, 0.151, 0.
  if (std::abs(totalAngle_) <= 0.2)
    totalAngle_ = 0;
  else
    totalAngle_ -= totalAngle_ > 0 ? 0.1745 : -0.1745;
  moveThumbToPosition(totalAngle_);
  const double total = totalCalcuation();
  if (auto d = delegate_.lock()) d->newValue(maxTotal_ - total, *this);
  if (totalAngle_ == 0) stopThumbAnimation();
}

void RZGoalBar::stopThumbAnimation() {
  if (thumbTimer_) thumbTimer_->invalidate();
  if (maxTotal_ != 0)
    if (auto d = delegate_.lock()) d->valueCommitted(maxTotal_, *this);
}

}  // namespace tarnwel
