/*
 * Builds and lays out two dialogs, the alert box and the action sheet. Each constructor makes a
 * container and its labels, setters store a value and ask for a layout, and layoutSubviews picks
 * the styled or the plain arrangement. Both arrangements take in the dialog's buttons and stack
 * the content with a running y, whose final value is the container's height. For a styled sheet
 * didShow also drives rising_, which the layout reads to decide where the rows stand.
 */
#include "kit/ui/Alert.h"

#include "kit/gfx/Image.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

namespace {
constexpr double kAlertWidth = 270;
// Also the base of a plain sheet's rows, which are 13 taller, 57 in all.
constexpr double kButtonHeight = 44;
}  // namespace

Alert::Alert(std::string title, std::string message) : title_(std::move(title)), message_(std::move(message)) {
  setBackgroundColor(Color::black().withAlpha(0.4));
  box_ = View::make();
  box_->setBackgroundColor(Color::white(0.97));
  box_->setCornerRadius(7);
  // Cuts the buttons along the box's edges to its rounded corners.
  box_->setClipsToBounds(true);
  addSubview(box_);
  // Reads the member, as the parameter has already been moved from.
  titleLabel_ = Label::make({}, title_);
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  box_->addSubview(titleLabel_);
  messageLabel_ = Label::make({}, message_);
  messageLabel_->setFont(Font::system(13));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  box_->addSubview(messageLabel_);
}

std::shared_ptr<Alert> Alert::shown() {
  auto all = allShown();
  return all.empty() ? nullptr : all.back();
}

void Alert::setStyle(AlertStyle style) {
  style_ = std::move(style);
  setNeedsLayout();
}

void Alert::layoutSubviews() {
  if (style_) layoutStyled(*style_);
  else layoutPlain();
}

void Alert::layoutPlain() {
  // Leaves 16 on each side: 270 - 32 = 238.
  double textWidth = kAlertWidth - 32;
  double y = 20;
  // An empty title takes neither height nor the gap of 4 below it, so the message then starts at y
  // 20.
  Size t = title_.empty() ? Size{} : titleLabel_->sizeThatFits({textWidth, 0});
  titleLabel_->setFrame({16, y, textWidth, t.height});
  y += t.height + (title_.empty() ? 0 : 4);
  Size m = message_.empty() ? Size{} : messageLabel_->sizeThatFits({textWidth, 0});
  messageLabel_->setFrame({16, y, textWidth, m.height});
  y += m.height + 20;
  const auto& bs = buttons();
  // Buttons come from the dialog's list and join the box here, so one added after an earlier
  // layout is picked up too. The check spares those already in place.
  for (auto& b : bs)
    if (b->superview() != box_) box_->addSubview(b);
  // Just two buttons share one row, 135 wide each; any other number is stacked at full width.
  if (bs.size() == 2) {
    bs[0]->setFrame({0, y, kAlertWidth / 2, kButtonHeight});
    bs[1]->setFrame({kAlertWidth / 2, y, kAlertWidth / 2, kButtonHeight});
    y += kButtonHeight;
  } else {
    for (auto& b : bs) {
      b->setFrame({0, y, kAlertWidth, kButtonHeight});
      y += kButtonHeight;
    }
  }
  Rect b = bounds();
  // y is now the full height. With a title 20 high, no message and two buttons it is 20 + 20 + 4 +
  // 20 + 44 = 108, so in a window 568 high the box starts at 230.
  box_->setFrame({(b.width() - kAlertWidth) / 2, (b.height() - y) / 2, kAlertWidth, y});
}

