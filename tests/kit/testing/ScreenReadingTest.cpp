// The screen's words read as the eye reads them: by where they are drawn, top to bottom and
// left to right, the words side by side on one line, and without what an opaque view in
// front of them covers. Each case is a small screen built for the purpose.
#include "../ui/UiFixture.h"

#include "kit/testing/ScreenWords.h"
#include "kit/ui/Ui.h"

#include <functional>

namespace kit::testing {
namespace {

std::shared_ptr<Label> labelAt(View& in, Rect frame, std::string text, TextAlignment align = TextAlignment::Left,
                               double size = 17) {
  auto l = Label::make(frame, std::move(text));
  l->setTextAlignment(align);
  l->setFont(Font::system(size));
  in.addSubview(l);
  return l;
}

struct ReadingCase {
  const char* what;
  std::function<void(View&)> build;
  std::vector<std::string> lines;
};

class ScreenReadingTest : public UiTest {};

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
         labelAt(v, {10, 100, 110, 30}, "-100", TextAlignment::Right, 24);  // ends at 120
         labelAt(v, {120, 106, 60, 20}, ".00", TextAlignment::Left, 14);
       },
       {"-100.00"}},
      {"words side by side stand a space apart, left to right",
       [](View& v) {
         labelAt(v, {193, 100, 40, 20}, "%", TextAlignment::Left, 14);  // 3 points after "25"
         labelAt(v, {150, 100, 40, 20}, "25", TextAlignment::Right);
         labelAt(v, {10, 100, 60, 20}, "还剩");
       },
       {"还剩 25%"}},
      {"captions of one label each beside the value on their row",
       [](View& v) {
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
         for (double y : {0.0, 44.0}) {
           auto part = Button::withTitle("", {0, y, 320, 40});
           part->setBackgroundColor(Color::white());
           sheet->addSubview(part);
         }
         labelAt(*sheet, {10, 10, 200, 20}, "联系客服");
         v.addSubview(sheet);
       },
       {"意见反馈", "联系客服"}},
      {"a rise told only by colour is read as the screen reader says it",
       [](View& v) {
         labelAt(v, {10, 100, 80, 20}, "泰山信息");
         auto change = labelAt(v, {200, 100, 80, 20}, "1.03%", TextAlignment::Right);
         change->setTextColor(Color::rgb(230, 0, 0));
         change->setAccessibilityLabel("+1.03%");
       },
       {"泰山信息 +1.03%"}},
      {"words under a see-through dim still show",
       [](View& v) {
         labelAt(v, {10, 100, 100, 20}, "首页");
         auto dim = View::make({0, 0, 320, 568});
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         v.addSubview(dim);
       },
       {"首页"}},
  };
  for (const ReadingCase& c : cases) {
    buildAnew(c.build);
    EXPECT_EQ(windowWords(*window), c.lines) << c.what;
  }
}

// A toast passes over the screen: its message is read apart, never inside the row it
// crosses, and the row keeps its own words.
TEST_F(ScreenReadingTest, AToastIsReadApartFromTheRowItCrosses) {
  buildAnew([](View& v) {
    labelAt(v, {10, 270, 100, 30}, "收款账户");
    labelAt(v, {200, 270, 100, 30}, "演示用户");
  });
  auto toast = Toast::show("操作失败, 请重试!");
  window->layoutIfNeeded();
  ASSERT_TRUE(toast);
  EXPECT_EQ(windowWords(*window), (std::vector<std::string>{"收款账户 演示用户"}));
  EXPECT_EQ(toastMessage(*window), "操作失败, 请重试!");
  toast->hide();
  EXPECT_FALSE(toastMessage(*window));
}

}  // namespace
}  // namespace kit::testing
