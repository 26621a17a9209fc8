// Border views, view utilities and the colour and tab buttons, on a phone screen of
// scale 2.
#include "kit/ui/ImageView.h"
#include "stock/views/JQBorderView.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQTabButton.h"
#include "stock/views/JQViewUtils.h"

#include "../support/Recording.h"
#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>


namespace stock {
namespace {

using namespace std::chrono_literals;

// Checks painting by recording a view's draw commands and comparing the filled rectangles with
// their colours, and checks placement by reading frames. Border widths go in as pixels and come
// out as points, so at scale 2 each expected width is half the number set. Every test builds its
// own views and shares only the fixture and the filledRects helper. Where a position comes from a
// layout pass, the test runs layoutIfNeeded before it reads the frame.
class BordersAndButtonsTest : public testing::StockUiTest {};

// Keeps paint order, which the index checks below rely on. The colour is taken from the drawing
// state recorded with the command; commands other than FillRect are skipped.
std::vector<std::pair<kit::Rect, kit::Color>> filledRects(const kit::RecordingCanvas& canvas) {
  std::vector<std::pair<kit::Rect, kit::Color>> out;
  for (const auto& c : canvas.commands())
    if (auto* f = c.as<kit::draw::FillRect>()) out.push_back({f->rect, c.state.fillColor});
  return out;
}

TEST_F(BordersAndButtonsTest, BordersAreInPixels) {
  const kit::Color grey = kit::Color::white(0.867), red{1, 0, 0, 1};
  auto view = std::make_shared<JQBorderView>(kit::Rect{0, 0, 100, 40});
  view->setBorderWidth(1);
  view->setCornerRadius(4);
  // The qualified call reads the width kit::View holds, in points: 1 pixel / 2 = 0.5.
  EXPECT_EQ(view->kit::View::borderWidth(), 0.5);
  EXPECT_TRUE(view->clipsToBounds());

  // Each painted edge lies inside the view, half a pixel and its interval in.
  auto stronger = JQStrongerBorderView::make({0, 0, 100, 40});
  stronger->setLeftBorderColor(grey);
  stronger->setLeftBorderWidth(1);
  stronger->setTopBorderWidth(2);  // no colour: nothing
  stronger->setRightBorderColor(red);  // width 0: nothing
  stronger->setBottomBorderColor(red);
  stronger->setBottomBorderWidth(2);
  stronger->setBottomInterval(3);
  auto painted = filledRects(testing::record(*stronger));
  // An edge needs both a colour and a width, so of the four only left and bottom paint, in that
  // order. ASSERT ends the test here on a mismatch, before painted is indexed.
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0].first, (kit::Rect{0.25, 0, 0.5, 40}));
  EXPECT_EQ(painted[0].second, grey);
  // 2 pixels are 1 point high, and the interval of 3 counts as points, unhalved: 40 - 1 - 3 - 0.25
  // = 35.75.
  EXPECT_EQ(painted[1].first, (kit::Rect{0, 40 - 1 - 3 - 0.25, 100, 1}));

  // Utilities: an image of the colour at the screen's scale; a view pinned to its superview.
  kit::Image image = JQViewUtils::imageWithColor(red, {2, 2});
  // 2 points at scale 2 make 4 pixels, so (3, 3) below is the far corner.
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(image.pixel(3, 3), kit::Pixel::from(red));
  auto super = kit::View::make({0, 0, 200, 100});
  auto pinned = kit::View::make({5, 5, 1, 1});
  JQViewUtils::installView(pinned, *super);
  // Resizing after the install shows that the pinned view keeps following its superview, not just
  // that it was sized once.
  super->setFrame({0, 0, 300, 150});
  EXPECT_EQ(pinned->frame(), (kit::Rect{0, 0, 300, 150}));
  JQViewUtils::clearSubviewsInSuperView(*super);
  EXPECT_TRUE(super->subviews().empty());
}

