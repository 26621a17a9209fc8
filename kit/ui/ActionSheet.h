#pragma once
// An action sheet: an optional title over a column of buttons rising from the bottom
// of a dimmed window, the cancel button apart at the end.
#include "kit/ui/Dialog.h"

namespace kit {

class Label;

class ActionSheet final : public Dialog {
public:
  explicit ActionSheet(std::string title = {});
  static std::shared_ptr<ActionSheet> make(std::string title = {}) {
    return std::make_shared<ActionSheet>(std::move(title));
  }
  std::string_view kind() const override { return "ActionSheet"; }

  const std::string& title() const { return title_; }
  // The first destructive button's index, or -1.
  int destructiveButtonIndex() const;
  const std::shared_ptr<View>& sheet() const { return sheet_; }

  static std::shared_ptr<ActionSheet> shown();

  void layoutSubviews() override;

private:
  std::string title_;
  std::shared_ptr<View> sheet_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace kit
