// The console over a small screen set: a form (buttons, a field, a tile, a picker, an
// alert, the device pickers) that pushes a list.
#include "kit/testing/Console.h"
#include "kit/testing/ScreenWords.h"

#include "kit/core/Directories.h"
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/testing/ConsoleInput.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

struct Record {
  int tiles = 0;
  std::vector<std::string> pressed;  // alert buttons
  std::vector<int> picked;           // picker rows
  std::vector<int> selected;         // list rows
  std::optional<Size> photo;
  std::optional<std::string> phone;
  int cancels = 0;
  std::vector<Point> traced;  // pad: where the finger went
  int strokes = 0;
  double lowestOffset = 0;  // list: how far above its top it was pulled
};

// A signature pad: records the finger's way over it.
class Pad final : public View {
public:
  Pad(Rect frame, Record& record) : View(frame), record_(record) {}
  void touchBegan(const Touch& t) override { record_.traced.push_back(convertFrom(t.location, nullptr)); }
  void touchMoved(const Touch& t) override { record_.traced.push_back(convertFrom(t.location, nullptr)); }
  void touchEnded(const Touch&) override { ++record_.strokes; }
  bool tracesStrokes() const override { return true; }

private:
  Record& record_;
};

class ListScreen final : public Screen, public TableDataSource, public TableDelegate {
public:
  explicit ListScreen(Record& record) : record_(record) { setTitle("列表"); }
  int numberOfRows(TableView&, int) override { return 40; }
  std::shared_ptr<TableCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueCell("row");
    if (!cell) cell = TableCell::make(CellStyle::Default, "row");
    cell->textLabel()->setText(prefix + std::to_string(p.row) + "行");
    return cell;
  }
  void didSelectRow(TableView&, IndexPath p) override { record_.selected.push_back(p.row); }
  void scrollViewDidScroll(ScrollView& s) override {
    record_.lowestOffset = std::min(record_.lowestOffset, s.contentOffset().y);
  }
  std::shared_ptr<TableView> table;
  std::string prefix = "第";

protected:
  void viewDidLoad() override {
    table = TableView::make(view()->bounds());
    table->setDataSource(weakAs<TableDataSource>());
    table->setDelegate(weakAs<TableDelegate>());
    view()->addSubview(table);
  }

private:
  Record& record_;
};

class FormScreen final : public Screen, public PickerDataSource, public PickerDelegate {
public:
  explicit FormScreen(Record& record) : record_(record) { setTitle("表单"); }
  int pickerNumberOfComponents(PickerView&) override { return 1; }
  int pickerNumberOfRows(PickerView&, int) override { return 3; }
  std::string pickerTitleForRow(PickerView&, int row, int) override { return cities_[row]; }
  void pickerDidSelectRow(PickerView&, int row, int) override { record_.picked.push_back(row); }

  std::shared_ptr<TextField> field;
  std::shared_ptr<Button> submit;

protected:
  void viewDidLoad() override {
    auto button = [&](std::string title, Rect frame, std::function<void()> onTap) {
      auto b = Button::withTitle(title, frame);
      b->onTap = [onTap = std::move(onTap)](Button&) { onTap(); };
      view()->addSubview(b);
      return b;
    };
    button("下一步", {20, 70, 280, 40}, [this] {
      navigationStack()->push(std::make_shared<ListScreen>(record_), true);
    });
    submit = button("提交", {20, 115, 280, 40}, [] {});
    submit->setEnabled(false);
    field = TextField::make({20, 160, 280, 40});
    field->setPlaceholder("手机号");
    view()->addSubview(field);
    auto tile = View::make({20, 205, 130, 40});
    auto label = Label::make({0, 0, 130, 40});
    label->setText("理财");
    tile->addSubview(label);
    tile->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++record_.tiles; }));
    view()->addSubview(tile);
    button("提醒", {170, 205, 130, 40}, [this] {
      auto alert = Alert::make("提示", "已保存");
      alert->addButton("取消", DialogButtonStyle::Cancel, [this] { record_.pressed.push_back("取消"); });
      alert->addButton("确定", DialogButtonStyle::Default, [this] { record_.pressed.push_back("确定"); });
      alert->show();
    });
    button("照片", {20, 250, 130, 40}, [this] {
      DeviceServices::current().imagePicker().present({}, [this](std::optional<PickedMedia> media) {
        if (media) record_.photo = media->original.size();
        else ++record_.cancels;
      });
    });
    button("联系人", {170, 250, 130, 40}, [this] {
      DeviceServices::current().contactsPicker().present([this](std::optional<ContactSelection> s) {
        if (s) record_.phone = s->person.firstName + " " + s->value;
        else ++record_.cancels;
      });
    });
    auto picker = PickerView::make({0, 300, 320, 200});
    picker->setDataSource(weakAs<PickerDataSource>());
    picker->setDelegate(weakAs<PickerDelegate>());
    view()->addSubview(picker);
    view()->addSubview(std::make_shared<Pad>(Rect{20, 505, 280, 50}, record_));
  }

private:
  Record& record_;
  std::vector<std::string> cities_{"北京", "上海", "广州"};
};

class ConsoleTest : public ::testing::Test {
protected:
  ConsoleTest() {
    stack = NavigationStack::make(form);
    ui.window()->setRootScreen(stack);
    runtime.drain();
  }

  Console& console(ConsoleOptions options = {}) {
    console_ = std::make_unique<Console>(out, std::move(options));
    console_->show();
    return *console_;
  }
  ConsoleOutcome run(const std::string& lines, ConsoleOptions options = {}) {
    std::istringstream in(lines);
    console_ = std::make_unique<Console>(out, std::move(options));
    return console_->run(in);
  }
  // The number the console gave the control named so.
  int numberOf(const std::string& label) const {
    for (auto& a : console_->controls())
      if (a.label == label) return a.number;
    return 0;
  }

  Runtime runtime;
  UiContext ui;
  DeviceServices device;
  Record record;
  std::shared_ptr<FormScreen> form = std::make_shared<FormScreen>(record);
  std::shared_ptr<NavigationStack> stack;
  std::ostringstream out;
  std::unique_ptr<Console> console_;
};

TEST_F(ConsoleTest, ShowsTheScreenWithEveryControlNumbered) {
  auto outcome = run("quit\n");
  EXPECT_TRUE(outcome.ok);
  std::string text = out.str();
  EXPECT_NE(text.find("=== Screen 1 ==="), std::string::npos) << text;
  EXPECT_NE(text.find("Top screen: FormScreen \"表单\""), std::string::npos) << text;
  std::vector<std::string> listed;
  for (auto& a : console_->controls()) listed.push_back(toString(a.kind) + (" " + a.label) + (a.enabled ? "" : " (off)"));
  EXPECT_EQ(listed, (std::vector<std::string>{"button 下一步", "button 提交 (off)", "field 手机号", "tile 理财",
                                              "button 提醒", "button 照片", "button 联系人", "picker 北京",
                                              "pad pad"}));
  EXPECT_NE(text.find("[3] field \"手机号\" (type)"), std::string::npos) << text;
  // A picker lists the rows it offers, not only the one it shows.
  EXPECT_NE(text.find("[8] picker \"北京\" rows 北京, 上海, 广州 (pick)"), std::string::npos) << text;
  EXPECT_EQ(console_->screensShown(), 1) << "help, expect and quit change nothing";
}

