// The console speaks a person's words: controls named by what a person reads beside them,
// the screen shown as its words (the view tree on asking), and what a finger does on a
// list: a row swiped open, a list pulled past its end, an empty list pulled down.
#include "kit/testing/Console.h"

#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kit::testing {
namespace {

struct Seen {
  std::vector<int> deleted;  // rows
  int pages = 0;             // next pages asked for
  int refreshes = 0;         // pulls on the empty list
  int chosen = 0;            // taps on the bank chooser
  int kindsChosen = 0;       // taps on the card-kind chooser
};

class RowsScreen final : public Screen, public TableDataSource, public TableDelegate {
public:
  explicit RowsScreen(Seen& seen) : seen_(seen) { setTitle("银行卡"); }
  int numberOfRows(TableView&, int) override { return rows_; }
  std::shared_ptr<TableCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueCell("row");
    if (!cell) cell = TableCell::make(CellStyle::Default, "row");
    cell->textLabel()->setText("卡" + std::to_string(p.row));
    return cell;
  }
  bool canEditRow(TableView&, IndexPath) override { return true; }
  // Let go more than 65 points past the end of the rows: the next page, as the paged
  // lists of the application ask for it.
  void scrollViewDidEndDragging(ScrollView& s, bool) override {
    if (&s == table.get() && s.contentOffset().y > s.maximumOffset().y + 65) ++seen_.pages;
  }
  void commitEditing(TableView&, EditingStyle, IndexPath p) override { seen_.deleted.push_back(p.row); }

  std::shared_ptr<TableView> table;
  std::shared_ptr<TableView> emptyTable;

protected:
  void viewDidLoad() override {
    // The account field: its name is a label in another view, left of it on its row.
    view()->addSubview(Label::make({10, 70, 60, 30}, "账号:"));
    auto box = View::make({70, 70, 240, 30});
    box->addSubview(TextField::make({0, 0, 240, 30}));
    view()->addSubview(box);
    // A tappable label with no text, right of what it chooses.
    view()->addSubview(Label::make({10, 105, 80, 30}, "开户银行"));
    auto chooser = Label::make({90, 105, 220, 30});
    chooser->setUserInteractionEnabled(true);
    chooser->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++seen_.chosen; }));
    view()->addSubview(chooser);
    // A right-aligned chooser whose frame starts under the end of its caption's frame.
    view()->addSubview(Label::make({10, 140, 150, 20}, "请选择购物卡种类"));
    auto kind = Label::make({135, 142, 150, 16});
    kind->setTag(30);
    kind->setUserInteractionEnabled(true);
    kind->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++seen_.kindsChosen; }));
    view()->addSubview(kind);
    // Ten rows in 160 points, with the next page past their end.
    table = TableView::make({0, 180, 320, 160});
    table->setDataSource(weakAs<TableDataSource>());
    table->setDelegate(weakAs<TableDelegate>());
    view()->addSubview(table);
    // An empty list under its empty view, refreshed by a pull.
    emptyTable = TableView::make({0, 350, 320, 200});
    emptyTable->setRefreshHeader(RefreshHeader::make([this] { ++seen_.refreshes; }));
    view()->addSubview(emptyTable);
    auto empty = View::make({0, 350, 320, 200});
    empty->setBackgroundColor(Color::white());
    empty->addSubview(Label::make({0, 80, 320, 30}, "暂无记录"));
    view()->addSubview(empty);
  }

private:
  Seen& seen_;
  int rows_ = 10;
};

class ConsoleWordsTest : public ::testing::Test {
protected:
  ConsoleWordsTest() {
    ui.window()->setRootScreen(NavigationStack::make(screen));
    runtime.drain();
    console = std::make_unique<Console>(out);
    console->show();
  }
  std::string labelOf(Actionable::Kind kind) const {
    for (auto& a : console->controls())
      if (a.kind == kind) return a.label;
    return "(none)";
  }

  Runtime runtime;
  UiContext ui;
  DeviceServices device;
  Seen seen;
  std::shared_ptr<RowsScreen> screen = std::make_shared<RowsScreen>(seen);
  std::ostringstream out;
  std::unique_ptr<Console> console;
};

