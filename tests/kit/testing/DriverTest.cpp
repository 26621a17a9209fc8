/*
 * Exercises Driver, which acts on views as a finger and a keyboard would, and checks both the
 * effect and the words it gives when it refuses. Tests add their views to the content view of the
 * UiTest fixture, call the driver, then compare the text, scroll offset or record that was left
 * behind. Small delegates and data sources write down calls they receive, which shows that an
 * action went through the view's own route. Where a refusal's reason is compared, it is compared
 * as a whole sentence, so rewording one in the driver breaks these tests.
 */
#include "../ui/UiFixture.h"

#include "kit/testing/Driver.h"
#include "kit/ui/Ui.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

class DriverTest : public UiTest {
protected:
  Driver driver;
};

TEST_F(DriverTest, TapsReachTheControlInFrontAndRefuseWhatAPersonCouldNotTap) {
  std::vector<std::string> taps;
  // The handler copies the title because it runs after make has returned, while taps is shared by
  // reference so that one list keeps the order of taps over all the buttons.
  auto make = [&](std::string title, Rect frame) {
    auto b = Button::withTitle(title, frame);
    b->onTap = [&taps, title](Button&) { taps.push_back(title); };
    content->addSubview(b);
    return b;
  };
  auto pay = make("付款", {20, 100, 280, 44});
  auto hidden = make("隐藏", {20, 200, 280, 44});
  hidden->setHidden(true);
  auto off = make("下一步", {20, 260, 280, 44});
  off->setEnabled(false);
  auto under = make("下面", {20, 320, 280, 44});
  // Added after the button, so it lies in front of it: it spans 300 to 400 and the button only 320
  // to 364.
  auto cover = View::make({0, 300, 320, 100});  // takes the touch, does nothing with it
  content->addSubview(cover);
  auto box = View::make({20, 400, 100, 20});
  box->setClipsToBounds(true);
  content->addSubview(box);
  // The frame is relative to box, which is 20 high, so a button starting at 30 lies wholly below
  // the clipped area.
  auto outside = make("外面", {0, 30, 100, 20});
  box->addSubview(outside);

  EXPECT_TRUE(driver.tap(*pay));
  EXPECT_TRUE(driver.tapText("付款"));
  EXPECT_EQ(taps, (std::vector<std::string>{"付款", "付款"}));

  struct Case {
    const View& view;
    std::string reason;
  };
  // Each reason names the view asked for and then what stands in the way. For the title label that
  // is the hidden button around it, not the label itself.
  const Case cases[] = {
      {*hidden, "Button \"隐藏\" is hidden"},
      {*hidden->titleLabel(), "Label \"隐藏\" is inside a hidden Button \"隐藏\""},
      {*off, "Button \"下一步\" is disabled"},
      {*under, "Button \"下面\" is covered by View at (0,300 320x100)"},
      {*outside, "Button \"外面\" is outside the visible part of View at (20,400 100x20)"},
  };
  for (const auto& c : cases) {
    auto r = driver.tap(c.view);
    EXPECT_FALSE(r.ok) << c.reason;
    EXPECT_EQ(r.reason, c.reason);
  }
  EXPECT_EQ(taps.size(), 2u) << "no refused tap reached its button";
  EXPECT_FALSE(driver.tapText("隐藏")) << "hidden text cannot be found";
  EXPECT_EQ(driver.tapText("没有").reason, "nothing on the screen shows \"没有\"");
}

// Takes digits only, and refuses to begin editing while locked.
struct DigitsOnly : TextFieldDelegate {
  bool locked = false;
  std::vector<std::string> asked;
  bool textFieldShouldBeginEditing(TextField&) override { return !locked; }
  // An empty replacement contains no character outside the digits, so find_first_not_of gives npos
  // and a deletion is allowed.
  bool textFieldShouldChange(TextField&, TextRange, const std::string& s) override {
    asked.push_back(s);
    return s.find_first_not_of("0123456789") == std::string::npos;
  }
};

