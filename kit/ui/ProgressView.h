#pragma once
// A progress bar from 0 to 1. Its filled part is one colour, or a gradient running
// evenly through several colours across the whole bar's width (the filled part shows
// as much of it as the progress reaches); with a corner radius, both parts have
// rounded ends (no rounder than half the bar's height).
#include "kit/ui/View.h"

#include <vector>

namespace kit {

class ProgressView final : public View {
public:
  explicit ProgressView(Rect frame = {});
  static std::shared_ptr<ProgressView> make(Rect frame = {}) { return std::make_shared<ProgressView>(frame); }
  std::string_view kind() const override { return "ProgressView"; }

  double progress() const { return progress_; }
  // Kept within 0 and 1; an animated change still lands at once.
  void setProgress(double progress, bool animated = false);
  Color progressTintColor() const { return progressTint_; }
  void setProgressTintColor(Color color) { progressTint_ = color; }
  Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(Color color) { trackTint_ = color; }
  // Two or more colours, left to right, in place of the tint; fewer turn it off.
  const std::vector<Color>& progressGradient() const { return gradient_; }
  void setProgressGradient(std::vector<Color> colors) { gradient_ = colors.size() >= 2 ? std::move(colors) : std::vector<Color>{}; }
  // The filled part's colour at a fraction of the bar's width (0 to 1).
  Color progressColorAt(double fraction) const;

private:
  std::vector<Color> gradient_;
  double progress_ = 0;
  Color progressTint_ = Color::rgb(0, 122, 255);
  Color trackTint_ = Color::rgb(183, 183, 183);
};

}  // namespace kit
