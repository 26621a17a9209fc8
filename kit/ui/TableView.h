#pragma once
// A table: a scroll view of sections of rows, with section headers and footers, a
// table header and footer view and a section index. Cells are asked of the data
// source only as their rows come into view (the rows inside the visible bounds, no
// more) and go back to the reuse queues as they leave it. A tap selects a row and
// tells the delegate; a stroke to the left on an editable row offers deletion, and
// its button commits the edit through the data source.
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableCell.h"

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class TableView;

struct IndexPath {
  int section = 0;
  int row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

class TableDataSource {
public:
  virtual ~TableDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) = 0;
  virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
  virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
  // Rows are editable (swipe to delete) only where this answers true.
  virtual bool canEditRow(TableView&, IndexPath) { return false; }
  virtual void commitEditing(TableView&, EditingStyle, IndexPath) {}
  virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
  virtual int sectionForIndexTitle(TableView&, const std::string& /*title*/, int index) { return index; }
};

class TableDelegate : public ScrollDelegate {
public:
  // By default the table's own rowHeight and section header and footer heights.
  virtual double heightForRow(TableView& table, IndexPath);
  virtual double heightForHeader(TableView& table, int section);
  virtual double heightForFooter(TableView& table, int section);
  virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableCell&, IndexPath) {}
  virtual void didEndDisplayingCell(TableView&, TableCell&, IndexPath) {}
  // Whether a tap on the row selects it; a row this answers false for takes no tap (a row
  // of figures shown among rows that open something).
  virtual bool canSelectRow(TableView&, IndexPath) { return true; }
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void didDeselectRow(TableView&, IndexPath) {}
  virtual EditingStyle editingStyleForRow(TableView&, IndexPath) { return EditingStyle::Delete; }
  virtual std::string titleForDeleteConfirmation(TableView&, IndexPath) { return "删除"; }
};

enum class TableStyle { Plain, Grouped };
enum class ScrollPosition { None, Top, Middle, Bottom };
enum class SeparatorStyle { None, SingleLine };

class TableView : public ScrollView {
public:
  // Header and footer heights left automatic: 22 (plain) or 28 (grouped) for a section
  // with a title, else 0 (plain) or 10 (grouped).
  static constexpr double kAutomatic = -1;

  explicit TableView(Rect frame = {}, TableStyle style = TableStyle::Plain);
  static std::shared_ptr<TableView> make(Rect frame = {}, TableStyle style = TableStyle::Plain) {
    return std::make_shared<TableView>(frame, style);
  }
  std::string_view kind() const override { return "TableView"; }

