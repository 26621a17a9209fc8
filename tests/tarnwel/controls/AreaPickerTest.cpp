/*
 * Exercises the two- or three-wheel region picker through its wheels, its location record and its
 * frame. A RegionScreen supplies the JSON region list and counts change callbacks; the fixture
 * builds pickers around it, turns wheels by title and reads back the chosen names. The tests cover
 * the list itself, the starting choice, how a turn reloads the wheels after it, malformed records
 * and the timed slide in and out.
 */
#include "ControlsTestSupport.h"
#include "tarnwel/controls/WQArea2PickerView.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

// A screen's side of the picker: the region list, and every change it hears of.
class RegionScreen final : public WQArea2PickerDatasource, public WQArea2PickerDelegate {
public:
  // Parentheses matter here: brace-initialising a json value from another can wrap it in a
  // one-element array.
  explicit RegionScreen(nlohmann::json list) : list_(std::move(list)) {}
  nlohmann::json areaPickerData(WQArea2PickerView&) override { return list_; }
  void pickerDidChaneStatus(WQArea2PickerView&) override { ++changes; }
  int changes = 0;

private:
  nlohmann::json list_;
};

class AreaPickerTest : public ::testing::Test {
protected:
  // The same screen serves as both data source and delegate. It is read at call time, so a test
  // that wants another list must replace screen before calling this.
  std::shared_ptr<WQArea2PickerView> picker(int style) { return WQArea2PickerView::make(style, screen, screen); }
  // Turns the wheel to the row titled so, as a user does.
  static void turn(WQArea2PickerView& p, int component, const std::string& title) {
    kit::PickerView& wheels = *p.locatePicker();
    for (int row = 0; row < wheels.numberOfRows(component); ++row)
      if (wheels.titleForRow(row, component) == title) {
        // A fatal assertion returns only from this helper, so the calling test carries on after a
        // failed turn.
        ASSERT_TRUE(wheels.pick(row, component));
        return;
      }
    FAIL() << "no row " << title;
  }
  // Optionals keep "nothing chosen" (nullopt) distinct from "chosen, but the name is unreadable"
  // (an empty string).
  static std::vector<std::optional<std::string>> names(WQArea2PickerView& p) {
    return {p.locate().provinceName, p.locate().cityName, p.locate().areaName};
  }
  using Names = std::vector<std::optional<std::string>>;

  ControlsWorld world;
  std::shared_ptr<RegionScreen> screen = std::make_shared<RegionScreen>(loadCityList());
};

TEST_F(AreaPickerTest, TheRegionListCoversTheMainland) {
  nlohmann::json list = loadCityList();
  ASSERT_EQ(list.size(), 31u);
  size_t cities = 0;
  for (auto& province : list) {
    ASSERT_TRUE(province["name"].is_string());
    // A missing "sub" fails here too: indexing a mutable json object inserts null, and null counts
    // as empty.
    ASSERT_FALSE(province["sub"].empty());
    cities += province["sub"].size();
  }
  EXPECT_GT(cities, 330u);
}

TEST_F(AreaPickerTest, StartsOnTheFirstProvinceCityAndDistrict) {
  auto p = picker(WQArea2PickerView::kStyleWithDistricts);
  kit::PickerView& wheels = *p->locatePicker();
  EXPECT_EQ(wheels.numberOfComponents(), 3);
  EXPECT_EQ(wheels.numberOfRows(0), 31);
  EXPECT_EQ(wheels.numberOfRows(1), 1);
  EXPECT_EQ(wheels.numberOfRows(2), 16);
  EXPECT_EQ(wheels.titleForRow(0, 2), "东城区");
  EXPECT_EQ(names(*p), (Names{"北京市", "北京市", "东城区"}));
  EXPECT_EQ(p->frame(), (kit::Rect{0, 0, 320, 216}));
}