TEST_F(BordersAndButtonsTest, ColourButtonEdgesFollowTheSelectedStateAlone) {
  const kit::Color blue{0, 0, 1, 1}, red{1, 0, 0, 1};
  auto button = JQColorButton::make({0, 0, 80, 30});
  button->setBottomBorderColorNormal(blue);
  button->setBottomBorderWidthNormal(2);
  button->setTopBorderColorSelected(red);
  button->setTopBorderWidthSelected(4);
  button->setLeftBorderColorSelected(red);  // no width: nothing

  struct Case {
    bool selected, highlighted, enabled;
    kit::Rect rect;
    kit::Color color;
  };
  // The selected edges show only while the button is selected, enabled and not highlighted; any
  // other row falls back to the normal ones. 2 pixels give 1 point at y = 30 - 1 = 29, and 4
  // pixels give 2 points at the top.
  const Case cases[] = {{false, false, true, {0, 29, 80, 1}, blue},
                        {true, false, true, {0, 0, 80, 2}, red},
                        {true, true, true, {0, 29, 80, 1}, blue},
                        {true, false, false, {0, 29, 80, 1}, blue}};
  for (const Case& c : cases) {
    // One button runs through all rows, so each row sets all three flags and no state leaks from
    // the row before.
    button->setSelected(c.selected);
    button->setHighlighted(c.highlighted);
    button->setEnabled(c.enabled);
    auto painted = filledRects(testing::record(*button));
    ASSERT_EQ(painted.size(), 1u) << c.selected << c.highlighted << c.enabled;
    EXPECT_EQ(painted[0].first, c.rect);
    EXPECT_EQ(painted[0].second, c.color);
  }

  button->setBackgroundColorSelected(red);
  auto background = button->backgroundImage(kit::ControlState::Selected);
  ASSERT_TRUE(background.image);
  EXPECT_EQ(background.image->width(), 4);
  EXPECT_TRUE(button->backgroundImage(kit::ControlState::Highlighted).empty());
  button->setFrameBorderWidth(2);
  EXPECT_EQ(button->kit::View::borderWidth(), 1);
}

TEST_F(BordersAndButtonsTest, TabButtonDot) {
  auto button = JQTabButton::make({0, 0, 80, 49});
  button->setTitle("结算");
  button->setImage("tab_settlement");
  EXPECT_FALSE(button->circle());
  button->setNotifing(true);
  // The dot does not exist until the first notification; switching it off later hides it and keeps
  // the object.
  ASSERT_TRUE(button->circle());
  EXPECT_FALSE(button->circle()->isHidden());
  EXPECT_EQ(button->circle()->frame().size, (kit::Size{9, 9}));
  EXPECT_EQ(button->circle()->backgroundColor(), (kit::Color{0.871, 0.176, 0.173, 1}));
  button->layoutIfNeeded();
  kit::Rect image = button->imageView()->frame();
  // With a size of 9 the dot reaches 4.5 from its centre, so it sticks out 0.5 past the picture's
  // top and right edges.
  EXPECT_EQ(button->circle()->center(), (kit::Point{image.maxX() - 4, image.minY() + 4}));
  button->setNotifing(false);
  EXPECT_TRUE(button->circle()->isHidden());
  EXPECT_EQ(button->subviews().back(), button->circle()) << "one dot, made once";

  // With a picture of 24 x 24 points the image view is the picture, centred above the
  // title, and the dot overlaps the picture's own top-right corner.
  button->setImage(kit::Image(48, 48, 2));
  button->setNotifing(true);
  button->layoutIfNeeded();
  button->layoutIfNeeded();  // the insets the first pass set for the new picture take effect
  image = button->imageView()->frame();
  // 48 pixels at the image's scale of 2 are 24 points.
  EXPECT_EQ(image.size, (kit::Size{24, 24}));
  EXPECT_DOUBLE_EQ(image.midX(), 40);
  EXPECT_DOUBLE_EQ(button->titleLabel()->frame().midX(), 40);
  EXPECT_EQ(button->circle()->center(), (kit::Point{image.maxX() - 4, image.minY() + 4}));
}

}  // namespace
}  // namespace stock
