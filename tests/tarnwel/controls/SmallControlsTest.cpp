/*
 * Runs the small controls and the drawing helpers inside a simulated screen and checks their
 * frames, colours, text and timing. A ControlsWorld stands in for the device, so it is set up
 * before a control is made: sizes and version checks come out differently from one screen profile
 * to the next. Controls that are tapped or edited are first added to the world's window, and
 * animations move on only as the test advances the world's clock. Expected numbers are worked out
 * from character widths, line heights and screen widths.
 */
#include "ControlsTestSupport.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLNoMenuTextField.h"
#include "tarnwel/controls/UIPlaceHolderTextView.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

// Reads the colour out of a one-by-one picture. The null case is checked a second time because
// EXPECT_NE records the failure and carries on; ASSERT_NE cannot be used in a function that
// returns a value. A missing picture therefore yields a default pixel instead of a null
// dereference.
kit::Pixel onlyPixel(const kit::ImageRef& ref) {
  const kit::Image* picture = pictureOf(ref);
  EXPECT_NE(picture, nullptr);
  if (!picture) return {};
  EXPECT_EQ(picture->width(), 1);
  EXPECT_EQ(picture->height(), 1);
  return picture->pixel(0, 0);
}

TEST(CompletionButtonsTest, SizeThemselvesAndColourTheirStates) {
  struct Case {
    kit::ScreenProfile profile;
    bool red;
    kit::Rect frame;
    kit::Pixel normal, highlighted;
  };
  // The frame handed to make, {5, 5, 10, 10}, leaves no trace in the results. The plain button is
  // 291 wide and centred: (320 - 291) / 2 = 14.5 on the narrow screen and (375 - 291) / 2 = 42 on
  // the wider one. The red button starts at 0 and takes the full screen width.
  const Case cases[] = {
      {kit::ScreenProfile::phone568(), false, {14.5, 0, 291, 43}, {144, 100, 207, 255}, {131, 88, 193, 255}},
      {kit::ScreenProfile::phone667(), false, {42, 0, 291, 43}, {144, 100, 207, 255}, {131, 88, 193, 255}},
      {kit::ScreenProfile::phone568(), true, {0, 0, 320, 49.5}, {233, 82, 64, 255}, {214, 66, 48, 255}},
      {kit::ScreenProfile::phone736(), true, {0, 0, 414, 49.5}, {233, 82, 64, 255}, {214, 66, 48, 255}},
  };
  for (const Case& c : cases) {
    // A new world for each case, made before the button, because the button takes its width or
    // position from the screen in force when it is made.
    ControlsWorld world(c.profile);
    std::shared_ptr<kit::Button> button;
    if (c.red)
      button = TWLRedCompletionButton::make({5, 5, 10, 10});
    else
      button = TWLCompletionButton::make({5, 5, 10, 10});
    EXPECT_EQ(button->frame(), c.frame);
    EXPECT_EQ(button->titleLabel()->font(), kit::Font::named("ArialMT", 19));
    EXPECT_EQ(button->cornerRadius(), 2);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(onlyPixel(button->backgroundImage(kit::ControlState::Normal)), c.normal);
    EXPECT_EQ(onlyPixel(button->backgroundImage(kit::ControlState::Highlighted)), c.highlighted);
  }
}

// Typing and pasting are separate paths: typed text is accepted while a paste is turned down and
// reports false. The final text "ab" shows that the refused paste neither added to the text nor
// replaced it.
TEST(NoMenuTextFieldTest, OffersNoActionAndTakesNoPaste) {
  ControlsWorld world;
  auto field = TWLNoMenuTextField::make({0, 0, 100, 30});
  world.window().addSubview(field);
  for (auto action : {TWLEditAction::Cut, TWLEditAction::Copy, TWLEditAction::Paste, TWLEditAction::SelectAll})
    EXPECT_FALSE(field->canPerformAction(action));
  EXPECT_TRUE(field->type("ab"));
  EXPECT_FALSE(field->paste("cd"));
  EXPECT_EQ(field->text(), "ab");
}

class PlaceHolderTextViewTest : public ::testing::Test {
protected:
  // The body runs after both members below are built, so the window and the view exist by now. The
  // world is declared ahead of the view for the same reason: members are built in declaration
  // order and destroyed in reverse, so the view goes first.
  PlaceHolderTextViewTest() { world.window().addSubview(view); }
  // Finds the label by its tag in the view tree, independently of placeHolderLabel(), so a test
  // can tell whether the label was really added. Gives null while there is none.
  std::shared_ptr<kit::View> placeHolder() { return view->viewWithTag(UIPlaceHolderTextView::kPlaceHolderTag); }

  ControlsWorld world;
  std::shared_ptr<UIPlaceHolderTextView> view = UIPlaceHolderTextView::make({0, 100, 300, 80});
};

