#include "UiFixture.h"

#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"
#include "kit/ui/WaitView.h"

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

class DialogTest : public UiTest {};

TEST_F(DialogTest, AlertButtonsRunTheirCallbackThenTheDismissal) {
  std::vector<std::string> log;
  auto alert = Alert::make("提示", "网络连接失败");
  alert->setTag(7);
  alert->addButton("取消", DialogButtonStyle::Cancel, [&] { log.push_back("cancel"); });
  alert->addButton("重试", DialogButtonStyle::Default, [&] { log.push_back("retry"); });
  alert->onDismiss = [&](int index) { log.push_back("dismiss " + std::to_string(index)); };
  alert->show();
  ASSERT_EQ(Alert::shown(), alert);
  EXPECT_EQ(Alert::shown()->tag(), 7);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_TRUE(alert->isDescendantOf(*window));

  // The alert covers the window: the screen below takes no touch.
  int below = 0;
  auto button = Button::withTitle("x", {0, 0, 320, 568});
  button->onTap = [&](Button&) { ++below; };
  content->addSubview(button);
  window->tap({10, 10});
  EXPECT_EQ(below, 0);

  // The user taps "重试".
  EXPECT_TRUE(window->tap(*alert->button(1)));
  EXPECT_EQ(log, (std::vector<std::string>{"retry", "dismiss 1"}));
  EXPECT_EQ(Alert::shown(), nullptr);
  EXPECT_FALSE(alert->press(0));

  window->tap({10, 10});
  EXPECT_EQ(below, 1);
}

TEST_F(DialogTest, PressByTitleAndDismissFromCode) {
  int pressed = 0, dismissedWith = -2;
  auto alert = Alert::make("", "确定删除?");
  alert->addButton("确定", DialogButtonStyle::Destructive, [&] { ++pressed; });
  alert->onDismiss = [&](int i) { dismissedWith = i; };
  alert->show();
  EXPECT_FALSE(alert->press("没有"));
  alert->dismiss(0);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(dismissedWith, 0);

  auto sheet = ActionSheet::make("选择");
  sheet->addButton("拍照");
  sheet->addButton("取消", DialogButtonStyle::Cancel);
  int chose = -1;
  sheet->onDismiss = [&](int i) { chose = i; };
  sheet->show();
  ASSERT_EQ(ActionSheet::shown(), sheet);
  EXPECT_TRUE(ActionSheet::shown()->press("取消"));
  EXPECT_EQ(chose, 1);
}