// Turning a wheel prints the screen again, with the wheel at its new choice.
TEST_F(ConsoleTest, APickPrintsTheWheelsNewChoice) {
  console();
  out.str("");
  ASSERT_TRUE(console_->execute("pick 8 广州"));
  const std::string printed = out.str();
  EXPECT_NE(printed.find("=== Screen 2 ==="), std::string::npos) << printed;
  EXPECT_NE(printed.find("[8] picker \"广州\""), std::string::npos) << printed;
}

TEST_F(ConsoleTest, CarriesOutWhatAPersonDoes) {
  console();
  auto list = [&] { return std::dynamic_pointer_cast<ListScreen>(stack->topScreen()); };
  struct Step {
    std::string command;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"type 3 13800138000", [&] { return form->field->text() == "13800138000"; }},
      {"clear \"手机号\"", [&] { return form->field->text().empty(); }},
      {"type “手机号” 139 0000", [&] { return form->field->text() == "139 0000"; }},
      {"tap 理财", [&] { return record.tiles == 1; }},
      {"tap [4]", [&] { return record.tiles == 2; }},
      {"pick 8 广州", [&] { return record.picked == std::vector<int>{2}; }},
      {"pick 8 0", [&] { return record.picked == std::vector<int>{2, 0}; }},
      {"tap 提醒", [&] { return Alert::shown() != nullptr; }},
      {"tap \"确定\"", [&] { return record.pressed == std::vector<std::string>{"确定"} && !Alert::shown(); }},
      {"tap \"下一步\"", [&] { return list() && list()->isShown() && !stack->isTransitioning(); }},
      {"scroll", [&] { return list()->table->contentOffset().y > 300; }},
      {"scroll end", [&] { return list()->table->contentOffset().y == list()->table->maximumOffset().y; }},
      {"pick \"第39行\"", [&] { return record.selected == std::vector<int>{39}; }},
      {"scroll top", [&] { return list()->table->contentOffset().y == 0; }},
      // At the top already, top moves nothing: no pull.
      {"scroll top", [&] { return record.lowestOffset >= 0 && list()->table->contentOffset().y == 0; }},
      // At the top, up pulls the list down as a finger does, and it comes back.
      {"scroll 第2行 up", [&] { return record.lowestOffset < -5 && list()->table->contentOffset().y == 0; }},
      {"tap 第2行", [&] { return record.selected == std::vector<int>{39, 2}; }},
      {"back", [&] { return stack->topScreen() == form && form->isShown(); }},
      // One stroke that goes back and forth across the pad, inside it.
      {"draw 9", [&] {
         auto [minX, maxX] = std::minmax_element(record.traced.begin(), record.traced.end(),
                                                 [](Point a, Point b) { return a.x < b.x; });
         bool inside = std::all_of(record.traced.begin(), record.traced.end(),
                                   [](Point p) { return Rect{0, 0, 280, 50}.contains(p); });
         return record.strokes == 1 && record.traced.size() > 20 && inside && maxX->x - minX->x > 200;
       }},
  };
  for (const auto& step : steps) {
    auto r = console_->execute(step.command);
    EXPECT_TRUE(r.ok) << step.command << ": " << r.reason;
    EXPECT_TRUE(step.done()) << step.command;
  }
  EXPECT_EQ(numberOf("下一步"), 1) << "the form is shown again with its numbers";
}

TEST_F(ConsoleTest, ExplainsACommandThatCannotBeCarriedOut) {
  console();
  struct Case {
    std::string command, reason;
  };
  const Case cases[] = {
      {"tap 99", "there is no [99] on this screen (the numbers go from 1 to 9)"},
      {"tap \"没有\"", "nothing on the screen shows \"没有\""},
      {"tap \"表单\"", "\"表单\" is on the screen, but on nothing a person can act on"},
      {"tap 提交", "button \"提交\" is disabled"},
      {"tap 8", "[8] picker \"北京\" is a picker: pick 8 ROW chooses its row"},
      {"type 1 abc", "[1] button \"下一步\" is no field; only a field takes typing"},
      {"type 3", "type needs a field and the text: type 2 13800138000"},
      {"clear 理财", "[4] tile \"理财\" is no field; only a field is cleared"},
      {"draw 3", "[3] field \"手机号\" is no pad; only a pad is drawn on"},
      {"pick 1", "[1] button \"下一步\" is neither a row nor a picker; tap 1 acts on it"},
      {"pick 8", "which row? pick 8 ROW, by its title or number"},
      {"pick 8 深圳", "picker \"北京\" has no row \"深圳\" (its rows: \"北京\", \"上海\", \"广州\")"},
      {"scroll left", "nothing on this screen scrolls left"},
      {"back", "there is no back button on this screen"},
      {"photo x.png", "no image picker is waiting for a picture"},
      {"contact 张三 13900000000", "no contacts picker is waiting for a person"},
      {"cancel", "nothing is waiting to be cancelled (cancel closes a picker, an action sheet, the mail composer or the "
       "share sheet)"},
      {"wait soon", "wait takes the seconds, up to 3600, and may take a text to wait for: wait 2"},
      {"expect 已保存", "\"已保存\" is not on the screen"},
      {"tap \"下一步", "a quote is not closed"},
      {"jump 3", "unknown command \"jump\" (help lists the commands)"},
  };
  for (const auto& c : cases) EXPECT_EQ(console_->execute(c.command).reason, c.reason) << c.command;
  EXPECT_EQ(console_->screensShown(), 1) << "nothing changed";
  EXPECT_EQ(record.tiles, 0);
  EXPECT_TRUE(console_->execute("expect 手机"));

  // Controls the screen changed under (from code, while the person was reading) are
  // shown anew and the command waits for a second look.
  form->submit->removeFromSuperview();
  auto r = console_->execute("tap 4");
  EXPECT_EQ(r.reason, "the screen changed before the command; nothing was done (look again above)");
  EXPECT_EQ(console_->screensShown(), 2);
  EXPECT_EQ(record.tiles, 0);
  EXPECT_TRUE(console_->execute("tap 3"));
  EXPECT_EQ(record.tiles, 1) << "the tile is [3] now";
}

TEST_F(ConsoleTest, AScriptStopsAtTheFirstCommandThatCannotBeCarriedOut) {
  const std::string script = "# taps the tile\ntap 理财\n\ntap 99\ntap 理财\n";
  ConsoleOptions options;
  options.script = true;
  options.source = "form.tw";
  auto outcome = run(script, options);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.line, 4);
  EXPECT_EQ(outcome.reason, "form.tw:4: tap 99: there is no [99] on this screen (the numbers go from 1 to 9)");
  EXPECT_EQ(record.tiles, 1);
  EXPECT_NE(out.str().find("> tap 理财\n"), std::string::npos) << "commands are echoed";

  // Interactively the person is told and goes on.
  out.str({});
  outcome = run(script + "quit\ntap 理财\n");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.line, 6) << "quit ends the run";
  EXPECT_EQ(record.tiles, 3);
  EXPECT_NE(out.str().find("there is no [99]"), std::string::npos);

  ConsoleOptions expecting = options;
  outcome = run("expect 手机号\nexpect 首页\n", expecting);
  EXPECT_EQ(outcome.reason, "form.tw:2: expect 首页: \"首页\" is not on the screen");
}

