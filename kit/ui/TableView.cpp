/*
 * Shows a scrolling list of sections and rows while keeping cells only for the rows in view.
 * reloadData asks the data source and delegate for counts, titles and heights, computeLayout turns
 * them into positions in sections_, and tile compares those with the bounds, recycling cells that
 * left and asking for those that came in. Loading is lazy: setters clear loaded_, and the next
 * layout or geometry query loads. Callbacks may call back into the table, so a reload asked for
 * during tile is noted in reloadPending_ and run when tile ends. Selection and the delete offer
 * are kept as paths, apart from the cells.
 */
#include "kit/ui/TableView.h"

#include "kit/ui/Label.h"

#include <algorithm>
#include <set>

namespace kit {

// These three answer for a delegate that does not override them, giving the heights the table
// would use without a delegate.
double TableDelegate::heightForRow(TableView& table, IndexPath) { return table.rowHeight(); }
double TableDelegate::heightForHeader(TableView& table, int section) { return table.defaultHeaderHeight(section); }
double TableDelegate::heightForFooter(TableView& table, int section) { return table.defaultFooterHeight(section); }

namespace {

// The view shown for a section title when the delegate gives none.
std::shared_ptr<View> titleView(const std::string& title, TableStyle style, Rect frame) {
  // The label is inset 15 on each side, so a 320 wide header holds a 290 wide label; the width is
  // never negative.
  auto v = View::make(frame);
  v->setBackgroundColor(style == TableStyle::Plain ? Color::rgb(247, 247, 247) : Color::clear());
  auto label = Label::make({15, 0, std::max(0.0, frame.width() - 30), frame.height()}, title);
  label->setFont(style == TableStyle::Plain ? Font::boldSystem(14) : Font::system(14));
  label->setTextColor(style == TableStyle::Plain ? Color::black() : Color::rgb(109, 109, 114));
  v->addSubview(label);
  return v;
}

}  // namespace

TableView::TableView(Rect frame, TableStyle style) : ScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
}

void TableView::setDataSource(std::weak_ptr<TableDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Only marks the data as stale, so setting both data source and delegate before a layout costs
  // one load.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableDelegate> delegate) {
  // The base class gets its own copy for scrolling events; this must come before the move below,
  // which empties the parameter.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
  loaded_ = false;
  setNeedsLayout();
}

double TableView::defaultHeaderHeight(int section) {
  // A negative height means none was set; 0 is a real choice and hides the header. Otherwise the
  // height depends on style and title: a grouped section without a title still gets 10 as spacing.
  if (headerHeight_ >= 0) return headerHeight_;
  auto ds = dataSource_.lock();
  bool titled = ds && !ds->titleForHeader(*this, section).empty();
  return style_ == TableStyle::Plain ? (titled ? 22 : 0) : (titled ? 28 : 10);
}

double TableView::defaultFooterHeight(int section) {
  if (footerHeight_ >= 0) return footerHeight_;
  auto ds = dataSource_.lock();
  bool titled = ds && !ds->titleForFooter(*this, section).empty();
  return style_ == TableStyle::Plain ? (titled ? 22 : 0) : (titled ? 28 : 10);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(view);
  if (tableHeader_) addSubview(tableHeader_);
  // The view's height shifts every row. Before the first load nothing needs moving, as
  // computeLayout will read the height then.
  if (loaded_) reshape();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(view);
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) reshape();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(view);
  if (background_) {
    background_->setFrame(bounds());
    insertSubview(background_, 0);
  }
}

// ---- Loading and layout

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

void TableView::reloadData() {
  // Called from a callback inside tile: replacing sections_ now would pull the data from under its
  // loops, so tile does the reload at its end.
  if (tiling_) {
    reloadPending_ = true;
    return;
  }
  // Holds the table alive in case a callback drops the last owner. For a table not owned by a
  // shared_ptr this is simply null.
  auto keep = weak_from_this().lock();
  // Set before any callback, so a data source that asks the table for its row count does not start
  // another load.
  loaded_ = true;
  hideDeleteConfirmation();
  // Taken out of visible_ first, so a delegate told of a cell's end no longer finds it among the
  // visible ones.
  auto shown = std::move(visible_);
  visible_.clear();
  for (auto& [path, cell] : shown) recycle(cell, path);
  dropSupplementaryViews();
  // A full reload forgets the selection; reshape and the partial reloads keep it where they can.
  selected_.reset();
  computeLayout();
  tile();
}

