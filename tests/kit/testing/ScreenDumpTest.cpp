/*
 * Checks the two ways a driver shows a screen, as text and as a picture, against one sample screen
 * whose frames and words the expectations repeat. The text tests type into the field, read the
 * dump, then act on the listed entries by position and look at the screen's own state for the
 * effect. The picture tests render at two pixels a point and compare chosen pixels with the
 * colours set. The last test uses the bare fixture instead of the sample screen, to place a view
 * that draws itself and look at what surrounds it.
 */
#include "../ui/UiFixture.h"

#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Ui.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace kit::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Shared by the screen and the screenshot test, so the bar's colour can change here without
// breaking the pixel checks.
constexpr Color kBarColor = Color::rgb(229, 65, 45);

// A small screen of the kinds people meet: a coloured bar with a title, a Chinese
// label, a phone-number field, a button, a picture the bundle does not have, a switch
// and a segmented control, and a label hidden for now.
class SampleScreen final : public Screen {
public:
  // Null until viewDidLoad runs, as is the field below; the tests dereference the field at once,
  // so they rely on setRootScreen having loaded the view.
  std::shared_ptr<Button> next;
  std::shared_ptr<TextField> phone;
  int taps = 0;

protected:
  // The order and frames here are fixed by the tests: the field, button, switch and two segments
  // are expected as actions 1 to 5, so a new control placed among them shifts the numbers after
  // it.
  void viewDidLoad() override {
    setTitle("账户充值");
    auto v = view();
    v->setBackgroundColor(Color::rgb(240, 240, 240));
    auto bar = View::make({0, 0, 320, 64});
    bar->setBackgroundColor(kBarColor);
    v->addSubview(bar);
    auto title = Label::make({0, 20, 320, 44}, "账户充值");
    title->setFont(Font::boldSystem(18));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    auto hello = Label::make({20, 84, 280, 24}, "欢迎使用，请输入手机号码");
    hello->setFont(Font::system(15));
    hello->setTextColor(Color::rgb(51, 51, 51));
    v->addSubview(hello);
    phone = TextField::make({20, 120, 280, 40});
    phone->setBorderStyle(BorderStyle::RoundedRect);
    phone->setPlaceholder("请输入手机号");
    phone->setKeyboardKind(KeyboardKind::NumberPad);
    v->addSubview(phone);
    next = Button::withTitle("下一步", {20, 180, 280, 44});
    next->setBackgroundColor(Color::rgb(0, 122, 255));
    next->setCornerRadius(5);
    next->titleLabel()->setFont(Font::boldSystem(17));
    // Captures a plain pointer: the screen holds the button through next, so a shared pointer to
    // the screen kept here would form a cycle and neither would be freed.
    next->onTap = [this](Button&) { ++taps; };
    v->addSubview(next);
    auto logo = ImageView::make({20, 244, 80, 80}, "bank_logo_icbc");
    v->addSubview(logo);
    // Nothing ties this label to the switch but its place, on the same row and ending 9 points
    // left of it (120 + 120 = 240 against 249); the test expects the switch to be listed under
    // these words.
    auto remember = Label::make({120, 264, 120, 31}, "记住手机号");
    v->addSubview(remember);
    auto toggle = Switch::make({249, 264, 51, 31});
    toggle->setOn(true);
    v->addSubview(toggle);
    auto period = SegmentedControl::make({"本月", "上月"}, {20, 344, 280, 30});
    period->setSelectedIndex(0);
    v->addSubview(period);
    auto secret = Label::make({20, 400, 280, 20}, "不该看见");
    secret->setHidden(true);
    v->addSubview(secret);
  }
};

class ScreenDumpTest : public UiTest {
protected:
  // The screen's initializer below runs before this body, so the window is given a finished
  // object.
  ScreenDumpTest() { window->setRootScreen(screen); }
  std::shared_ptr<SampleScreen> screen = std::make_shared<SampleScreen>();
  Driver driver;
};

