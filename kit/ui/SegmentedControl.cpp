/*
 * Keeps a row of titled or pictured segments and at most one selected index, with -1 for none. A
 * tap is matched against the same segment frames that callers can ask for, and then changes the
 * selection and calls onChange. Inserting and removing segments shift the index so that it stays
 * with the segment it marked.
 */
#include "kit/ui/SegmentedControl.h"

#include "kit/ui/TextSize.h"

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

void SegmentedControl::setImage(Image image, int index) {
  if (index >= 0 && index < segmentCount()) segments_[index].image = std::make_shared<const Image>(std::move(image));
}

// The pointer belongs to the segment, so it must not be kept after the image is replaced or the
// segment removed; it is null when there is no image.
const Image* SegmentedControl::imageAt(int index) const {
  return index >= 0 && index < segmentCount() ? segments_[index].image.get() : nullptr;
}

// Equal shares, or shares by content: contents 40 and 80 wide in a control of 240 get 80 and 160.
Rect SegmentedControl::segmentFrame(int index) const {
  const Rect b = bounds();
  const int n = segmentCount();
  if (index < 0 || index >= n) return {};
  if (!byContent_) return {b.x() + b.width() * index / n, b.y(), b.width() / n, b.height()};
  // In proportion to the width of what each segment shows.
  std::vector<double> content;
  double total = 0;
  for (const Segment& seg : segments_) {
    const double w = seg.image ? seg.image->size().width : textWidth(seg.title, Font::system(13));
    // The minimum of 1 gives an empty segment some width and keeps the total above zero for the
    // division.
    content.push_back(std::max(w, 1.0));
    total += content.back();
  }
  double x = b.x();
  for (int i = 0; i < index; ++i) x += b.width() * content[i] / total;
  return {x, b.y(), b.width() * content[index] / total, b.height()};
}

void SegmentedControl::insertSegment(std::string title, int index) {
  index = std::clamp(index, 0, segmentCount());
  segments_.insert(segments_.begin() + index, {std::move(title)});
  // Inserting at 1 while 1 is selected moves the selection to 2; with no selection, -1 is below
  // every valid index and stays.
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

// An index out of range clears the selection. Selecting from code does not call onChange.
void SegmentedControl::setSelectedIndex(int index) {
  selected_ = index >= 0 && index < segmentCount() ? index : -1;
}

void SegmentedControl::touchUpInside() {
  if (segments_.empty() || bounds().width() <= 0) return;
  // The last segment is the fallback for a touch at or past the right edge, which no frame in the
  // loop claims.
  int index = segmentCount() - 1;
  for (int i = 0; i < segmentCount(); ++i)
    if (touchLocation().x < segmentFrame(i).maxX()) {
      index = i;
      break;
    }
  if (!segments_[index].enabled) return;
  if (momentary_) {
    selected_ = -1;
    if (onChange) onChange(*this);
    return;
  }
  // Tapping the selected segment again reports nothing.
  if (index == selected_) return;
  selected_ = index;
  if (onChange) onChange(*this);
}

}  // namespace kit