TEST_F(ConsoleTest, CarriesOutTheHostsOwnCommands) {
  std::vector<std::vector<std::string>> heard;
  ConsoleOptions options;
  options.script = true;
  options.source = "host.tw";
  options.commands.push_back({"plug", "plug KIND", "plugs a device", [&](const std::vector<std::string>& arguments) {
                                heard.push_back(arguments);
                                if (arguments.empty()) return ActionResult::failed("which kind?");
                                // What the command changes is shown before the next one.
                                form->navigationStack()->push(std::make_shared<ListScreen>(record), true);
                                return ActionResult::done();
                              }});
  auto outcome = run("PLUG 3 \"a b\"\nexpect 第2行\nplug\n", options);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.reason, "host.tw:3: plug: which kind?");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::vector<std::string>{"3", "a b"}));

  EXPECT_NE(Console::help(options).find("  plug KIND             plugs a device\n"), std::string::npos)
      << Console::help(options);
  out.str({});
  run("help\n", options);
  EXPECT_NE(out.str().find("plugs a device"), std::string::npos);
}

TEST_F(ConsoleTest, SettlesBeforeShowingTheScreen) {
  // A launch picture held for two seconds on the clock, and a reply that comes from
  // another thread while the clock stands still.
  bool holding = true;
  auto hold = Timer::singleShot(2s, [&] { holding = false; });
  int replies = 0;
  std::thread server;
  auto query = Button::withTitle("查询", {20, 505, 130, 40});
  auto answer = Label::make({170, 505, 130, 40});
  query->onTap = [&](Button&) {
    ++replies;
    server = std::thread([&] {
      runtime.runLoop().post([&] {
        answer->setText("余额 12.00");
        --replies;
      });
    });
  };
  form->view()->addSubview(query);
  form->view()->addSubview(answer);

  ConsoleOptions options;
  options.holding = [&] { return holding; };
  options.awaitingReplies = [&] { return replies > 0; };
  TimePoint start = runtime.now();
  console(options);
  ASSERT_TRUE(console_->settle());
  EXPECT_FALSE(holding);
  EXPECT_EQ(runtime.now() - start, 2s) << "the clock moved to the end of the hold, no further";

  TimePoint before = runtime.now();
  auto r = console_->execute("tap 查询");
  server.join();
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(answer->text(), "余额 12.00");
  EXPECT_EQ(runtime.now(), before) << "waiting for a reply does not move the clock";

  // An animated push ends on the clock before the new screen is shown.
  ASSERT_TRUE(console_->execute("tap 下一步"));
  EXPECT_TRUE(stack->topScreen()->isShown());
  EXPECT_NE(out.str().rfind("Top screen: ListScreen \"列表\""), std::string::npos);

  // A wait moves the clock by as much.
  before = runtime.now();
  ASSERT_TRUE(console_->execute("wait 1.5"));
  EXPECT_EQ(runtime.now() - before, 1500ms);
}

// A person reading the screen: the phone's timers fire meanwhile; news on the screen is
// shown again, once, and a number counting down is no news; the person's line comes
// through a pipe, typed at 8 s.
TEST_F(ConsoleTest, RunsTheApplicationWhileAPersonReads) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Between the bar and the first button.
  auto note = Label::make({20, 64, 280, 6});
  form->view()->addSubview(note);
  int ticks = 0;
  auto countdown = Timer::repeating(1s, [&] { note->setText(std::to_string(60 - ++ticks) + "秒后重发"); });
  auto news = Timer::singleShot(5s, [&] { form->field->setPlaceholder("已到账"); });
  // The person has begun the line before the news comes and ends it after.
  auto begun = Timer::singleShot(3s, [&] {
    const std::string part = "expect 已";
    ASSERT_EQ(::write(pipeEnds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
  });
  auto typed = Timer::singleShot(8s, [&] {
    const std::string lines = "到账\nquit\n";
    ASSERT_EQ(::write(pipeEnds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  });
  TimePoint start = runtime.now();
  auto input = ConsoleInput::fromDescriptor(pipeEnds[0]);
  console_ = std::make_unique<Console>(out);
  auto outcome = console_->run(*input);
  input.reset();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);

  EXPECT_TRUE(outcome.ok) << outcome.reason << "\n" << out.str();
  EXPECT_EQ(outcome.line, 2);
  EXPECT_EQ(runtime.now() - start, 8s) << "the clock ran on to the line, no further";
  EXPECT_EQ(ticks, 8);
  // The first count is news, the counting after it is not; the field's new words are.
  EXPECT_EQ(console_->screensShown(), 3) << out.str();
  const std::string text = out.str();
  const size_t second = text.find("=== Screen 2 ==="), third = text.find("=== Screen 3 ===");
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_NE(text.substr(second, third - second).find("  59秒后重发\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[3] field \"已到账\"", third), std::string::npos) << text;
  // Under the screen printed again, the prompt holds what had been typed of the line.
  EXPECT_NE(text.find("\n> expect 已", third), std::string::npos) << text;
  EXPECT_EQ(numberOf("已到账"), 3);
  EXPECT_EQ(text.find("is not on the screen"), std::string::npos) << "the line came after the news";
}

// A sale that goes out as a request answered only when let go (a reply held up):
// meanwhile a wait view covers the screen, not its bar, so the person may go back, and
// turns while it is on the screen, an animation always in flight.
class SellScreen final : public Screen {
public:
  SellScreen() { setTitle("持仓"); }
  int out = 0;
  // What each reply does when it comes, in the order the requests went out.
  std::vector<std::function<void()>> replies;

protected:
  void viewDidLoad() override {
    auto sell = Button::withTitle("卖出", {20, 70, 280, 40});
    auto holding = Label::make({20, 120, 280, 30}, "持有 100股");
    sell->onTap = [this, holding](Button&) {
      ++out;
      auto wait = WaitView::make("正在卖出...");
      wait->showIn(*view());
      turn(wait, 0);
      replies.push_back([this, holding, wait] {
        wait->hide();
        holding->setText("已卖出 100股");
        --out;
      });
    };
    view()->addSubview(sell);
    view()->addSubview(holding);
  }

private:
  static void turn(const std::weak_ptr<WaitView>& wait, double angle) {
    View::animate(
        100ms, [wait, angle] { if (auto w = wait.lock()) w->indicator()->setTransform(Transform::rotation(angle)); },
        [wait, angle](bool) {
          if (auto w = wait.lock(); w && w->isShowing() && w->window()) turn(wait, angle + 0.25);
        });
  }
};

// A person at the terminal: at each prompt, reads what the console printed since the
// step before and takes the next step: types a line into the console's input, or lets
// something in as a reply does (on the main queue). Anything not seen ends the run.
class Person final : public std::streambuf {
public:
  struct Step {
    std::vector<std::string> sees;
    std::string types{};
    std::function<void()> letsIn{};
  };
  Person(int typing, std::vector<Step> steps) : typing_(typing), steps_(std::move(steps)) {}
  std::string printed;
  std::vector<std::string> unseen;

protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) printed += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    printed.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    if (!printed.ends_with("> ") || printed.size() == readTo_) return 0;
    const std::string news = printed.substr(readTo_);
    readTo_ = printed.size();
    const size_t number = ++stepsTaken_;
    if (number > steps_.size()) {
      unseen.push_back("a prompt after the last step: " + news);
      return type("quit");
    }
    const Step& step = steps_[number - 1];
    bool seen = true;
    for (const std::string& text : step.sees)
      if (news.find(text) == std::string::npos) {
        unseen.push_back("step " + std::to_string(number) + " did not see " + text + " in:\n" + news);
        seen = false;
      }
    if (!seen) return type("quit");
    if (step.letsIn) Runtime::current().runLoop().post(step.letsIn);
    return step.types.empty() ? 0 : type(step.types);
  }

private:
  int type(const std::string& line) {
    const std::string typed = line + "\n";
    return ::write(typing_, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size()) ? 0 : -1;
  }
  int typing_;
  std::vector<Step> steps_;
  size_t stepsTaken_ = 0;
  size_t readTo_ = 0;
};

