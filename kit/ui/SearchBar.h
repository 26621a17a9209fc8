#pragma once
// A search bar: a search field with a placeholder, an optional cancel button, and a
// delegate that hears of editing, changes (asked first, like a text field), the
// search key and the cancel button. Text set from code sends nothing.
#include "kit/ui/TextRange.h"
#include "kit/ui/View.h"

namespace kit {

class Button;
class SearchBar;
class TextField;

class SearchBarDelegate {
public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarDidBeginEditing(SearchBar&) {}
  virtual void searchBarDidEndEditing(SearchBar&) {}
  virtual bool searchBarShouldChange(SearchBar&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
  virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar final : public View {
public:
  explicit SearchBar(Rect frame = {0, 0, 320, 44});
  static std::shared_ptr<SearchBar> make(Rect frame = {0, 0, 320, 44}) { return std::make_shared<SearchBar>(frame); }
  ~SearchBar() override;
  std::string_view kind() const override { return "SearchBar"; }

  const std::string& text() const;
  void setText(std::string text);
  const std::string& placeholder() const;
  void setPlaceholder(std::string placeholder);
  // The colour of the bar's controls (the cancel button's title); the system's blue
  // until set.
  Color tintColor() const { return tint_; }
  void setTintColor(Color color);
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  // The field the user types into (its return key is the search key) and the cancel button.
  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  void layoutSubviews() override;

private:
  class FieldDelegate;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  Color tint_ = Color::rgb(0, 122, 255);
  bool showsCancel_ = false;
};

}  // namespace kit