// A styled sheet spans the window's width from the bottom: its header view on top, its
// rows of the style's height parted by the style's lines, the cancel row last under its
// shadow band, each text in its style's font and colour, a pressed row darkened.
TEST_F(DialogTest, StyledSheetTakesItsLookFromTheStyle) {
  ActionSheetStyle style;
  style.blurTintColor = Color::black().withAlpha(0.75);
  style.buttonHeight = 50;
  style.cancelButtonHeight = 44;
  style.separatorColor = Color::white().withAlpha(0.3);
  style.selectedBackgroundColor = Color::black().withAlpha(0.5);
  style.buttonFont = Font::named("Avenir", 17);
  style.destructiveButtonTextColor = Color::rgb(255, 0, 0);
  style.cancelButtonFont = Font::named("Avenir", 15);
  auto sheet = ActionSheet::styled(style);
  auto header = View::make({0, 0, 200, 60});
  auto caption = Label::make({40, 0, 200, 60}, "标题");
  header->addSubview(caption);
  sheet->setHeaderView(header);
  sheet->addButton("甲");
  sheet->addButton("删除", DialogButtonStyle::Destructive);
  sheet->addButton("取消", DialogButtonStyle::Cancel);
  sheet->show();
  runtime.advance(seconds(style.animationDuration));  // the rows have risen

  const Rect w = window->bounds();
  EXPECT_EQ(sheet->backgroundColor(), Color::black().withAlpha(0.75));
  EXPECT_EQ(sheet->title(), "");
  // Header 60, line, row 50, line, row 50, shadow band 6, cancel 44.
  const double height = 60 + 0.5 + 50 + 0.5 + 50 + 6 + 44;
  EXPECT_EQ(sheet->sheet()->frame(), (Rect{0, w.height() - height, w.width(), height}));
  EXPECT_EQ(header->frame(), (Rect{0, 0, w.width(), 60}));
  EXPECT_EQ(caption->frame(), (Rect{40, 0, 200, 60}));
  EXPECT_EQ(sheet->button(0)->frame(), (Rect{0, 60.5, w.width(), 50}));
  EXPECT_EQ(sheet->button(1)->frame(), (Rect{0, 111, w.width(), 50}));
  EXPECT_EQ(sheet->button(2)->frame(), (Rect{0, 167, w.width(), 44}));
  int lines = 0;
  for (const auto& v : sheet->sheet()->subviews())
    if (v->frame().height() == 0.5 && !v->isHidden()) {
      EXPECT_EQ(v->backgroundColor(), Color::white().withAlpha(0.3));
      ++lines;
    }
  EXPECT_EQ(lines, 2);

  const struct {
    int index;
    Font font;
    Color color;
  } looks[] = {{0, Font::named("Avenir", 17), Color::white()},
               {1, Font::system(17), Color::rgb(255, 0, 0)},
               {2, Font::named("Avenir", 15), Color::white()}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.index);
    const auto& button = sheet->button(look.index);
    EXPECT_EQ(button->titleLabel()->font(), look.font);
    EXPECT_EQ(button->currentTitleColor(), look.color);
    EXPECT_TRUE(button->backgroundColor().isClear());
    EXPECT_TRUE(button->backgroundImage(ControlState::Highlighted).image.has_value());
  }
  EXPECT_TRUE(window->tap(*sheet->button(0)));
  EXPECT_EQ(ActionSheet::shown(), nullptr);
}

// A styled sheet's tint and blurred backdrop come at once; its rows rise from under the
// window's bottom edge and are in place, and can be chosen, when the style's duration
// has passed. A duration of 0 shows them in place at once.
TEST_F(DialogTest, StyledSheetRowsRiseIntoPlaceOverTheStylesDuration) {
  ActionSheetStyle style;
  style.blurRadius = 8;
  style.animationDuration = 0.5;
  auto sheet = ActionSheet::styled(style);
  int chose = -1;
  sheet->addButton("甲", DialogButtonStyle::Default, [&] { chose = 0; });
  sheet->show();
  const Rect w = window->bounds();
  EXPECT_TRUE(sheet->isShowing());
  EXPECT_EQ(sheet->backdropBlurRadius(), 8);
  EXPECT_TRUE(sheet->isRising());
  EXPECT_EQ(sheet->sheet()->frame().minY(), w.height()) << "just under the bottom edge";
  EXPECT_FALSE(window->tap(*sheet->button(0))) << "off the window, out of reach";
  runtime.advance(seconds(0.4));
  EXPECT_TRUE(sheet->isRising());
  runtime.advance(seconds(0.1));
  EXPECT_FALSE(sheet->isRising());
  EXPECT_EQ(sheet->sheet()->frame().maxY(), w.height());
  EXPECT_TRUE(window->tap(*sheet->button(0)));
  EXPECT_EQ(chose, 0);
  EXPECT_FALSE(sheet->isShowing());

  style.animationDuration = 0;
  auto atOnce = ActionSheet::styled(style);
  atOnce->addButton("乙");
  atOnce->show();
  EXPECT_FALSE(atOnce->isRising());
  EXPECT_EQ(atOnce->sheet()->frame().maxY(), w.height());
}