// Interactively a request still out leaves the screen as it stands, its wait view
// printed, and the next command is taken (a second sale, back); the reply coming later
// is printed unasked, and so is what changes elsewhere while a reply is still out.
TEST_F(ConsoleTest, ShowsTheWaitViewWhileARequestIsOutAndTakesTheNextCommand) {
  auto sell = std::make_shared<SellScreen>();
  stack->push(sell, false);
  auto balance = Label::make({170, 250, 130, 40});
  form->view()->addSubview(balance);
  runtime.drain();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const std::string onItsWay = "(a reply is still on its way; the screen is shown again when it changes)";
  Person person(pipeEnds[1], {
      {{"Top screen: SellScreen", "持有 100股"}, "tap 卖出"},
      {{"正在卖出...", onItsWay}, "", [&] { sell->replies.at(0)(); }},
      {{"已卖出 100股"}, "tap 卖出"},
      {{"正在卖出...", onItsWay}, "back"},
      {{"Top screen: FormScreen", onItsWay}, "", [&] { balance->setText("余额 12.00"); }},
      {{"余额 12.00"}, "quit"},
  });
  // Should the console stop printing, the person leaves after a while, so the run ends.
  std::promise<void> ended;
  std::thread leaves([&, over = ended.get_future()] {
    if (over.wait_for(60s) == std::future_status::timeout)
      [[maybe_unused]] auto written = ::write(pipeEnds[1], "quit\n", 5);
  });
  std::ostream terminal(&person);
  ConsoleOptions options;
  options.awaitingReplies = [&] { return sell->out > 0; };
  options.replyPatience = Duration::zero();  // no real time spent waiting
  auto input = ConsoleInput::fromDescriptor(pipeEnds[0]);
  Console console(terminal, options);
  auto outcome = console.run(*input);
  ended.set_value();
  leaves.join();
  input.reset();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);

  EXPECT_TRUE(outcome.ok) << outcome.reason;
  EXPECT_TRUE(person.unseen.empty()) << ::testing::PrintToString(person.unseen);
  EXPECT_EQ(console.screensShown(), 6) << person.printed;
  EXPECT_EQ(stack->topScreen(), form) << "back was carried out while the second sale was out";
  EXPECT_EQ(sell->out, 1);
}

// A script waits for every reply, whatever the patience: the same sale, its reply
// coming once the console first looks for it, shows the sale done and no wait view.
TEST_F(ConsoleTest, AScriptWaitsForTheReplyOfARequestOut) {
  auto sell = std::make_shared<SellScreen>();
  stack->push(sell, false);
  runtime.drain();
  ConsoleOptions options;
  options.script = true;
  options.replyPatience = Duration::zero();
  bool answered = false;
  options.awaitingReplies = [&] {
    if (sell->out > 0 && !std::exchange(answered, true)) runtime.runLoop().post(sell->replies.at(0));
    return sell->out > 0;
  };
  auto outcome = run("tap 卖出\nexpect 已卖出 100股\n", options);
  EXPECT_TRUE(outcome.ok) << outcome.reason << "\n" << out.str();
  EXPECT_EQ(out.str().find("正在卖出..."), std::string::npos) << out.str();
}

// A poll that asks again three seconds after each answer, its answers coming from
// another thread: during a wait each goes out and is answered when it falls due, as on
// a phone, so ten seconds hold three of them, each answered at the time it went out.
// A clock that ran on to the wait's end before letting the answer in held one, and the
// service met it seven seconds late.
TEST_F(ConsoleTest, AWaitLetsWhatFallsDueMeanwhileBeAnswered) {
  std::atomic<int> out{0};
  std::vector<TimePoint> sent, answered;
  std::vector<std::thread> servers;
  std::function<void()> poll;
  std::shared_ptr<Timer> next;
  poll = [&] {
    sent.push_back(runtime.now());
    ++out;
    servers.emplace_back([&] {
      runtime.runLoop().post([&] {
        answered.push_back(runtime.now());
        --out;
        next = Timer::singleShot(3s, poll);
      });
    });
  };
  next = Timer::singleShot(3s, poll);
  ConsoleOptions options;
  options.script = true;
  options.awaitingReplies = [&] { return out > 0; };
  console(options);
  const TimePoint start = runtime.now();
  for (const char* wait : {"wait 10", "wait 2 不会出现的字"}) {
    SCOPED_TRACE(wait);
    const TimePoint before = runtime.now();
    sent.clear();
    answered.clear();
    console_->execute(wait);
    for (auto& server : servers) server.join();
    servers.clear();
    EXPECT_EQ(out, 0);
    EXPECT_EQ(answered, sent) << "each answer came before the clock moved on";
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front() - before, before == start ? 3s : 2s);
  }
  EXPECT_EQ(runtime.now() - start, 12s);
  next.reset();
}

TEST_F(ConsoleTest, WaitsForATextOnlyUntilItShows) {
  auto note = Label::make({20, 64, 280, 6});
  form->view()->addSubview(note);
  auto later = Timer::singleShot(1200ms, [&] { note->setText("读卡成功"); });
  console();
  TimePoint before = runtime.now();
  ASSERT_TRUE(console_->execute("wait 30 读卡成功"));
  EXPECT_GE(runtime.now() - before, 1200ms);
  EXPECT_LE(runtime.now() - before, 1300ms) << "the wait ends once the text shows";
  // Already there: no time passes. Never there: the whole wait, then a failure.
  before = runtime.now();
  ASSERT_TRUE(console_->execute("wait 5 读卡"));
  EXPECT_EQ(runtime.now(), before);
  EXPECT_EQ(console_->execute("wait 2 交易成功").reason, "\"交易成功\" did not come on the screen within 2 s");
  EXPECT_EQ(runtime.now() - before, 2s);
}

