#pragma once
// Page dots: how many pages and which one shows. A tap on the right half moves one
// page on, on the left half one back, and sends onChange; setting from code does not.
// With defersCurrentPageDisplay a tap changes currentPage but the dots keep showing the
// page they showed until updateCurrentPageDisplay (setting the page from code shows it
// at once).
#include "kit/ui/Control.h"

#include <algorithm>

namespace kit {

class PageControl final : public Control {
public:
  explicit PageControl(Rect frame = {});
  static std::shared_ptr<PageControl> make(Rect frame = {}) { return std::make_shared<PageControl>(frame); }
  std::string_view kind() const override { return "PageControl"; }

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  // Kept within the pages.
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  // The page the dots show as current.
  int displayedPage() const { return std::clamp(displayed_, 0, std::max(0, pages_ - 1)); }
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool defers) { defers_ = defers; }
  // The dots show currentPage.
  void updateCurrentPageDisplay() { displayed_ = current_; }
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool hides) { hidesForSingle_ = hides; }
  // Whether the dots show: not for a single page when hidesForSinglePage.
  bool showsDots() const { return pages_ > 1 || (pages_ == 1 && !hidesForSingle_); }
  Color pageIndicatorTintColor() const { return dotTint_; }
  void setPageIndicatorTintColor(Color color) { dotTint_ = color; }
  Color currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(Color color) { currentTint_ = color; }

  // The dots' width and the room between two of them, in points (the platform's 7 and 9
  // unless a screen sets its own).
  double dotDiameter() const { return dotDiameter_; }
  void setDotDiameter(double diameter) { dotDiameter_ = diameter > 0 ? diameter : dotDiameter_; }
  double dotSpacing() const { return dotSpacing_; }
  void setDotSpacing(double spacing) { dotSpacing_ = spacing >= 0 ? spacing : dotSpacing_; }

  // The size the dots of that many pages take.
  static Size sizeForPages(int pages) { return {pages > 0 ? pages * 16.0 - 9 + 16 : 0, 37}; }
  Size sizeThatFits(Size) const override {
    const double step = dotDiameter_ + dotSpacing_;
    return {pages_ > 0 ? pages_ * step - dotSpacing_ + 16 : 0, 37};
  }

  std::function<void(PageControl&)> onChange;

protected:
  void touchUpInside() override;

private:
  int pages_ = 0;
  int current_ = 0;
  int displayed_ = 0;
  bool defers_ = false;
  bool hidesForSingle_ = false;
  Color dotTint_ = Color::white(1, 0.3);
  Color currentTint_ = Color::white();
  double dotDiameter_ = 7;
  double dotSpacing_ = 9;
};

}  // namespace kit