// The styled box: title and message in the style's fonts and colours, then the buttons
// as rounded faces in the colours of their styles, inset from the box's edges; two side
// by side, more one under another.
void Alert::layoutStyled(const AlertStyle& style) {
  constexpr double kPadding = 15, kGap = 10, kFace = 40;
  // The look is applied again at each layout, so fonts or colours set directly on the labels or
  // buttons do not last.
  setBackgroundColor(style.dimColor);
  box_->setBackgroundColor(style.viewBackgroundColor);
  box_->setCornerRadius(style.cornerRadius);
  titleLabel_->setFont(style.titleFont);
  titleLabel_->setTextColor(style.titleColor);
  messageLabel_->setFont(style.messageFont);
  messageLabel_->setTextColor(style.messageColor);
  const double textWidth = kAlertWidth - 2 * kPadding;
  double y = 20;
  Size t = title_.empty() ? Size{} : titleLabel_->sizeThatFits({textWidth, 0});
  titleLabel_->setFrame({kPadding, y, textWidth, t.height});
  y += t.height + (title_.empty() ? 0 : 8);
  Size m = message_.empty() ? Size{} : messageLabel_->sizeThatFits({textWidth, 0});
  messageLabel_->setFrame({kPadding, y, textWidth, m.height});
  y += m.height + 20;
  const auto& bs = buttons();
  for (int i = 0; i < static_cast<int>(bs.size()); ++i) {
    auto& button = *bs[i];
    if (button.superview() != box_) box_->addSubview(bs[i]);
    const DialogButtonStyle kind = buttonStyle(i);
    const bool isCancel = kind == DialogButtonStyle::Cancel;
    const bool destructive = kind == DialogButtonStyle::Destructive;
    button.titleLabel()->setFont(isCancel ? style.cancelButtonFont
                                          : destructive ? style.destructiveButtonFont : style.buttonFont);
    const Color text = isCancel ? style.cancelButtonColor : destructive ? style.destructiveButtonColor : style.buttonColor;
    button.setTitleColor(text);
    // The same colour for the pressed state keeps the title from changing under a touch.
    button.setTitleColor(text, ControlState::Highlighted);
    button.setBackgroundColor(isCancel      ? style.cancelButtonBackgroundColor
                              : destructive ? style.destructiveButtonBackgroundColor
                                            : style.buttonBackgroundColor);
    button.setCornerRadius(style.buttonCornerRadius);
  }
  if (bs.size() == 2) {
    // (240 - 10) / 2 = 115, so the second button runs from 140 to 255 and leaves the padding of 15
    // at the right.
    const double w = (textWidth - kGap) / 2;
    bs[0]->setFrame({kPadding, y, w, kFace});
    bs[1]->setFrame({kPadding + w + kGap, y, w, kFace});
    y += kFace + kPadding;
  } else {
    for (auto& b : bs) {
      b->setFrame({kPadding, y, textWidth, kFace});
      y += kFace + kGap;
    }
    // The loop left a gap of 10 under the last button; this widens it to the padding of 15.
    // Without buttons there is no gap to correct, and the 20 under the message closes the box.
    if (!bs.empty()) y += kPadding - kGap;
  }
  Rect b = bounds();
  box_->setFrame({(b.width() - kAlertWidth) / 2, (b.height() - y) / 2, kAlertWidth, y});
}

// ---- Action sheet

ActionSheet::ActionSheet(std::string title) : title_(std::move(title)) {
  setBackgroundColor(Color::black().withAlpha(0.4));
  sheet_ = View::make();
  addSubview(sheet_);
  titleLabel_ = Label::make({}, title_);
  titleLabel_->setFont(Font::system(13));
  titleLabel_->setTextColor(Color::rgb(143, 143, 143));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setBackgroundColor(Color::white(0.97));
  sheet_->addSubview(titleLabel_);
}

std::shared_ptr<ActionSheet> ActionSheet::shown() {
  auto all = shownOnKeyWindow<ActionSheet>();
  return all.empty() ? nullptr : all.back();
}

// The default index of -1 equals no button's index, so then only the button's own style counts.
bool ActionSheet::drawnDestructive(int index) const {
  return index == destructiveIndex_ || buttonStyle(index) == DialogButtonStyle::Destructive;
}

void ActionSheet::setDestructiveButtonIndex(int index) {
  // Stored without a range check, so it can be set before its button is added;
  // destructiveButtonIndex checks the range when asked.
  destructiveIndex_ = index;
  setNeedsLayout();
}