TEST_F(PlaceHolderTextViewTest, ShowsThePlaceholderWhileTheTextIsEmpty) {
  view->setFont(kit::Font::system(15));
  view->setPlaceholder("请输入详细地址");
  // The label is read after a layout pass, and its frame and its place at the front of the subview
  // list are checked as that pass leaves them.
  view->layoutIfNeeded();
  auto label = view->placeHolderLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(placeHolder(), label);
  EXPECT_EQ(label->text(), "请输入详细地址");
  EXPECT_EQ(label->font(), kit::Font::system(15));
  EXPECT_EQ(label->textColor(), kit::Color::white(2.0 / 3));
  EXPECT_EQ(label->frame().origin, (kit::Point{8, 8}));
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(view->subviews().front(), label);
  EXPECT_EQ(label->alpha(), 1);

  // The label is hidden through its alpha and stays in place, so the pointer taken above can be
  // used again after the text is emptied. One deleteBackward removes the whole character, though
  // it is three bytes in UTF-8; otherwise the text would not be empty and the alpha would stay 0.
  view->type("北");
  EXPECT_EQ(label->alpha(), 0);
  view->deleteBackward();
  EXPECT_EQ(label->alpha(), 1);
}

TEST_F(PlaceHolderTextViewTest, TextSetFromCodeHidesThePlaceholder) {
  view->setPlaceholder("备注");
  view->layoutIfNeeded();
  // No layout pass follows either setText, so the alpha has to change with the call itself, as it
  // does for typed text.
  view->setText("已有地址");
  EXPECT_EQ(placeHolder()->alpha(), 0);
  view->setText("");
  EXPECT_EQ(placeHolder()->alpha(), 1);
}

TEST_F(PlaceHolderTextViewTest, WithoutPlaceholderNoLabelShows) {
  view->layoutIfNeeded();
  // Emptying the text and laying out again are two moments at which a label could appear. Without
  // a placeholder neither may create one, whether it is looked for by accessor or by tag.
  view->type("a");
  view->deleteBackward();
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_FALSE(view->placeHolderLabel());
  EXPECT_FALSE(placeHolder());
}

TEST(TWLCommonTest, MeasuresLabels) {
  ControlsWorld world;
  const kit::Font font = kit::Font::system(14);  // one line is 16.8 high
  // One character is 14 points wide and fits easily in 200. Text that is absent counts as no
  // lines, not as one empty line.
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("短", 200, font), 1);
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString(std::nullopt, 200, font), 0);
  // Fourteen characters of 14 points each in a 100-point label: seven per line.
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("一二三四五六七八九十一二三四", 100, font), 2);
  // One character more than above: 15 x 14 = 210 points no longer fit in two lines of 98, so a
  // third begins. The size is passed as a bare number here, which must measure the same as the
  // font.
  EXPECT_EQ(TWLCommon::getLabelNumberlinesByString("一二三四五六七八九十一二三四五", 100, 14.0), 3);

  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString(std::nullopt, 200, font), 10);
  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString("a", 200, 5.0), 10);  // a line of 6: never below 10
  // Eight characters need 112 points, so they wrap once in a width of 100. Without a line gap the
  // height is left unrounded at 33.6.
  EXPECT_DOUBLE_EQ(TWLCommon::getLabelHeightByString("一二三四五六七八", 100, font), 2 * 16.8);
  // ceil(33.6) + one gap of 4
  EXPECT_EQ(TWLCommon::getLabelHeightByString("一二三四五六七八", 100, font, 4), 38);
}

TEST(TWLCommonTest, TellsScreensApart) {
  {
    // The inner scope ends this world before the next one is built, so the second group of checks
    // sees only the later profile.
    ControlsWorld world(kit::ScreenProfile::phone480("6.1"));
    EXPECT_TRUE(TWLCommon::screenIsIphone4());
    EXPECT_FALSE(TWLCommon::OSVersionIsAtLeastIOS7());
  }
  ControlsWorld world(kit::ScreenProfile::phone568("7.0"));
  EXPECT_FALSE(TWLCommon::screenIsIphone4());
  EXPECT_TRUE(TWLCommon::OSVersionIsAtLeastIOS7());
  EXPECT_EQ(TWLCommon::stringChange("行").lineSpacing, 3);
}

TEST(TWLCommonTest, StepIndicatorBlackensOnlyTheCurrentStep) {
  ControlsWorld world;
  // Steps 0 and 4 lie outside the three labels on purpose: they must leave every label grey and
  // must not fail.
  for (int step = 0; step <= 4; ++step) {
    SCOPED_TRACE(step);
    auto view = TWLCommon::initWith("process2", step);
    EXPECT_EQ(view->frame(), (kit::Rect{0, 64, 320, 93}));
    auto container = view->subviews().at(0);
    EXPECT_EQ(container->frame(), (kit::Rect{0, 25, 320, 70}));
    auto picture = std::dynamic_pointer_cast<kit::ImageView>(container->subviews().at(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->imageName(), "process2");
    const char* texts[] = {"刷卡验证", "上传信用卡正面照", "支付会员费"};
    const double xs[] = {32, 98, 218};
    for (int i = 0; i < 3; ++i) {
      // The picture is the container's first subview and the labels follow it, so label i sits at
      // i + 1. That is also its step number, which is why the same sum decides the black colour
      // below.
      auto label = std::dynamic_pointer_cast<kit::Label>(container->subviews().at(i + 1));
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text(), texts[i]);
      EXPECT_EQ(label->frame().x(), xs[i]);
      EXPECT_EQ(label->textColor(), step == i + 1 ? kit::Color::black() : kit::Color::white(0.5));
    }
  }
}