TEST_F(ScreenDumpTest, TextDumpShowsVisibleViewsAndNumbersWhatCanBeDone) {
  // Typing comes before the dump because it is what makes the field show as focused and holding
  // "138".
  driver.type(*screen->phone, "138");
  std::string dump = driver.dumpText();
  std::istringstream lines(dump);
  std::vector<std::string> all;
  for (std::string l; std::getline(lines, l);) all.push_back(l);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0], "Top screen: SampleScreen \"账户充值\"");
  EXPECT_EQ(all[1], "Window (0,0 320x568)");
  EXPECT_EQ(all[2], "  View (0,0 320x568) screen=SampleScreen \"账户充值\"");
  EXPECT_THAT(dump, HasSubstr("\n      Label (0,20 320x44) \"账户充值\"\n"));
  EXPECT_THAT(dump, HasSubstr("\n    TextField (20,120 280x40) \"138\" focused [1]\n"));
  EXPECT_THAT(dump, HasSubstr("\n    Button (20,180 280x44) \"下一步\" [2]\n"));
  EXPECT_THAT(dump, HasSubstr("\n    ImageView (20,244 80x80) image \"bank_logo_icbc\"\n"));
  // A segmented control takes one number for each segment, hence two on a single line.
  EXPECT_THAT(dump, HasSubstr("\n    SegmentedControl (20,344 280x30) \"本月|上月\" segment 0 [4,5]\n"));
  EXPECT_THAT(dump, Not(HasSubstr("不该看见")));
  EXPECT_THAT(dump, HasSubstr("\nActions:\n"
                              "  [1] field \"请输入手机号\" holds \"138\" (type)\n"
                              "  [2] button \"下一步\" (tap)\n"
                              "  [3] switch \"记住手机号\" on (tap)\n"
                              "  [4] segment \"本月\" selected (tap)\n"
                              "  [5] segment \"上月\" (tap)\n"));

  // The same list as data, and acting on an entry by its number.
  auto actions = driver.actionables();
  // Stops the test before the indexing below can run past the end. Positions count from 0 and the
  // dump's numbers from 1, so actions[4] is entry [5], the second segment, whose selected index is
  // 1.
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[1].kind, Actionable::Kind::Button);
  EXPECT_EQ(actions[1].label, "下一步");
  EXPECT_TRUE(driver.perform(actions[1]));
  EXPECT_EQ(screen->taps, 1);
  EXPECT_TRUE(driver.perform(actions[4]));
  EXPECT_EQ(driver.find<SegmentedControl>()->selectedIndex(), 1);
  // Typing adds to what the field holds: "138" and "0013" give "1380013".
  EXPECT_TRUE(driver.perform(actions[0], "0013"));
  EXPECT_EQ(screen->phone->text(), "1380013");

  // Behind an alert only its buttons can be reached.
  auto alert = Alert::make("提示", "手机号格式不正确");
  alert->addButton("确定");
  alert->show();
  // The list must be asked for again, since the one held was made before the alert was shown.
  actions = driver.actionables();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, Actionable::Kind::AlertButton);
  EXPECT_EQ(actions[0].label, "确定");
}

TEST_F(ScreenDumpTest, ScreenshotIsAPhoneScreenWithTheBarWhereItIs) {
  Image shot = driver.screenshot();
  ASSERT_EQ(shot.width(), 640);
  ASSERT_EQ(shot.height(), 1136);
  // A valid PNG that decodes to the same pixels.
  Bytes png = encodePng(shot);
  auto back = decodePng(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixel(320, 600), shot.pixel(320, 600));

  const Pixel background = Pixel::from(Color::rgb(240, 240, 240));
  const Pixel bar = Pixel::from(kBarColor);
  // Pixels are twice the points. The bar ends at point 64, or pixel 128, so row 120 is still bar
  // and row 140 already background.
  EXPECT_EQ(shot.pixel(10, 10), bar);
  EXPECT_EQ(shot.pixel(630, 120), bar);
  EXPECT_EQ(shot.pixel(10, 140), background);
  // Point (40,195): inside the button's left end, clear of its rounded corners and its centred
  // title.
  EXPECT_EQ(shot.pixel(80, 390), Pixel::from(Color::rgb(0, 122, 255))) << "the button's colour";
  // The area scanned is points 20 to 300 across and 80 to 110 down. The bar ends above it and the
  // field starts below it at 120, so only the label can add to the count.
  int differing = 0;
  for (int y = 160; y < 220; ++y)  // the Chinese label: ink that is not the background
    for (int x = 40; x < 600; ++x) differing += shot.pixel(x, y) != background;
  EXPECT_GT(differing, 500);
  EXPECT_NE(shot.pixel(120, 560), background) << "the missing picture's grey box";

  std::string path = std::string(TARNWEL_BUILD_DIR) + "/sample-screen.png";
  EXPECT_TRUE(driver.saveScreenshot(path));
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. A file that cannot be opened gives no bytes, and the decoding below then fails.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(decodePng(bytes));
}