  TableStyle style() const { return style_; }
  void setDataSource(std::weak_ptr<TableDataSource> dataSource);
  std::shared_ptr<TableDataSource> dataSource() const { return dataSource_.lock(); }
  // Also the scroll delegate.
  void setDelegate(std::weak_ptr<TableDelegate> delegate);
  std::shared_ptr<TableDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double height) { headerHeight_ = height; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double height) { footerHeight_ = height; }
  // The heights a delegate gives by default (the automatic rule resolved).
  double defaultHeaderHeight(int section);
  double defaultFooterHeight(int section);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& backgroundView() const { return background_; }
  void setBackgroundView(std::shared_ptr<View> view);
  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color) { separatorColor_ = color; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

  // Asks the data source again for everything; shown cells go back to their queues
  // and the selection is cleared. Partial reloads ask again for what they name.
  void reloadData();
  void reloadSections(const std::vector<int>& sections);
  void reloadRows(const std::vector<IndexPath>& rows);
  // After the data source has changed its rows: the table takes the new counts.
  void insertRows(const std::vector<IndexPath>&) { reshape(); }
  void deleteRows(const std::vector<IndexPath>&) { reshape(); }
  void insertSections(const std::vector<int>&) { reshape(); }
  void deleteSections(const std::vector<int>&) { reshape(); }

  int numberOfSections();
  int numberOfRows(int section);
  Rect rectForRow(IndexPath path);
  Rect rectForSection(int section);
  Rect rectForHeader(int section);
  Rect rectForFooter(int section);
  // The row at a point in content coordinates.
  std::optional<IndexPath> indexPathForRow(Point p);
  std::optional<IndexPath> indexPathForCell(const TableCell& cell) const;
  // Shown rows only: nothing for a row out of view.
  std::shared_ptr<TableCell> cellForRow(IndexPath path);
  std::vector<std::shared_ptr<TableCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::shared_ptr<View> headerView(int section);
  std::shared_ptr<View> footerView(int section);

  // A free cell from the identifier's queue (prepared for reuse), else one from the
  // identifier's registered maker, else nothing.
  std::shared_ptr<TableCell> dequeueCell(const std::string& identifier);
  template <class T>
  std::shared_ptr<T> dequeueCell(const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(dequeueCell(identifier));
  }
  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableCell>()> make);

  // From code: no delegate call.
  void selectRow(IndexPath path, bool animated, ScrollPosition position = ScrollPosition::None);
  void deselectRow(IndexPath path, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated = false);
  // Whether a tap on the row selects it: the list allows selection and its delegate lets
  // the row be selected.
  bool selectsRow(IndexPath path);
  // Whether a stroke to the left over the row offers to delete it: the data source lets
  // it be edited, for deletion.
  bool offersDeletion(IndexPath path);
  // What a stroke to the left over the row does; false for a row that is not editable
  // for deletion or not in view.
  bool showDeleteConfirmation(IndexPath path);
  void hideDeleteConfirmation();
  std::optional<IndexPath> rowShowingDeleteConfirmation() const;

  void scrollToRow(IndexPath path, ScrollPosition position, bool animated);
  const std::vector<std::string>& sectionIndexTitles();
  // A touch on the index title: scrolls to its section.
  void selectSectionIndex(int index);
  // Where the index title stands, in the table's bounds: the titles in a column down the
  // right edge of what the table shows, spread evenly and centred. Empty for no title.
  Rect sectionIndexTitleRect(int index);
  static constexpr double kSectionIndexWidth = 15;

  void layoutSubviews() override;

protected:
  void contentOffsetChanged() override { tile(); }

private:
  friend class TableCell;
  // After the content is measured again: an offset past its end is brought back to it.
  void keepOffsetWithinContent();
  struct Section {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::string headerTitle, footerTitle;
    std::vector<double> rowTops, rowHeights;  // in content coordinates
    double bottom = 0;
  };
  void ensureLoaded();
  void computeLayout();
  void reshape();
  void tile();
  void recycle(const std::shared_ptr<TableCell>& cell, IndexPath path);
  void dropSupplementaryViews();
  void cellTapped(TableCell& cell);
  void cellSwiped(TableCell& cell);
  bool valid(IndexPath path) const;

  TableStyle style_;
  std::weak_ptr<TableDataSource> dataSource_;
  std::weak_ptr<TableDelegate> delegate_;
  double rowHeight_ = 44;
  double headerHeight_ = kAutomatic;
  double footerHeight_ = kAutomatic;
  std::shared_ptr<View> tableHeader_, tableFooter_, background_;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb(200, 199, 204);
  bool allowsSelection_ = true;
  bool allowsSelectionDuringEditing_ = false;
  bool editing_ = false;
  bool loaded_ = false;
  bool tiling_ = false;
  bool reloadPending_ = false;
  std::vector<Section> sections_;
  std::vector<std::string> indexTitles_;
  std::map<IndexPath, std::shared_ptr<TableCell>> visible_;
  std::map<int, std::shared_ptr<View>> headers_, footers_;
  std::map<std::string, std::vector<std::shared_ptr<TableCell>>> queues_;
  std::map<std::string, std::function<std::shared_ptr<TableCell>()>> makers_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> deleting_;
};

}  // namespace kit
