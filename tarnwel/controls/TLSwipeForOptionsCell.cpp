/*
 * Builds a row from a horizontal scroll view whose content is wider than the row by catchWidth_.
 * The white surface covers the first row width, and the button strip lies beneath it, moved along
 * with the offset so that it stays at the right edge. The scroll offset is the only record of
 * whether the row is open: 0 is closed. setupWithCellHeight has to run first, as it makes the
 * views and registers the cell for the scroll callbacks; taps then go to a weakly held delegate.
 */
#include "tarnwel/controls/TLSwipeForOptionsCell.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"

namespace tarnwel {
namespace {

std::shared_ptr<kit::Button> swipeOptionButton(kit::Rect frame, const char* title, kit::Color colour) {
  auto button = kit::Button::withTitle(title, frame);
  button->setBackgroundColor(colour);
  button->setTitleColor(kit::Color::white());
  return button;
}

}  // namespace

// The cell must already be owned by a shared_ptr, as make() gives, because weak references to it
// are taken here. A 320-point row with both buttons gets 430 points of content, so it can rest at
// most 110 points open.
void TLSwipeForOptionsCell::setupWithCellHeight(double height, bool onlyDeleteButton) {
  cellHeight_ = height;
  onlyDeleteButton_ = onlyDeleteButton;
  catchWidth_ = onlyDeleteButton ? kDeleteOnlyCatchWidth : kBothButtonsCatchWidth;
  const double width = frame().width();

  scrollView_ = kit::ScrollView::make({0, 0, width, height});
  scrollView_->setContentSize({width + catchWidth_, height});
  scrollView_->setDelegate(weakAs<kit::ScrollDelegate>());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  // Sliding starts switched off; setEditing(false) is what turns it on.
  scrollView_->setScrollEnabled(false);
  contentView()->addSubview(scrollView_);

  buttonView_ = kit::View::make({width - kBothButtonsCatchWidth, 0, kBothButtonsCatchWidth, height});
  scrollView_->addSubview(buttonView_);
  // The cell owns the buttons and the gesture, so their handlers hold it weakly to avoid a cycle.
  std::weak_ptr<TLSwipeForOptionsCell> weak = std::dynamic_pointer_cast<TLSwipeForOptionsCell>(shared_from_this());
  if (!onlyDeleteButton) {
    bindButton_ = swipeOptionButton({0, 0, catchWidth_ / 2, height}, "绑定", kit::Color::rgb(199, 199, 204));
    bindButton_->onTap = [weak](kit::Button&) {
      auto cell = weak.lock();
      if (auto d = cell ? cell->delegate_.lock() : nullptr) d->cellDidSelectBind(*cell);
    };
    buttonView_->addSubview(bindButton_);
  }
  // Alone, the delete button spans 0 to 55 of the strip; beside the bind button, which takes 0 to
  // 55, it spans 55 to 110.
  const kit::Rect deleteFrame = onlyDeleteButton ? kit::Rect{0, 0, catchWidth_, height}
                                                 : kit::Rect{catchWidth_ / 2, 0, catchWidth_ / 2, height};
  deleteButton_ = swipeOptionButton(deleteFrame, "删除", kit::Color::rgb(255, 59, 48));
  deleteButton_->onTap = [weak](kit::Button&) {
    auto cell = weak.lock();
    if (auto d = cell ? cell->delegate_.lock() : nullptr) d->cellDidSelectDelete(*cell);
  };
  buttonView_->addSubview(deleteButton_);

  // Added after the button strip, so it lies on top and hides the buttons while the row is closed.
  contentSurface_ = kit::View::make({0, 0, width, height});
  contentSurface_->setBackgroundColor(kit::Color::white());
  contentSurface_->setUserInteractionEnabled(true);
  contentSurface_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    auto cell = weak.lock();
    if (auto d = cell ? cell->delegate_.lock() : nullptr) d->cellDidSelect(*cell);
  }));
  scrollView_->addSubview(contentSurface_);

  scrollViewLabel_ = kit::Label::make({10, 0, width - 20, height});
  contentSurface_->addSubview(scrollViewLabel_);
}

// Any positive offset counts as open, even in the middle of a drag; before setup the answer is
// false.
bool TLSwipeForOptionsCell::isOpen() const { return scrollView_ && scrollView_->contentOffset().x > 0; }

std::shared_ptr<kit::Label> TLSwipeForOptionsCell::textLabel() {
  return scrollViewLabel_ ? scrollViewLabel_ : kit::TableCell::textLabel();
}

void TLSwipeForOptionsCell::enclosingTableViewDidScroll() {
  if (scrollView_) scrollView_->setContentOffset({0, 0}, true);
}

void TLSwipeForOptionsCell::setEditing(bool editing, bool animated) {
  kit::TableCell::setEditing(editing, animated);
  if (scrollView_) scrollView_->setScrollEnabled(!editing);
  if (buttonView_) buttonView_->setHidden(editing);
}

// Closes without animation, so the next content does not appear on a row still sliding shut.
void TLSwipeForOptionsCell::prepareForReuse() {
  kit::TableCell::prepareForReuse();
  if (scrollView_) scrollView_->setContentOffset({0, 0}, false);
}

void TLSwipeForOptionsCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  if (!scrollView_) return;
  // Takes the current width, not the one seen at setup, so the parts follow a row that is resized.
  const double width = bounds().width();
  scrollView_->setContentSize({width + catchWidth_, cellHeight_});
  scrollView_->setFrame({0, 0, width, cellHeight_});
  // The buttons stand where sliding puts them, at the row's right edge whatever the
  // offset: placed at W - catchWidth on an open row they would lie under the surface and
  // leave the open row's strip empty, its button out of reach.
  buttonView_->setFrame({scrollView_->contentOffset().x + width - catchWidth_, 0, catchWidth_, cellHeight_});
  contentSurface_->setFrame({0, 0, width, cellHeight_});
}

void TLSwipeForOptionsCell::scrollViewDidScroll(kit::ScrollView& view) {
  kit::Point offset = view.contentOffset();
  if (offset.x < 0) {
    // The surface never slides to the right.
    view.setContentOffset({0, offset.y}, false);
    return;
  }
  // The strip is placed in content coordinates, so the offset is added to hold it still on screen.
  // In a 320-point row with both buttons, an offset of 40 puts it at 250, which shows at 210, and
  // the surface uncovers its last 40 points.
  buttonView_->setFrame({offset.x + bounds().width() - catchWidth_, 0, catchWidth_, cellHeight_});
}

// The comparison is strict: with both buttons, lifting at 111 rests at 110, while lifting at
// exactly 110 closes the row. Velocity plays no part.
void TLSwipeForOptionsCell::scrollViewWillEndDragging(kit::ScrollView& view, kit::Point, kit::Point& targetOffset) {
  if (view.contentOffset().x > catchWidth_) {
    targetOffset = {catchWidth_, 0};
    return;
  }
  targetOffset = {0, 0};
  // Closed once the platform has finished with the end of the drag.
  std::weak_ptr<kit::ScrollView> weak = scrollView_;
  kit::dispatchToMain([weak] {
    if (auto scroll = weak.lock()) scroll->setContentOffset({0, 0}, true);
  });
}

}  // namespace tarnwel
