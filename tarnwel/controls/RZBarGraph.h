#pragma once
// A week or year bar chart, 320 x 170 points: one column picture per day ("graph_week",
// 7) or month ("graph_year", 12), a translucent green bar in each column scaled to
// the largest value, and the value under each column.
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"

#include <memory>
#include <vector>

namespace tarnwel {

class RZBarGraph final : public kit::Control {
public:
  enum Mode { Week = 0, Year = 1 };

  explicit RZBarGraph(kit::Rect frame = {});
  static std::shared_ptr<RZBarGraph> make(kit::Rect frame = {}) { return std::make_shared<RZBarGraph>(frame); }

  // 0: week; anything else: year. Replaces the column pictures.
  void setMode(int mode);
  int mode() const { return mode_; }
  // Replaces the bars and their labels; nothing is drawn when no value is above 0.
  void setValues(std::vector<double> values);

  const std::shared_ptr<kit::View>& graphLayer() const { return graphLayer_; }
  const std::shared_ptr<kit::View>& barLayer() const { return barLayer_; }
  const std::vector<std::shared_ptr<kit::Label>>& labels() const { return labels_; }

private:
  int mode_ = Week;
  std::shared_ptr<kit::View> graphLayer_;
  std::shared_ptr<kit::View> barLayer_;
  std::vector<std::shared_ptr<kit::Label>> labels_;
};

}  // namespace tarnwel