int ActionSheet::destructiveButtonIndex() const {
  // An index outside the buttons is passed over: 5 with three buttons falls through to the first
  // one added as destructive.
  if (destructiveIndex_ >= 0 && destructiveIndex_ < buttonCount()) return destructiveIndex_;
  for (int i = 0; i < buttonCount(); ++i)
    if (buttonStyle(i) == DialogButtonStyle::Destructive) return i;
  return -1;
}

void ActionSheet::setStyle(ActionSheetStyle style) {
  style_ = std::move(style);
  setBackgroundColor(style_->blurTintColor);
  setBackdropBlurRadius(style_->blurRadius);
  // The styled layout never places the title, so it would otherwise stay visible at a stale frame.
  titleLabel_->setHidden(true);
  setNeedsLayout();
}

void ActionSheet::setBlackStyle(bool black) {
  black_ = black;
  setNeedsLayout();
}

void ActionSheet::setHeaderView(std::shared_ptr<View> header) {
  // The old header has to leave before the pointer is replaced, or it would remain in the sheet
  // with nothing here to reach it. A null header only removes the old one.
  if (headerView_) headerView_->removeFromSuperview();
  headerView_ = std::move(header);
  if (headerView_) sheet_->addSubview(headerView_);
  setNeedsLayout();
}

void ActionSheet::didShow() {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // durations. Without a rise the ordinary layout puts the rows straight in place.
  if (!style_ || !(style_->animationDuration > 0)) return;
  rising_ = true;
  setNeedsLayout();
  // Laying out now puts the rows under the window's edge, which gives the animation its starting
  // frame. The layout inside the block then moves them to their final one.
  layoutIfNeeded();
  // Held weakly so that the block does not keep a dismissed sheet alive; if the sheet is gone, the
  // block does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(seconds(style_->animationDuration), [weak] {
    auto self = std::static_pointer_cast<ActionSheet>(weak.lock());
    if (!self) return;
    self->rising_ = false;
    self->setNeedsLayout();
    self->layoutIfNeeded();
  });
}

void ActionSheet::layoutSubviews() {
  if (style_) layoutStyled(*style_);
  else layoutPlain();
}

// The rows of a plain sheet in the black look.
constexpr Color kBlackSheetRow = Color::white(0.12, 0.95);

void ActionSheet::layoutPlain() {
  Rect b = bounds();
  // Leaves a margin of 8 on each side, matching the x of the sheet's frame.
  double width = b.width() - 16;
  double y = 0;
  if (!title_.empty()) {
    // The text is measured 32 narrower than its label and the label made 28 taller, which leaves
    // room around the words.
    Size t = titleLabel_->sizeThatFits({width - 32, 0});
    titleLabel_->setFrame({0, 0, width, t.height + 28});
    y = t.height + 28;
  }
  titleLabel_->setHidden(title_.empty());
  titleLabel_->setBackgroundColor(black_ ? kBlackSheetRow : Color::white(0.97));
  titleLabel_->setTextColor(black_ ? Color::white(0.7) : Color::rgb(143, 143, 143));
  int cancel = cancelButtonIndex();
  const auto& bs = buttons();
  for (int i = 0; i < static_cast<int>(bs.size()); ++i) {
    if (bs[i]->superview() != sheet_) sheet_->addSubview(bs[i]);
    const bool destructive = drawnDestructive(i);
    // In the black look only destructive titles keep their usual colour. A button set destructive
    // by index is coloured as one whatever its own style.
    bs[i]->setTitleColor(black_ && !destructive
                             ? Color::white()
                             : buttonTitleColor(destructive ? DialogButtonStyle::Destructive : buttonStyle(i)));
    bs[i]->setBackgroundColor(black_ ? kBlackSheetRow : Color::white(0.97));
    // The cancel button gets its colours here but its place after the loop, so it ends up last
    // wherever it was added.
    if (i == cancel) continue;
    bs[i]->setFrame({0, y, width, kButtonHeight + 13});
    y += kButtonHeight + 13;
  }
  if (cancel >= 0) {
    y += 8;
    bs[cancel]->setFrame({0, y, width, kButtonHeight + 13});
    y += kButtonHeight + 13;
  }
  // The margin under the last row. Two buttons and a cancel button without a title give 2 * 57 + 8
  // + 57 + 8 = 187.
  y += 8;
  sheet_->setFrame({8, b.height() - y, width, y});
}