// Measures everything again but keeps the selection if its path still exists. During tile it falls
// back to a pending full reload, which does clear the selection.
void TableView::reshape() {
  if (!loaded_) return reloadData();
  if (tiling_) {
    reloadPending_ = true;
    return;
  }
  // Rows may have moved: every shown row is built again at its new place.
  hideDeleteConfirmation();
  auto shown = std::move(visible_);
  visible_.clear();
  for (auto& [path, cell] : shown) recycle(cell, path);
  dropSupplementaryViews();
  computeLayout();
  if (selected_ && !valid(*selected_)) selected_.reset();
  tile();
}

// Recycles only the cells of the named sections. The others stay, and tile moves them to their new
// frames. A selection inside a named section is dropped.
void TableView::reloadSections(const std::vector<int>& sections) {
  if (!loaded_ || tiling_) return reloadData();
  std::set<int> wanted(sections.begin(), sections.end());
  hideDeleteConfirmation();
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first.section)) {
      // Copied, because the erase destroys the map entry that recycle still needs.
      auto [path, cell] = *it;
      it = visible_.erase(it);
      recycle(cell, path);
    } else {
      ++it;
    }
  }
  dropSupplementaryViews();
  computeLayout();
  if (selected_ && (wanted.count(selected_->section) || !valid(*selected_))) selected_.reset();
  tile();
}

// Recycles the named rows that are in view; the rest are skipped, as they have no cell to replace.
// All heights are asked again, and the selection stays, so tile marks the replacement cell as
// selected.
void TableView::reloadRows(const std::vector<IndexPath>& rows) {
  if (!loaded_ || tiling_) return reloadData();
  hideDeleteConfirmation();
  for (const auto& path : rows) {
    auto it = visible_.find(path);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    recycle(cell, path);
  }
  computeLayout();
  tile();
}

void TableView::dropSupplementaryViews() {
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
}

// Walks down the content adding up heights. With a 50 high table header, a section header of 22,
// two rows of 44 and no footer, the section's top is 50, its rows start at 72 and 116, and its
// bottom is 160.
void TableView::computeLayout() {
  auto ds = dataSource_.lock();
  auto dl = delegate_.lock();
  sections_.clear();
  double y = tableHeader_ ? tableHeader_->frame().height() : 0;
  int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < count && ds; ++s) {
    Section sec;
    sec.top = y;
    sec.headerTitle = ds->titleForHeader(*this, s);
    sec.footerTitle = ds->titleForFooter(*this, s);
    sec.headerHeight = std::max(0.0, dl ? dl->heightForHeader(*this, s) : defaultHeaderHeight(s));
    y += sec.headerHeight;
    int rows = std::max(0, ds->numberOfRows(*this, s));
    for (int r = 0; r < rows; ++r) {
      // Negative heights count as 0, which keeps rowTops in ascending order for the binary search
      // in tile.
      double h = std::max(0.0, dl ? dl->heightForRow(*this, {s, r}) : rowHeight_);
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(h);
      y += h;
    }
    sec.footerHeight = std::max(0.0, dl ? dl->heightForFooter(*this, s) : defaultFooterHeight(s));
    y += sec.footerHeight;
    sec.bottom = y;
    sections_.push_back(std::move(sec));
    ds = dataSource_.lock();  // the data source may have gone while answering
  }
  if (tableFooter_) y += tableFooter_->frame().height();
  indexTitles_ = ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
  setContentSize({bounds().width(), y});
  keepOffsetWithinContent();
}

// Only corrects an offset that is too large: 600 with a maximum of 200 becomes 200, while anything
// up to 200 stays.
void TableView::keepOffsetWithinContent() {
  // Rows that shrank leave the offset past the end of the new content: nothing would
  // show and there would be nothing to scroll back with. A finger still dragging keeps
  // its offset (it bounces back on release).
  if (isDragging()) return;
  double top = maximumOffset().y;
  if (contentOffset().y <= top) return;
  Rect b = bounds();
  b.origin.y = top;
  setBounds(b);
}