// A page fetched while the console waits for its words is put in its view by the page
// server, which the wait runs as the settling before a screen is shown does.
TEST_F(ConsoleTest, AWaitReadsAPageThatArrivesMeanwhile) {
  auto page = Label::make({20, 64, 280, 20});
  form->view()->addSubview(page);
  bool fetched = false, shown = false;
  auto later = Timer::singleShot(1200ms, [&] { fetched = true; });
  ConsoleOptions options;
  options.servePages = [&] {
    if (!fetched || shown) return false;
    page->setText("新手指南");
    return shown = true;
  };
  console(std::move(options));
  TimePoint before = runtime.now();
  auto result = console_->execute("wait 5 新手指南");
  EXPECT_TRUE(result) << result.reason;
  EXPECT_LE(runtime.now() - before, 1300ms) << "the wait ends once the page shows";
}

TEST_F(ConsoleTest, WritesAPictureOfEveryScreenShown) {
  auto shots = runtime.directories().temporary() / "shots";
  ConsoleOptions options;
  options.shots = shots;
  auto extra = runtime.directories().temporary() / "more" / "form.png";
  auto outcome = run("tap 理财\nshot " + extra.string() + "\nexpect 手机号\ntap 下一步\nquit\n", options);
  ASSERT_TRUE(outcome.ok) << outcome.reason;
  for (const char* name : {"001.png", "002.png", "003.png"}) {
    auto picture = imageFromFile((shots / name).string());
    ASSERT_TRUE(picture) << name;
    Size screen = ui.profile().bounds().size;
    EXPECT_EQ(picture->width() * screen.height, picture->height() * screen.width) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(shots / "004.png"));
  EXPECT_TRUE(imageFromFile(extra.string()));
}

// Without a shots folder, a shot goes beside the run's log; a file named goes where a
// command-line program puts it, a relative name in the working folder.
TEST_F(ConsoleTest, PutsAShotBesideTheRunsLogOrWhereItsFileIsNamed) {
  const auto runFolder = runtime.directories().temporary() / "script-run";
  const auto working = runtime.directories().temporary() / "working";
  const auto named = runtime.directories().temporary() / "elsewhere" / "whole.png";
  std::filesystem::create_directories(working);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(working);
  ConsoleOptions options;
  options.runFolder = runFolder;
  auto outcome = run("shot\nshot form.png\nshot pictures/form.png\nshot " + named.string() + "\nquit\n", options);
  std::filesystem::current_path(before);
  ASSERT_TRUE(outcome.ok) << outcome.reason;
  EXPECT_TRUE(imageFromFile((runFolder / "shot-001.png").string()));
  for (const char* name : {"form.png", "pictures/form.png"}) {
    EXPECT_TRUE(imageFromFile((working / name).string())) << name;
    EXPECT_FALSE(std::filesystem::exists(runFolder / name)) << name;
  }
  EXPECT_TRUE(imageFromFile(named.string()));
  EXPECT_NE(out.str().find("saved " + (working / "form.png").string()), std::string::npos) << out.str();
}

TEST_F(ConsoleTest, ReadsPicturesBesideTheScriptAndTakesTheCroppersFrame) {
  const auto folder = runtime.directories().temporary() / "pictures";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(writePng(Image::solid({12, 6}, Color::white()), (folder / "wide.png").string()));
  ConsoleOptions options;
  options.baseFolder = runtime.directories().temporary();
  console(options);
  ASSERT_TRUE(console_->execute("tap 照片"));
  ASSERT_TRUE(console_->execute("photo pictures/wide.png"));
  EXPECT_EQ(record.photo, (Size{12, 6}));

  EXPECT_EQ(console_->execute("crop").reason, "no image cropper is waiting");
  std::optional<CropResult> cropped;
  CropRequest request;
  request.picture = Image::solid({12, 6}, Color::white());
  request.cropSize = {100, 100};
  ASSERT_NE(DeviceServices::current().imageCropper().present(request, [&](CropResult r) { cropped = r; }), 0u);
  ASSERT_TRUE(console_->execute("crop"));
  runtime.drain();
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->outcome, CropOutcome::Cropped);
  EXPECT_EQ(cropped->picture.size(), (Size{6, 6}));  // the largest centred square
}

TEST_F(ConsoleTest, AnswersTheDevicePickers) {
  auto file = runtime.directories().temporary() / "card.png";
  ASSERT_TRUE(writePng(Image::solid({8, 6}, Color::white()), file.string()));
  console();
  ASSERT_TRUE(console_->execute("tap 照片"));
  EXPECT_NE(out.str().find("Waiting for an answer:"), std::string::npos);
  EXPECT_EQ(console_->execute("photo /nonexistent/card.png").reason,
            "cannot read a PNG or JPEG picture from /nonexistent/card.png");
  ASSERT_TRUE(console_->execute("photo " + file.string()));
  EXPECT_EQ(record.photo, (Size{8, 6}));

  ASSERT_TRUE(console_->execute("tap 联系人"));
  ASSERT_TRUE(console_->execute("contact \"张 三\" 13900000000"));
  EXPECT_EQ(record.phone, "张 三 13900000000");

  ASSERT_TRUE(console_->execute("tap 照片"));
  ASSERT_TRUE(console_->execute("cancel"));
  EXPECT_EQ(record.cancels, 1);
  EXPECT_TRUE(device.pending().empty());
}

TEST_F(ConsoleTest, ShowsTheWaitingShareSheetAndChoosesItsKind) {
  std::vector<ShareResult> results;
  auto present = [&] {
    ShareRequest request;
    request.items = {ShareItem::ofText("红包密码：\rHB000001\r\nHB000002"), ShareItem::ofUrl("http://example.test/a")};
    request.activities = {{"chatapp.session", "发送给好友", {},
                           [](int code) { return "chat://resp?type=0&errCode=" + std::to_string(code); }}};
    for (const std::string& kind : systemShareKinds())
      if (kind != kShareMessage) request.excluded.push_back(kind);
    device.shareSheet().present(request, [&](ShareResult r) { results.push_back(r); });
  };
  present();
  console();
  // The text a line a line, and the kinds offered.
  for (const char* line : {"  share sheet: shares what follows (answer: share KIND, or cancel)\n", "      红包密码：\n      HB000001\n      HB000002\n",
                           "    address: http://example.test/a\n", "    kinds: message, chatapp.session\n"})
    EXPECT_NE(out.str().find(line), std::string::npos) << line << " not in\n" << out.str();
  EXPECT_TRUE(console_->execute("expect HB000002")) << "expect finds the shared text";
  EXPECT_EQ(console_->execute("expect HB000003").reason, "\"HB000003\" is not on the screen");
  EXPECT_EQ(console_->execute("share mail").reason,
            "the share sheet does not offer \"mail\" (it offers: message, chatapp.session)");
  for (const char* wrong : {"share", "share chatapp.session later", "share chatapp.session sent now"})
    EXPECT_EQ(console_->execute(wrong).reason,
              "share takes one kind and, for the chat app, how the person leaves it (sent unless said, cancelled or "
              "failed): share chatapp.session cancelled")
        << wrong;
  ASSERT_TRUE(console_->execute("share chatapp.session"));
  runtime.drain();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].activity, "chatapp.session");
  EXPECT_TRUE(results[0].completed);
  // The chat app hands the person's answer back by opening the application: sent unless said.
  ASSERT_FALSE(device.urlOpener().received().empty());
  EXPECT_EQ(device.urlOpener().received().back().url, "chat://resp?type=0&errCode=0");
  present();
  ASSERT_TRUE(console_->execute("share chatapp.session cancelled"));
  runtime.drain();
  EXPECT_EQ(device.urlOpener().received().back().url, "chat://resp?type=0&errCode=-2");
  EXPECT_EQ(console_->execute("share message").reason, "no share sheet is waiting");
  EXPECT_EQ(console_->execute("expect HB000002").reason, "\"HB000002\" is not on the screen") << "the sheet is gone";

  present();
  ASSERT_TRUE(console_->execute("cancel"));
  runtime.drain();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2].activity, "");
  EXPECT_FALSE(results[2].completed);
}

