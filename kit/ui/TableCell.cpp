/*
 * Holds a row's subviews, lays them out by style, and turns touches into highlighting and calls on
 * the owning table. Labels and the image view are made on first request and asked to be laid out;
 * layoutSubviews then splits the width between the content view and the accessory before placing
 * anything inside the content view. The selected background shows while the cell is selected or
 * highlighted. The cell does not decide what a tap or stroke means: it reports to the table it
 * sits in, which answers through the delete button methods and the selection setters.
 */
#include "kit/ui/TableCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <cmath>

namespace kit {

namespace {
constexpr double kAccessoryWidth = 33;
constexpr double kDeleteWidth = 74;
}  // namespace

TableCell::TableCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
  setBackgroundColor(Color::white());
  contentView_ = View::make(bounds());
  addSubview(contentView_);
}

std::shared_ptr<Label> TableCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = Label::make();
    textLabel_->setFont(style_ == CellStyle::Value2 ? Font::boldSystem(12) : Font::system(18));
    if (style_ == CellStyle::Value2) {
      textLabel_->setTextAlignment(TextAlignment::Right);
      textLabel_->setTextColor(Color::rgb(82, 102, 145));
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableCell::detailTextLabel() {
  if (!detailLabel_) {
    detailLabel_ = Label::make();
    switch (style_) {
      case CellStyle::Value1:
        detailLabel_->setFont(Font::system(17));
        detailLabel_->setTextColor(Color::rgb(142, 142, 147));
        detailLabel_->setTextAlignment(TextAlignment::Right);
        break;
      case CellStyle::Subtitle: detailLabel_->setFont(Font::system(12)); break;
      default: detailLabel_->setFont(Font::system(15)); break;
    }
    contentView_->addSubview(detailLabel_);
    setNeedsLayout();
  }
  return detailLabel_;
}

std::shared_ptr<ImageView> TableCell::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::make();
    imageView_->setContentMode(ContentMode::Center);
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

// Null takes the accessory away. The view goes into the cell itself, beside the content view, so
// its width must be taken off the content view in layoutSubviews.
void TableCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps it beneath the content view and the selected background, whichever of the two
  // backgrounds was set first.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    insertSubviewBelow(selectedBackgroundView_, *contentView_);
    // The cell may already be selected or highlighted when the view arrives, so its visibility is
    // worked out here and not left to the next state change.
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
  }
  setNeedsLayout();
}

