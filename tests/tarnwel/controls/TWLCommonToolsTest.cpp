/*
 * Checks the text measuring, the flat-colour image, the screen tests and the step indicator
 * directly on kit::Runtime and kit::UiContext. Measuring is called with neither of them present;
 * the screen tests and the indicator are called with a UiContext in place, because their results
 * follow its profile.
 */
#include "tarnwel/common/TWLCommon.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

TEST(TWLCommonTest, MeasuredLabels) {
  kit::Font font = kit::Font::system(10);
  // Empty text counts like absent text: no lines, yet the height does not drop below 10.
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("", 100, font), 0);
  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString("", 100, font), 10);
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("短", 100, font), 1);
  // A short text in a small font is still 10 points high.
  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString("a", 100, kit::Font::system(5)), 10);
  // Ten Chinese characters of 10 points each: two lines at 60 points.
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("一二三四五六七八九十", 60, 10), 2);
  // Six characters fit in 60 points, so ten take two lines of 12. With a line gap of 5 the height
  // becomes 24 + 5 = 29.
  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString("一二三四五六七八九十", 60, 10), 24);
  EXPECT_EQ(TWLCommon::getLabelHeightByString("一二三四五六七八九十", 60, font, 5), 29);
  EXPECT_EQ(TWLCommon::stringChange("说明").lineSpacing, 3);
  EXPECT_EQ(TWLCommon::imageWithColor(kit::Color::rgb(255, 0, 0)).pixel(0, 0), (kit::Pixel{255, 0, 0, 255}));
}

TEST(TWLCommonTest, ScreensAndTheStepIndicator) {
  kit::Runtime runtime;
  {
    kit::UiContext ui(kit::ScreenProfile::phone480("6.1"));
    EXPECT_TRUE(TWLCommon::screenIsIphone4());
    EXPECT_FALSE(TWLCommon::OSVersionIsAtLeastIOS7());
    // On version 6.1 the indicator starts at 44; on the profile used further down it starts at 64.
    EXPECT_EQ(TWLCommon::initWith("process2", 2)->frame(), (kit::Rect{0, 44, 320, 93}));
  }
  kit::UiContext ui(kit::ScreenProfile::phone568());
  EXPECT_FALSE(TWLCommon::screenIsIphone4());
  EXPECT_TRUE(TWLCommon::OSVersionIsAtLeastIOS7());

  auto colours = [](int step) {
    auto view = TWLCommon::initWith("process1", step);
    std::vector<bool> black;
    // The picture fails the cast to Label and is skipped, so entry 0 belongs to step 1.
    for (auto& v : view->subviews()[0]->subviews())
      if (auto label = std::dynamic_pointer_cast<kit::Label>(v)) black.push_back(label->textColor() == kit::Color::black());
    return black;
  };
  EXPECT_EQ(colours(1), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(colours(3), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(colours(0), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(colours(4), (std::vector<bool>{false, false, false}));
  auto view = TWLCommon::initWith("process3", 3);
  EXPECT_EQ(view->frame(), (kit::Rect{0, 64, 320, 93}));
  auto picture = std::dynamic_pointer_cast<kit::ImageView>(view->subviews()[0]->subviews()[0]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->imageName(), "process3");
}

}  // namespace
}  // namespace tarnwel
