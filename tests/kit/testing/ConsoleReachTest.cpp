// The console reaches what a person sees: a control with no text of its own by the
// caption under it, a screen's own back button, whatever waits for an answer closed with
// cancel, and a page that cannot load saying so.
#include "kit/testing/Console.h"

#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kit::testing {
namespace {

struct ReachRecord {
  int tileTaps = 0;
  std::vector<std::string> sheetPresses;
  std::vector<MailResult> mail;
};

// A screen that draws its own top bar with a back button, as the application's screens
// do, with an icon tile whose caption is a label under it in another view.
class OwnBarScreen final : public Screen {
public:
  explicit OwnBarScreen(ReachRecord& record) : record_(record) { setTitle("服务"); }
  std::shared_ptr<WebView> page;

protected:
  void viewDidLoad() override {
    auto root = view();
    auto bar = View::make({0, 0, 320, 64});
    bar->setBackgroundColor(Color::rgb(36, 50, 70));
    root->addSubview(bar);
    auto back = Button::make({5, 20, 44, 44});
    back->setImage("default_nav_back");
    back->onTap = [this](Button&) { navigationStack()->pop(false); };
    root->addSubview(back);

    auto grid = View::make({0, 80, 320, 100});
    root->addSubview(grid);
    auto tile = Button::make({20, 0, 48, 48});
    tile->setTag(1035);
    tile->setBackgroundImage("service_menu_account");
    tile->onTap = [this](Button&) { ++record_.tileTaps; };
    grid->addSubview(tile);
    auto caption = Label::make({4, 128, 80, 25}, "个人中心");
    caption->setTextAlignment(TextAlignment::Center);
    root->addSubview(caption);

    auto button = [&](std::string title, double y, std::function<void()> onTap) {
      auto b = Button::withTitle(title, {20, y, 280, 40});
      b->onTap = [onTap = std::move(onTap)](Button&) { onTap(); };
      root->addSubview(b);
    };
    button("通知", 200, [this] {
      // The notices: rows only, no cancel button.
      auto sheet = ActionSheet::make("您当前的系统消息");
      sheet->addButton("●    系统维护", DialogButtonStyle::Default, [this] { record_.sheetPresses.push_back("维护"); });
      sheet->addButton("");
      sheet->show();
    });
    button("客服", 245, [this] {
      auto sheet = ActionSheet::make("联系客服");
      sheet->addButton("4000000000");
      sheet->addButton("取消", DialogButtonStyle::Cancel, [this] { record_.sheetPresses.push_back("取消"); });
      sheet->show();
    });
    button("反馈", 290, [this] {
      DeviceServices::current().mailComposer().present({}, [this](MailResult r) { record_.mail.push_back(r); });
    });
    button("关于", 335, [this] {
      page = WebView::make({0, 380, 320, 100});
      view()->addSubview(page);
      page->loadRequest({"https://example.invalid/about.html"});
    });
  }

private:
  ReachRecord& record_;
};

class ConsoleReachTest : public ::testing::Test {
protected:
  ConsoleReachTest() {
    stack = NavigationStack::make(home);
    stack->setNavigationBarHidden(true);
    ui.window()->setRootScreen(stack);
    stack->push(screen, false);
    runtime.drain();
    console = std::make_unique<Console>(out);
    console->show();
  }

  ActionResult run(const std::string& command) { return console->execute(command); }

