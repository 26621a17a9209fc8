// The screen's words read as the eye reads them: by where they are drawn, top to bottom and
// left to right, the words side by side on one line, and without what an opaque view in
// front of them covers. Each case is a small screen built for the purpose.
#include "../ui/UiFixture.h"

#include "kit/gfx/Canvas.h"
#include "kit/testing/ScreenDump.h"
#include "kit/testing/ScreenWords.h"
#include "kit/ui/Ui.h"

#include <functional>
#include <numbers>
#include <tuple>

namespace kit::testing {
namespace {

// The frame is in the coordinates of the view passed in, and a label added later lies in front of
// an earlier one. Cases rely on both: on the first to place words inside sheets and panels, on the
// second to cover them.
std::shared_ptr<Label> labelAt(View& in, Rect frame, std::string text, TextAlignment align = TextAlignment::Left,
                               double size = 17) {
  auto l = Label::make(frame, std::move(text));
  l->setTextAlignment(align);
  l->setFont(Font::system(size));
  in.addSubview(l);
  return l;
}

// A view that draws its words itself, as a chart draws its scale.
class DrawingView final : public View {
public:
  using View::View;
  // Positions count from the view's own corner, and the three visible texts go through different
  // forms of drawText: from a point, right-aligned to a point, and in a rectangle. With the view
  // at {10, 100}, "1.20万" ends at x 310 and starts at y 140 on the screen.
  void drawContent(Canvas& canvas) override {
    const Font f = Font::system(10);
    canvas.drawText("12.50", Point{0, 0}, f, Color::black());
    canvas.drawText("1.20万", Point{bounds().width(), 40}, f, Color::black(), TextAlignment::Right);
    canvas.drawText("9:30", Rect{0, 80, 100, 12}, f, Color::black());
    // Outside its bounds the picture cuts it away; a clear ink shows nothing.
    canvas.drawText("外面", Point{0, 200}, f, Color::black());
    // Drawn at the height of "12.50", so if clear ink were read it would show up in the first
    // expected line.
    canvas.drawText("看不见", Point{40, 0}, f, Color::clear());
  }
};

// A chart's scale as it draws it: each figure where and in the ink it is drawn.
class ScaleView final : public View {
public:
  // The text is a bare pointer kept for as long as the view can draw, so it must outlive the view;
  // the cases pass string literals.
  struct Figure {
    const char* text;
    Point at;
    Color ink;
  };
  ScaleView(Rect frame, std::vector<Figure> figures) : View(frame), figures_(std::move(figures)) {}
  void drawContent(Canvas& canvas) override {
    for (const Figure& f : figures_) canvas.drawText(f.text, f.at, Font::system(10), f.ink);
  }

private:
  std::vector<Figure> figures_;
};

// Gives back the label it was given, so it can wrap labelAt and still be followed by a setter. It
// replaces the font labelAt chose, so the size that counts is the one passed here.
std::shared_ptr<Label> styled(std::shared_ptr<Label> l, double size, Color colour) {
  l->setFont(Font::system(size));
  l->setTextColor(colour);
  return l;
}

// Grey is the ink of captions and of unchanged figures. Red is the ink of emphasised values and,
// where a label's screen reader says so, of a rise.
constexpr Color kGreyInk = Color::rgb(140, 140, 140);
constexpr Color kRedInk = Color::rgb(230, 0, 0);

// The lines must match exactly, spaces included: one space parts words on a line, two spaces part
// columns read side by side, and no space joins pieces of one figure such as "25%".
struct ReadingCase {
  const char* what;
  std::function<void(View&)> build;
  std::vector<std::string> lines;
};

class ScreenReadingTest : public UiTest {};

// The cases differ in small amounts of place, size and ink, and many come in pairs that look alike
// but must read differently. Moving a frame by a few points can turn one case into its opposite,
// so check the neighbouring cases before changing numbers.
TEST_F(ScreenReadingTest, ReadsByPlaceOnLinesWithoutWhatIsCovered) {
  const std::vector<ReadingCase> cases = {
      {"rows added in reverse read top to bottom, a header over its rows",
       [](View& v) {
         labelAt(v, {10, 140, 200, 20}, "余额提现");
         labelAt(v, {10, 100, 200, 20}, "2026年1月");
       },
       {"2026年1月", "余额提现"}},
      {"one amount drawn as two labels edge to edge reads as one",
       [](View& v) {
         // The two parts differ in size and top edge, yet their middles are 115 and 116 and no gap
         // is left between them, so they are one amount on one line.
         labelAt(v, {10, 100, 110, 30}, "-100", TextAlignment::Right, 24);  // ends at 120
         labelAt(v, {120, 106, 60, 20}, ".00", TextAlignment::Left, 14);
       },
       {"-100.00"}},
      {"words side by side stand a space apart, left to right",
       [](View& v) {
         // Added right to left, so the order of the views gives the wrong reading. The sign starts
         // at 193 and "25" ends at 190; a gap that small must not put a space before "%".
         labelAt(v, {193, 100, 40, 20}, "%", TextAlignment::Left, 14);  // 3 points after "25"
         labelAt(v, {150, 100, 40, 20}, "25", TextAlignment::Right);
         labelAt(v, {10, 100, 60, 20}, "还剩");
       },
       {"还剩 25%"}},
      {"captions of one label each beside the value on their row",
       [](View& v) {
         // One label has to be split into its lines to pair with three separate values. Its 62
         // points make about 20.7 a line, close to the 20.4 step of the values, so each line stays
         // level with its own value.
         labelAt(v, {10, 100, 80, 62}, "授权码\n凭证号\n批次号")->setNumberOfLines(0);
         labelAt(v, {150, 100, 100, 20.4}, "112648");
         labelAt(v, {150, 120.4, 100, 20.4}, "000002");
         labelAt(v, {150, 140.8, 100, 20.4}, "000001");
       },
       {"授权码 112648", "凭证号 000002", "批次号 000001"}},
      {"a sheet of opaque parts covers the words under its middle, gaps and all",
       [](View& v) {
         labelAt(v, {10, 300, 100, 20}, "分享");
         labelAt(v, {10, 324, 100, 20}, "版本信息");
         labelAt(v, {10, 276, 100, 24}, "意见反馈");  // its middle above the sheet
         auto sheet = View::make({0, 292, 320, 100});
         // The sheet itself has no background; only its parts are opaque. They cover y 292 to 332
         // and 336 to 376, leaving a gap of 4 points. "版本信息" has its middle at 334, in that gap,
         // and must still count as covered.
         for (double y : {0.0, 44.0}) {
           auto part = Button::withTitle("", {0, y, 320, 40});
           part->setBackgroundColor(Color::white());
           sheet->addSubview(part);
         }
         // In the sheet's coordinates, so it shows at y 302. It is added after the opaque parts
         // and therefore lies in front of the first one.
         labelAt(*sheet, {10, 10, 200, 20}, "联系客服");
         v.addSubview(sheet);
       },
       {"意见反馈", "联系客服"}},
      {"a rise told only by colour is read by the arrow of the direction the screen reader says, no sign added",
       [](View& v) {
         labelAt(v, {10, 100, 80, 20}, "泰山信息");
         auto change = labelAt(v, {200, 100, 80, 20}, "1.03%", TextAlignment::Right);
         change->setTextColor(Color::rgb(230, 0, 0));
         // The plus is said but not drawn. The expected line keeps the drawn "1.03%" and turns the
         // said direction into an arrow after it.
         change->setAccessibilityLabel("+1.03%");
       },
       {"泰山信息 1.03% ↑"}},
      {"words under a see-through dim still show",
       [](View& v) {
         labelAt(v, {10, 100, 100, 20}, "首页");
         auto dim = View::make({0, 0, 320, 568});
         // Covers the whole screen but lets the words show through, so covering alone must not
         // drop them.
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         v.addSubview(dim);
       },
       {"首页"}},
      {"words under a frosted backdrop are not read, however see-through its tint; its own are",
       [](View& v) {
         labelAt(v, {10, 100, 100, 20}, "首页");
         v.addSubview(Button::withTitle("交易", {10, 500, 80, 49}));
         auto sheet = View::make({0, 0, 320, 568});
         sheet->setBackgroundColor(Color::black().withAlpha(0.4));
         // The tint is the same 0.4 black as in the dim case before; the blur alone makes the
         // words behind unreadable. The tab button behind is left out too, while the sheet's own
         // label is in front of the blur and stays.
         sheet->setBackdropBlurRadius(8);
         labelAt(*sheet, {10, 300, 200, 20}, "您当前的系统消息");
         v.addSubview(sheet);
       },
       {"您当前的系统消息"}},
      {"a button under another's face painted in one colour is not read; the one in front is",
       [](View& v) {
         labelAt(v, {10, 100, 100, 20}, "付款账户");
         // The one behind keeps no touch (a tap lands on the one in front), so no action
         // lists it; nor is it read, since nothing of it shows.
         for (const char* title : {"查看电子收据", "查看卡密"}) {
           auto b = Button::withTitle(title, {10, 200, 300, 44});
           // A picture of one opaque pixel stretched over the button makes a plain face with no
           // background colour set, so the cover has to be found from the picture. Both buttons
           // share one frame, and the second hides the first. The front one is left to the action
           // list, which is why neither title is expected among the words.
           b->setBackgroundImage(ImageRef(Image::fromPixels(1, 1, {Pixel::from(Color::rgb(144, 100, 207))})),
                                 ControlState::Normal);
           v.addSubview(b);
         }
       },
       {"付款账户"}},
      {"a control a see-through dim keeps from the touch is read with the words, as it shows",
       [](View& v) {
         labelAt(v, {10, 100, 100, 20}, "首页");
         v.addSubview(Button::withTitle("交易", {10, 500, 80, 49}));
         // A banner's picture draws its words in its pixels, which the screen reader says.
         Image pixels(8, 8);
         // One painted pixel gives the banner a picture that shows something, so its screen
         // reader's name may stand for words drawn in it. The goods box further down has a name
         // and a tap too, but no image, and is expected to stay silent.
         pixels.setPixel(3, 3, {200, 40, 40, 255});
         auto banner = ImageView::make({0, 200, 320, 111});
         banner->setImage(ImageRef(pixels));
         banner->setAccessibilityLabel("新手指南");
         banner->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         v.addSubview(banner);
         // An empty picture box draws no words: the name the screen reader gives it is not read.
         auto goods = ImageView::make({90, 330, 138, 138});
         goods->setAccessibilityLabel("商品图片");
         goods->setUserInteractionEnabled(true);
         goods->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         v.addSubview(goods);
         // Starts at y 64, just under the search button, which ends there. The banner and the tab
         // button lie behind the dim and lose their touch; the search button keeps its own and is
         // not expected among the words.
         auto dim = View::make({0, 64, 320, 504});
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         v.addSubview(dim);
         v.addSubview(Button::withTitle("搜索", {10, 20, 60, 44}));  // above the dim: in the action list
       },
       {"首页", "新手指南", "交易"}},
      {"words a view draws itself are read where they are drawn, beside the labels on their rows",
       [](View& v) {
         v.addSubview(std::make_shared<DrawingView>(Rect{10, 100, 300, 100}));
         // Spans y 137 to 157, level with the scale's "1.20万" drawn from y 140. Drawn words and
         // labels have to be sorted together for the two to meet on one line, the label first
         // because it starts further left.
         labelAt(v, {100, 137, 80, 20}, "成交量", TextAlignment::Left, 12);
       },
       {"12.50", "成交量 1.20万", "9:30"}},
      {"captions over their values, column by column, read each caption with its value",
       [](View& v) {
         // Two signs make these columns and not rows: the captions are smaller and greyer than
         // what is under them, and only 2 points part a caption's bottom at 115 from its value's
         // top at 117. The two spaces expected mark where one column ends.
         styled(labelAt(v, {20, 100, 120, 15}, "总资产(元)", TextAlignment::Center), 12, kGreyInk);
         styled(labelAt(v, {180, 100, 120, 15}, "可用余额(元)", TextAlignment::Center), 12, kGreyInk);
         styled(labelAt(v, {20, 117, 120, 24}, "1,000.00", TextAlignment::Center), 20, kRedInk);
         styled(labelAt(v, {180, 117, 120, 24}, "800.00", TextAlignment::Center), 20, Color::black());
       },
       {"总资产(元) 1,000.00  可用余额(元) 800.00"}},
      {"values over their captions pair as well, each in its column",
       [](View& v) {
         styled(labelAt(v, {10, 100, 90, 20}, "8.50%"), 17, kRedInk);
         styled(labelAt(v, {120, 100, 90, 20}, "3个月"), 17, kRedInk);
         // The former case upside down: the small grey line is now the lower one, 2 points under
         // the values. The pair still reads from top to bottom, so the value comes first.
         styled(labelAt(v, {10, 122, 90, 15}, "年化收益率"), 12, kGreyInk);
         styled(labelAt(v, {120, 122, 90, 15}, "期限"), 12, kGreyInk);
       },
       {"8.50% 年化收益率  3个月 期限"}},
      {"a list row's blocks side by side, each a caption over its figure, the captions a little apart in "
       "height and the figure drawn in parts, read block by block, each caption with its figure",
       [](View& v) {
         constexpr Color kBlueInk = Color::rgb(53, 162, 255);
         styled(labelAt(v, {15, 110, 140, 30}, "稳盈3个月"), 16, Color::black());
         styled(labelAt(v, {15, 138, 140, 20}, "预期年化收益率"), 13, kGreyInk);
         styled(labelAt(v, {15, 158, 140, 30}, "8.50%"), 23, kRedInk);
         // The left labels' frames run to x 155 and this block starts at 145, so frames overlap
         // where the words do not; the columns can't be told by frames alone. The caption's middle
         // is at 138, 10 points above the middle of the caption on the left, and still opens its
         // own block.
         styled(labelAt(v, {145, 128, 30, 20}, "期限"), 12, kGreyInk);
         // Right-aligned to end at x 200, 1 point before "个月", with middles at 162.5 and 163. The
         // two make one figure, "3个月", before it pairs with its caption.
         styled(labelAt(v, {145, 145, 55, 35}, "3", TextAlignment::Right), 20, kBlueInk);
         styled(labelAt(v, {201, 148, 45, 30}, "个月"), 11, kGreyInk);
       },
       {"稳盈3个月", "预期年化收益率 8.50%", "期限 3个月"}},
      {"a form's rows, each a grey caption before its value, stay rows",
       [](View& v) {
         // Here the ink changes across a row, not down a column: both captions are grey and both
         // values black. The rows are only 1 point apart, so closeness from top to bottom must not
         // be taken for a caption over its value.
         styled(labelAt(v, {10, 100, 80, 20}, "姓名"), 15, kGreyInk);
         styled(labelAt(v, {120, 100, 150, 20}, "张三"), 15, Color::black());
         styled(labelAt(v, {10, 121, 80, 20}, "户号"), 15, kGreyInk);
         styled(labelAt(v, {120, 121, 150, 20}, "0755001"), 15, Color::black());
       },
       {"姓名 张三", "户号 0755001"}},
      {"a table's header over rows that go on under it reads row by row",
       [](View& v) {
         styled(labelAt(v, {10, 100, 80, 15}, "名称"), 12, kGreyInk);
         styled(labelAt(v, {150, 100, 80, 15}, "最新价"), 12, kGreyInk);
         // The header stands 2 points over the first row, just like a caption over its value. The
         // second row, again 2 points below, shows that the columns go on, which makes it a table
         // to be read across.
         for (double y : {117.0, 139.0}) {
           labelAt(v, {10, y, 80, 20}, y < 130 ? "泰山信息" : "华北钢铁");
           labelAt(v, {150, y, 80, 20}, y < 130 ? "10.20" : "5.31");
         }
       },
       {"名称 最新价", "泰山信息 10.20", "华北钢铁 5.31"}},
      {"a list row's title and amount over its subtitle and date reads row by row, not as columns",
       [](View& v) {
         // Larger words stand over smaller grey ones 2 points below, much like the values over
         // their captions earlier. The lower line here is a subtitle and a date, not captions, so
         // pairing down the columns would tear the title from its amount.
         styled(labelAt(v, {10, 100, 150, 20}, "商品收款"), 16, Color::black());
         styled(labelAt(v, {200, 100, 110, 20}, "+20.10", TextAlignment::Right), 16, kRedInk);
         styled(labelAt(v, {10, 122, 150, 16}, "餐饮服务-快餐小吃"), 13, kGreyInk);
         styled(labelAt(v, {160, 122, 150, 16}, "2026-12-15 10:00:00", TextAlignment::Right), 13, kGreyInk);
       },
       {"商品收款 +20.10", "餐饮服务-快餐小吃 2026-12-15 10:00:00"}},
      {"rows each a caption with its value already stay rows, whatever the columns",
       [](View& v) {
         // Three of the labels already hold a caption and its value around a colon. Nothing is
         // left to pair, so the difference in ink between the two rows must not make columns of
         // them.
         styled(labelAt(v, {10, 100, 150, 20}, "本金：1000.00元"), 15, kGreyInk);
         styled(labelAt(v, {160, 100, 150, 20}, "收益：20.72元", TextAlignment::Right), 15, kGreyInk);
         styled(labelAt(v, {10, 122, 150, 20}, "总计：1020.72元"), 15, Color::black());
         styled(labelAt(v, {160, 122, 150, 20}, "未还", TextAlignment::Right), 15, kRedInk);
       },
       {"本金：1000.00元 收益：20.72元", "总计：1020.72元 未还"}},
      {"captions drawn like their values pair with them where every value is a figure",
       [](View& v) {
         // Size and ink are the same above and below, so style can't tell caption from value. What
         // remains is that both lower words are figures, "3个月" and "207.26元".
         for (auto [x, caption, value] : {std::tuple{15.0, "期限", "3个月"}, std::tuple{100.0, "万元收益", "207.26元"}}) {
           styled(labelAt(v, {x, 110, 80, 20}, caption), 13, Color::white());
           styled(labelAt(v, {x, 130, 80, 20}, value), 13, Color::white());
         }
       },
       {"期限 3个月  万元收益 207.26元"}},
      {"a grid of captions over values, drawn alike, reads block by block, a row of blocks a line",
       [](View& v) {
         const char* captions[] = {"理财本金（元）", "累计收益（元）", "待收本金（元）", "待收收益（元）"};
         const char* values[] = {"69.39", "0.00", "69.39", "1.44"};
         for (int i = 0; i < 4; ++i) {
           // Fills the grid by rows: i = 1 lands at x 170, y 100 and i = 2 at x 15, y 145. A value
           // touches its caption at y + 18, while 7 points part the end of one block at 138 from
           // the next row of blocks at 145. That gap keeps the upper pairs on one line and the
           // lower pairs on another.
           const double x = i % 2 ? 170 : 15, y = i < 2 ? 100 : 145;
           styled(labelAt(v, {x, y, 140, 18}, captions[i]), 13, Color::white());
           styled(labelAt(v, {x, y + 18, 140, 20}, values[i]), 13, Color::white());
         }
       },
       {"理财本金（元） 69.39  累计收益（元） 0.00", "待收本金（元） 69.39  待收收益（元） 1.44"}},
      {"values over their captions, each pair one label of two lines, pair in their columns",
       [](View& v) {
         for (auto [x, value, caption] : {std::tuple{0.0, "1000.00", "我的资产"}, std::tuple{161.0, "800.00", "可提现余额"}}) {
           // Caption and value share one label, so its two lines must be read as separate words
           // first and then joined within their column. The labels stand only 2 points apart, 159
           // to 161, so a plain reading by lines would put both values before both captions.
           auto l = styled(labelAt(v, {x, 200, 159, 53}, std::string(value) + "\n" + caption, TextAlignment::Center), 13,
                           Color::white());
           l->setNumberOfLines(2);
         }
       },
       {"1000.00 我的资产  800.00 可提现余额"}},
      {"a large price beside the rows of its figures is read before them, on a line of its own, the change under "
       "it with it",
       [](View& v) {
         // The price's frame spans y 70 to 115 and its middle, 92.5, falls within the "涨停" row. It
         // must not be drawn into that row; the 36-point size and its place left of all three rows
         // set it apart, and the change under it follows it before the rows begin.
         styled(labelAt(v, {10, 70, 140, 45}, "75.52"), 36, kRedInk);
         styled(labelAt(v, {10, 115, 60, 18}, "1.46"), 14, kRedInk);
         for (auto [y, caption, value] : {std::tuple{70.0, "今开", "75.40"}, std::tuple{90.0, "涨停", "81.47"},
                                          std::tuple{110.0, "最高", "76.10"}}) {
           styled(labelAt(v, {160, y, 50, 20}, caption), 14, kGreyInk);
           styled(labelAt(v, {215, y, 60, 20}, value), 14, kRedInk);
         }
       },
       {"75.52", "1.46", "今开 75.40", "涨停 81.47", "最高 76.10"}},
      {"words set beside two lines, between them, are read after the block they stand beside",
       [](View& v) {
         styled(labelAt(v, {60, 100, 150, 22}, "工商银行"), 17, Color::black());
         styled(labelAt(v, {60, 124, 150, 22}, "622202*********0018"), 15, kGreyInk);
         // The middle is at y 123, between the lines' middles at 111 and 135, so the words are
         // level with neither. Forcing them onto one line would split the bank from its card
         // number.
         styled(labelAt(v, {220, 100, 70, 46}, "*示用户"), 16, Color::black());
       },
       {"工商银行", "622202*********0018", "*示用户"}},
      {"a title beside the block of its terms, whose first line stands a little higher, reads before it",
       [](View& v) {
         styled(labelAt(v, {15, 110, 120, 30}, "稳盈3个月"), 16, Color::black());
         styled(labelAt(v, {15, 138, 120, 20}, "预期年化收益率"), 13, kGreyInk);
         styled(labelAt(v, {15, 158, 120, 30}, "8.50%"), 23, kRedInk);
         // Both this line and the title start at y 110, but this one is 15 points tall and the
         // title 30, so its middle is at 117.5 against 125. By height alone it would read first;
         // the title's block on the left must be finished before it.
         styled(labelAt(v, {145, 110, 90, 15}, "1000元起投"), 11, kGreyInk);
         styled(labelAt(v, {145, 128, 30, 20}, "期限"), 12, kGreyInk);
         // Ends at x 156, exactly where "个月" begins, so the two join without a space and then pair
         // with "期限" above.
         styled(labelAt(v, {145, 145, 11, 35}, "3"), 20, kRedInk);
         styled(labelAt(v, {156, 148, 45, 30}, "个月"), 11, kGreyInk);
         styled(labelAt(v, {145, 180, 74, 17}, "一次性还本付息"), 11, Color::white());
       },
       {"稳盈3个月", "预期年化收益率 8.50%", "1000元起投", "期限 3个月", "一次性还本付息"}},
      {"a gauge's caption over its large figure, beside the rows of figures left of it, reads with its figure",
       [](View& v) {
         // The first pair is built with unequal heights: the caption at y 109 is 20 points tall
         // and the figure at 129 is 35. All the words at the left share one size and ink, so only
         // position and the figures themselves show the pairs.
         for (auto [y, text] : {std::tuple{109.0, "预期年化收益率"}, std::tuple{129.0, "8.50%"}}) {
           styled(labelAt(v, {15, y, 120, y < 120 ? 20.0 : 35.0}, text), 13, Color::white());
         }
         for (auto [x, caption, value] : {std::tuple{15.0, "期限", "3个月"}, std::tuple{100.0, "万元收益", "207.26元"}}) {
           styled(labelAt(v, {x, 174, 80, 20}, caption), 13, Color::white());
           styled(labelAt(v, {x, 194, 80, 20}, value), 13, Color::white());
         }
         styled(labelAt(v, {231, 136, 55, 25}, "还剩"), 13, kRedInk);
         // The frame is a 125-point square, far larger than the digits, and spans y 113 to 238
         // beside every row at the left. Its centre at 246.5, 175.5 is where the digits stand:
         // level with "%", whose middle is 171.5, and under "还剩". Taken by its top edge, the
         // figure would come before its own caption.
         styled(labelAt(v, {184, 113, 125, 125}, "25", TextAlignment::Center), 32, kRedInk);
         styled(labelAt(v, {266, 159, 30, 25}, "%"), 14, kRedInk);
       },
       {"预期年化收益率 8.50%", "期限 3个月  万元收益 207.26元", "还剩 25%"}},
      {"a chart's figures drawn in a direction's colour take the arrow the screen's labels give that colour (a "
       "percentage in a colour no percentage label shows, as its prices do)",
       [](View& v) {
         constexpr Color kGreenInk = Color::rgb(36, 164, 65);
         labelAt(v, {10, 100, 60, 20}, "今开");
         // These labels teach the screen's colours: red is said with an up arrow here and green
         // with a down arrow on "74.06". Neither sign is in the drawn text, so the arrows in the
         // expected line come from what the screen reader says.
         styled(labelAt(v, {70, 100, 60, 20}, "75.40"), 17, kRedInk)->setAccessibilityLabel("75.40 ↑");
         labelAt(v, {160, 100, 60, 20}, "昨收");
         styled(labelAt(v, {220, 100, 60, 20}, "74.06"), 17, kGreenInk)->setAccessibilityLabel("74.06 ↓");
         styled(labelAt(v, {10, 125, 60, 20}, "1.97%"), 17, kRedInk)->setAccessibilityLabel("+1.97%");
         // The view has no screen reader's words for its figures, so their ink is the only clue.
         // Green "1.22%" takes its arrow from the green price, as no green percentage label
         // exists. Grey "74.06" gets none, although a green label shows the same number: the ink
         // decides, not the text.
         v.addSubview(std::make_shared<ScaleView>(
             Rect{10, 180, 300, 100},
             std::vector<ScaleView::Figure>{{"75.86", {0, 0}, kRedInk},   {"2.43%", {260, 0}, kRedInk},
                                            {"74.06", {0, 40}, kGreyInk}, {"0.00%", {260, 40}, kGreyInk},
                                            {"73.16", {0, 80}, kGreenInk}, {"1.22%", {260, 80}, kGreenInk}}));
       },
       {"今开 75.40 ↑ 昨收 74.06 ↓", "1.97% ↑", "75.86 ↑ 2.43% ↑", "74.06 0.00%", "73.16 ↓ 1.22% ↓"}},
      {"a field a wait view's dim keeps from the touch reads what it holds where it draws it, after the caption "
       "drawn in it",
       [](View& v) {
         auto field = TextField::make({20, 100, 200, 35});
         field->setFont(Font::system(17));
         auto left = View::make({0, 0, 60, 30});
         // The caption is a label inside the field's left view, so it is drawn within the field's
         // frame and has to come out before the text the field draws after it.
         labelAt(*left, {12, 8, 60, 17}, "账号:", TextAlignment::Left, 19);
         field->setLeftView(left);
         field->setLeftViewMode(ViewMode::Always);
         field->setText("13800138000");
         v.addSubview(field);
         // Covers the field, so it can't be touched and what it holds has to be found among the
         // words instead of the actions.
         auto dim = View::make({0, 0, 320, 568});
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         v.addSubview(dim);
       },
       {"账号: 13800138000"}},
      {"a wait view's see-through box over a field's value: the value level with its caption reads with it, "
       "before the box's words",
       [](View& v) {
         labelAt(v, {60, 100, 50, 35}, "账号:");
         labelAt(v, {120, 100, 130, 35}, "13800138000");
         labelAt(v, {60, 165, 50, 35}, "密码:");
         auto dim = View::make({0, 0, 320, 568});
         // Covers x 100 to 220 and y 87 to 181, so it lies over part of the account number but not
         // over its caption's start at 60. The value's middle, 117.5, matches its caption's, which
         // keeps them together. The password caption's middle is 182.5, just below the box, so it
         // comes after the box's words.
         auto box = View::make({100, 87, 120, 94});
         box->setBackgroundColor(Color::black().withAlpha(0.8));
         labelAt(*box, {0, 60, 120, 24}, "登录中...", TextAlignment::Center);
         dim->addSubview(box);
         v.addSubview(dim);
       },
       {"账号: 13800138000", "登录中...", "密码:"}},
      {"an alert's panel in front of a dim reads as its own block: what shows through the dim above it and "
       "beside it on its left before it, the rest after",
       [](View& v) {
         for (auto [y, caption, value] :
              {std::tuple{100.0, "保证金", "3000元"}, std::tuple{120.0, "止损线", "-12.00%"},
               std::tuple{140.0, "到期时间", "2026-12-18"}, std::tuple{160.0, "买入均价", "75.61元"},
               std::tuple{180.0, "卖出均价", "暂无"}, std::tuple{200.0, "卖出时间", "暂无"},
               std::tuple{220.0, "订单状态", "持仓中"}}) {
           labelAt(v, {15, y, 90, 20}, caption);
           labelAt(v, {110, y, 195, 20}, value);
         }
         auto dim = View::make({0, 0, 320, 568});
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         // The panel takes x 25 to 295 and y 131 to 221. The second row's middle at 130 is just
         // above it and the last row's at 230 below it, so both are read whole. Between them the
         // captions start at x 15, and only the first character, with its middle near 23.5, shows
         // left of the panel. That leaves "到", "买", "卖" and "卖".
         auto panel = View::make({25, 131, 270, 90});
         panel->setBackgroundColor(Color::white());
         labelAt(*panel, {15, 20, 240, 24}, "确认", TextAlignment::Center, 20);
         labelAt(*panel, {15, 52, 240, 20}, "是否卖出泰山信息", TextAlignment::Center);
         dim->addSubview(panel);
         v.addSubview(dim);
       },
       {"保证金 3000元", "止损线 -12.00%", "到", "买", "卖", "卖", "确认", "是否卖出泰山信息", "订单状态 持仓中"}},
      {"a help panel beside a screen moved aside under a clear cover reads as its own block, after what shows "
       "of the screen left of it",
       [](View& v) {
         labelAt(v, {0, 60, 36, 35}, "规则");
         for (auto [y, ball] : {std::tuple{130.0, "7"}, std::tuple{173.0, "14"}, std::tuple{216.0, "21"}})
           labelAt(v, {4, y, 30, 20}, ball, TextAlignment::Center);
         // Has no background of its own, so it can't be known as a panel by its fill. Its rules
         // text starts at y 78, level with "规则", whose middle is 77.5; read by lines, the two
         // would run together.
         auto panel = View::make({46, 45, 274, 454});
         labelAt(*panel, {10, 10, 254, 16}, "双色球玩法", TextAlignment::Left, 14);
         labelAt(*panel, {10, 33, 254, 40}, "每注从1到33号红球中选6个，从1到16号蓝球中选1个。", TextAlignment::Left, 14)
             ->setNumberOfLines(0);
         v.addSubview(panel);
         // Reaches from x -210 to 46, the panel's left edge, and so lies over the visible strip of
         // the screen only. It is clear and catches taps: the strip's words still show, but the
         // cover marks where the screen ends and the panel starts.
         auto cover = View::make({-210, 45, 256, 454});
         cover->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         v.addSubview(cover);
       },
       {"规则", "7", "14", "21", "双色球玩法", "每注从1到33号红球中选6个，从1到16号蓝球中选1个。"}},
      {"a see-through box over rows reads as its own block, after the rows it stands beside on their left, never "
       "inside one of them",
       [](View& v) {
         for (auto [y, caption, value] : {std::tuple{100.0, "交易时间", "09:30:08"}, std::tuple{145.0, "订单金额", "100.00"},
                                          std::tuple{190.0, "手续费", "1.00"}, std::tuple{235.0, "手机号码", "138****8000"}})
         {
           labelAt(v, {13, y, 80, 20}, caption);
           labelAt(v, {200, y, 107, 20}, value, TextAlignment::Right);
         }
         // Spans y 135 to 235 over rows that stick out on both sides. Its first label has its
         // middle at 155, the same as the "订单金额" row, so a plain reading by lines would put "查看卡密"
         // between a caption and its amount. The phone number's row starts at 235, where the box
         // ends, and is read after it.
         auto box = View::make({60, 135, 200, 100});
         box->setBackgroundColor(Color::black().withAlpha(0.7));
         styled(labelAt(*box, {0, 11, 200, 18}, "查看卡密", TextAlignment::Center), 16, Color::white());
         styled(labelAt(*box, {20, 70, 160, 15}, "密码：53441020"), 14, Color::white());
         v.addSubview(box);
       },
       {"交易时间 09:30:08", "订单金额 100.00", "手续费 1.00", "查看卡密", "密码：53441020", "手机号码 138****8000"}},
      {"a prompt's box on its dim, a guide's shade over both, reads as its own block after the row beside it on its "
       "left, never on one line with it",
       [](View& v) {
         labelAt(v, {15, 100, 200, 20}, "新手指南");
         // Ends at x 25, 5 points left of the box, with its middle at y 295. The box's second
         // label has its middle at 294, so only the box's edge keeps the two off one line.
         labelAt(v, {5, 285, 20, 20}, "上");
         labelAt(v, {15, 420, 200, 20}, "SZ399001");
         auto dim = View::make({0, 0, 320, 568});
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         dim->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         auto box = View::make({30, 159, 260, 170});
         box->setBackgroundColor(Color::white());
         labelAt(*box, {15, 15, 230, 22}, "设置昵称", TextAlignment::Center);
         labelAt(*box, {15, 115, 230, 40}, "请输入昵称");
         dim->addSubview(box);
         v.addSubview(dim);
         // A see-through sheet over dim and box alike. The box is no longer the front layer, yet
         // its words must still be kept together as a block.
         auto guide = View::make({0, 0, 320, 568});
         guide->setBackgroundColor(Color::rgb(60, 60, 60).withAlpha(0.6));
         guide->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         v.addSubview(guide);
       },
       {"新手指南", "上", "设置昵称", "请输入昵称", "SZ399001"}},
      {"a help panel beside a screen shrunk aside reads as its own block after what shows of the screen, with its "
       "cover or without it",
       [](View& v) {
         // The screen's own view shrunk, its page moved left and down, the panel it adds right
         // of its page coming into sight.
         static std::shared_ptr<Screen> shrunk;
         shrunk = std::make_shared<Screen>();
         auto page = shrunk->view();
         page->setFrame({0, 0, 320, 568});
         labelAt(*page, {0, 150, 300, 20}, "演示用户", TextAlignment::Right);
         auto panel = View::make({320, 0, 342, 568});
         labelAt(*panel, {10, 10, 254, 16}, "提款说明", TextAlignment::Left, 14);
         labelAt(*panel, {10, 33, 254, 20}, "普通结算单笔最高50万元，下一个工作日到账。", TextAlignment::Left, 14);
         page->addSubview(panel);
         page->setTransform(Transform::scale(0.8, 0.8));
         // The 400 by 710 bounds at a scale of 0.8 fill 320 by 568 again. The origin moves the
         // page: the panel's x 320 becomes (320 - 262.4) * 0.8, about 46, as in the case with a
         // cover. The name's end at 300 becomes about 30, and at 13.6 points a character only its
         // last two stay on the screen, so "用户" is expected.
         page->setBounds({262.4, -56.8, 400, 710});
         v.addSubview(page);
       },
       {"用户", "提款说明", "普通结算单笔最高50万元，下一个工作日到账。"}},
      {"a grid's tiles side by side read tile by tile, a tile's name over its price with it, its count on its "
       "picture before them",
       [](View& v) {
         labelAt(v, {50, 20, 220, 44}, "商品销售", TextAlignment::Center);
         auto row = View::make({0, 64, 320, 180});
         // The tiles match in height, so every line of one is level with a line of the other and
         // reading across would mix the goods. In a tile the name ends at y 163 where the price
         // starts, and they pair. The count ends 6 points above the name, in a strip of its own,
         // and keeps its own line.
         for (auto [x, count, name, price] :
              {std::tuple{14.0, "2", "青花瓷茶杯", "¥ 35.00"}, std::tuple{167.0, "1", "竹编果篮", "¥ 45.50"}}) {
           auto tile = View::make({x, 0, 138, 180});
           auto strip = View::make({0, 113, 138, 30});
           labelAt(*strip, {55, 6, 28, 18}, count, TextAlignment::Center, 14);
           tile->addSubview(strip);
           labelAt(*tile, {0, 143, 138, 20}, name, TextAlignment::Center, 16);
           labelAt(*tile, {0, 163, 138, 20}, price, TextAlignment::Center, 16);
           row->addSubview(tile);
         }
         v.addSubview(row);
         labelAt(v, {0, 250, 320, 35}, "商品已全部显示", TextAlignment::Center);
       },
       {"商品销售", "2", "青花瓷茶杯 ¥ 35.00", "1", "竹编果篮 ¥ 45.50", "商品已全部显示"}},
      {"tiles side by side that each read as one line, a caption over its value, stay columns of one line",
       [](View& v) {
         // Each tile comes down to a single line once its caption and value are paired. Reading
         // tile by tile would then put each on a line of its own; the expected line keeps them
         // side by side, with two spaces between.
         for (auto [x, caption, value] :
              {std::tuple{0.0, "总资产(元)", "1,000.00"}, std::tuple{160.0, "可用余额(元)", "800.00"}}) {
           auto tile = View::make({x, 100, 160, 60});
           styled(labelAt(*tile, {10, 8, 140, 18}, caption), 13, kGreyInk);
           styled(labelAt(*tile, {10, 28, 140, 24}, value), 20, Color::black());
           v.addSubview(tile);
         }
       },
       {"总资产(元) 1,000.00  可用余额(元) 800.00"}},
      {"a grid of like words far apart stays in rows",
       [](View& v) {
         labelAt(v, {10, 100, 80, 20}, "充值");
         labelAt(v, {150, 100, 80, 20}, "提现");
         // Starts 40 points below the end of the first row. At that distance nothing is a caption
         // of anything above it, so the words stay in rows with single spaces.
         labelAt(v, {10, 160, 80, 20}, "转账");
         labelAt(v, {150, 160, 80, 20}, "还款");
       },
       {"充值 提现", "转账 还款"}},
  };
  // Every case gets a freshly built screen, so no view or learnt colour carries over, and the text
  // of the case is printed with a failure to tell which one broke.
  for (const ReadingCase& c : cases) {
    buildAnew(c.build);
    EXPECT_EQ(windowWords(*window), c.lines) << c.what;
  }
}

// A figure reads its sign only where one is drawn, and the direction its colour tells (as
// the screen reader says it of a label, or as the screen's labels say that ink of a figure
// a chart draws) as an arrow after it where no drawn sign tells it: the same kind of figure
// reads one way on every screen, whether its label's screen reader adds a sign or an arrow.
TEST_F(ScreenReadingTest, AFigureReadsItsSignAsDrawnAndItsColourAsAnArrow) {
  constexpr Color kGreenInk = Color::rgb(36, 164, 65);
  auto said = [](std::shared_ptr<Label> l, const char* words) { l->setAccessibilityLabel(words); };
  // The label's ink is white and the direction's colour is in the fill, so the text colour says
  // nothing; the arrow has to come from the screen reader's words.
  auto badge = [&](View& v, Rect frame, const char* text, Color fill, const char* words) {
    auto l = styled(labelAt(v, frame, text, TextAlignment::Center), 15, Color::white());
    l->setBackgroundColor(fill);
    said(l, words);
  };
  const std::vector<ReadingCase> cases = {
      {"a fall told by a sign the screen reader adds reads as one told by an arrow, on labels and on the chart",
       [&](View& v) {
         said(styled(labelAt(v, {10, 60, 140, 40}, "2918.52"), 30, kGreenInk), "2918.52 ↓");
         said(styled(labelAt(v, {10, 110, 70, 20}, "-7.38"), 15, kGreenInk), "-7.38 ↓");
         // The direction is said by a minus here and by an arrow on the two labels above, and both
         // ways must read alike. In the expected line "-7.38" takes no arrow because its own sign
         // is drawn, while "0.25%" draws none and gets one.
         said(styled(labelAt(v, {100, 110, 70, 20}, "0.25%"), 15, kGreenInk), "-0.25%");
         v.addSubview(std::make_shared<ScaleView>(
             Rect{10, 180, 300, 100},
             std::vector<ScaleView::Figure>{{"2948.91", {0, 0}, kRedInk},   {"0.79%", {260, 0}, kRedInk},
                                            {"2902.89", {0, 40}, kGreenInk}, {"0.79%", {260, 40}, kGreenInk}}));
       },
       {"2918.52 ↓", "-7.38 0.25% ↓", "2948.91 0.79%", "2902.89 ↓ 0.79% ↓"}},
      {"badges drawn in white on a direction's fill read as drawn, with the arrow their screen reader tells",
       [&](View& v) {
         labelAt(v, {10, 100, 100, 20}, "泰山信息");
         said(styled(labelAt(v, {130, 100, 80, 20}, "75.52"), 17, kRedInk), "75.52 ↑");
         badge(v, {230, 98, 70, 24}, "1.97%", kRedInk, "+1.97%");
         labelAt(v, {10, 150, 100, 20}, "隆西信息");
         said(styled(labelAt(v, {130, 150, 80, 20}, "75.00"), 17, kGreenInk), "75.00 ↓");
         badge(v, {230, 148, 70, 24}, "1.30%", kGreenInk, "-1.30%");
       },
       {"泰山信息 75.52 ↑ 1.97% ↑", "隆西信息 75.00 ↓ 1.30% ↓"}},
      {"an amount drawn with its sign reads as drawn, whether or not its screen reader adds an arrow",
       [&](View& v) {
         labelAt(v, {10, 100, 100, 20}, "泰山信息");
         // The arrow is said for this amount but not for the next one, and both must read the
         // same: a drawn sign already tells the direction.
         said(styled(labelAt(v, {200, 100, 100, 20}, "-22.00", TextAlignment::Right), 17, kGreenInk), "-22.00 ↓");
         labelAt(v, {10, 150, 100, 20}, "隆西信息");
         styled(labelAt(v, {200, 150, 100, 20}, "-52.00", TextAlignment::Right), 17, kGreenInk);
         labelAt(v, {10, 200, 100, 20}, "创和精工");
         styled(labelAt(v, {200, 200, 100, 20}, "+12.00", TextAlignment::Right), 17, kRedInk);
       },
       {"泰山信息 -22.00", "隆西信息 -52.00", "创和精工 +12.00"}},
      {"words the screen reader says of a label that are no direction of its figure stand for it as before",
       [&](View& v) {
         said(labelAt(v, {10, 100, 100, 20}, "3"), "3 张优惠券");
         // The number said differs from the number drawn, so the plus can't be the direction of
         // "5.00". The spoken words replace the drawn ones whole, with no arrow made from their
         // sign.
         said(labelAt(v, {10, 150, 100, 20}, "5.00"), "+7.00");
       },
       {"3 张优惠券", "+7.00"}},
  };
  for (const ReadingCase& c : cases) {
    buildAnew(c.build);
    EXPECT_EQ(windowWords(*window), c.lines) << c.what;
  }
}

// A landscape surface turned a quarter on the portrait screen (a signature pad) is read
// as a person turns the phone to read it: its top line first, left to right, and its
// controls numbered so.
TEST_F(ScreenReadingTest, AScreenDrawnTurnedIsReadTurnedBack) {
  // Both quarter turns are tried, since a reading that turned every screen back the same way would
  // give one of them upside down.
  for (double angle : {std::numbers::pi / 2, -std::numbers::pi / 2}) {
    buildAnew([angle](View& v) {
      auto surface = View::make({0, 0, 568, 320});
      // Wider than the 320-point screen until it is turned. Centred on 160, 284, its 568 by 320
      // fills the portrait screen exactly after a quarter turn, so nothing is cut off.
      surface->setCenter({160, 284});
      v.addSubview(surface);
      labelAt(*surface, {200, 20, 40, 20}, "RMB", TextAlignment::Left, 16);
      // Taller than "RMB" and starting higher, but both have their middle at y 30 on the surface,
      // so they make one line once it is read turned back.
      labelAt(*surface, {245, 8, 110, 44}, "20.10", TextAlignment::Left, 40);
      labelAt(*surface, {12, 236, 372, 15}, "根据持卡人协议，本人同意支付上述金额", TextAlignment::Left, 12);
      labelAt(*surface, {410, 236, 146, 15}, "2026-12-15 09:30:00", TextAlignment::Right, 12);
      surface->addSubview(Button::withTitle("清除签名", {12, 262, 150, 43}));
      surface->addSubview(Button::withTitle("支付确认", {286, 262, 269, 43}));
      // Set last, after the children are placed in the surface's own upright coordinates; the
      // numbers above can be read as the person holding the phone sideways sees them.
      surface->setTransform(Transform::rotation(angle));
    });
    EXPECT_EQ(windowWords(*window),
              (std::vector<std::string>{"RMB 20.10", "根据持卡人协议，本人同意支付上述金额 2026-12-15 09:30:00"}))
        << angle;
    const auto actions = listActionables(*window);
    // Stops the test here if the count is wrong, because the next lines index into the list. Both
    // buttons share y 262, so their order comes from left to right on the turned surface.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].label, "清除签名") << angle;
    EXPECT_EQ(actions[1].label, "支付确认") << angle;
  }
}

// A toast passes over the screen: its message is read apart, never inside the row it
// crosses, and the row keeps its own words.
TEST_F(ScreenReadingTest, AToastIsReadApartFromTheRowItCrosses) {
  buildAnew([](View& v) {
    // The row lies across the middle of the 568-point screen, with its own middle at y 285.
    labelAt(v, {10, 270, 100, 30}, "收款账户");
    labelAt(v, {200, 270, 100, 30}, "演示用户");
  });
  auto toast = Toast::show("操作失败, 请重试!");
  // Lays the toast out before anything is read, so the checks below see it in place.
  window->layoutIfNeeded();
  // Checked by assertion because the toast is used again below to hide it.
  ASSERT_TRUE(toast);
  EXPECT_EQ(windowWords(*window), (std::vector<std::string>{"收款账户 演示用户"}));
  EXPECT_EQ(toastMessage(*window), "操作失败, 请重试!");
  toast->hide();
  // The message must be gone as soon as hide returns; the test does not wait or lay out again.
  EXPECT_FALSE(toastMessage(*window));
}

}  // namespace
}  // namespace kit::testing
