/*
 * Checks how a picker keeps its selected row valid as its rows change, and which selections are
 * reported. The data source reads its rows from a list the tests replace, and the picker takes up
 * the new count on a reload. Picking acts as the user and is reported; selecting from code is
 * silent.
 */
#include "UiFixture.h"

#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"

namespace kit::testing {
namespace {

// Two columns: a prompt on the left, a list on the right.
struct Prices : PickerDataSource, PickerDelegate {
  std::vector<std::string> list{"10元", "20元", "30元", "50元", "100元"};
  std::vector<std::pair<int, int>> selected;
  int pickerNumberOfComponents(PickerView&) override { return 2; }
  int pickerNumberOfRows(PickerView&, int c) override { return c == 0 ? 1 : static_cast<int>(list.size()); }
  std::string pickerTitleForRow(PickerView&, int row, int c) override {
    // The row is not checked here, so the picker must ask only for rows the list has.
    return c == 0 ? "请选择充值金额" : list[row];
  }
  double pickerWidthForComponent(PickerView&, int c) override { return c == 0 ? 120 : 100; }
  double pickerRowHeight(PickerView&, int) override { return 30; }
  void pickerDidSelectRow(PickerView&, int row, int c) override { selected.push_back({row, c}); }
};

class PickerViewTest : public UiTest {
protected:
  std::shared_ptr<PickerView> picker = PickerView::make({0, 352, 320, 216});
  std::shared_ptr<Prices> prices = std::make_shared<Prices>();
  void SetUp() override {
    picker->setDataSource(prices);
    picker->setDelegate(prices);
    content->addSubview(picker);
  }
};

TEST_F(PickerViewTest, ReloadKeepsTheSelectionWithinTheRows) {
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->selectedRow(1), 0);
  picker->selectRow(4, 1);
  EXPECT_EQ(picker->selectedRow(1), 4);
  EXPECT_TRUE(prices->selected.empty());  // from code: nothing told

  struct Case {
    std::vector<std::string> list;
    int expected;
  };
  // The cases run in order on one picker, each starting from the selection the last one left: 4
  // stays 4, then becomes 1, -1 and 0.
  const Case cases[] = {
      {{"a", "b", "c", "d", "e", "f"}, 4},  // still there
      {{"a", "b"}, 1},                      // clamped to the last row
      {{}, -1},                             // nothing to select
      {{"a", "b", "c"}, 0},                 // rows again: the first
  };
  for (const auto& c : cases) {
    prices->list = c.list;
    picker->reloadComponent(1);
    EXPECT_EQ(picker->numberOfRows(1), static_cast<int>(c.list.size()));
    EXPECT_EQ(picker->selectedRow(1), c.expected);
  }
  prices->list = {"x"};
  // The picker last loaded three rows, so row 2 was its last; the list now holds one, and the
  // reload must end on row 0.
  picker->selectRow(2, 1);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRow(1), 0);
  EXPECT_EQ(picker->selectedRow(0), 0);
}

TEST_F(PickerViewTest, PickingTellsTheDelegateAndSelectingOutOfRangeDoesNot) {
  int heard = -1;
  // The callback is set beside the delegate, and one pick must reach both.
  picker->onSelect = [&](PickerView&, int row, int) { heard = row; };
  EXPECT_TRUE(picker->pick(3, 1));
  EXPECT_EQ(prices->selected, (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(picker->titleForRow(picker->selectedRow(1), 1), "50元");
  // Five rows are numbered 0 to 4 and two columns 0 and 1, so row 5 and column 2 are each one past
  // the end.
  EXPECT_FALSE(picker->pick(5, 1));
  EXPECT_FALSE(picker->pick(0, 2));
  // Unlike pick, which refuses a row out of range, selectRow takes the nearest one: 99 becomes 4.
  picker->selectRow(99, 1);
  EXPECT_EQ(picker->selectedRow(1), 4);
  EXPECT_EQ(picker->widthForComponent(0), 120);
  EXPECT_EQ(picker->rowHeight(1), 30);
  auto row = std::dynamic_pointer_cast<Label>(picker->viewForRow(0, 0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(), "请选择充值金额");
}

}  // namespace
}  // namespace kit::testing