  Runtime runtime;
  UiContext ui;
  DeviceServices device;
  ReachRecord record;
  std::shared_ptr<Screen> home = std::make_shared<Screen>();
  std::shared_ptr<OwnBarScreen> screen = std::make_shared<OwnBarScreen>(record);
  std::shared_ptr<NavigationStack> stack;
  std::ostringstream out;
  std::unique_ptr<Console> console;
};

TEST_F(ConsoleReachTest, NamesAControlWithNoTextByItsCaption) {
  bool listed = false;
  for (auto& a : console->controls()) listed = listed || (a.label == "个人中心" && a.kind == Actionable::Kind::Button);
  EXPECT_TRUE(listed) << out.str();
  ASSERT_TRUE(run("tap \"个人中心\"")) << out.str();
  EXPECT_EQ(record.tileTaps, 1);
}

TEST_F(ConsoleReachTest, BackTapsTheScreensOwnBackButton) {
  auto r = run("back");
  ASSERT_TRUE(r) << r.reason;
  EXPECT_EQ(stack->topScreen(), home);
  EXPECT_EQ(run("back").reason, "there is no back button on this screen");
}

// A bar's left button is a way back only when it is one: a back arrow or "返回". A tab's
// "搜索" there opens the search, so back leaves it alone and says there is none.
TEST(ConsoleBarBack, TakesTheBarsLeftButtonOnlyWhenItGoesBack) {
  struct Case {
    const char* title;
    const char* picture;
    bool goesBack;
  };
  for (const Case& c : {Case{"搜索", "", false}, Case{"", "default_nav_back", true}, Case{"返回", "", true}}) {
    SCOPED_TRACE(std::string(c.title) + c.picture);
    Runtime runtime;
    UiContext ui;
    DeviceServices device;
    auto stack = NavigationStack::make(std::make_shared<Screen>());
    ui.window()->setRootScreen(stack);
    auto screen = std::make_shared<Screen>();
    int taps = 0;
    auto left = Button::make({0, 0, 44, 44});
    if (*c.title) left->setTitle(c.title);
    if (*c.picture) left->setImage(c.picture);
    left->onTap = [&taps](Button&) { ++taps; };
    screen->navigationItem().leftItems = {BarItem::custom(left)};
    stack->push(screen, false);
    runtime.drain();
    std::ostringstream out;
    Console console(out);
    console.show();
    const ActionResult r = console.execute("back");
    EXPECT_EQ(static_cast<bool>(r), c.goesBack) << r.reason;
    EXPECT_EQ(taps, c.goesBack ? 1 : 0);
    if (!c.goesBack) { EXPECT_EQ(r.reason, "there is no back button on this screen"); }
  }
}

// A back arrow drawn as a picture that takes a tap (the older home's user panel) is a way
// back; and a refusal names what it speaks of as the screen print does, never by a class
// or a picture file.
TEST(ConsoleBack, TakesABackArrowTapAreaAndSaysWhatCoversTheBackButton) {
  RuntimeOptions options;
  options.resources = std::string(TARNWEL_SOURCE_DIR) + "/resources";
  Runtime runtime(options);
  UiContext ui;
  DeviceServices device;
  auto stack = NavigationStack::make(std::make_shared<Screen>());
  ui.window()->setRootScreen(stack);
  auto screen = std::make_shared<Screen>();
  int barTaps = 0, arrowTaps = 0;
  auto left = Button::make({0, 0, 44, 44});
  left->setImage("default_nav_back");
  left->onTap = [&barTaps](Button&) { ++barTaps; };
  screen->navigationItem().leftItems = {BarItem::custom(left)};
  stack->push(screen, false);
  runtime.drain();
  std::ostringstream out;
  Console console(out);
  auto wait = WaitView::make("登录中...");
  wait->showIn(*ui.window());
  runtime.drain();
  console.show();
  EXPECT_EQ(console.execute("back").reason, "button \"返回\" is covered by the wait view \"登录中...\"");
  wait->hide();
  // A panel whose own top bar is gone: its arrow is a picture that takes a tap, low on the screen.
  screen->navigationItem().leftItems = {};
  stack->setNavigationBarHidden(true, false);
  auto arrow = ImageView::make({10, 100, 40, 40}, "registration_nav_back");
  arrow->setUserInteractionEnabled(true);
  arrow->addGestureRecognizer(TapGesture::make([&arrowTaps](TapGesture&) { ++arrowTaps; }));
  screen->view()->addSubview(arrow);
  runtime.drain();
  console.show();
  const ActionResult r = console.execute("back");
  EXPECT_TRUE(r) << r.reason << "\n" << out.str();
  EXPECT_EQ(arrowTaps, 1);
  EXPECT_EQ(barTaps, 0);
}

// The first screen of an opening (the application opened again by a restart among them),
// shown while a request is out, says so under it as a screen shown after a command does.
TEST(ConsoleOpening, SaysUnderTheFirstScreenThatAReplyIsOnItsWay) {
  for (const bool out : {true, false}) {
    Runtime runtime;
    UiContext ui;
    DeviceServices device;
    ui.window()->setRootScreen(std::make_shared<Screen>());
    std::ostringstream printed;
    ConsoleOptions options;
    options.awaitingReplies = [out] { return out; };
    options.replyPatience = Duration::zero();
    Console console(printed, options);
    std::istringstream typed("quit\n");
    console.run(typed);
    const bool said = printed.str().find("(a reply is still on its way; the screen is shown again when it changes)") !=
                      std::string::npos;
    EXPECT_EQ(said, out) << printed.str();
  }
}

TEST_F(ConsoleReachTest, CancelClosesSheetsAndTheComposer) {
  EXPECT_FALSE(run("cancel")) << "nothing waits yet";
  ASSERT_TRUE(run("tap 通知"));
  ASSERT_TRUE(ActionSheet::shown());
  ASSERT_TRUE(run("cancel"));
  EXPECT_FALSE(ActionSheet::shown()) << "a sheet without a cancel button goes too";
  EXPECT_TRUE(record.sheetPresses.empty());

  ASSERT_TRUE(run("tap 客服"));
  ASSERT_TRUE(run("cancel"));
  EXPECT_FALSE(ActionSheet::shown());
  EXPECT_EQ(record.sheetPresses, std::vector<std::string>{"取消"}) << "its cancel button, as a person presses it";

  ASSERT_TRUE(run("tap 反馈"));
  EXPECT_NE(out.str().find("(answer: cancel)"), std::string::npos) << out.str();
  ASSERT_TRUE(run("cancel"));
  EXPECT_EQ(record.mail, std::vector<MailResult>{MailResult::Cancelled});
  EXPECT_TRUE(device.pending().empty());
}

TEST_F(ConsoleReachTest, APageThatCannotLoadSaysSo) {
  ASSERT_TRUE(run("tap 关于"));
  ASSERT_TRUE(screen->page);
  EXPECT_FALSE(screen->page->isLoading()) << "no page waits for good";
  EXPECT_NE(out.str().find("\n  页面无法打开\n"), std::string::npos) << out.str();
  // Loaded again, the page waits no more than before, and the note is not doubled.
  screen->page->reload();
  ASSERT_TRUE(run("wait 1"));
  EXPECT_FALSE(screen->page->isLoading());
  int notes = 0;
  for (auto& v : screen->page->subviews()) notes += v->tag() != 0;
  EXPECT_EQ(notes, 1);
}

// A tab icon says its name only in its picture; a tile partly scrolled out of view has
// its caption cut away; a back arrow carries no words. Each is named as a person reads
// or calls it.
class WordsScreen final : public Screen {
public:
  int settingsTaps = 0, tileTaps = 0;

protected:
  void viewDidLoad() override {
    auto back = Button::make({5, 20, 44, 44});
    back->setImage("default_nav_back");
    view()->addSubview(back);
    auto tab = ImageView::make({0, 400, 64, 34}, "bottom_menu_setup");
    tab->setUserInteractionEnabled(true);
    tab->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++settingsTaps; }));
    view()->addSubview(tab);
    auto grid = ScrollView::make({0, 100, 320, 60});
    grid->setClipsToBounds(true);
    grid->setContentSize({320, 200});
    view()->addSubview(grid);
    auto tile = Button::make({20, 20, 48, 48});
    tile->setTag(1012);
    tile->setBackgroundImage("service_menu_account");
    tile->onTap = [this](Button&) { ++tileTaps; };
    grid->addSubview(tile);
    grid->addSubview(Label::make({4, 70, 80, 25}, "个人中心"));
  }
};

