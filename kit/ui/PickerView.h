#pragma once
// A wheel picker: components (columns) of rows asked of a data source, titles or
// row views asked of a delegate. The counts are read at the first use and on
// reload; a reload keeps each selection within the new rows. Selecting from code
// sends nothing; pick() is what a user's turn of the wheel does and tells the
// delegate and onSelect.
#include "kit/ui/View.h"

#include <vector>

namespace kit {

class PickerView;

class PickerDataSource {
public:
  virtual ~PickerDataSource() = default;
  virtual int pickerNumberOfComponents(PickerView&) = 0;
  virtual int pickerNumberOfRows(PickerView&, int component) = 0;
};

class PickerDelegate {
public:
  virtual ~PickerDelegate() = default;
  virtual std::string pickerTitleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
  // A view of its own for the row, instead of the title (reusing may be given back).
  virtual std::shared_ptr<View> pickerViewForRow(PickerView&, int /*row*/, int /*component*/,
                                                 std::shared_ptr<View> /*reusing*/) {
    return nullptr;
  }
  // 0: the picker's width shared equally.
  virtual double pickerWidthForComponent(PickerView&, int /*component*/) { return 0; }
  virtual double pickerRowHeight(PickerView&, int /*component*/) { return 32; }
  virtual void pickerDidSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView final : public View {
public:
  explicit PickerView(Rect frame = {});
  static std::shared_ptr<PickerView> make(Rect frame = {}) { return std::make_shared<PickerView>(frame); }
  std::string_view kind() const override { return "PickerView"; }

  void setDataSource(std::weak_ptr<PickerDataSource> dataSource);
  void setDelegate(std::weak_ptr<PickerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool showsSelectionIndicator() const { return showsIndicator_; }
  void setShowsSelectionIndicator(bool shows) { showsIndicator_ = shows; }

  int numberOfComponents();
  int numberOfRows(int component);
  // -1 for a component without rows.
  int selectedRow(int component);
  void selectRow(int row, int component, bool animated = false);
  void reloadComponent(int component);
  void reloadAllComponents();
  std::string titleForRow(int row, int component);
  // The delegate's view for the row, or a label with its title.
  std::shared_ptr<View> viewForRow(int row, int component);
  // The delegate's view for the row; nothing when the row shows its title.
  std::shared_ptr<View> rowViewOfItsOwn(int row, int component);
  double widthForComponent(int component);
  double rowHeight(int component);

  // A user turns the wheel to the row: false when there is no such row.
  bool pick(int row, int component);
  std::function<void(PickerView&, int row, int component)> onSelect;

private:
  void ensureLoaded();

  std::weak_ptr<PickerDataSource> dataSource_;
  std::weak_ptr<PickerDelegate> delegate_;
  bool loaded_ = false;
  bool showsIndicator_ = false;
  std::vector<int> rows_;
  std::vector<int> selected_;
};

}  // namespace kit
