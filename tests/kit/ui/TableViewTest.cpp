#include "UiFixture.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

// A list of rows in one or more sections that records the cells it is asked for.
struct Rows : TableDataSource, TableDelegate {
  std::vector<int> counts{20};
  std::vector<IndexPath> built;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> deleted;
  int made = 0;
  int numberOfSections(TableView&) override { return static_cast<int>(counts.size()); }
  int numberOfRows(TableView&, int s) override { return counts[s]; }
  std::shared_ptr<TableCell> cellForRow(TableView& t, IndexPath p) override {
    built.push_back(p);
    auto cell = t.dequeueCell("row");
    if (!cell) {
      cell = TableCell::make(CellStyle::Default, "row");
      ++made;
    }
    cell->textLabel()->setText(std::to_string(p.section) + "-" + std::to_string(p.row));
    return cell;
  }
  std::string titleForHeader(TableView&, int s) override { return s == 1 ? "第二组" : ""; }
  bool canEditRow(TableView&, IndexPath p) override { return p.row != 0; }
  void commitEditing(TableView& t, EditingStyle, IndexPath p) override {
    deleted.push_back(p);
    --counts[p.section];
    t.deleteRows({p});
  }
  void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
};

class TableViewTest : public UiTest {
protected:
  std::shared_ptr<TableView> table = TableView::make({0, 64, 320, 440});  // 10 rows of 44 in view
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  void SetUp() override {
    table->setDataSource(rows);
    table->setDelegate(rows);
    content->addSubview(table);
    runtime.drain();
  }
  std::vector<int> visibleRows() {
    std::vector<int> out;
    for (auto p : table->indexPathsForVisibleRows()) out.push_back(p.row);
    return out;
  }
};

TEST_F(TableViewTest, BuildsOnlyTheRowsInViewAsTheyComeIntoView) {
  EXPECT_EQ(rows->built.size(), 10u);
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(table->contentSize().height, 20 * 44);

  // Half a row down: row 10 peeks in, row 0 is still partly there.
  table->setContentOffset({0, 22});
  EXPECT_EQ(rows->built.size(), 11u);
  EXPECT_EQ(rows->built.back(), (IndexPath{0, 10}));
  EXPECT_EQ(visibleRows().front(), 0);
  // A whole row down: row 0 has gone.
  table->setContentOffset({0, 44});
  EXPECT_EQ(visibleRows().front(), 1);
  EXPECT_EQ(rows->built.size(), 11u);

  // The last row is built only when it comes into view: the moment to load the next page.
  table->setContentOffset({0, 19 * 44 - 440});
  EXPECT_EQ(rows->built.back(), (IndexPath{0, 18}));
  table->setContentOffset({0, 19 * 44 - 440 + 1});
  EXPECT_EQ(rows->built.back(), (IndexPath{0, 19}));
  table->setContentOffset({0, 20 * 44 - 440});
  EXPECT_EQ(table->cellForRow({0, 19})->textLabel()->text(), "0-19");
  EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
}

TEST_F(TableViewTest, DraggingWithAFingerScrollsAndBuildsRows) {
  rows->built.clear();
  window->drag({160, 400}, {160, 180});  // 220 points up
  runtime.advance(1s);
  EXPECT_EQ(table->contentOffset().y, 220);
  EXPECT_EQ(visibleRows().front(), 5);
  EXPECT_EQ(rows->built.front(), (IndexPath{0, 10}));
  // Dragged past the end, the content comes back to rest at the end.
  window->drag({160, 500}, {160, 0});
  EXPECT_GT(table->contentOffset().y, 20 * 44 - 440);
  runtime.advance(1s);
  EXPECT_EQ(table->contentOffset().y, 20 * 44 - 440);
}

TEST_F(TableViewTest, CellsLeavingTheScreenAreReused) {
  for (int y = 0; y <= 20 * 44 - 440; y += 11) table->setContentOffset({0, static_cast<double>(y)});
  EXPECT_EQ(rows->built.size(), 20u);
  EXPECT_LE(rows->made, 11);
  auto cell = table->cellForRow({0, 19});
  EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath{0, 19}));
  // Every cell's text follows its row after reuse.
  for (auto& c : table->visibleCells())
    EXPECT_EQ(c->textLabel()->text(), "0-" + std::to_string(table->indexPathForCell(*c)->row));
}