TEST_F(ConsoleTest, QueuesWhatTheNextRandomDrawsReturn) {
  console();
  const std::string usage =
      "random takes the values the next 32-bit random draws return, whole numbers from 0 to 4294967295: random 3 0 7 1";
  for (const char* wrong : {"random", "random 3 x", "random -1", "random 4294967296", "random 1.5"})
    EXPECT_EQ(console_->execute(wrong).reason, usage) << wrong;
  ASSERT_TRUE(console_->execute("random 3 0 7 4294967295"));
  std::vector<uint32_t> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(runtime.random().draw32());
  EXPECT_EQ(drawn, (std::vector<uint32_t>{3, 0, 7, 4294967295u})) << "a refused line queued nothing";
}

TEST_F(ConsoleTest, TypesOnTheKeyboardIntoAFieldKeptOutOfSight) {
  console();
  EXPECT_EQ(console_->execute("keys 1234").reason, "no keyboard is up (tap a field first, or type N TEXT)");
  // A PIN box: the field that takes the digits is invisible, the box draws them.
  auto pin = TextField::make({20, 90, 0, 0});
  pin->setAlpha(0);
  form->view()->addSubview(pin);
  ASSERT_TRUE(pin->becomeFirstResponder());
  console_->show();
  EXPECT_NE(out.str().find("Keyboard up: keys TEXT types into"), std::string::npos) << out.str();
  ASSERT_TRUE(console_->execute("keys 1234"));
  EXPECT_EQ(pin->text(), "1234");
}

// Where typing goes, as the screen shows it: a listed field by its entry; a field in plain
// sight that no touch reaches now (a wait view in front while a request is out) by its
// name and what it holds, never as one kept out of sight; a field kept out of sight by
// what it holds alone.
TEST_F(ConsoleTest, SaysWhereTheKeyboardTypesAsTheScreenShowsIt) {
  auto pin = TextField::make({20, 90, 0, 0});
  pin->setAlpha(0);
  form->view()->addSubview(pin);
  // Clear, over the whole screen, taking every touch.
  auto waitView = View::make(form->view()->bounds());
  struct Case {
    std::shared_ptr<TextField> field;
    bool waitViewUp;
    std::string said;
  };
  const std::vector<Case> cases = {
      {form->field, false, "Keyboard up: keys TEXT types into [3] field \"手机号\"\n"},
      {form->field, true,
       "Keyboard up: keys TEXT types into field \"手机号\", which holds \"12.50\" (no touch reaches it now)\n"},
      {pin, false, "Keyboard up: keys TEXT types into a field kept out of sight, which shows \"12.50\"\n"},
  };
  console();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    c.field->setText("12.50");
    ASSERT_TRUE(c.field->becomeFirstResponder());
    if (c.waitViewUp) form->view()->addSubview(waitView);
    out.str("");
    console_->show();
    const std::string shown = out.str();
    EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
    // keys still types where the cursor stands.
    ASSERT_TRUE(console_->execute("keys 5"));
    EXPECT_EQ(c.field->text(), "12.505");
    waitView->removeFromSuperview();
    c.field->setText("");
  }
}

// Digits only, as a mobile number's field checks each key.
class DigitsOnly final : public TextFieldDelegate {
public:
  bool textFieldShouldChange(TextField&, TextRange, const std::string& replacement) override {
    return replacement.find_first_not_of("0123456789") == std::string::npos;
  }
};