// One screen shown with the application's artwork, and the console's names of its controls.
class ConsoleReachWords : public ::testing::Test {
protected:
  static RuntimeOptions withArtwork() {
    RuntimeOptions options;
    options.resources = std::string(TARNWEL_SOURCE_DIR) + "/resources";
    return options;
  }
  std::vector<std::string> show(const std::shared_ptr<Screen>& screen) {
    ui.window()->setRootScreen(screen);
    runtime.drain();
    console.show();
    std::vector<std::string> labels;
    for (auto& a : console.controls()) labels.push_back(a.label);
    return labels;
  }

  Runtime runtime{withArtwork()};
  UiContext ui;
  DeviceServices device;
  std::ostringstream out;
  Console console{out};
};

TEST_F(ConsoleReachWords, NamesPicturesByTheirWordsAndCutCaptionsAsShown) {
  auto screen = std::make_shared<WordsScreen>();
  EXPECT_EQ(show(screen), (std::vector<std::string>{"返回", "个人中心", "设置"})) << out.str();
  EXPECT_EQ(out.str().find("bottom_menu_setup\" (tap)"), std::string::npos);
  EXPECT_EQ(out.str().find("\"#1012\""), std::string::npos);
  ASSERT_TRUE(console.execute("tap 设置")) << out.str();
  ASSERT_TRUE(console.execute("tap \"个人中心\"")) << out.str();
  EXPECT_EQ(screen->settingsTaps, 1);
  EXPECT_EQ(screen->tileTaps, 1);
}