// A view that draws itself: a green disc meant to spill past its bounds (the picture keeps
// it inside), leaving the canvas translated and red to show the state goes back after it.
class SdDiscView final : public View {
public:
  using View::View;
  int draws = 0;
  void drawContent(Canvas& canvas) override {
    ++draws;
    const Rect b = bounds();
    canvas.setFillColor(Color::rgb(0, 160, 0));
    // With bounds of 100 x 60 the shape runs from -20 to 120 across and 10 to 50 down. It would
    // therefore cover the test's points at x = -10 and x = 110 if the drawing were not clipped,
    // while y = 4 stays plain background.
    canvas.addRoundedRect(b.insetBy(-20, 10), b.height() / 2);
    canvas.fillPath();
    canvas.translate(500, 500);
    canvas.setFillColor(Color::rgb(255, 0, 0));
  }
};

TEST_F(UiTest, ViewsThatDrawThemselvesShowTheirDrawingInTheScreenshot) {
  content->setBackgroundColor(Color::white());
  auto disc = std::make_shared<SdDiscView>(Rect{40, 100, 100, 60});
  disc->setBackgroundColor(Color::rgb(0, 0, 200));
  content->addSubview(disc);
  auto badge = View::make({40, 0, 20, 20});  // in front of the drawing
  badge->setBackgroundColor(Color::rgb(250, 200, 0));
  disc->addSubview(badge);
  auto after = View::make({200, 100, 40, 40});  // drawn after it, where it was drawn
  after->setBackgroundColor(Color::rgb(90, 90, 90));
  content->addSubview(after);

  const Image shot = renderWindow(*window, 2);
  // Has to be checked before the drawView call at the end, which draws the disc a second time.
  EXPECT_EQ(disc->draws, 1);
  const Pixel green = Pixel::from(Color::rgb(0, 160, 0));
  // Points in the drawing view's coordinates.
  const struct {
    double x, y;
    Pixel expected;
    const char* what;
  } cases[] = {
      {50, 30, green, "the drawing, over the view's background"},
      {2, 30, green, "the drawing up to the view's edge"},
      {90, 4, Pixel::from(Color::rgb(0, 0, 200)), "the background where the drawing is not"},
      {-10, 30, Pixel::from(Color::white()), "nothing of the drawing outside the view"},
      {110, 30, Pixel::from(Color::white()), "nothing of the drawing past the right edge"},
      {50, 12, Pixel::from(Color::rgb(250, 200, 0)), "the subview in front of the drawing"},
      {180, 20, Pixel::from(Color::rgb(90, 90, 90)), "the next view drawn as before"},
  };
  // Each point goes from the disc's coordinates to the window's, then doubles for the scale of 2.
  // The last case, (180,20), lands at (220,120) in the content, inside the grey view; had the
  // disc's shift by 500 stayed in force, that view would be drawn elsewhere.
  for (const auto& c : cases) {
    const Point at = disc->convertTo(Point{c.x, c.y}, nullptr);
    EXPECT_EQ(shot.pixel(static_cast<int>(at.x * 2), static_cast<int>(at.y * 2)), c.expected) << c.what;
  }

  // The same hook serves any canvas the views are drawn through.
  RecordingCanvas recorded;
  drawView(*disc, recorded);
  EXPECT_EQ(recorded.all<draw::FillPath>().size(), 1u);
}

}  // namespace
}  // namespace kit::testing