TEST_F(DriverTest, KeysGoThroughTheFieldsDelegate) {
  auto field = TextField::make({20, 100, 280, 40});
  auto delegate = std::make_shared<DigitsOnly>();
  field->setDelegate(delegate);
  content->addSubview(field);

  // Typing asks the delegate once for each character, so the refused "a" costs only itself and the
  // result is still ok. A paste is one question for the whole string, which is why "x1" below is
  // refused together with its digit.
  auto r = driver.type(*field, "13a8");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.reason, "its delegate refused 1 of 4 characters");
  EXPECT_EQ(field->text(), "138");
  EXPECT_TRUE(field->isFirstResponder()) << "the tap that began editing went through the window";
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"1", "3", "a", "8"}));

  EXPECT_TRUE(driver.paste(*field, "00"));
  EXPECT_FALSE(driver.paste(*field, "x1"));
  // The accepted paste made the text "13800"; two backspaces bring it back to "138".
  EXPECT_TRUE(driver.deleteBackward(*field, 2));
  EXPECT_EQ(field->text(), "138");
  EXPECT_EQ(delegate->asked.back(), "") << "a backspace is asked as an empty replacement";
  EXPECT_TRUE(driver.clear(*field));
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(driver.type(*field, "ab"));

  // The field must give up editing first, because the locked flag is consulted only when editing
  // begins.
  field->resignFirstResponder();
  delegate->locked = true;
  r = driver.type(*field, "1");
  EXPECT_EQ(r.reason, "TextField at (20,100 280x40) did not begin editing (its delegate refused)");
  EXPECT_EQ(driver.type(*Label::make(), "1").reason, "Label at (0,0 0x0) takes no typing");
}

// One object is both data source and delegate. The built list records each request for a cell in
// order, so it shows which rows the table asked for and when.
struct Rows : TableDataSource, TableDelegate {
  std::vector<IndexPath> built, selected;
  int numberOfRows(TableView&, int) override { return 50; }
  std::shared_ptr<TableCell> cellForRow(TableView& t, IndexPath p) override {
    built.push_back(p);
    auto cell = t.dequeueCell("row");
    if (!cell) cell = TableCell::make(CellStyle::Default, "row");
    cell->textLabel()->setText("第" + std::to_string(p.row) + "行");
    return cell;
  }
  void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
};

TEST_F(DriverTest, SelectingARowScrollsItIntoViewAndTapsItsCell) {
  auto table = TableView::make({0, 64, 320, 440});
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  content->addSubview(table);
  runtime.drain();
  // Rows are 44 points high, so a table of 440 points asks for 10 of the 50 rows at first.
  ASSERT_EQ(rows->built.size(), 10u);

  auto r = driver.selectRow(*table, {0, 30});
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 30}}));
  EXPECT_EQ(rows->built.back().row, 30) << "the row was built as it came into view";
  // Row 30 ends at 31 * 44 = 1364, and 1364 - 440 = 924 puts that end on the table's bottom edge.
  EXPECT_EQ(table->contentOffset().y, 31 * 44 - 440) << "scrolled just enough";
  auto cells = driver.visibleCells(*table);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.back()->textLabel()->text(), "第30行");
  EXPECT_TRUE(driver.selectRow(*table, {0, 2}));
  // Row 2 now lies above the visible part, so the table moves back until the row's top, at 88,
  // meets its own top.
  EXPECT_EQ(table->contentOffset().y, 2 * 44);
  EXPECT_EQ(driver.selectRow(*table, {0, 50}).reason, "section 0 of TableView at (0,64 320x440) has no row 50 (it has 50)");

  EXPECT_TRUE(driver.scrollToEnd(*table));
  EXPECT_EQ(table->contentOffset().y, 50 * 44 - 440);
  EXPECT_EQ(driver.visibleCells(*table).back()->textLabel()->text(), "第49行");

  // The list stands at its end, offset 1760, while row 5 covers 220 to 264. Without scrolling the
  // row cannot be reached, and the selected list must stay at two entries.
  table->setScrollEnabled(false);
  r = driver.selectRow(*table, {0, 5});
  EXPECT_EQ(r.reason, "row 0.5 is out of view and cannot be scrolled to: TableView at (0,64 320x440) does not scroll");
  EXPECT_EQ(rows->selected.size(), 2u);
}

TEST_F(DriverTest, AFingerScrollsAListPastTheBarThatCoversItsTop) {
  // A list under a bar, as screens lay out from system 7 on: its top edge cannot be touched.
  auto table = TableView::make({0, 0, 320, 568});
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  content->addSubview(table);
  // Added after the table, so it takes the touches in the top 64 points, and a drag has to find
  // its place lower down.
  auto bar = View::make({0, 0, 320, 64});
  content->addSubview(bar);
  ASSERT_TRUE(driver.scrollToEnd(*table));
  auto r = driver.scrollToTop(*table);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(table->contentOffset().y, 0);
  // Positive amounts move towards later rows and add to the present offset: 0 + 300 - 200 = 100.
  ASSERT_TRUE(driver.scroll(*table, {0, 300}));
  ASSERT_TRUE(driver.scroll(*table, {0, -200}));
  EXPECT_EQ(table->contentOffset().y, 100);

  // Covered all over, it cannot be dragged.
  auto cover = View::make({0, 0, 320, 568});
  content->addSubview(cover);
  EXPECT_EQ(driver.scrollToEnd(*table).reason, "TableView at (0,0 320x568) is covered by View at (0,0 320x568)");
}