// A tick box whose words are the link right of it; a message picture with only its unread
// count on it. Neither is named by a file name or by the bare count.
class TickAndBadgeScreen final : public Screen {
public:
  int ticks = 0, messageTaps = 0, agreementOpened = 0;

protected:
  void viewDidLoad() override {
    auto tick = Button::make({19, 104, 22, 22});
    tick->setImage(ImageRef(Image(12, 12), "tick_on"));
    tick->onTap = [this](Button&) { ++ticks; };
    view()->addSubview(tick);
    auto link = Button::make({45, 100, 260, 30});
    link->setTitle("同意《快捷支付服务协议》");
    link->setContentHorizontalAlignment(HorizontalAlignment::Left);
    link->onTap = [this](Button&) { ++agreementOpened; };
    view()->addSubview(link);
    auto message = ImageView::make({270, 30, 30, 30}, "account_message_a");
    message->setUserInteractionEnabled(true);
    message->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++messageTaps; }));
    message->addSubview(Label::make({4, 5, 20, 20}, "3"));
    view()->addSubview(message);
  }
};

// The tick box goes by the words beside it, with its mark; the link those words are is the
// link to what it opens, so that the two are never twins of one name.
TEST_F(ConsoleReachWords, NamesATickBoxByItsWordsAndABadgedPictureByWhatItIs) {
  auto screen = std::make_shared<TickAndBadgeScreen>();
  EXPECT_EQ(show(screen), (std::vector<std::string>{"消息 3", "同意《快捷支付服务协议》", "《快捷支付服务协议》"}))
      << out.str();
  EXPECT_NE(out.str().find("[2] tick box \"同意《快捷支付服务协议》\" not ticked (tap)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("[3] link \"《快捷支付服务协议》\" (tap)"), std::string::npos) << out.str();
  ASSERT_TRUE(console.execute("tap \"同意《快捷支付服务协议》\"")) << out.str();
  ASSERT_TRUE(console.execute("tap \"《快捷支付服务协议》\"")) << out.str();
  ASSERT_TRUE(console.execute("tap \"消息 3\"")) << out.str();
  EXPECT_EQ(screen->ticks, 1);
  EXPECT_EQ(screen->agreementOpened, 1);
  EXPECT_EQ(screen->messageTaps, 1);
}

// A pair of marks, a ring or a tick, each with its words: beside it or on it, drawn from the
// artwork or by its own pictures (the chosen one by its disabled picture, as it takes no
// second tap). One of a set at most shows the tick: the chosen one of a set, said as a pay
// tool with its words on it is; marks of which several are ticked are tick boxes.
class MarksScreen final : public Screen {
public:
  enum class Look { OwnPictures, ArtworkBeside, ArtworkOn, BothTicked };
  explicit MarksScreen(Look look) : look_(look) {}

protected:
  void viewDidLoad() override {
    for (int i = 0; i < 2; ++i) {
      const char* words = i == 0 ? "账户支付" : "刷卡支付";
      if (look_ == Look::ArtworkOn) {
        auto tool = Button::withTitle(words, {20.0 + 150 * i, 300, 140, 40});
        tool->setImage(i == 1 ? "collection_type_selected" : "collection_type");
        view()->addSubview(tool);
        continue;
      }
      auto mark = Button::make({40.0 + 140 * i, 300, 18, 18});
      if (look_ == Look::OwnPictures) {
        mark->setImage(ImageRef(Image(12, 12), "radio"));
        mark->setImage(ImageRef(Image(12, 12), "radio_chosen"), ControlState::Disabled);
        mark->setEnabled(i == 0);
      } else {
        mark->setImage(look_ == Look::BothTicked || i == 1 ? "collection_type_selected" : "collection_type");
      }
      view()->addSubview(mark);
      view()->addSubview(Label::make({70.0 + 140 * i, 300, 100, 18}, words));
    }
  }

private:
  Look look_;
};