// Makes lines up to the index on first need and reuses them in later layouts. The list never
// shrinks; layoutStyled hides the surplus.
std::shared_ptr<View> ActionSheet::separator(size_t index) {
  while (separators_.size() <= index) {
    separators_.push_back(View::make());
    separators_.back()->setUserInteractionEnabled(false);
    sheet_->addSubview(separators_.back());
  }
  return separators_[index];
}

// The rows across the window's width from the bottom up: the cancel row last, under a
// band of shadow; over the other rows the header view. A line parts each row from the
// one above it (the header included).
void ActionSheet::layoutStyled(const ActionSheetStyle& style) {
  constexpr double kLine = 0.5;
  constexpr double kShadowBand = 6;
  const Rect b = bounds();
  const double width = b.width();
  sheet_->setBackgroundColor(Color::clear());
  double y = 0;
  if (headerView_) {
    // Only the width is imposed; the header's own height decides where the rows begin.
    headerView_->setFrame({0, 0, width, headerView_->frame().height()});
    y = headerView_->frame().height();
  }
  const int cancel = cancelButtonIndex();
  const auto& bs = buttons();
  size_t lines = 0;
  for (int i = 0; i < static_cast<int>(bs.size()); ++i) {
    auto& button = *bs[i];
    if (button.superview() != sheet_) sheet_->addSubview(bs[i]);
    const DialogButtonStyle kind = buttonStyle(i);
    // A cancel button set destructive takes the destructive look and keeps its place.
    const bool destructive = drawnDestructive(i);
    // Decides the look only. The place comes from the cancel index, so a cancel button drawn
    // destructive still goes to the end.
    const bool isCancel = kind == DialogButtonStyle::Cancel && !destructive;
    button.setBackgroundColor(Color::clear());
    // The background colour is set without a state, so the pressed row's colour is supplied as a
    // solid image for the highlighted state alone.
    button.setBackgroundImage(Image::solid({1, 1}, style.selectedBackgroundColor), ControlState::Highlighted);
    button.titleLabel()->setFont(isCancel ? style.cancelButtonFont
                                          : destructive ? style.destructiveButtonFont : style.buttonFont);
    const Color text = isCancel ? style.cancelButtonTextColor
                                : destructive ? style.destructiveButtonTextColor : style.buttonTextColor;
    button.setTitleColor(text);
    button.setTitleColor(text, ControlState::Highlighted);
    if (i == cancel) continue;
    // The top row has nothing above it and gets no line, unless a header with some height precedes
    // it. Three rows of 50 without a header take 50 + 0.5 + 50 + 0.5 + 50 = 151.
    if (y > 0) {
      separator(lines++)->setFrame({0, y, width, kLine});
      y += kLine;
    }
    button.setFrame({0, y, width, style.buttonHeight});
    y += style.buttonHeight;
  }
  for (size_t i = 0; i < separators_.size(); ++i) {
    separators_[i]->setBackgroundColor(style.separatorColor);
    // Hides lines left from an earlier layout that had more rows.
    separators_[i]->setHidden(i >= lines);
  }
  if (cancel >= 0) {
    // Made once, at the first layout with a cancel button, then only recoloured and moved.
    if (!cancelShadow_) {
      cancelShadow_ = View::make();
      cancelShadow_->setUserInteractionEnabled(false);
      sheet_->addSubview(cancelShadow_);
    }
    cancelShadow_->setBackgroundColor(style.cancelShadowColor);
    cancelShadow_->setFrame({0, y, width, kShadowBand});
    y += kShadowBand;
    bs[cancel]->setFrame({0, y, width, style.cancelButtonHeight});
    y += style.cancelButtonHeight;
  }
  // While rising the rows wait just under the window's bottom edge.
  sheet_->setFrame({0, rising_ ? b.height() : b.height() - y, width, y});
}

}  // namespace kit