// A sheet may draw its cancel button in the destructive style: red in the platform's
// look, the style's destructive text in a styled sheet. It stays the cancel button, apart
// at the end, and the other button keeps its own look.
TEST_F(DialogTest, CancelButtonSetDestructiveIsDrawnRedAndStaysTheCancelButton) {
  ActionSheetStyle style;
  style.buttonTextColor = Color::white();
  style.cancelButtonTextColor = Color::rgb(0, 0, 255);
  style.destructiveButtonTextColor = Color::rgb(255, 0, 0);
  style.destructiveButtonFont = Font::named("Avenir", 18);
  const struct {
    const char* what;
    std::optional<ActionSheetStyle> style;
    Color confirm, cancel;
  } cases[] = {
      {"platform look", std::nullopt, Color::rgb(0, 122, 255), Color::rgb(255, 59, 48)},
      {"styled", style, Color::white(), Color::rgb(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sheet = ActionSheet::make("安全退出");
    if (c.style) sheet->setStyle(*c.style);
    sheet->addButton("确定");
    sheet->setDestructiveButtonIndex(sheet->addButton("取消", DialogButtonStyle::Cancel));
    int chose = -1;
    sheet->onDismiss = [&](int i) { chose = i; };
    sheet->show();
    runtime.advance(seconds(1));  // a styled sheet's rows have risen into reach
    EXPECT_EQ(sheet->destructiveButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    EXPECT_EQ(sheet->button(0)->currentTitleColor(), c.confirm);
    EXPECT_EQ(sheet->button(1)->currentTitleColor(), c.cancel);
    if (c.style) {
      EXPECT_EQ(sheet->button(1)->titleLabel()->font(), Font::named("Avenir", 18));
    }
    EXPECT_GT(sheet->button(1)->frame().minY(), sheet->button(0)->frame().maxY()) << "apart at the end";
    EXPECT_TRUE(window->tap(*sheet->button(1)));
    EXPECT_EQ(chose, 1);
  }
}

TEST_F(DialogTest, AlertTakesTheKeyboardAway) {
  auto field = TextField::make({0, 100, 100, 30});
  content->addSubview(field);
  field->becomeFirstResponder();
  Alert::make("t", "m")->show();
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(DialogTest, ToastShowsForItsDurationAndIsReplacedByTheNext) {
  auto first = Toast::show("请输入有效的11位手机号！");
  ASSERT_EQ(Toast::shown(), first);
  EXPECT_EQ(first->text(), "请输入有效的11位手机号！");
  runtime.advance(1s);
  auto second = Toast::show("密码不能为空！", 3s, Toast::Position::Bottom);
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(Toast::shown(), second);
  // One with no text shows nothing and leaves the shown one be.
  EXPECT_FALSE(Toast::show("")->isShowing());
  EXPECT_EQ(Toast::shown(), second);
  runtime.advance(2999ms);
  EXPECT_TRUE(second->isShowing());
  runtime.advance(1ms);
  EXPECT_EQ(Toast::shown(), nullptr);

  // Touches pass through a toast.
  int taps = 0;
  auto button = Button::withTitle("x", {0, 0, 320, 568});
  button->onTap = [&](Button&) { ++taps; };
  content->addSubview(button);
  Toast::show("hello");
  window->tap({160, 284});
  EXPECT_EQ(taps, 1);
}

// A toast within one view is placed in that view, replaces and is replaced like any
// other, and leaves the window with its view.
TEST_F(DialogTest, ToastWithinAViewGoesWithThatView) {
  auto keyed = Toast::show("请稍后");
  auto screen = View::make({0, 64, 320, 504});
  content->addSubview(screen);
  auto inView = Toast::showIn(*screen, "用户取消刷卡");
  EXPECT_FALSE(keyed->isShowing());
  ASSERT_EQ(Toast::shown(), inView);
  EXPECT_EQ(inView->superview().get(), screen.get());
  EXPECT_EQ(inView->frame().midY(), screen->bounds().midY());
  EXPECT_FALSE(Toast::showIn(*screen, "")->isShowing());
  EXPECT_EQ(Toast::shown(), inView);
  runtime.advance(1s);
  screen->removeFromSuperview();
  EXPECT_EQ(Toast::shown(), nullptr);

  content->addSubview(screen);
  auto again = Toast::showIn(*screen, "读卡超时，请重试");
  auto next = Toast::show("网络不可用");
  EXPECT_FALSE(again->isShowing());
  EXPECT_EQ(Toast::shown(), next);
}

TEST_F(DialogTest, WaitViewCoversUntilHidden) {
  int taps = 0;
  auto button = Button::withTitle("x", {0, 0, 320, 568});
  button->onTap = [&](Button&) { ++taps; };
  content->addSubview(button);
  auto wait = WaitView::make("登录中...");
  wait->show();
  EXPECT_EQ(WaitView::shown(), wait);
  EXPECT_EQ(WaitView::shown()->text(), "登录中...");
  window->tap({160, 284});
  EXPECT_EQ(taps, 0);
  wait->hide();
  EXPECT_EQ(WaitView::shown(), nullptr);
  window->tap({160, 284});
  EXPECT_EQ(taps, 1);
  // Over one screen's view only.
  auto inScreen = WaitView::make("请求中,请稍等...");
  inScreen->showIn(*content);
  EXPECT_EQ(WaitView::shown(), inScreen);
  EXPECT_EQ(inScreen->frame(), content->bounds());
}

}  // namespace
}  // namespace kit::testing

#include "kit/ui/TipBubble.h"

namespace kit::testing {
namespace {

TEST_F(DialogTest, TipBubblePointsAtItsViewAndGoesOnTapOrTime) {
  auto anchor = View::make({100, 200, 40, 40});
  content->addSubview(anchor);
  auto tip = TipBubble::make("点击这里添加银行卡");
  int dismissed = 0;
  tip->onDismiss = [&](TipBubble&) { ++dismissed; };
  tip->showFrom(*anchor, TipBubble::Arrow::Up);
  ASSERT_EQ(TipBubble::shown(), tip);
  EXPECT_GE(tip->frame().minY(), 240);
  EXPECT_NEAR(tip->frame().midX(), 120, 0.5);
  window->tap(*tip);
  EXPECT_FALSE(tip->isShowing());
  EXPECT_EQ(dismissed, 1);

  tip->showFrom(*anchor, TipBubble::Arrow::Down, 3s);
  EXPECT_LE(tip->frame().maxY(), 200);
  runtime.advance(3s);
  EXPECT_EQ(TipBubble::shown(), nullptr);
  EXPECT_EQ(dismissed, 2);
}

}  // namespace
}  // namespace kit::testing

#include "kit/ui/UiContext.h"

namespace kit::testing {
namespace {

// While notices are held nothing new is told to the person, and what was shown stays;
// once the hold ends, notices show again.
TEST_F(DialogTest, HeldNoticesShowNothingAndLeaveWhatIsShown) {
  auto shownBefore = Toast::show("交易成功");
  auto anchor = View::make({100, 200, 40, 40});
  content->addSubview(anchor);
  auto alert = Alert::make("提示", "提款失败！");
  alert->addButton("确定");
  auto wait = WaitView::make("请稍候...");
  auto tip = TipBubble::make("点击这里添加银行卡");
  UiContext::current().withNoticesHeld([&] {
    EXPECT_TRUE(noticesHeld());
    EXPECT_FALSE(Toast::show("绑定结果未知")->isShowing());
    EXPECT_FALSE(Toast::showIn(*content, "上传照片到服务器失败！")->isShowing());
    alert->show();
    wait->show();
    tip->showFrom(*anchor, TipBubble::Arrow::Up);
  });
  EXPECT_FALSE(noticesHeld());
  EXPECT_EQ(Toast::shown(), shownBefore);
  EXPECT_FALSE(alert->isShowing());
  EXPECT_EQ(WaitView::shown(), nullptr);
  EXPECT_EQ(TipBubble::shown(), nullptr);
  alert->show();
  EXPECT_EQ(Alert::shown(), alert);
}

}  // namespace
}  // namespace kit::testing