void TableView::layoutSubviews() {
  ensureLoaded();
  // Row positions do not depend on the width, so a new width needs no new heights; tile gives the
  // shown views their new width.
  if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentSize().height});
  tile();
}

// The section is checked before it is used as an index, so any path, negative numbers included,
// may be passed.
bool TableView::valid(IndexPath p) const {
  return p.section >= 0 && p.section < static_cast<int>(sections_.size()) && p.row >= 0 &&
         p.row < static_cast<int>(sections_[p.section].rowTops.size());
}

void TableView::tile() {
  // Layout asked for by a callback during tiling ends here and does not nest.
  if (tiling_ || !loaded_) return;
  auto keep = weak_from_this().lock();
  tiling_ = true;
  // The bounds' origin is the scroll offset, so this rectangle is in the same coordinates as the
  // row tops.
  Rect visible = bounds();
  double width = visible.width();
  // Edges that only touch do not overlap, and a height of 0 never does, so such rows and headers
  // get no view.
  auto overlaps = [&](double top, double bottom) { return bottom > top && top < visible.maxY() && bottom > visible.minY(); };

  std::vector<IndexPath> wanted;
  std::set<int> wantedHeaders, wantedFooters;
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const Section& sec = sections_[s];
    if (sec.bottom <= visible.minY() || sec.top >= visible.maxY()) continue;
    if (overlaps(sec.top, sec.top + sec.headerHeight)) wantedHeaders.insert(s);
    if (overlaps(sec.bottom - sec.footerHeight, sec.bottom)) wantedFooters.insert(s);
    // The first row whose bottom lies below the top of the visible bounds.
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), visible.minY());
    // upper_bound finds the first row starting below the top edge; the one before it may still
    // reach into view. With tops 0, 44 and 88 and an edge at 50 it finds index 2, so the scan
    // starts at row 1.
    int r = it == sec.rowTops.begin() ? 0 : static_cast<int>(it - sec.rowTops.begin()) - 1;
    for (; r < static_cast<int>(sec.rowTops.size()) && sec.rowTops[r] < visible.maxY(); ++r)
      if (overlaps(sec.rowTops[r], sec.rowTops[r] + sec.rowHeights[r])) wanted.push_back({s, r});
  }

  // Cells that left are recycled before new ones are asked for, so dequeueCell can hand them out
  // again in this same pass.
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    auto [path, cell] = *it;
    it = visible_.erase(it);
    recycle(cell, path);
  }

  // Cells go in just above the background view, if there is one, and so stay below headers and
  // footers, which are added on top.
  size_t cellLayer = background_ ? 1 : 0;
  for (const auto& path : wanted) {
    Rect frame{0, sections_[path.section].rowTops[path.row], width, sections_[path.section].rowHeights[path.row]};
    auto found = visible_.find(path);
    if (found != visible_.end()) {
      found->second->setFrame(frame);
      continue;
    }
    // Locked anew for each row, since a callback may have released the data source.
    auto ds = dataSource_.lock();
    std::shared_ptr<TableCell> cell = ds ? ds->cellForRow(*this, path) : nullptr;
    // The callback asked for a reload, so the positions in use are out of date; stop here and let
    // the reload below start over.
    if (reloadPending_) break;
    if (!cell) cell = TableCell::make();
    if (cell->superview() && cell->superview().get() != this) cell->removeFromSuperview();
    cell->setFrame(frame);
    // Cells come from the queue with the selection cleared, so the state kept by path is applied
    // each time a row appears.
    cell->setSelected(selected_ == path);
    cell->setEditing(editing_);
    insertSubview(cell, cellLayer);
    // Recorded before the delegate is told, so it can already look up the cell's path.
    visible_[path] = cell;
    if (auto dl = delegate_.lock()) dl->willDisplayCell(*this, *cell, path);
    if (reloadPending_) break;
  }

  // Section headers and footers in view.
  auto supplementary = [&](std::map<int, std::shared_ptr<View>>& shown, const std::set<int>& want, bool header) {
    for (auto it = shown.begin(); it != shown.end();) {
      if (want.count(it->first)) {
        ++it;
        continue;
      }
      it->second->removeFromSuperview();
      it = shown.erase(it);
    }
    for (int s : want) {
      const Section& sec = sections_[s];
      Rect frame = header ? Rect{0, sec.top, width, sec.headerHeight}
                          : Rect{0, sec.bottom - sec.footerHeight, width, sec.footerHeight};
      if (auto it = shown.find(s); it != shown.end()) {
        it->second->setFrame(frame);
        continue;
      }
      // The delegate's view comes first, then a plain view for the title, then nothing. A section
      // that yields nothing is not recorded, so the delegate is asked again on each pass while it
      // is in view.
      auto dl = delegate_.lock();
      auto v = dl ? (header ? dl->viewForHeader(*this, s) : dl->viewForFooter(*this, s)) : nullptr;
      const std::string& title = header ? sec.headerTitle : sec.footerTitle;
      if (!v && !title.empty()) v = titleView(title, style_, frame);
      if (!v) continue;
      v->setFrame(frame);
      addSubview(v);
      shown[s] = v;
    }
  };
  if (!reloadPending_) {
    supplementary(headers_, wantedHeaders, true);
    supplementary(footers_, wantedFooters, false);
    if (tableHeader_) tableHeader_->setFrame({0, 0, width, tableHeader_->frame().height()});
    if (tableFooter_) {
      double h = tableFooter_->frame().height();
      // The footer's height was counted last in computeLayout, so it fills the end: 60 high in
      // content of 1000, it sits at 940.
      tableFooter_->setFrame({0, contentSize().height - h, width, h});
    }
    // Follows the visible bounds, so the background stands still while the rows scroll.
    if (background_) background_->setFrame(visible);
  }

  // Both flags must be cleared before reloadData, which would otherwise only put itself off again.
  tiling_ = false;
  if (reloadPending_) {
    reloadPending_ = false;
    reloadData();
  }
}

