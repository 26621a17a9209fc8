#pragma once
// The round progress gauge: an orange ring segment grows clockwise from the top to a
// whole percent and the centre shows what is still open ("还剩", the number, "%").
// setPercent(p, true) counts the ring one percent at a time toward p on the run
// loop's clock (a step every millisecond); a tap on the gauge runs it to the tapped
// angle. A thumb mode with delegate reports exists but no screen turns it on.
#include "kit/core/Timer.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tarnwel/controls/RZGoalBarPercentLayer.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class RZGoalBar;

class RZGoalBarDelegate {
public:
  virtual ~RZGoalBarDelegate() = default;
  virtual void newValue(double /*value*/, RZGoalBar& /*control*/) {}
  virtual void valueCommitted(double /*value*/, RZGoalBar& /*control*/) {}
};

class RZGoalBar final : public kit::Control {
public:
  explicit RZGoalBar(kit::Rect frame = {});
  static std::shared_ptr<RZGoalBar> make(kit::Rect frame = {}) { return std::make_shared<RZGoalBar>(frame); }
  ~RZGoalBar() override;

  // The whole percent (held to 0..100), counted there step by step when animated.
  void setPercent(int percent, bool animated);
  // One step of the count from `value` toward finalPercent.
  void delayedDraw(int value);
  int finalPercent() const { return finalPercent_; }
  // A count is running.
  bool isAnimating() const { return currentAnimating_; }

  void setBarColor(kit::Color color) { percentLayer_->setColor(color); }
  // Shown in place of the number when not empty (in a smaller font, on several lines).
  const std::string& customText() const { return customText_; }
  void setCustomText(std::string text);

  bool allowTap() const { return allowTap_; }
  void setAllowTap(bool allow) { allowTap_ = allow; }
  bool allowDragging() const { return allowDragging_; }
  void setAllowDragging(bool allow) { allowDragging_ = allow; }
  bool allowSwitching() const { return allowSwitching_; }
  void setAllowSwitching(bool allow) { allowSwitching_ = allow; }
  bool allowDecimal() const { return allowDecimal_; }
  void setAllowDecimal(bool allow) { allowDecimal_ = allow; }
  int currentGoal() const { return currentGoal_; }
  void setCurrentGoal(int goal) { currentGoal_ = goal; }
  void setDelegate(std::weak_ptr<RZGoalBarDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<kit::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<kit::Label>& symbolLable() const { return symbolLable_; }
  const std::shared_ptr<RZGoalBarPercentLayer>& percentLayer() const { return percentLayer_; }
  // The ring outline ("circle_outline", or "circle_outline_pressed" while switching).
  const std::shared_ptr<kit::ImageView>& imageLayer() const { return imageLayer_; }
  const std::shared_ptr<kit::ImageView>& thumbLayer() const { return thumbLayer_; }

  // Thumb mode.
  void setThumbEnabled(bool enabled);
  bool thumbEnabled() const { return !thumbLayer_->isHidden(); }
  void displayChartMode();
  void moveThumbToPosition(double angle);
  // Radians clockwise from twelve o'clock about the centre.
  double angleBetweenCenterAndPoint(kit::Point point) const;
  double totalCalcuation();
  bool thumbHitTest(kit::Point point) const;
  int bailOutAnimation() const;
  void animateThumbToZero();

  void layoutSubviews() override;
  void touchBegan(const kit::Touch& touch) override;

private:
  void relayout();
  void scheduleStep(int from, kit::Duration delay);
  void thumbStep();
  void stopThumbAnimation();

  std::shared_ptr<kit::Label> percentLabel_;
  std::shared_ptr<kit::Label> captionLabel_;
  std::shared_ptr<kit::Label> symbolLable_;
  std::shared_ptr<RZGoalBarPercentLayer> percentLayer_;
  std::shared_ptr<kit::ImageView> imageLayer_;
  std::shared_ptr<kit::ImageView> thumbLayer_;
  std::shared_ptr<kit::ImageView> ridgeLayer_;
  std::vector<std::shared_ptr<kit::Timer>> stepTimers_;  // one per running count
  std::shared_ptr<kit::Timer> thumbTimer_;
  std::weak_ptr<RZGoalBarDelegate> delegate_;
  std::string customText_;
  int finalPercent_ = 0;
  bool dragging_ = false;
  bool thumbTouch_ = false;
  bool currentAnimating_ = false;
  bool switchModes_ = false;
  double lastAngle_ = 0;
  double maxTotal_ = 0;
  double totalAngle_ = 0;
  double lastValue_ = 0;
  kit::Rect tappableRect_{50, 50, 127, 127};
  bool allowTap_ = true;
  bool allowDragging_ = true;
  bool allowSwitching_ = false;
  bool allowDecimal_ = false;
  int currentGoal_ = 0;
};

}  // namespace tarnwel