void TableCell::setSelected(bool selected, bool) {
  selected_ = selected;
  // Both flags count: the end of a touch clears the highlight but must not hide the background of
  // a row that is still selected.
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void TableCell::setEditing(bool editing, bool) { editing_ = editing; }

// Looks at the direct superview only, so it gives null for a cell that is queued or not yet
// inserted; the touch methods check for that.
std::shared_ptr<TableView> TableCell::tableView() const {
  return std::dynamic_pointer_cast<TableView>(superview());
}

void TableCell::layoutSubviews() {
  double w = bounds().width(), h = bounds().height();
  // A custom view wins over the accessory kind. With a 20 wide view in a 320 wide cell, 35 is
  // reserved: the content view gets 285 and the accessory starts at 285, leaving 15 at the right
  // edge.
  double accessory = accessoryView_ ? accessoryView_->frame().width() + 15 : accessory_ != AccessoryKind::None ? kAccessoryWidth : 0;
  contentView_->setFrame({0, 0, w - accessory, h});
  if (accessoryView_) {
    Rect f = accessoryView_->frame();
    accessoryView_->setFrame({w - f.width() - 15, (h - f.height()) / 2, f.width(), f.height()});
  }
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
  if (deleteButton_) deleteButton_->setFrame({w - kDeleteWidth, 0, kDeleteWidth, h});

  // Read after the content view got its new frame, so the texts already make room for the
  // accessory.
  double cw = contentView_->bounds().width();
  double x = 15;
  if (imageView_ && !imageView_->image().empty()) {
    // In a 44 high row the image box is 40 square at y 2, and text starts at 70. An image view
    // without a picture takes no room.
    double side = std::min(40.0, h);
    imageView_->setFrame({15, (h - side) / 2, side, side});
    x = 15 + side + 15;
  }
  double textWidth = std::max(0.0, cw - x - 15);
  switch (style_) {
    case CellStyle::Default:
      if (textLabel_) textLabel_->setFrame({x, 0, textWidth, h});
      break;
    case CellStyle::Value1:
      // Both labels get the same frame; the detail label's right alignment puts the two texts at
      // opposite ends.
      if (textLabel_) textLabel_->setFrame({x, 0, textWidth, h});
      if (detailLabel_) detailLabel_->setFrame({x, 0, textWidth, h});
      break;
    case CellStyle::Value2:
      // Fixed columns that ignore the image: the title ends at 82 and the detail starts 6 further
      // on, at 88.
      if (textLabel_) textLabel_->setFrame({15, 0, 67, h});
      if (detailLabel_) detailLabel_->setFrame({88, 0, std::max(0.0, cw - 88 - 15), h});
      break;
    case CellStyle::Subtitle: {
      double th = textLabel_ ? textLabel_->font().lineHeight() : 0;
      double dh = detailLabel_ ? detailLabel_->font().lineHeight() : 0;
      // The two lines are centred as one block. With line heights 22 and 15 in a 44 high row, 3.5
      // is rounded down to 3 and the detail starts at 25. A label never asked for counts as 0.
      double top = std::floor((h - th - dh) / 2);
      if (textLabel_) textLabel_->setFrame({x, top, textWidth, th});
      if (detailLabel_) detailLabel_->setFrame({x, top + th, textWidth, dh});
      break;
    }
  }
}

void TableCell::showDeleteButton(const std::string& title, std::function<void()> onDelete) {
  // Drops an earlier button first, so a cell holds one at most.
  hideDeleteButton();
  deleteButton_ = Button::withTitle(title);
  deleteButton_->setBackgroundColor(Color::rgb(255, 59, 48));
  deleteButton_->setTitleColor(Color::white());
  deleteButton_->onTap = [onDelete = std::move(onDelete)](Button&) { onDelete(); };
  deleteButton_->setFrame({bounds().width() - kDeleteWidth, 0, kDeleteWidth, bounds().height()});
  addSubview(deleteButton_);
}

void TableCell::hideDeleteButton() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
}

// Runs when the table hands the cell out again. prepareForReuse comes last so that an override
// sees the states already cleared; the editing state is set again by the table when it shows the
// cell.
void TableCell::resetForReuse() {
  hideDeleteButton();
  setSelected(false);
  setHighlighted(false);
  prepareForReuse();
}

// ---- Touches: a tap selects the row, a stroke to the left offers deletion, one to the
// right withdraws the offer.

void TableCell::touchBegan(const Touch&) {
  touchMovedAway_ = false;
  auto table = tableView();
  // No highlight while the delete button shows, because a tap then withdraws the offer and does
  // not select.
  if (selectionStyle_ != SelectionStyle::None && table && table->allowsSelection() && !deleteButton_)
    setHighlighted(true);
}

void TableCell::touchMoved(const Touch& t) {
  Point d = t.translation();
  // Once past 10 points the touch stays moved away, even if the finger returns, and touchEnded
  // sends no tap.
  if (std::hypot(d.x, d.y) > 10) {
    touchMovedAway_ = true;
    if (highlighted_) setHighlighted(false);
  }
  // The stroke must be at least twice as long sideways as it is up or down: at 40 to the left, the
  // vertical drift must stay under 20.
  if (!deleteButton_ && d.x < -30 && std::abs(d.y) < -d.x / 2)
    if (auto table = tableView()) table->cellSwiped(*this);
  // A stroke back to the right shuts the offer.
  if (deleteButton_ && d.x > 30 && std::abs(d.y) < d.x / 2)
    if (auto table = tableView()) table->hideDeleteConfirmation();
}

void TableCell::touchEnded(const Touch&) {
  if (highlighted_) setHighlighted(false);
  if (touchMovedAway_) return;
  if (auto table = tableView()) table->cellTapped(*this);
}

void TableCell::touchCancelled(const Touch&) {
  if (highlighted_) setHighlighted(false);
}

}  // namespace kit