TEST_F(AreaPickerTest, WheelsFollowEachOtherAndReloadWithClampedSelections) {
  auto p = picker(WQArea2PickerView::kStyleWithDistricts);
  kit::PickerView& wheels = *p->locatePicker();

  turn(*p, 0, "广东省");
  EXPECT_EQ(wheels.numberOfRows(1), 21);
  EXPECT_EQ(wheels.selectedRow(1), 0);
  EXPECT_EQ(wheels.numberOfRows(2), 11);
  EXPECT_EQ(wheels.selectedRow(2), 0);
  EXPECT_EQ(names(*p), (Names{"广东省", "广州市", "荔湾区"}));

  turn(*p, 1, "深圳市");
  turn(*p, 2, "光明区");
  // Row 8 is picked on purpose: the next city has only rows 0 to 2, so the old selection cannot
  // survive the reload.
  EXPECT_EQ(wheels.selectedRow(2), 8);
  EXPECT_EQ(names(*p), (Names{"广东省", "深圳市", "光明区"}));

  turn(*p, 1, "珠海市");  // three districts: the wheel is back on its first row
  EXPECT_EQ(wheels.numberOfRows(2), 3);
  EXPECT_EQ(wheels.selectedRow(2), 0);
  EXPECT_EQ(names(*p), (Names{"广东省", "珠海市", "香洲区"}));

  turn(*p, 1, "东莞市");  // no districts: an empty wheel and no district chosen
  EXPECT_EQ(wheels.numberOfRows(2), 0);
  EXPECT_EQ(wheels.selectedRow(2), -1);
  EXPECT_EQ(names(*p), (Names{"广东省", "东莞市", std::nullopt}));

  turn(*p, 0, "山东省");  // cities without districts
  EXPECT_EQ(wheels.numberOfRows(1), 16);
  EXPECT_EQ(names(*p), (Names{"山东省", "济南市", std::nullopt}));

  // The district wheel had no selection (-1) after the previous turn; once it has rows again it
  // must select row 0 by itself.
  turn(*p, 0, "上海市");
  EXPECT_EQ(wheels.selectedRow(2), 0);
  EXPECT_EQ(names(*p), (Names{"上海市", "上海市", "黄浦区"}));
  // Seven turns, seven callbacks: neither building the picker nor the reloads that follow a turn
  // add to the count.
  EXPECT_EQ(screen->changes, 7);
}

TEST_F(AreaPickerTest, TwoColumnStyleHasNoDistrictWheel) {
  auto p = picker(0);
  kit::PickerView& wheels = *p->locatePicker();
  EXPECT_EQ(wheels.numberOfComponents(), 2);
  turn(*p, 0, "浙江省");
  turn(*p, 1, "宁波市");
  EXPECT_EQ(wheels.numberOfComponents(), 2);
  // Asking for a component beyond the last one yields zero rows.
  EXPECT_EQ(wheels.numberOfRows(2), 0);
  EXPECT_EQ(*p->locate().cityName, "宁波市");
  // Without a district wheel a city sets no district: whatever was there stays.
  p->locate().areaName = "给定";
  turn(*p, 1, "杭州市");
  EXPECT_EQ(p->locate().areaName, "给定");
}

TEST_F(AreaPickerTest, MalformedRecordsReadAsEmpty) {
  screen = std::make_shared<RegionScreen>(nlohmann::json::parse(R"([
      {"name": "甲省"},
      {"name": 5, "sub": "none"},
      {"name": "乙省", "sub": [{"name": "丙市", "sub": [{"name": "丁区"}, 7]}]},
      "not a record"])"));
  auto p = picker(WQArea2PickerView::kStyleWithDistricts);
  kit::PickerView& wheels = *p->locatePicker();
  // Every array element takes a row, even one that is not an object, so row numbers match list
  // positions.
  EXPECT_EQ(wheels.numberOfRows(0), 4);
  EXPECT_EQ(wheels.numberOfRows(1), 0);
  EXPECT_EQ(names(*p), (Names{"甲省", std::nullopt, std::nullopt}));
  ASSERT_TRUE(wheels.pick(2, 0));
  EXPECT_EQ(names(*p), (Names{"乙省", "丙市", "丁区"}));
  // Row 1 is the bare number 7. It can be picked, but its name reads as an empty string, not
  // nullopt.
  ASSERT_TRUE(wheels.pick(1, 2));
  EXPECT_EQ(p->locate().areaName, "");
  ASSERT_TRUE(wheels.pick(3, 0));
  EXPECT_EQ(wheels.titleForRow(3, 0), "");
  EXPECT_EQ(wheels.numberOfRows(1), 0);

  // An object in place of the expected array gives no provinces, so nothing is chosen at any
  // level.
  screen = std::make_shared<RegionScreen>(nlohmann::json::object());
  auto empty = picker(WQArea2PickerView::kStyleWithDistricts);
  EXPECT_EQ(empty->locatePicker()->numberOfRows(0), 0);
  EXPECT_EQ(names(*empty), (Names{std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(AreaPickerTest, SlidesUpIntoAViewAndDownOutOfIt) {
  auto host = kit::View::make({0, 0, 320, 568});
  world.window().addSubview(host);
  auto p = picker(WQArea2PickerView::kStyleWithDistricts);
  p->showInView(*host);
  EXPECT_EQ(p->superview(), host);
  // The picker starts just below the host's visible area, at its full height of 568, and rises by
  // its own 216 to 352.
  EXPECT_EQ(p->frame().y(), 568);
  world.advance(0.3);
  EXPECT_EQ(p->frame().y(), 568 - 216);
  p->cancelPicker();
  // Stopping at 0.29 of the 0.3 slide shows that the picker stays attached until the animation
  // ends; the last 0.01 completes it and detaches the view.
  world.advance(0.29);
  EXPECT_EQ(p->superview(), host);
  world.advance(0.01);
  EXPECT_EQ(p->frame().y(), 568);
  EXPECT_FALSE(p->superview());
}

}  // namespace
}  // namespace tarnwel