TEST_F(ConsoleTest, TypeLeavesTheFieldHoldingTheTextAndTheListShowsIt) {
  auto digits = std::make_shared<DigitsOnly>();
  form->field->setDelegate(digits);
  form->field->setText("13900139000");  // prefilled from the last login
  console();
  EXPECT_NE(out.str().find("[3] field \"手机号\" holds \"13900139000\" (type)"), std::string::npos) << out.str();
  ASSERT_TRUE(console_->execute("type 3 13800138000"));
  EXPECT_EQ(form->field->text(), "13800138000");
  // keys goes on where the cursor is.
  ASSERT_TRUE(console_->execute("keys 9"));
  EXPECT_EQ(form->field->text(), "138001380009");
  // Every character still goes through the field's checks, and a refusal is reported.
  ActionResult partly = console_->execute("type 3 1a2");
  EXPECT_TRUE(partly);
  EXPECT_EQ(partly.reason, "its delegate refused 1 of 3 characters");
  EXPECT_EQ(form->field->text(), "12");
  // A secure field shows one bullet a character, never its characters.
  form->field->setSecureTextEntry(true);
  out.str("");
  console_->show();
  EXPECT_NE(out.str().find("[3] field \"手机号\" holds \"••\" (type)"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("12"), std::string::npos) << out.str();
}

TEST_F(ConsoleTest, PrintsEveryLineBreakAsOneSpace) {
  auto words = Label::make({20, 320, 280, 100});
  words->setBackgroundColor(Color::white());
  words->setText("1000.00\r\n我的资产\r余额\n提现");
  words->setNumberOfLines(0);
  form->view()->addSubview(words);
  form->submit->setTitle("800.00\r\n可提现余额");
  form->submit->setEnabled(true);
  console();
  const std::string text = out.str();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Each line the label draws is read on a line of its own, where it stands.
  EXPECT_NE(text.find("\n  1000.00\n  我的资产\n  余额\n  提现\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[2] button \"800.00 可提现余额\" (tap)"), std::string::npos) << text;
  EXPECT_TRUE(console_->execute("expect \"我的资产\""));
  EXPECT_TRUE(console_->execute("tap \"800.00 可提现余额\""));
}

TEST_F(ConsoleTest, PrintsOnlyTheWordsNothingInFrontCovers) {
  // Two lists on one place, the second in front: only its rows show.
  auto back = View::make({0, 64, 320, 100});
  auto backRow = Label::make({10, 10, 200, 20});
  backRow->setText("商品收款 +20.10");
  back->addSubview(backRow);
  auto front = View::make({0, 64, 320, 100});
  front->setBackgroundColor(Color::rgb(240, 240, 240));
  auto frontRow = Label::make({10, 10, 200, 20});
  frontRow->setText("购物卡充值 -101.00");
  front->addSubview(frontRow);
  // A word whose middle still shows, and one under a see-through cover, show; a word
  // whose middle is covered does not, however much of it peeks out.
  auto half = Label::make({250, 158, 100, 20});
  half->setText("一半");
  auto most = Label::make({130, 150, 100, 20});
  most->setText("大半");
  auto glass = View::make({0, 300, 320, 40});
  glass->setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
  auto underGlass = Label::make({10, 305, 100, 20});
  underGlass->setText("玻璃下");
  for (auto& v : {back, front}) form->view()->addSubview(v);
  form->view()->addSubview(underGlass);
  form->view()->addSubview(glass);
  form->view()->insertSubview(half, 0);
  form->view()->insertSubview(most, 0);
  console();
  const std::string text = out.str();
  EXPECT_EQ(text.find("商品收款"), std::string::npos) << text;
  EXPECT_EQ(text.find("大半"), std::string::npos) << text;
  for (const char* shown : {"购物卡充值 -101.00", "玻璃下", "一半"}) EXPECT_NE(text.find(shown), std::string::npos) << shown;
  EXPECT_FALSE(console_->execute("expect 商品收款"));
}

TEST_F(ConsoleTest, SaysWhatThePhoneOpensAndTakesTheReturnButtonForBack) {
  DeviceServices::current().urlOpener().openUrl("https://before.example/");  // before the console: no news
  auto call = Button::withTitle("致电客服", {20, 64, 130, 6});
  call->onTap = [](Button&) { DeviceServices::current().urlOpener().openUrl("tel://400-820-6688"); };
  auto update = Button::withTitle("立即更新", {170, 64, 130, 6});
  update->onTap = [](Button&) {
    DeviceServices::current().urlOpener().openUrl("https://example.com/app");
    DeviceServices::current().urlOpener().openUrl("itms-services://?action=download");
  };
  int returned = 0;
  auto back = Button::withTitle("返回", {20, 300, 60, 30});
  back->onTap = [&](Button&) { ++returned; };
  for (auto& b : {call, update, back}) form->view()->addSubview(b);
  console();
  EXPECT_EQ(console_->execute("tap 致电客服").reason, "calls 400-820-6688");
  EXPECT_EQ(console_->execute("tap 立即更新").reason,
            "opens https://example.com/app; the phone cannot open itms-services://?action=download");
  EXPECT_EQ(console_->execute("tap 下一步").reason, "") << "nothing opened: nothing said";
  ASSERT_TRUE(console_->execute("back")) << "the list's bar's back button";
  EXPECT_EQ(console_->execute("back").reason, "tapped \"返回\"");
  EXPECT_EQ(returned, 1);
}

TEST_F(ConsoleTest, ListsATapAreaOnlyWhereATouchReachesItAndNotByTheWordsBeneathIt) {
  // A row that takes taps, holding a picker tile at its centre: a touch there is the
  // tile's, so the row is not listed (its tile is).
  int rowTaps = 0, tileTaps = 0;
  auto row = View::make({0, 64, 320, 30});
  row->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++rowTaps; }));
  auto tile = Label::make({110, 0, 100, 30}, "请选择交易方式");
  tile->setUserInteractionEnabled(true);
  tile->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++tileTaps; }));
  row->addSubview(tile);
  form->view()->addSubview(row);
  // A clear "touch anywhere" area laid over the screen's words, and a clear button with
  // what the screen reader calls it.
  auto anywhere = View::make({0, 300, 320, 200});
  anywhere->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
  auto gotIt = Button::make({110, 380, 100, 40});
  gotIt->setAccessibilityLabel("知道了");
  form->view()->addSubview(anywhere);
  form->view()->addSubview(gotIt);
  console();
  std::vector<std::string> listed;
  for (auto& a : console_->controls()) listed.push_back(toString(a.kind) + (" " + a.label));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "tile 请选择交易方式"), listed.end()) << out.str();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "button 知道了"), listed.end()) << out.str();
  for (const std::string& entry : listed) {
    EXPECT_EQ(entry.find("北京"), std::string::npos) << "the picker beneath names no tap area: " << entry;
    EXPECT_NE(entry, "button button");
  }
  ASSERT_TRUE(console_->execute("tap 请选择交易方式"));
  EXPECT_EQ(tileTaps, 1);
  EXPECT_EQ(rowTaps, 0);
}

// A picture that takes only a long press (a code saved by pressing on it) is listed, by
// the words laid on it, for hold to reach; a tap on it is refused with the way to press it.
TEST_F(ConsoleTest, ListsAViewThatTakesOnlyALongPressForHold) {
  int presses = 0;
  auto code = ImageView::make({60, 300, 200, 200}, "qr");
  code->setUserInteractionEnabled(true);
  code->setAccessibilityLabel("二维码");
  code->addGestureRecognizer(LongPressGesture::make([&](LongPressGesture& press) {
    if (press.state() == GestureRecognizer::State::Began) ++presses;
  }));
  form->view()->addSubview(code);
  console();
  const Actionable* entry = nullptr;
  for (auto& a : console_->controls())
    if (a.label == "二维码") entry = &a;
  ASSERT_TRUE(entry) << out.str();
  EXPECT_EQ(entry->kind, Actionable::Kind::Tile);
  EXPECT_EQ(entry->action, Actionable::Action::Hold);
  EXPECT_NE(out.str().find("\"二维码\" (hold)"), std::string::npos) << out.str();
  const std::string number = std::to_string(entry->number);
  ActionResult tapped = console_->execute("tap 二维码");
  EXPECT_FALSE(tapped);
  EXPECT_EQ(tapped.reason, "[" + number + "] tile \"二维码\" takes no tap, only a long press: hold " + number + " presses it");
  EXPECT_EQ(presses, 0);
  ASSERT_TRUE(console_->execute("hold 二维码"));
  EXPECT_EQ(presses, 1);
}

// A list whose rows are built anew as its prices move: a command on a row the person
// read goes ahead while the row is the same one; it waits for a second look once another
// row took its number.
TEST_F(ConsoleTest, ActsOnTheRowReadWhileOnlyWordsAroundItChanged) {
  console();
  ASSERT_TRUE(console_->execute("tap \"下一步\""));
  auto list = std::dynamic_pointer_cast<ListScreen>(stack->topScreen());
  ASSERT_TRUE(list);
  const int row2 = numberOf("第2行");
  ASSERT_GT(row2, 0);
  // The list reloads and a word beside it changes: the numbered row is still 第2行.
  list->setTitle("列表 10:31");
  list->table->reloadData();
  ActionResult tapped = console_->execute("tap " + std::to_string(row2));
  EXPECT_TRUE(tapped) << tapped.reason;
  EXPECT_EQ(record.selected, std::vector<int>{2});
  // The rows now show other things: the number means another row.
  list->prefix = "项";
  list->table->reloadData();
  EXPECT_EQ(console_->execute("tap " + std::to_string(row2)).reason,
            "the screen changed before the command; nothing was done (look again above)");
  EXPECT_EQ(record.selected, std::vector<int>{2});
}

TEST_F(ConsoleTest, HoldsAControlForALongPress) {
  int pressedLong = 0, tapped = 0;
  auto tile = View::make({170, 160, 130, 40});
  auto name = Label::make({0, 0, 130, 40});
  name->setText("设置");
  tile->addSubview(name);
  auto longPress = LongPressGesture::make([&](LongPressGesture& g) {
    if (g.state() == GestureRecognizer::State::Began) ++pressedLong;
  });
  tile->addGestureRecognizer(longPress);
  tile->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++tapped; }));
  form->view()->addSubview(tile);
  console();
  ASSERT_TRUE(console_->execute("hold \"设置\""));
  EXPECT_EQ(pressedLong, 1);
  ASSERT_TRUE(console_->execute("hold 设置 0.2")) << "shorter than the press needs";
  EXPECT_EQ(pressedLong, 1);
  ASSERT_TRUE(console_->execute("tap 设置"));
  EXPECT_EQ(pressedLong, 1);
  for (const char* wrong : {"hold", "hold 设置 0", "hold 设置 61", "hold 设置 x", "hold 设置 1 2"})
    EXPECT_NE(console_->execute(wrong).reason.find("hold takes one control"), std::string::npos) << wrong;
}