// Callers take the cell out of visible_ first. A cell without a reuse identifier is not queued, so
// the table lets go of it here.
void TableView::recycle(const std::shared_ptr<TableCell>& cell, IndexPath path) {
  if (deleting_ == path) deleting_.reset();
  cell->hideDeleteButton();
  cell->removeFromSuperview();
  if (auto dl = delegate_.lock()) dl->didEndDisplayingCell(*this, *cell, path);
  if (!cell->reuseIdentifier().empty()) queues_[cell->reuseIdentifier()].push_back(cell);
}

// Hands out the most recently queued cell, reset, or else builds one with the registered maker.
// Null means neither exists; if the data source passes that on, tile shows a plain cell.
std::shared_ptr<TableCell> TableView::dequeueCell(const std::string& identifier) {
  auto& queue = queues_[identifier];
  if (!queue.empty()) {
    auto cell = std::move(queue.back());
    queue.pop_back();
    cell->resetForReuse();
    return cell;
  }
  if (auto it = makers_.find(identifier); it != makers_.end() && it->second) return it->second();
  return nullptr;
}

void TableView::registerCell(const std::string& identifier, std::function<std::shared_ptr<TableCell>()> make) {
  makers_[identifier] = std::move(make);
}

// ---- Geometry

int TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[section].rowTops.size());
}

// An invalid path gives an empty rectangle, as do the section queries below for a section out of
// range.
Rect TableView::rectForRow(IndexPath p) {
  ensureLoaded();
  if (!valid(p)) return {};
  return {0, sections_[p.section].rowTops[p.row], bounds().width(), sections_[p.section].rowHeights[p.row]};
}

Rect TableView::rectForSection(int s) {
  ensureLoaded();
  if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
  return {0, sections_[s].top, bounds().width(), sections_[s].bottom - sections_[s].top};
}

Rect TableView::rectForHeader(int s) {
  ensureLoaded();
  if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
  return {0, sections_[s].top, bounds().width(), sections_[s].headerHeight};
}

Rect TableView::rectForFooter(int s) {
  ensureLoaded();
  if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
  return {0, sections_[s].bottom - sections_[s].footerHeight, bounds().width(), sections_[s].footerHeight};
}

