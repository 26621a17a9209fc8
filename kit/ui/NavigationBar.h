#pragma once
// The navigation stack's bar: the top screen's title (or title view), a back button
// naming the screen below, and the left and right bar items as buttons.
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <functional>
#include <vector>

namespace kit {

class Button;
class Label;

class NavigationBar final : public View {
public:
  explicit NavigationBar(Rect frame = {});
  std::string_view kind() const override { return "NavigationBar"; }

  // Shows an item; with a back title, a back button unless the item hides it or has
  // left items of its own.
  void show(const NavigationItem& item, const std::string& title, const std::string& backTitle);
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Button>& backButton() const { return backButton_; }
  const std::vector<std::shared_ptr<View>>& leftItemViews() const { return left_; }
  const std::vector<std::shared_ptr<View>>& rightItemViews() const { return right_; }
  Color barTintColor() const { return barTint_; }
  void setBarTintColor(Color color) { barTint_ = color, setBackgroundColor(color); }

  std::function<void()> onBack;

  void layoutSubviews() override;

private:
  std::shared_ptr<View> itemView(const BarItem& item);

  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<Button> backButton_;
  std::vector<std::shared_ptr<View>> left_, right_;
  Color barTint_ = Color::rgb(248, 248, 248);
};

}  // namespace kit
