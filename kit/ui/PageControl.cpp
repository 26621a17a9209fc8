/*
 * Keeps the current page within the page count and turns taps into single steps, with the page the
 * dots show tracked apart from it.
 */
#include "kit/ui/PageControl.h"

#include <algorithm>

namespace kit {

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  displayed_ = current_;
}

void PageControl::touchUpInside() {
  int next = current_ + (touchLocation().x >= bounds().width() / 2 ? 1 : -1);
  // A tap past either end changes nothing and sends no onChange.
  if (next < 0 || next >= pages_) return;
  current_ = next;
  if (!defers_) displayed_ = current_;
  if (onChange) onChange(*this);
}

}  // namespace kit