TEST_F(ConsoleWordsTest, NamesControlsByTheWordsBesideThem) {
  EXPECT_EQ(labelOf(Actionable::Kind::Field), "账号:");
  EXPECT_EQ(labelOf(Actionable::Kind::Tile), "开户银行");
  ASSERT_TRUE(console->execute("tap \"开户银行\"")) << out.str();
  EXPECT_EQ(seen.chosen, 1);
  // Not "Label #30": the caption its frame runs under names it.
  ASSERT_TRUE(console->execute("tap \"请选择购物卡种类\"")) << out.str();
  EXPECT_EQ(seen.kindsChosen, 1);
  // An action sheet's row without a title is not offered.
  auto sheet = ActionSheet::make();
  sheet->addButton("拍照");
  sheet->addButton("");
  sheet->addButton("取消", DialogButtonStyle::Cancel);
  sheet->show();
  runtime.drain();
  console->show();
  std::vector<std::string> offered;
  for (auto& a : console->controls())
    if (a.kind == Actionable::Kind::SheetButton) offered.push_back(a.label);
  EXPECT_EQ(offered, (std::vector<std::string>{"拍照", "取消"}));
}

TEST_F(ConsoleWordsTest, ShowsTheWordsFirstAndTheTreeOnAsking) {
  const std::string first = out.str();
  EXPECT_NE(first.find("Top screen: RowsScreen \"银行卡\"\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\n  账号:\n"), std::string::npos) << first;
  EXPECT_NE(first.find("[1] field \"账号:\" (type)"), std::string::npos) << first;
  EXPECT_EQ(first.find("Window (0,0 320x568)"), std::string::npos) << "no view tree at every step\n" << first;
  ASSERT_TRUE(console->execute("tree"));
  EXPECT_NE(out.str().find("Window (0,0 320x568)", first.size()), std::string::npos) << out.str();
}

TEST_F(ConsoleWordsTest, SwipesARowOpenAndDeletesIt) {
  // Open, shut by a stroke back, open again, deleted.
  ASSERT_TRUE(console->execute("swipe \"卡2\" left")) << out.str();
  ASSERT_TRUE(console->execute("swipe \"卡2\" right")) << out.str();
  EXPECT_FALSE(screen->table->rowShowingDeleteConfirmation()) << out.str();
  EXPECT_TRUE(console->execute("swipe \"卡2\" right").reason.ends_with(
      "row \"卡2\" moves under no sideways stroke; swipe opens or shuts a row"));
  ASSERT_TRUE(console->execute("swipe \"卡2\" left")) << out.str();
  ASSERT_TRUE(console->execute("tap \"删除\"")) << out.str();
  EXPECT_EQ(seen.deleted, std::vector<int>{2});
  EXPECT_FALSE(console->execute("swipe \"卡3\" up"));
  // What no sideways stroke moves is refused in words, and nothing is touched.
  const ActionResult refused = console->execute("swipe \"开户银行\" left");
  EXPECT_NE(refused.reason.find("tile \"开户银行\" moves under no sideways stroke; swipe opens or shuts a row, tap "),
            std::string::npos)
      << refused.reason;
  EXPECT_EQ(seen.chosen, 0);
}

TEST_F(ConsoleWordsTest, PullsAListPastItsEndForTheNextPage) {
  ASSERT_TRUE(console->execute("scroll \"卡1\" end")) << out.str();
  EXPECT_EQ(seen.pages, 0);
  ASSERT_TRUE(console->execute("scroll \"卡9\" down")) << out.str();
  EXPECT_EQ(seen.pages, 1) << out.str();
}

TEST_F(ConsoleWordsTest, PullsDownAnEmptyListUnderItsEmptyView) {
  // The finger lands on the empty view laid over the list; the list refreshes all the same.
  ASSERT_TRUE(console->execute("scroll up")) << out.str();
  EXPECT_EQ(seen.refreshes, 1) << out.str();
}

}  // namespace
}  // namespace kit::testing
