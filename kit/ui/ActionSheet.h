#pragma once
// An action sheet: an optional title over a column of buttons rising from the bottom
// of a dimmed window, the cancel button apart at the end. A styled sheet has a look of
// its own instead (ActionSheetStyle) and may carry a header view over its rows.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/ui/Dialog.h"

#include <optional>

namespace kit {

class Label;

// The look of a styled sheet: a tint over the whole window, over a backdrop blurred by
// blurRadius points, rows of one height across the window's width parted by separator
// lines, texts in a font and colour per button style, a pressed row's background, and
// the cancel row apart under a shadow band. The tint and the blur come at once; the rows
// rise from under the window's bottom edge and are in place animationDuration seconds
// later (at once when it is 0), on the run loop's clock as every animation of the kit.
// A chosen row takes the sheet away at once.
struct ActionSheetStyle {
  Color blurTintColor = Color::black().withAlpha(0.4);
  double blurRadius = 0;
  double buttonHeight = 50;
  double cancelButtonHeight = 50;
  double animationDuration = 0.25;
  Color cancelShadowColor = Color::black().withAlpha(0.1);
  Color separatorColor = Color::white().withAlpha(0.3);
  Color selectedBackgroundColor = Color::black().withAlpha(0.5);
  Font buttonFont = Font::system(17);
  Color buttonTextColor = Color::white();
  Font destructiveButtonFont = Font::system(17);
  Color destructiveButtonTextColor = Color::rgb(255, 59, 48);
  Font cancelButtonFont = Font::system(17);
  Color cancelButtonTextColor = Color::white();
};

class ActionSheet final : public Dialog {
public:
  explicit ActionSheet(std::string title = {});
  static std::shared_ptr<ActionSheet> make(std::string title = {}) {
    return std::make_shared<ActionSheet>(std::move(title));
  }
  // A styled sheet without a title.
  static std::shared_ptr<ActionSheet> styled(ActionSheetStyle style) {
    auto sheet = make();
    sheet->setStyle(std::move(style));
    return sheet;
  }
  std::string_view kind() const override { return "ActionSheet"; }

  const std::string& title() const { return title_; }
  // Draws the button at the index in the destructive style whatever style it was added
  // with; the cancel button may take it and stays the cancel button, apart at the end.
  // -1 (the default) leaves each button in its own style.
  void setDestructiveButtonIndex(int index);
  // The button set destructive, else the first added destructive; -1 without one.
  int destructiveButtonIndex() const;
  const std::shared_ptr<View>& sheet() const { return sheet_; }

  // The platform's black look for a plain sheet: dark rows with white titles (a
  // destructive title stays red). Off by default; a styled sheet keeps its own look.
  void setBlackStyle(bool black);
  bool isBlackStyle() const { return black_; }

  // With a style the sheet takes its look; without one (the default) the platform's.
  void setStyle(ActionSheetStyle style);
  const std::optional<ActionSheetStyle>& style() const { return style_; }
  // A view over the rows of a styled sheet, in place of the title: it keeps its height
  // and is laid across the sheet's width.
  void setHeaderView(std::shared_ptr<View> header);
  const std::shared_ptr<View>& headerView() const { return headerView_; }

  static std::shared_ptr<ActionSheet> shown();

  void layoutSubviews() override;
  // The rows are still rising into place.
  bool isRising() const { return rising_; }

protected:
  void didShow() override;

private:
  bool drawnDestructive(int index) const;
  void layoutPlain();
  void layoutStyled(const ActionSheetStyle& style);
  std::shared_ptr<View> separator(size_t index);

  std::string title_;
  int destructiveIndex_ = -1;
  std::shared_ptr<View> sheet_;
  std::shared_ptr<Label> titleLabel_;
  std::optional<ActionSheetStyle> style_;
  std::shared_ptr<View> headerView_;
  std::vector<std::shared_ptr<View>> separators_;
  std::shared_ptr<View> cancelShadow_;
  bool rising_ = false;
  bool black_ = false;
};

}  // namespace kit