// Only the height of the point counts. A shared edge belongs to the lower row: with rows at 0 to
// 44 and 44 to 88, y 44 is row 1. Points in headers or footers give nothing.
std::optional<IndexPath> TableView::indexPathForRow(Point p) {
  ensureLoaded();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const Section& sec = sections_[s];
    for (int r = 0; r < static_cast<int>(sec.rowTops.size()); ++r)
      if (p.y >= sec.rowTops[r] && p.y < sec.rowTops[r] + sec.rowHeights[r]) return IndexPath{s, r};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableCell& cell) const {
  for (auto& [path, c] : visible_)
    if (c.get() == &cell) return path;
  return std::nullopt;
}

// Pending layout runs first so visible_ matches the current bounds. A row out of view gives null.
std::shared_ptr<TableCell> TableView::cellForRow(IndexPath path) {
  layoutIfNeeded();
  ensureLoaded();
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableCell>> TableView::visibleCells() {
  layoutIfNeeded();
  ensureLoaded();
  std::vector<std::shared_ptr<TableCell>> out;
  for (auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  ensureLoaded();
  std::vector<IndexPath> out;
  for (auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

std::shared_ptr<View> TableView::headerView(int section) {
  layoutIfNeeded();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerView(int section) {
  layoutIfNeeded();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// ---- Selection, editing, scrolling

void TableView::selectRow(IndexPath path, bool animated, ScrollPosition position) {
  // Selecting from code tells the delegate nothing; cellTapped sends those calls. A row out of
  // view is only remembered, and its cell is marked when tile shows it.
  ensureLoaded();
  if (!valid(path)) return;
  if (selected_ && *selected_ != path)
    if (auto it = visible_.find(*selected_); it != visible_.end()) it->second->setSelected(false, animated);
  selected_ = path;
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRow(path, position, animated);
}

void TableView::deselectRow(IndexPath path, bool animated) {
  if (selected_ != path) return;
  selected_.reset();
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::cellTapped(TableCell& cell) {
  auto keep = weak_from_this().lock();
  if (deleting_) {
    // A tap while a row offers deletion only withdraws the offer.
    hideDeleteConfirmation();
    return;
  }
  // The cell knows no path, so it is looked up here; a cell no longer shown is ignored.
  auto path = indexPathForCell(cell);
  if (!path || !selectsRow(*path) || (editing_ && !allowsSelectionDuringEditing_)) return;
  auto dl = delegate_.lock();
  if (selected_ && *selected_ != *path) {
    // A copy, because deselectRow clears selected_ while the delegate still has to be told the old
    // path. Tapping the selected row again skips this part but still sends didSelectRow.
    IndexPath old = *selected_;
    deselectRow(old, false);
    if (dl) dl->didDeselectRow(*this, old);
  }
  selectRow(*path, false);
  if (dl) dl->didSelectRow(*this, *path);
}

void TableView::cellSwiped(TableCell& cell) {
  if (auto path = indexPathForCell(cell)) showDeleteConfirmation(*path);
}

bool TableView::selectsRow(IndexPath path) {
  if (!allowsSelection_) return false;
  auto dl = delegate_.lock();
  return !dl || dl->canSelectRow(*this, path);
}

// The data source must allow editing, and a delegate, if there is one, must name Delete as the
// style.
bool TableView::offersDeletion(IndexPath path) {
  auto ds = dataSource_.lock();
  if (!ds || !valid(path) || !ds->canEditRow(*this, path)) return false;
  auto dl = delegate_.lock();
  return !dl || dl->editingStyleForRow(*this, path) == EditingStyle::Delete;
}

bool TableView::showDeleteConfirmation(IndexPath path) {
  if (!offersDeletion(path)) return false;
  auto dl = delegate_.lock();
  auto it = visible_.find(path);
  if (it == visible_.end()) return false;
  // Withdraws any other row's offer, so at most one shows. This leaves visible_ alone, and the
  // iterator found above stays good.
  hideDeleteConfirmation();
  std::string title = dl ? dl->titleForDeleteConfirmation(*this, path) : "删除";
  // shared_from_this needs a table owned by a shared_ptr. The closure ends up inside the cell's
  // button, so strong pointers here would form a cycle keeping table and cell alive.
  std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(shared_from_this());
  std::weak_ptr<TableCell> weakCell = it->second;
  it->second->showDeleteButton(title, [weakTable, weakCell] {
    auto table = weakTable.lock();
    auto cell = weakCell.lock();
    if (!table || !cell) return;
    // The path is looked up at the tap, not taken from when the button appeared, as the cell's row
    // may have changed.
    auto at = table->indexPathForCell(*cell);
    table->hideDeleteConfirmation();
    if (!at) return;
    // The table removes no row itself: the data source changes its data and asks for the reload.
    if (auto ds = table->dataSource_.lock()) ds->commitEditing(*table, EditingStyle::Delete, *at);
  });
  deleting_ = path;
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!deleting_) return;
  if (auto it = visible_.find(*deleting_); it != visible_.end()) it->second->hideDeleteButton();
  deleting_.reset();
}

std::optional<IndexPath> TableView::rowShowingDeleteConfirmation() const { return deleting_; }

// Shown cells are told now; the others get the state when tile shows them.
void TableView::setEditing(bool editing, bool animated) {
  hideDeleteConfirmation();
  editing_ = editing;
  for (auto& [path, cell] : visible_) cell->setEditing(editing, animated);
}

void TableView::scrollToRow(IndexPath path, ScrollPosition position, bool animated) {
  ensureLoaded();
  if (!valid(path)) return;
  Rect r = rectForRow(path);
  EdgeInsets in = contentInset();
  double visibleHeight = bounds().height() - in.top - in.bottom;
  double y = contentOffset().y;
  // With 400 high bounds, a top inset of 64 and a row from 1000 to 1044, Top gives 936, Bottom 644
  // and Middle 790.
  switch (position) {
    case ScrollPosition::Top: y = r.minY() - in.top; break;
    case ScrollPosition::Bottom: y = r.maxY() - bounds().height() + in.bottom; break;
    case ScrollPosition::Middle: y = r.midY() - visibleHeight / 2 - in.top; break;
    // Moves as little as needed: a row wholly in view stays put, one above goes to the top edge,
    // one below to the bottom edge.
    case ScrollPosition::None:
      if (r.minY() < y + in.top)
        y = r.minY() - in.top;
      else if (r.maxY() > y + bounds().height() - in.bottom)
        y = r.maxY() - bounds().height() + in.bottom;
      break;
  }
  // Near either end of the content the row may therefore stop short of the place asked for.
  y = std::clamp(y, minimumOffset().y, maximumOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

const std::vector<std::string>& TableView::sectionIndexTitles() {
  ensureLoaded();
  return indexTitles_;
}

Rect TableView::sectionIndexTitleRect(int index) {
  const std::vector<std::string>& titles = sectionIndexTitles();
  if (index < 0 || index >= static_cast<int>(titles.size())) return {};
  const Rect b = bounds();
  const double n = static_cast<double>(titles.size());
  // The index is already known to be in range, so there is at least one title to divide by. Titles
  // shrink to fit when there are many; bounds 8 high or less leave no room and give an empty
  // rectangle.
  const double step = std::min(Font::boldSystem(11).lineHeight() + 2, (b.height() - 8) / n);
  if (step <= 0) return {};
  // The strip is centred: ten titles of step 15 around a middle of 200 start at 125, so index 3
  // lies at 170.
  const double top = b.midY() - step * n / 2;
  return {b.maxX() - kSectionIndexWidth, top + step * index, kSectionIndexWidth, step};
}

void TableView::selectSectionIndex(int index) {
  ensureLoaded();
  if (index < 0 || index >= static_cast<int>(indexTitles_.size())) return;
  auto ds = dataSource_.lock();
  if (!ds) return;
  // The data source maps titles to sections, as the two need not match one to one; an answer out
  // of range scrolls nowhere.
  int s = ds->sectionForIndexTitle(*this, indexTitles_[index], index);
  if (s < 0 || s >= static_cast<int>(sections_.size())) return;
  double y = std::clamp(sections_[s].top - contentInset().top, minimumOffset().y, maximumOffset().y);
  setContentOffset({contentOffset().x, y});
}

}  // namespace kit
