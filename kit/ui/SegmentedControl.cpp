#include "kit/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace kit {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, Rect frame) : Control(frame) {
  for (auto& t : titles) segments_.push_back({std::move(t)});
}

std::string SegmentedControl::titleAt(int index) const {
  return index >= 0 && index < segmentCount() ? segments_[index].title : std::string{};
}

void SegmentedControl::setTitle(std::string title, int index) {
  if (index >= 0 && index < segmentCount()) segments_[index].title = std::move(title);
}

void SegmentedControl::insertSegment(std::string title, int index) {
  index = std::clamp(index, 0, segmentCount());
  segments_.insert(segments_.begin() + index, {std::move(title)});
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegment(int index) {
  if (index < 0 || index >= segmentCount()) return;
  segments_.erase(segments_.begin() + index);
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled) {
  if (index >= 0 && index < segmentCount()) segments_[index].enabled = enabled;
}

bool SegmentedControl::isSegmentEnabled(int index) const {
  return index >= 0 && index < segmentCount() && segments_[index].enabled;
}

void SegmentedControl::setSelectedIndex(int index) {
  selected_ = index >= 0 && index < segmentCount() ? index : -1;
}

void SegmentedControl::touchUpInside() {
  if (segments_.empty() || bounds().width() <= 0) return;
  double width = bounds().width() / segmentCount();
  int index = std::clamp(static_cast<int>(std::floor(touchLocation().x / width)), 0, segmentCount() - 1);
  if (!segments_[index].enabled) return;
  if (momentary_) {
    selected_ = -1;
    if (onChange) onChange(*this);
    return;
  }
  if (index == selected_) return;
  selected_ = index;
  if (onChange) onChange(*this);
}

}  // namespace kit
