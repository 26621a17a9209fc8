/*
 * Caches a row count and a selected row for each component, and asks the delegate for titles,
 * views and sizes at each call. The cache is filled on first use through ensureLoaded, and a new
 * data source only marks it stale. Row and component numbers are checked against the cached
 * counts, so after the data changes a reload has to come before the new rows can be reached.
 */
#include "kit/ui/PickerView.h"

#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

PickerView::PickerView(Rect frame) : View(frame) {}

void PickerView::setDataSource(std::weak_ptr<PickerDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  loaded_ = false;
}

void PickerView::ensureLoaded() {
  if (!loaded_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
  // Set before the loop because reloadComponent calls ensureLoaded, which would otherwise come
  // back here without end.
  loaded_ = true;
  auto ds = dataSource_.lock();
  int components = ds ? std::max(0, ds->pickerNumberOfComponents(*this)) : 0;
  rows_.assign(components, 0);
  // Unlike the counts, the old selections are kept, for reloadComponent to fit to the new rows.
  selected_.resize(components, 0);
  for (int c = 0; c < components; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int c) {
  ensureLoaded();
  if (c < 0 || c >= static_cast<int>(rows_.size())) return;
  auto ds = dataSource_.lock();
  // An emptied component stores -1 as its selection; when rows come back, that clamps to row 0.
  rows_[c] = ds ? std::max(0, ds->pickerNumberOfRows(*this, c)) : 0;
  // The selection stays where it was while that row exists, else on the last row.
  selected_[c] = rows_[c] == 0 ? -1 : std::clamp(selected_[c], 0, rows_[c] - 1);
}

int PickerView::numberOfComponents() {
  ensureLoaded();
  return static_cast<int>(rows_.size());
}

int PickerView::numberOfRows(int c) {
  ensureLoaded();
  return c >= 0 && c < static_cast<int>(rows_.size()) ? rows_[c] : 0;
}

int PickerView::selectedRow(int c) {
  ensureLoaded();
  return c >= 0 && c < static_cast<int>(selected_.size()) ? selected_[c] : -1;
}

void PickerView::selectRow(int row, int c, bool) {
  ensureLoaded();
  if (c < 0 || c >= static_cast<int>(rows_.size()) || rows_[c] == 0) return;
  // A row out of range lands on the nearest end, where pick() refuses it.
  selected_[c] = std::clamp(row, 0, rows_[c] - 1);
}

bool PickerView::pick(int row, int c) {
  ensureLoaded();
  if (c < 0 || c >= static_cast<int>(rows_.size()) || row < 0 || row >= rows_[c]) return false;
  // The callbacks may drop the last outside reference to the picker, which is still used after the
  // first of them.
  auto keep = shared_from_this();
  selected_[c] = row;
  if (auto d = delegate_.lock()) d->pickerDidSelectRow(*this, row, c);
  if (onSelect) onSelect(*this, row, c);
  return true;
}

std::string PickerView::titleForRow(int row, int c) {
  auto d = delegate_.lock();
  return d && row >= 0 && row < numberOfRows(c) ? d->pickerTitleForRow(*this, row, c) : std::string{};
}

std::shared_ptr<View> PickerView::rowViewOfItsOwn(int row, int c) {
  if (row < 0 || row >= numberOfRows(c)) return nullptr;
  auto d = delegate_.lock();
  return d ? d->pickerViewForRow(*this, row, c, nullptr) : nullptr;
}

std::shared_ptr<View> PickerView::viewForRow(int row, int c) {
  if (row < 0 || row >= numberOfRows(c)) return nullptr;
  if (auto v = rowViewOfItsOwn(row, c)) return v;
  return Label::make({0, 0, widthForComponent(c), rowHeight(c)}, titleForRow(row, c));
}

double PickerView::widthForComponent(int c) {
  int n = numberOfComponents();
  if (c < 0 || c >= n) return 0;
  auto d = delegate_.lock();
  double w = d ? d->pickerWidthForComponent(*this, c) : 0;
  // Without a width from the delegate, a picker 320 wide with 2 components gives each 160. The
  // check above has ruled out n being 0.
  return w > 0 ? w : bounds().width() / n;
}

double PickerView::rowHeight(int c) {
  auto d = delegate_.lock();
  return d ? d->pickerRowHeight(*this, c) : 32;
}

}  // namespace kit