TEST_F(ConsoleTest, AScriptsTranscriptMasksWhatGoesIntoSecureFields) {
  form->field->setSecureTextEntry(true);
  auto pin = TextField::make({20, 90, 0, 0});
  pin->setSecureTextEntry(true);
  pin->setAlpha(0);
  form->view()->addSubview(pin);
  ConsoleOptions options;
  options.script = true;
  options.commands.push_back({"card", "card NUMBER PIN", "a card", [](const std::vector<std::string>&) {
                                return ActionResult::done();
                              },
                              [](std::vector<std::string> arguments) {
                                for (auto& argument : arguments) argument = "#";
                                return arguments;
                              }});
  // The secure field by number and by name, the keyboard up for the hidden PIN field,
  // and the host's masked command; text typed into a plain field is echoed as it is.
  auto outcome = run("type 3 s3cret\ntype \"手机号\" s3cret\ncard 6225880123456789012 654321\n", options);
  ASSERT_TRUE(outcome.ok) << outcome.reason;
  // Each type leaves the field holding what was typed, not the two run together.
  EXPECT_EQ(form->field->text(), "s3cret");
  ASSERT_TRUE(pin->becomeFirstResponder());
  outcome = run("keys 6543\n", options);
  ASSERT_TRUE(outcome.ok) << outcome.reason;
  EXPECT_EQ(pin->text(), "6543");
  const std::string transcript = out.str();
  for (const char* secret : {"s3cret", "6543", "6225880123456789012"})
    EXPECT_EQ(transcript.find(secret), std::string::npos) << secret << " in\n" << transcript;
  for (const char* echo : {"> type 3 ******\n", "> type \"手机号\" ******\n", "> card # #\n", "> keys ******\n"})
    EXPECT_NE(transcript.find(echo), std::string::npos) << echo << " not in\n" << transcript;

  // A typing the secure field refuses stops the script without quoting what was typed.
  struct Refusing : TextFieldDelegate {
    bool textFieldShouldChange(TextField&, TextRange, const std::string&) override { return false; }
  };
  auto refusing = std::make_shared<Refusing>();
  form->field->setText("");
  form->field->setDelegate(refusing);
  out.str({});
  outcome = run("type 3 s3cret\n", options);
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.reason.find("s3cret"), std::string::npos) << outcome.reason;
  EXPECT_EQ(out.str().find("s3cret"), std::string::npos) << out.str();
  EXPECT_NE(outcome.reason.find("\"••••••\""), std::string::npos) << outcome.reason;
  form->field->setDelegate({});

  // Typed at what is no field, or at nothing listed, or on the keyboard while none is up,
  // the text may have been meant for a secure field: neither the echo nor the refusal
  // repeats it.
  ui.window()->endEditing(true);
  for (const char* line : {"type \"下一步\" s3cret\n", "type 99 s3cret\n", "keys s3cret\n"}) {
    out.str({});
    outcome = run(line, options);
    ASSERT_FALSE(outcome.ok) << line;
    EXPECT_EQ(outcome.reason.find("s3cret"), std::string::npos) << outcome.reason;
    EXPECT_EQ(out.str().find("s3cret"), std::string::npos) << out.str();
    EXPECT_NE(outcome.reason.find("******"), std::string::npos) << outcome.reason;
  }

  form->field->setSecureTextEntry(false);
  out.str({});
  ASSERT_TRUE(run("type 3 plain\n", options).ok);
  EXPECT_NE(out.str().find("> type 3 plain\n"), std::string::npos);
}

TEST_F(ConsoleTest, AnswersThePermissionQuestions) {
  std::vector<std::string> heard;
  device.microphone().request([&](bool granted) { heard.push_back(granted ? "mic yes" : "mic no"); });
  device.location().onAuthorisationChange = [&](LocationAuthorisation status) {
    heard.push_back(status == LocationAuthorisation::Authorised ? "where yes" : "where no");
  };
  device.location().requestAuthorisation();
  console();
  EXPECT_NE(out.str().find("(answer: allow microphone, or deny microphone)"), std::string::npos) << out.str();
  EXPECT_EQ(console_->execute("allow camera").reason, "allow answers location or microphone, not \"camera\"");
  // Unnamed: the microphone's question, then the one left.
  ASSERT_TRUE(console_->execute("allow"));
  EXPECT_EQ(heard, (std::vector<std::string>{"mic yes"}));
  EXPECT_EQ(console_->execute("deny microphone").reason, "no microphone permission question is waiting");
  ASSERT_TRUE(console_->execute("deny"));
  EXPECT_EQ(heard, (std::vector<std::string>{"mic yes", "where no"}));
  EXPECT_EQ(console_->execute("allow").reason, "no permission question is waiting");
  EXPECT_TRUE(device.pending().empty());
}

TEST(ConsolePrintable, EscapesWhatWouldMoveOrChangeTheTerminal) {
  struct Case {
    std::string text, shown;
  };
  for (const Case& c : {Case{"余额 100.00\n", "余额 100.00\n"}, Case{"a\x1b[2Jb", "a\\x1B[2Jb"},
                        Case{std::string("\0\r\t\x7f", 4), "\\x00\\x0D\\x09\\x7F"}, Case{"\xc2\x9b" "1m", "\\u009B1m"},
                        Case{"\xc2\xa0", "\xc2\xa0"}, Case{"\xff\xe4\xb8", "\\xFF\\xE4\\xB8"}})
    EXPECT_EQ(printable(c.text), c.shown) << c.text;
}

TEST_F(ConsoleTest, SendsTheTerminalNoRawControlByteAndRefusesWhatIsNoText) {
  auto words = Label::make({20, 320, 280, 30}, "清屏\x1b[2J");
  words->setBackgroundColor(Color::white());
  form->view()->addSubview(words);
  ConsoleOptions options;
  options.script = true;
  const ConsoleOutcome outcome = run("type 3 \"\x1b]0;title\x07\"\ntype 3 \"13\xff\"\ntree 3\n", options);
  const std::string text = out.str();
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  EXPECT_NE(text.find("清屏\\x1B[2J"), std::string::npos) << text;
  // Bytes that are no UTF-8 are refused by the field, not kept as a replacement character.
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.line, 2) << outcome.reason;
  EXPECT_EQ(form->field->text().find("\xef\xbf\xbd"), std::string::npos);
  EXPECT_FALSE(form->field->type("\xff"));
  // A command that takes no words refuses one it would otherwise ignore.
  EXPECT_FALSE(console_->execute("tree 3"));
  EXPECT_FALSE(console_->execute("quit now"));
  EXPECT_FALSE(console_->hasQuit());
}

}  // namespace
}  // namespace kit::testing