TEST(TWLCommonTest, PopUpButtonsShareOneActionToldApartByTag) {
  ControlsWorld world;
  // Declared before the popup because the popup's action holds a reference to it.
  std::vector<int> tags;
  auto popup = TWLCommon::create({10, 100, 300, 200}, "确定删除吗?", "", "取消", "确定",
                                 [&](kit::Button& b) { tags.push_back(b.tag()); });
  world.window().addSubview(popup);
  // The opening animation takes 3 x 0.07 = 0.21 s; a quarter second lets it finish, so the taps
  // meet the buttons at full size.
  world.advance(0.25);
  std::vector<std::shared_ptr<kit::Button>> buttons;
  for (auto& v : popup->subviews())
    if (auto b = std::dynamic_pointer_cast<kit::Button>(v)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 2u);
  // The buttons are centred at a quarter and three quarters of the 300-point width, 20 points
  // above the bottom edge of 200.
  EXPECT_EQ(buttons[0]->center(), (kit::Point{75, 180}));
  EXPECT_EQ(buttons[1]->center(), (kit::Point{225, 180}));
  // The right button is tapped first, so the result {1, 0} proves that the tag belongs to the
  // button and does not simply follow the order of the taps.
  EXPECT_TRUE(world.window().tap(*buttons[1]));
  EXPECT_TRUE(world.window().tap(*buttons[0]));
  EXPECT_EQ(tags, (std::vector<int>{1, 0}));
}

TEST(TWLCommonTest, PopUpGrowsOvershootsAndSettles) {
  ControlsWorld world;
  auto popup = TWLCommon::create({10, 100, 300, 200}, "确定删除吗?", "", "取消", "确定", [](kit::Button&) {});
  world.window().addSubview(popup);
  // The first value is read before any time passes: the popup starts at a tenth of its size. Each
  // 0.07 s step then ends exactly on its target, which is why the doubles can be compared for
  // equality.
  std::vector<double> scales{popup->transform().a};
  for (int i = 0; i < 3; ++i) {
    world.advance(0.07);
    scales.push_back(popup->transform().a);
  }
  EXPECT_EQ(scales, (std::vector<double>{0.1, 1.2, 0.9, 1.0}));
  EXPECT_EQ(popup->transform(), kit::Transform::identity());
}

TEST(ImageHelpersTest, TintKeepsAlphaAndTakesTheColour) {
  ControlsWorld world;
  kit::Image icon(2, 1, 2);
  icon.setPixel(0, 0, {10, 20, 30, 255});
  // Half-transparent pixel: after tinting, its red must still be 255 beside alpha 128, so the
  // colour is not multiplied by the alpha.
  icon.setPixel(1, 0, {200, 100, 50, 128});
  kit::Image tinted = imageWithColor(icon, kit::Color::rgb(255, 0, 0));
  EXPECT_EQ(tinted.scale(), 2);
  EXPECT_EQ(tinted.pixel(0, 0), (kit::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(tinted.pixel(1, 0), (kit::Pixel{255, 0, 0, 128}));
}

TEST(ImageHelpersTest, SegmentPictureAndImageButtonAreSizedToImageAndText) {
  ControlsWorld world;
  kit::Image icon = kit::Image::solid({20, 10}, kit::Color::black(), 2);
  // Two characters of 14 points: 28 wide, 16.8 high.
  kit::Image segment = imageFromImage(icon, "全部", kit::Color::white());
  EXPECT_EQ(segment.scale(), 2);
  // Icon 20, text 28 and a gap of 5 make 53 points, or 106 pixels at scale 2. The height comes
  // from the text, the taller of the two, with 16.8 cut down to 16 whole points.
  EXPECT_EQ(segment.width(), (20 + 28 + 5) * 2);
  EXPECT_EQ(segment.height(), 16 * 2);
  EXPECT_EQ(segment.pixel(2, 16).alpha, 255);  // the icon, vertically centred

  auto button = buttonWithImage(toImageRef(icon), "充值");  // 32 x 19.2 in ArialMT 16
  // The width is the 32 points of text, the 20 of the icon and 35 of spacing, 87 in total. The
  // text line of 19.2 is taller than the icon's 10 and sets the height.
  EXPECT_EQ(button->frame(), (kit::Rect{0, 0, 32 + 20 + 35, 19.2}));
  EXPECT_EQ(button->title(), "充值");
  EXPECT_EQ(button->titleInsets().left, 10);
  EXPECT_EQ(button->currentTitleColor(), kit::Color::white(1.0 / 3));
  EXPECT_EQ(button->titleLabel()->font(), kit::Font::named("ArialMT", 16));
}

}  // namespace
}  // namespace tarnwel