TEST_F(TableViewTest, TapSelectsTheRowAndReloadClearsTheSelection) {
  window->tap({100, 64 + 44 * 2 + 10});
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 2}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
  table->deselectRow({0, 2}, true);
  EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
  table->selectRow({0, 3}, false);
  EXPECT_EQ(rows->selected.size(), 1u);  // from code: no delegate call
  table->reloadData();
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  // A row the delegate lets no tap select takes none.
  struct Figures : Rows {
    bool canSelectRow(TableView&, IndexPath p) override { return p.row != 1; }
  };
  auto figures = std::make_shared<Figures>();
  table->setDataSource(figures);
  table->setDelegate(figures);
  table->reloadData();
  window->tap({100, 64 + 44 + 10});
  EXPECT_TRUE(figures->selected.empty());
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  EXPECT_FALSE(table->selectsRow({0, 1}));
  EXPECT_TRUE(table->selectsRow({0, 2}));
}

TEST_F(TableViewTest, SectionsHeadersAndPerRowHeights) {
  struct Tall : Rows {
    double heightForRow(TableView&, IndexPath p) override { return p.section == 0 ? 100 : 30; }
  };
  auto tall = std::make_shared<Tall>();
  tall->counts = {3, 4};
  table->setDataSource(tall);
  table->setDelegate(tall);
  table->reloadData();
  EXPECT_EQ(table->rectForRow({0, 2}), (Rect{0, 200, 320, 100}));
  EXPECT_EQ(table->rectForHeader(1), (Rect{0, 300, 320, 22}));
  EXPECT_EQ(table->rectForRow({1, 0}), (Rect{0, 322, 320, 30}));
  EXPECT_EQ(table->contentSize().height, 300 + 22 + 120);
  EXPECT_EQ(table->indexPathForRow({10, 330}), (IndexPath{1, 0}));
  auto header = table->headerView(1);
  ASSERT_NE(header, nullptr);
  auto title = std::dynamic_pointer_cast<Label>(header->subviews().front());
  EXPECT_EQ(title->text(), "第二组");
  EXPECT_EQ(table->headerView(0), nullptr);  // no title, no height
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 0, 1, 2, 3}));

  // A table header view pushes everything down by its height.
  table->setTableHeaderView(View::make({0, 0, 0, 50}));
  EXPECT_EQ(table->rectForRow({0, 0}), (Rect{0, 50, 320, 100}));
  EXPECT_EQ(table->tableHeaderView()->frame(), (Rect{0, 0, 320, 50}));
  EXPECT_EQ(table->contentSize().height, 50 + 300 + 22 + 120);
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
  // Row 0 cannot be edited.
  window->drag({250, 64 + 20}, {150, 64 + 22});
  EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
  window->drag({250, 64 + 44 + 20}, {150, 64 + 44 + 22});
  ASSERT_EQ(table->rowShowingDeleteConfirmation(), (IndexPath{0, 1}));
  // A stroke back to the right shuts it; another to the left opens it again.
  window->drag({50, 64 + 44 + 20}, {150, 64 + 44 + 22});
  EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
  window->drag({250, 64 + 44 + 20}, {150, 64 + 44 + 22});
  ASSERT_EQ(table->rowShowingDeleteConfirmation(), (IndexPath{0, 1}));
  auto button = table->cellForRow({0, 1})->deleteConfirmationButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->currentTitle(), "删除");
  window->tap(*button);
  EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_EQ(table->numberOfRows(0), 19);
  EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
  // A tap elsewhere withdraws the offer without selecting.
  table->showDeleteConfirmation({0, 2});
  window->tap({100, 64 + 44 * 5 + 10});
  EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
  EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableViewTest, MissingCellsAndRowsThatAreNotThereBreakNothing) {
  struct Sparse : Rows {
    std::shared_ptr<TableCell> cellForRow(TableView& t, IndexPath p) override {
      return p.row % 2 ? nullptr : Rows::cellForRow(t, p);
    }
  };
  auto sparse = std::make_shared<Sparse>();
  table->setDataSource(sparse);
  EXPECT_EQ(table->visibleCells().size(), 10u);  // a blank cell stands in for a missing one
  EXPECT_EQ(table->rectForRow({0, 20}), Rect{});
  EXPECT_EQ(table->rectForRow({3, 0}), Rect{});
  table->selectRow({0, 99}, false);
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  table->scrollToRow({-1, 0}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, ScrollToRowAndReloadDuringCellBuilding) {
  table->scrollToRow({0, 5}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 5 * 44);
  table->scrollToRow({0, 15}, ScrollPosition::Bottom, false);
  EXPECT_EQ(table->contentOffset().y, 16 * 44 - 440);
  table->scrollToRow({0, 19}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 20 * 44 - 440);  // clamped
  table->scrollToRow({0, 0}, ScrollPosition::None, true);
  runtime.advance(1s);
  EXPECT_EQ(table->contentOffset().y, 0);

  // A data source that grows the list when the last row is built (the next page).
  struct Paging : Rows {
    void willDisplayCell(TableView& t, TableCell&, IndexPath p) override {
      if (p.row == counts[0] - 1 && counts[0] < 40) {
        counts[0] += 20;
        t.reloadData();
      }
    }
  };
  auto paging = std::make_shared<Paging>();
  table->setDataSource(paging);
  table->setDelegate(paging);
  table->reloadData();
  table->setContentOffset({0, 20 * 44 - 440});
  EXPECT_EQ(table->numberOfRows(0), 40);
  EXPECT_EQ(table->contentSize().height, 40 * 44);
  EXPECT_EQ(visibleRows().back(), 19);
}

// A list scrolled down whose rows then shrink (another filter over the same records) shows
// the end of its new content, never an empty window past it; it still scrolls back up.
TEST_F(TableViewTest, ReloadWithFewerRowsBringsTheOffsetBackWithinTheContent) {
  struct Case {
    int rowsAfter;
    double offsetAfter;
    int firstShown;
  };
  const Case cases[] = {
      {15, 15 * 44 - 440, 5},  // still longer than the window: its last screenful
      {3, 0, 0},               // shorter than the window: the top
      {0, 0, -1},              // empty
  };
  for (const Case& c : cases) {
    rows->counts = {20};
    table->reloadData();
    table->setContentOffset({0, 20 * 44 - 440});
    rows->counts = {c.rowsAfter};
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y, c.offsetAfter) << c.rowsAfter;
    auto shown = visibleRows();
    EXPECT_EQ(shown.empty() ? -1 : shown.front(), c.firstShown) << c.rowsAfter;
    if (c.rowsAfter > 0) {
      EXPECT_EQ(shown.back(), std::min(c.rowsAfter, 10 + c.firstShown) - 1) << c.rowsAfter;
    }
  }
  // Back to a long list at its end: a finger pulls it up again.
  rows->counts = {20};
  table->reloadData();
  table->setContentOffset({0, 20 * 44 - 440});
  rows->counts = {15};
  table->reloadData();
  window->drag({160, 180}, {160, 400});
  runtime.advance(1s);
  EXPECT_EQ(table->contentOffset().y, 15 * 44 - 440 - 220);
}

