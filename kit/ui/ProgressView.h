#pragma once
// A progress bar from 0 to 1.
#include "kit/ui/View.h"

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

private:
  double progress_ = 0;
  Color progressTint_ = Color::rgb(0, 122, 255);
  Color trackTint_ = Color::rgb(183, 183, 183);
};

}  // namespace kit
