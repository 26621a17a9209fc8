// What the screen picture draws of what the screens ask: pictures it could not draw are
// named, clipping views clip their pictures, a view's own drawing fades with it and its
// parents, a disabled button looks disabled, a tinted picture is drawn in its tint, text
// is drawn in the colour set whatever lies under it, a label keeps to its frame, a
// table's section index is drawn, a row's separator and accessory show over an opaque
// label, picker rows fit their rows or are the screen's own row views, page dots take the
// size and spacing set, an icon moved above its title by large insets keeps its size, a
// picture with cap insets keeps its corners, a label's shadow lies under its text, a
// styled alert draws its buttons in the colours of their styles, and a frosted view (a
// styled sheet's backdrop) blurs what lies under it.
#include "../ui/UiFixture.h"

#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenDump.h"
#include "kit/testing/ScreenWords.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

#include <map>

namespace kit::testing {
namespace {

// A square of solid red drawn by the view itself.
class SdrSquareView final : public View {
public:
  using View::View;
  void drawContent(Canvas& canvas) override {
    canvas.setFillColor(Color::rgb(255, 0, 0));
    canvas.fillRect(bounds());
  }
};

class IndexedList final : public TableDataSource {
public:
  int numberOfSections(TableView&) override { return 3; }
  int numberOfRows(TableView&, int) override { return 2; }
  std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override { return TableCell::make(); }
  std::vector<std::string> sectionIndexTitles(TableView&) override { return {"A", "B", "C"}; }
};

class LongRows final : public PickerDataSource, public PickerDelegate {
public:
  int pickerNumberOfComponents(PickerView&) override { return 1; }
  int pickerNumberOfRows(PickerView&, int) override { return 1; }
  std::string pickerTitleForRow(PickerView&, int, int) override { return "京东E卡经典卡面值一千元"; }
};

using ScreenDrawingTest = UiTest;

TEST_F(ScreenDrawingTest, NamesEveryPictureItCouldNotDraw) {
  content->addSubview(ImageView::make({10, 10, 40, 40}, "no_such_picture"));
  auto button = Button::make({10, 60, 40, 40});
  button->setBackgroundImage("no_such_face", ControlState::Normal);
  content->addSubview(button);
  content->addSubview(ImageView::make({10, 110, 40, 40}, ImageRef(Image(4, 4))));
  EXPECT_EQ(undrawnPictures(*window), (std::vector<std::string>{"no_such_face", "no_such_picture"}));
  std::vector<std::string> drawn;
  renderWindow(*window, 1, &drawn);
  EXPECT_EQ(drawn, undrawnPictures(*window));
}

TEST_F(ScreenDrawingTest, DrawsWhatTheScreensAsk) {
  content->setBackgroundColor(Color::white());
  // A round photo: its corners show what is under it.
  Image photo(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) photo.setPixel(x, y, Pixel::from(Color::rgb(0, 0, 255)));
  auto avatar = ImageView::make({10, 10, 60, 60}, ImageRef(photo));
  avatar->setCornerRadius(30);
  avatar->setClipsToBounds(true);
  content->addSubview(avatar);
  // A view drawing itself inside a half-transparent parent.
  auto veil = View::make({100, 10, 60, 60});
  veil->setAlpha(0.5);
  veil->addSubview(std::make_shared<SdrSquareView>(Rect{0, 0, 60, 60}));
  content->addSubview(veil);
  // A disabled button with no disabled look of its own.
  auto next = Button::make({10, 100, 100, 40});
  next->setBackgroundColor(Color::rgb(0, 160, 0));
  next->setEnabled(false);
  content->addSubview(next);
  // Black text on a navy bar.
  auto bar = View::make({0, 200, 320, 44});
  bar->setBackgroundColor(Color::rgb(36, 50, 70));
  content->addSubview(bar);
  auto close = Label::make({200, 200, 100, 44}, "关闭");
  close->setFont(Font::boldSystem(30));
  close->setTextColor(Color::black());
  close->setTextAlignment(TextAlignment::Center);
  content->addSubview(close);
  // The photo again, tinted white, on the navy bar.
  content->addSubview(ImageView::make({10, 202, 40, 40}, ImageRef(photo).tinted(Color::white())));

  const Image shot = renderWindow(*window, 1);
  auto at = [&](double x, double y) { return shot.pixel(static_cast<int>(x), static_cast<int>(y)); };
  EXPECT_EQ(at(40, 40), Pixel::from(Color::rgb(0, 0, 255))) << "the photo's middle";
  EXPECT_EQ(at(30, 222), Pixel::from(Color::white())) << "a tinted picture is drawn in its tint";
  EXPECT_EQ(at(12, 12), Pixel::from(Color::white())) << "the photo's corner is cut away";
  const Pixel veiled = at(130, 40);
  EXPECT_NEAR(veiled.red, 255, 2);
  EXPECT_NEAR(veiled.green, 128, 3) << "the drawing is half see-through";
  const Pixel faded = at(60, 120);
  EXPECT_GT(faded.red, 100) << "the disabled button is drawn faded over the white page";
  int light = 0, dark = 0;
  for (int y = 205; y < 240; ++y)
    for (int x = 220; x < 280; ++x) {
      light += at(x, y).red > 200;
      dark += at(x, y) == Pixel::from(Color::black());
    }
  EXPECT_EQ(light, 0) << "the bar's black text is drawn in no other colour";
  EXPECT_GT(dark, 20) << "the bar's black text is drawn black, as the screen sets it";
}

// What a label draws of its text, as the platform's label does: one line unless its number
// of lines allows more, no more lines than its height holds, the last one shown ending in
// "…" where text is left over or runs wider than the label (a number whole or not at all),
// and the screen's words read what is drawn.
TEST_F(ScreenDrawingTest, ALabelShowsWhatFitsItsFrameEndingInAnEllipsis) {
  struct Case {
    const char* what;
    Rect frame;
    std::string text;
    int lines;
    std::vector<std::string> drawn;
  };
  const std::vector<Case> cases = {
      {"a line that fits is drawn whole", {10, 100, 200, 25}, "餐饮服务-快餐小吃", 1, {"餐饮服务-快餐小吃"}},
      {"a line too wide is made smaller, then cut", {10, 100, 100, 25}, "餐饮服务-快餐小吃", 1, {"餐饮服务-快餐…"}},
      {"a one-line label shows its first line only", {10, 100, 200, 25}, "800.00\r\n可提现余额", 1, {"800.00…"}},
      {"a number is cut before, never inside", {10, 100, 70, 25}, "余额 12345.67 元", 1, {"余额 …"}},
      {"lines wrap where the label allows", {10, 100, 100, 50}, "餐饮服务-快餐小吃", 0, {"餐饮服务-快", "餐小吃"}},
      {"no more lines than it allows", {10, 100, 68, 100}, "餐饮服务快餐小吃中式餐饮", 2, {"餐饮服务", "快餐小…"}},
      {"no more lines than its height holds", {10, 100, 68, 25}, "餐饮服务快餐小吃", 0, {"餐饮服…"}},
      {"a line is held when its letters are, its leading aside", {10, 100, 68, 60}, "餐饮服务快餐小吃中式餐饮", 0,
       {"餐饮服务", "快餐小吃", "中式餐饮"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Label> label;
    buildAnew([&](View& v) {
      label = Label::make(c.frame, c.text);
      label->setNumberOfLines(c.lines);
      v.addSubview(label);
    });
    RecordingCanvas canvas;
    drawView(*window, canvas);
    std::vector<std::string> drawn;
    for (auto& t : canvas.all<draw::DrawText>()) {
      drawn.push_back(t.text);
      // Drawn in the label's own bounds.
      EXPECT_GE(t.origin.x, -1e-6) << t.text;
      EXPECT_LE(t.origin.x + TextMetrics::width(t.text, t.font), c.frame.width() + 1e-6) << t.text;
    }
    EXPECT_EQ(drawn, c.drawn);
    std::string read;
    for (auto& line : c.drawn) read += line;
    EXPECT_EQ(windowWords(*window), std::vector<std::string>{read}) << "the words read are the words drawn";
  }
}

// A field typed past its width scrolls: the end being typed and the cursor show, the start
// goes out at the left. Not being edited, it shows its start.
TEST_F(ScreenDrawingTest, AFieldTypedPastItsWidthShowsItsEnd) {
  std::shared_ptr<TextField> field;
  buildAnew([&](View& v) {
    field = TextField::make({10, 100, 80, 30});
    field->setText("12345678901234567890");
    v.addSubview(field);
  });
  auto drawn = [&] {
    RecordingCanvas canvas;
    drawView(*window, canvas);
    std::string text;
    for (auto& t : canvas.all<draw::DrawText>()) {
      text += t.text;
      EXPECT_GE(t.origin.x, -1e-6) << t.text;
      EXPECT_LE(t.origin.x + TextMetrics::width(t.text, t.font), 80 + 1e-6) << t.text;
    }
    return text;
  };
  const std::string idle = drawn();
  EXPECT_TRUE(idle.starts_with("1234")) << idle;
  ASSERT_TRUE(field->becomeFirstResponder());
  const std::string typing = drawn();
  EXPECT_TRUE(typing.ends_with("7890")) << typing;
  EXPECT_FALSE(typing.starts_with("1234")) << typing;
  EXPECT_EQ(typing.find("…"), std::string::npos) << typing;
}

// Text taller than its label is cut at the label's edges: nothing is drawn outside it.
TEST_F(ScreenDrawingTest, ALabelDrawsNothingOutsideItsFrame) {
  content->setBackgroundColor(Color::white());
  const Rect frame{40, 100, 120, 12};
  auto label = Label::make(frame, "8888888888888888");
  label->setFont(Font::boldSystem(40));
  content->addSubview(label);
  const Image shot = renderWindow(*window, 1);
  int inside = 0, outside = 0;
  for (int y = 60; y < 160; ++y)
    for (int x = 0; x < 320; ++x) {
      if (shot.pixel(x, y).red > 200) continue;
      (frame.contains({x + 0.5, y + 0.5}) ? inside : outside)++;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

// Rows whose white title label fills the whole row, as the "更多" list builds them.
class OpaqueTitleRows final : public TableDataSource {
public:
  int numberOfRows(TableView&, int) override { return 3; }
  std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath path) override {
    auto cell = TableCell::make();
    auto title = Label::make({59, 0, 261, 44}, "手机商城");
    title->setBackgroundColor(Color::white());
    cell->contentView()->addSubview(title);
    if (path.row == 0) cell->setAccessoryKind(AccessoryKind::DisclosureIndicator);
    return cell;
  }
};

TEST_F(ScreenDrawingTest, ARowSeparatorShowsOverAnOpaqueLabel) {
  auto rows = std::make_shared<OpaqueTitleRows>();
  auto table = TableView::make({0, 0, 320, 300});
  table->setDataSource(rows);
  table->setSeparatorColor(Color::rgb(0, 0, 0));
  content->addSubview(table);
  table->layoutIfNeeded();
  const Image shot = renderWindow(*window, 2);
  auto cell = table->cellForRow({0, 0});
  ASSERT_TRUE(cell);
  const Rect row = cell->convertTo(cell->bounds(), nullptr);
  // Under the label, at the row's bottom edge, the separator is drawn.
  const Pixel line = shot.pixel(2 * 200, static_cast<int>(2 * row.maxY()) - 1);
  EXPECT_LT(line.red, 200) << "the separator is hidden under the title label";
}

// The first row has a disclosure indicator, the second none: the indicator shows over the
// white title label that reaches under it, and only where the row has one.
TEST_F(ScreenDrawingTest, ARowAccessoryShowsOverAnOpaqueLabel) {
  auto rows = std::make_shared<OpaqueTitleRows>();
  auto table = TableView::make({0, 0, 320, 300});
  table->setDataSource(rows);
  table->setSeparatorStyle(SeparatorStyle::None);
  content->addSubview(table);
  table->layoutIfNeeded();
  const Image shot = renderWindow(*window, 2);
  auto darkAtRightEnd = [&](int row) {
    auto cell = table->cellForRow({0, row});
    if (!cell) return -1;
    const Rect r = cell->convertTo(cell->bounds(), nullptr);
    int dark = 0;
    for (int y = static_cast<int>(2 * (r.midY() - 8)); y < static_cast<int>(2 * (r.midY() + 8)); ++y)
      for (int x = 2 * 290; x < 2 * 310; ++x) dark += shot.pixel(x, y).red < 235;
    return dark;
  };
  EXPECT_GT(darkAtRightEnd(0), 10) << "the disclosure indicator is hidden under the title label";
  EXPECT_EQ(darkAtRightEnd(1), 0);
}

TEST_F(ScreenDrawingTest, DrawsSectionIndexesAndFitsPickerRows) {
  auto list = std::make_shared<IndexedList>();
  auto table = TableView::make({0, 0, 320, 300});
  table->setDataSource(list);
  content->addSubview(table);
  auto rows = std::make_shared<LongRows>();
  auto picker = PickerView::make({0, 320, 100, 120});
  picker->setDataSource(rows);
  picker->setDelegate(rows);
  content->addSubview(picker);
  table->layoutIfNeeded();
  RecordingCanvas canvas;
  drawView(*window, canvas);
  std::vector<std::string> index;
  std::optional<draw::DrawText> row;
  for (auto& t : canvas.all<draw::DrawText>()) {
    if (t.text == "A" || t.text == "B" || t.text == "C") index.push_back(t.text);
    if (t.text.find("京东") == 0) row = t;
  }
  EXPECT_EQ(index, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_TRUE(row);
  EXPECT_LT(row->font.size, 18) << "a long title is made smaller before it is cut";
}

// A picker's wheel turns behind its face: the rows beyond its edge are cut there, never
// drawn over what lies below it (a title menu's picker over a list).
class NineRows final : public PickerDataSource, public PickerDelegate {
public:
  int pickerNumberOfComponents(PickerView&) override { return 1; }
  int pickerNumberOfRows(PickerView&, int) override { return 9; }
  std::string pickerTitleForRow(PickerView&, int row, int) override { return "冻结/解冻" + std::to_string(row); }
};

TEST_F(ScreenDrawingTest, APickersRowsStayWithinItsFace) {
  content->setBackgroundColor(Color::white());
  auto rows = std::make_shared<NineRows>();
  auto picker = PickerView::make({0, 64, 320, 180});
  picker->setBackgroundColor(Color::white());
  picker->setDataSource(rows);
  picker->setDelegate(rows);
  content->addSubview(picker);
  window->layoutIfNeeded();
  const Image picture = renderWindow(*window, 1);
  int inked = 0;
  for (int y = 245; y < 300; ++y)
    for (int x = 0; x < 320; ++x)
      if (const Pixel p = picture.pixel(x, y); p.red < 200 || p.green < 200 || p.blue < 200) ++inked;
  EXPECT_EQ(inked, 0) << "rows drawn below the picker";
}

// Rows that bring a view of their own: a left-aligned label in a font and colour the
// screen chose.
class OwnRowViews final : public PickerDataSource, public PickerDelegate {
public:
  int pickerNumberOfComponents(PickerView&) override { return 1; }
  int pickerNumberOfRows(PickerView&, int) override { return 3; }
  std::string pickerTitleForRow(PickerView&, int, int) override { return "标题"; }
  std::shared_ptr<View> pickerViewForRow(PickerView&, int row, int, std::shared_ptr<View>) override {
    auto label = Label::make({0, 0, 100, 30}, "面值" + std::to_string(row));
    label->setFont(Font::named("ArialMT", 14));
    label->setTextColor(Color::rgb(0, 0, 255));
    label->setTextAlignment(TextAlignment::Left);
    return label;
  }
};

TEST_F(ScreenDrawingTest, PickerRowsOfTheirOwnAreDrawnAsTheScreenMadeThem) {
  auto rows = std::make_shared<OwnRowViews>();
  auto picker = PickerView::make({0, 320, 100, 120});
  picker->setDataSource(rows);
  picker->setDelegate(rows);
  picker->selectRow(1, 0);
  content->addSubview(picker);
  RecordingCanvas canvas;
  drawView(*window, canvas);
  std::optional<draw::DrawText> chosen;
  bool titles = false;
  for (auto& t : canvas.all<draw::DrawText>()) {
    if (t.text == "面值1") chosen = t;
    titles |= t.text == "标题";
  }
  ASSERT_TRUE(chosen) << "the chosen row's own view is not drawn";
  EXPECT_EQ(chosen->font.size, 14);
  EXPECT_EQ(chosen->font.name, "ArialMT");
  EXPECT_FALSE(titles) << "a row with a view of its own shows no title";
}

// Dots 5 points wide and 5 apart, as a screen may set them: three dots take 25 points.
TEST_F(ScreenDrawingTest, PageDotsTakeTheSizeAndSpacingTheScreenSets) {
  content->setBackgroundColor(Color::white());
  auto dots = PageControl::make({0, 100, 320, 12});
  dots->setNumberOfPages(3);
  dots->setPageIndicatorTintColor(Color::rgb(169, 170, 174));
  dots->setCurrentPageIndicatorTintColor(Color::rgb(76, 81, 91));
  dots->setDotDiameter(5);
  dots->setDotSpacing(5);
  content->addSubview(dots);
  const Image shot = renderWindow(*window, 2);
  // Each dot's middle is 10 points from the next, the middle one at the centre.
  const int y = 2 * 106;
  EXPECT_EQ(shot.pixel(2 * 150, y), Pixel::from(Color::rgb(76, 81, 91))) << "the current dot";
  EXPECT_EQ(shot.pixel(2 * 160, y), Pixel::from(Color::rgb(169, 170, 174)));
  EXPECT_EQ(shot.pixel(2 * 170, y), Pixel::from(Color::rgb(169, 170, 174)));
  EXPECT_EQ(shot.pixel(2 * 155, y), Pixel::from(Color::white())) << "the room between two dots";
  EXPECT_EQ(shot.pixel(2 * 174, y), Pixel::from(Color::white())) << "past the last dot";
}

// A 20 x 10 picture, blue but for its right six columns: green, with a red corner of 6 x 4
// at the bottom. With its right 6 and bottom 4 points capped, stretched over 100 x 30, the
// corner keeps its 6 x 4, the right band stretches down only, the rest both ways.
TEST_F(ScreenDrawingTest, APictureWithCapInsetsKeepsItsCornersAtTheirSize) {
  content->setBackgroundColor(Color::white());
  Image mark(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      mark.setPixel(x, y, Pixel::from(x < 14 ? Color::rgb(0, 0, 255) : y < 6 ? Color::rgb(0, 255, 0) : Color::rgb(255, 0, 0)));
  auto capped = Button::make({10, 300, 100, 30});
  capped->setBackgroundImage(ImageRef(mark).resizable({.top = 0, .left = 0, .bottom = 4, .right = 6}));
  content->addSubview(capped);
  auto whole = Button::make({10, 350, 100, 30});
  whole->setBackgroundImage(ImageRef(mark));
  content->addSubview(whole);
  const Image shot = renderWindow(*window, 1);
  auto at = [&](int x, int y) { return shot.pixel(x, y); };
  const Pixel red = Pixel::from(Color::rgb(255, 0, 0)), green = Pixel::from(Color::rgb(0, 255, 0)),
              blue = Pixel::from(Color::rgb(0, 0, 255));
  EXPECT_EQ(at(107, 328), red) << "the corner, at its own size in the bottom-right";
  EXPECT_EQ(at(98, 328), blue) << "left of the corner's 6 points: the stretched middle";
  EXPECT_EQ(at(107, 322), green) << "above the corner's 4 points: the right edge, stretched down";
  EXPECT_EQ(at(107, 303), green);
  EXPECT_EQ(at(50, 315), blue);
  EXPECT_EQ(at(98, 378), red) << "without caps the whole picture stretches, corner and all";
}

TEST_F(ScreenDrawingTest, ALabelsShadowIsItsTextAgainAtTheOffsetUnderIt) {
  auto label = Label::make({10, 100, 200, 20}, "上拉刷新数据");
  label->setTextColor(Color::rgb(87, 108, 137));
  label->setShadowColor(Color::white(0.9));
  label->setShadowOffset({0, 1});
  content->addSubview(label);
  auto plain = Label::make({10, 140, 200, 20}, "上拉加载更多内容...");
  content->addSubview(plain);
  RecordingCanvas canvas;
  drawView(*window, canvas);
  const auto texts = canvas.all<draw::DrawText>();
  ASSERT_EQ(texts.size(), 3u) << "the shadowed label twice, the plain one once";
  EXPECT_EQ(texts[0].text, "上拉刷新数据");
  EXPECT_EQ(texts[0].color, Color::white(0.9)) << "the shadow first, under the text";
  EXPECT_EQ(texts[1].color, Color::rgb(87, 108, 137));
  EXPECT_EQ(texts[0].origin.x, texts[1].origin.x);
  EXPECT_EQ(texts[0].origin.y, texts[1].origin.y + 1);
  EXPECT_EQ(texts[2].text, "上拉加载更多内容...");
}

// A styled alert: a destructive button on the style's red face with its title in the
// style's colour, the cancel button on its own face; the plain alert keeps red titles on
// white. The transition is kept, not played.
TEST_F(ScreenDrawingTest, AStyledAlertDrawsItsButtonsInTheColoursOfTheirStyles) {
  AlertStyle look;
  look.transition = AlertTransition::Bounce;
  look.destructiveButtonColor = Color::white();
  auto alert = Alert::make("确认", "是否卖出");
  alert->setStyle(look);
  alert->addButton("取消", DialogButtonStyle::Cancel);
  alert->addButton("确定", DialogButtonStyle::Destructive);
  alert->show();
  ASSERT_TRUE(alert->isShowing());
  EXPECT_EQ(alert->style()->transition, AlertTransition::Bounce);
  RecordingCanvas canvas;
  drawView(*window, canvas);
  std::map<std::string, Color> colours;
  for (auto& t : canvas.all<draw::DrawText>()) colours[t.text] = t.color;
  EXPECT_EQ(colours["确定"], Color::white());
  EXPECT_EQ(colours["取消"], look.cancelButtonColor);
  EXPECT_EQ(colours["确认"], look.titleColor);
  const Image shot = renderWindow(*window, 1);
  const Rect ok = alert->button(1)->convertTo(alert->button(1)->bounds(), window.get());
  const Rect cancel = alert->button(0)->convertTo(alert->button(0)->bounds(), window.get());
  EXPECT_EQ(shot.pixel(static_cast<int>(ok.minX() + 6), static_cast<int>(ok.midY())),
            Pixel::from(look.destructiveButtonBackgroundColor));
  EXPECT_EQ(shot.pixel(static_cast<int>(cancel.minX() + 6), static_cast<int>(cancel.midY())),
            Pixel::from(look.cancelButtonBackgroundColor));
  EXPECT_LT(cancel.maxX(), ok.minX()) << "two buttons side by side, apart";
  alert->press(0);

  auto plain = Alert::make("确认", "是否卖出");
  plain->addButton("确定", DialogButtonStyle::Destructive);
  plain->show();
  RecordingCanvas plainCanvas;
  drawView(*window, plainCanvas);
  for (auto& t : plainCanvas.all<draw::DrawText>()) {
    if (t.text == "确定") {
      EXPECT_EQ(t.color, Color::rgb(255, 59, 48)) << "the plain alert's destructive title";
    }
  }
}

// What lies under a frosted view is blurred before the view's tint goes over it; a
// view without a blur radius leaves it sharp. A styled sheet's backdrop is such a view,
// blurred by the style's radius under the style's tint.
TEST_F(ScreenDrawingTest, AFrostedViewBlursWhatLiesUnderIt) {
  content->setBackgroundColor(Color::white());
  auto half = View::make({160, 0, 160, 568});
  half->setBackgroundColor(Color::black());
  content->addSubview(half);
  auto pane = View::make({100, 100, 120, 100});
  content->addSubview(pane);
  window->layoutIfNeeded();
  auto red = [&](const Image& shot, double x, double y) {
    return static_cast<int>(shot.pixel(static_cast<int>(x), static_cast<int>(y)).red);
  };
  const Image sharp = renderWindow(*window, 1);
  EXPECT_EQ(red(sharp, 159, 150), 255);
  EXPECT_EQ(red(sharp, 160, 150), 0);

  pane->setBackdropBlurRadius(4);
  const Image frosted = renderWindow(*window, 1);
  EXPECT_GT(red(frosted, 159, 150), 0);
  EXPECT_LT(red(frosted, 159, 150), 255);
  EXPECT_GT(red(frosted, 160, 150), 0);
  EXPECT_EQ(red(frosted, 159, 90), 255) << "above the pane the edge stays sharp";
  EXPECT_EQ(red(frosted, 160, 90), 0);
  pane->setBackdropBlurRadius(0);

  ActionSheetStyle style;
  style.blurTintColor = Color::black().withAlpha(0.75);
  style.blurRadius = 8;
  auto sheet = ActionSheet::styled(style);
  sheet->addButton("甲");
  sheet->show();
  EXPECT_EQ(sheet->backdropBlurRadius(), 8);
  const Image underSheet = renderWindow(*window, 1);
  // The white half is darkened by the tint to a quarter; at the edge it is greyer still.
  EXPECT_NEAR(red(underSheet, 60, 50), 64, 2);
  EXPECT_LT(red(underSheet, 159, 50), 60) << "the edge is blurred under the tint";
  EXPECT_GT(red(underSheet, 160, 50), 0);
}

TEST(ButtonInsets, LargerThanTheIconMoveItAboveItsTitle) {
  auto button = Button::make({0, 0, 106, 50});
  button->setImage("icon");
  button->setTitle("发红包");
  button->titleLabel()->setFont(Font::system(10));
  button->setImageInsets({0, 0, 16, 0});
  button->setTitleInsets({30, 0, 0, 0});
  button->layoutIfNeeded();
  const Rect icon = button->imageView()->frame(), title = button->titleLabel()->frame();
  EXPECT_GT(icon.height(), 20);
  EXPECT_LE(icon.maxY(), 34.5);
  EXPECT_GE(title.minY(), 30);
  EXPECT_NEAR(icon.midX(), 53, 0.5);
  EXPECT_NEAR(title.midX(), 53, 0.5);
}

}  // namespace
}  // namespace kit::testing