TEST_F(TableViewTest, PullToRefreshAndLoadMore) {
  int refreshes = 0, loads = 0;
  table->setRefreshHeader(RefreshHeader::make([&] { ++refreshes; }));
  table->setLoadMoreFooter(LoadMoreFooter::make([&] { ++loads; }));
  // A short pull does nothing.
  window->drag({160, 100}, {160, 140});
  runtime.advance(1s);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(table->contentOffset().y, 0);
  // A long one refreshes and keeps the header in view until the end.
  window->drag({160, 100}, {160, 200});
  EXPECT_EQ(refreshes, 1);
  runtime.advance(1s);
  EXPECT_EQ(table->contentOffset().y, -RefreshHeader::kHeight);
  table->refreshHeader()->endRefreshing();
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_EQ(table->contentInset().top, 0);

  // Scrolling to the end loads more, once, until the load ends.
  window->drag({160, 490}, {160, 10});
  runtime.advance(1s);
  window->drag({160, 490}, {160, 10});
  runtime.advance(1s);
  EXPECT_EQ(loads, 1);
  table->loadMoreFooter()->endLoadingWithNoMoreData();
  window->drag({160, 490}, {160, 10});
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(table->loadMoreFooter()->statusLabel()->text(), "没有更多数据了");
}

}  // namespace
}  // namespace kit::testing