// Three rows in one component, numbered 0 to 2. The picked list records the row of each selection
// reported to the delegate.
struct Cities : PickerDataSource, PickerDelegate {
  std::vector<std::string> names{"北京", "上海", "广州"};
  std::vector<int> picked;
  int pickerNumberOfComponents(PickerView&) override { return 1; }
  int pickerNumberOfRows(PickerView&, int) override { return static_cast<int>(names.size()); }
  std::string pickerTitleForRow(PickerView&, int row, int) override { return names[row]; }
  void pickerDidSelectRow(PickerView&, int row, int) override { picked.push_back(row); }
};

TEST_F(DriverTest, PickerRowsArePickedByIndexOrTitle) {
  auto picker = PickerView::make({0, 352, 320, 216});
  auto cities = std::make_shared<Cities>();
  picker->setDataSource(cities);
  picker->setDelegate(cities);
  content->addSubview(picker);
  // A title is turned into its row, so "广州" is reported as 2, and the pick by index follows as 1.
  // Row 3 is one past the last and is refused.
  EXPECT_TRUE(driver.pick(*picker, "广州"));
  EXPECT_TRUE(driver.pick(*picker, 1));
  EXPECT_EQ(cities->picked, (std::vector<int>{2, 1}));
  EXPECT_EQ(driver.pick(*picker, "深圳").reason,
            "PickerView at (0,352 320x216) has no row \"深圳\" (its rows: \"北京\", \"上海\", \"广州\")");
  EXPECT_FALSE(driver.pick(*picker, 3));
  picker->setHidden(true);
  EXPECT_EQ(driver.pick(*picker, 0).reason, "PickerView at (0,352 320x216) is hidden");
}

TEST_F(DriverTest, AlertButtonsArePressedByTitleThroughTheirButtons) {
  std::vector<std::string> log;
  EXPECT_EQ(driver.pressAlertButton("确定").reason, "no alert is showing");
  auto alert = Alert::make("提示", "确定删除这张卡吗?");
  // The handlers write to log by reference, so the test can tell that only the pressed button's
  // handler ran.
  alert->addButton("取消", DialogButtonStyle::Cancel, [&] { log.push_back("cancel"); });
  alert->addButton("删除", DialogButtonStyle::Destructive, [&] { log.push_back("delete"); });
  alert->show();
  ASSERT_EQ(driver.alert(), alert);
  EXPECT_EQ(driver.pressAlertButton("确定").reason, "the alert has no button \"确定\" (it has \"取消\", \"删除\")");
  // The screen below is behind the dim.
  auto below = Button::withTitle("下面", {0, 0, 320, 40});
  // The button joins the content after the alert has been shown and is covered all the same: the
  // order of subviews within the screen does not lift it above an alert.
  content->addSubview(below);
  EXPECT_EQ(driver.tap(*below).reason, "Button \"下面\" is covered by Alert \"提示\"");
  auto r = driver.pressAlertButton("删除");
  EXPECT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(log, (std::vector<std::string>{"delete"}));
  // Pressing a button also closes the alert, so the driver no longer finds one.
  EXPECT_FALSE(driver.alert());
}

TEST_F(DriverTest, ReadsTheOverlaysAndTheTopScreen) {
  Toast::show("保存成功");
  auto wait = WaitView::make("加载中...");
  // Shown after the toast and lying over it, so the toast's text can still be read but its label
  // cannot be tapped.
  wait->show();
  EXPECT_EQ(driver.toastText(), "保存成功");
  EXPECT_EQ(driver.waitView(), wait);
  EXPECT_EQ(driver.topScreen(), root);
  EXPECT_EQ(driver.tapText("保存成功").reason, "Label \"保存成功\" is covered by WaitView \"加载中...\"");
  wait->hide();
  // The wait view goes when hide is called, whereas the toast goes by itself as time passes; three
  // seconds are enough for it.
  driver.advance(3s);
  EXPECT_EQ(driver.toastText(), "");
  EXPECT_FALSE(driver.waitView());
}

}  // namespace
}  // namespace kit::testing