TEST_F(ConsoleReachWords, SaysWhichOfASetOfMarksIsChosen) {
  using Look = MarksScreen::Look;
  const struct {
    Look look;
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {Look::OwnPictures, "the chosen one drawn by its disabled picture",
       {"[1] button \"账户支付\" (tap)", "[2] button \"刷卡支付\" selected (tap) disabled"}},
      {Look::ArtworkBeside, "a ring and a tick beside their words",
       {"[1] button \"账户支付\" (tap)", "[2] button \"刷卡支付\" selected (tap)"}},
      {Look::ArtworkOn, "a ring and a tick with their words on them",
       {"[1] button \"账户支付\" (tap)", "[2] button \"刷卡支付\" selected (tap)"}},
      {Look::BothTicked, "two ticks: tick boxes, not one choice",
       {"[1] tick box \"账户支付\" ticked (tap)", "[2] tick box \"刷卡支付\" ticked (tap)"}},
  };
  for (const auto& c : cases) {
    out.str("");
    show(std::make_shared<MarksScreen>(c.look));
    for (const std::string& line : c.lines) EXPECT_NE(out.str().find(line), std::string::npos) << c.what << ":\n" << out.str();
  }
}

// A progress picture whose steps are words drawn on it, and a tab named only by its picture:
// what the console prints as the screen, expect and wait find.
class ProgressScreen final : public Screen {
protected:
  void viewDidLoad() override {
    view()->addSubview(ImageView::make({0, 80, 320, 228}, "withdraw_status1"));
    auto tab = ImageView::make({0, 400, 64, 34}, "bottom_menu_setup");
    tab->setUserInteractionEnabled(true);
    tab->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
    view()->addSubview(tab);
  }
};

TEST_F(ConsoleReachWords, FindsEveryTextItPrintsAsTheScreen) {
  show(std::make_shared<ProgressScreen>());
  for (const char* text : {"提交申请", "银行处理", "提现申请已提交", "设置"}) {
    ASSERT_NE(out.str().find(text), std::string::npos) << text << " is printed:\n" << out.str();
    EXPECT_TRUE(console.execute(std::string("expect ") + text)) << text;
    EXPECT_TRUE(console.execute(std::string("wait 1 ") + text)) << text;
  }
  EXPECT_EQ(console.execute("expect 到账成功").reason, "\"到账成功\" is not on the screen");
}

// A progress picture draws its steps in a row, those reached dark and the rest grey: the
// step reached reads "(selected)" after its words, as a lit label among grey ones does;
// with every step dark, none is picked out.
class StepsScreen final : public Screen {
public:
  explicit StepsScreen(std::string picture) : picture_(std::move(picture)) {}

protected:
  void viewDidLoad() override { view()->addSubview(ImageView::make({0, 80, 320, 228}, picture_)); }

private:
  std::string picture_;
};

TEST_F(ConsoleReachWords, ReadsTheStepAProgressPictureHasReached) {
  const struct {
    const char* picture;
    const char* line;
  } cases[] = {
      {"withdraw_status1", "  提交申请 (selected) 银行处理 到账\n"},
      {"withdraw_status2", "  提交申请 银行处理 (selected) 到账\n"},
      {"withdraw_status3", "  提交申请 银行处理 到账\n"},
  };
  for (const auto& c : cases) {
    out.str("");
    show(std::make_shared<StepsScreen>(c.picture));
    EXPECT_NE(out.str().find(c.line), std::string::npos) << c.picture << ":\n" << out.str();
  }
}

}  // namespace
}  // namespace kit::testing
