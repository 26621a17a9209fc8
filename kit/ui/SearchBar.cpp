/*
 * Wraps a text field and a cancel button and turns their events into calls on the bar's own
 * delegate. Questions and editing news from the field arrive through a private adapter, while text
 * changes and cancel taps come through callbacks set in the constructor. The delegate is looked up
 * afresh for each event, so it may be replaced or go away at any time.
 */
#include "kit/ui/SearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

namespace kit {

// Passes the field's questions and news on to the bar's delegate.
class SearchBar::FieldDelegate final : public TextFieldDelegate {
public:
  explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar_.delegate();
    // With no delegate the answer is yes, so the field stays usable by itself.
    return !d || d->searchBarShouldBeginEditing(bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarDidBeginEditing(bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarDidEndEditing(bar_);
  }
  bool textFieldShouldChange(TextField&, TextRange range, const std::string& replacement) override {
    auto d = bar_.delegate();
    return !d || d->searchBarShouldChange(bar_, range, replacement);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarSearchButtonClicked(bar_);
    return true;
  }

private:
  SearchBar& bar_;  // the bar owns this object
};

SearchBar::SearchBar(Rect frame) : View(frame) {
  setBackgroundColor(Color::rgb(201, 201, 206));
  field_ = TextField::make();
  field_->setBackgroundColor(Color::white());
  field_->setCornerRadius(5);
  field_->setFont(Font::system(14));
  field_->setReturnKeyKind(ReturnKeyKind::Search);
  field_->setClearButtonMode(ViewMode::WhileEditing);
  fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
  // The field holds its delegate weakly; the bar's own member keeps the adapter alive.
  field_->setDelegate(fieldDelegate_);
  field_->onEditingChanged = [this](TextField& f) {
    if (auto d = delegate()) d->searchBarTextDidChange(*this, f.text());
  };
  addSubview(field_);
  cancel_ = Button::withTitle("取消");
  cancel_->setTitleColor(tint_);
  cancel_->setHidden(true);
  cancel_->onTap = [this](Button&) {
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  };
  addSubview(cancel_);
}

SearchBar::~SearchBar() {
  // The field outlives nothing it points to: cut it off from this bar.
  field_->setDelegate({});
  // These callbacks hold a bare pointer to the bar, and the accessors share the field and the
  // button, so either may live on after the bar has gone.
  field_->onEditingChanged = nullptr;
  cancel_->onTap = nullptr;
}

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

void SearchBar::setTintColor(Color color) {
  tint_ = color;
  cancel_->setTitleColor(color);
}

// The field's width follows at the next layout; the animated flag has no effect.
void SearchBar::setShowsCancelButton(bool shows, bool) {
  showsCancel_ = shows;
  cancel_->setHidden(!shows);
  setNeedsLayout();
}

void SearchBar::layoutSubviews() {
  double w = bounds().width(), h = bounds().height();
  double cancelWidth = showsCancel_ ? 60 : 0;
  // A bar of 320 by 44 gives a field 304 wide at y 8; with the cancel button shown it is 244 wide,
  // ending 8 points before the button at 260.
  field_->setFrame({8, (h - 28) / 2, std::max(0.0, w - 16 - cancelWidth), 28});
  cancel_->setFrame({w - cancelWidth, 0, cancelWidth, h});
}

}  // namespace kit
