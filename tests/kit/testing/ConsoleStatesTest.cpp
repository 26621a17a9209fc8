// The console prints every state a person sees and tells every control apart: what is
// ticked, chosen, lit or holds a photo; one entry for a row and the tile that fills it,
// and what tells repeated controls apart; only what a finger reaches, in reading order.
// Each screen is small, built with the application's artwork.
#include "kit/testing/Console.h"

#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kit::testing {
namespace {

std::shared_ptr<ImageView> tappable(View& in, Rect frame, const char* picture, std::function<void()> onTap = {}) {
  auto v = ImageView::make(frame, picture);
  v->setUserInteractionEnabled(true);
  v->addGestureRecognizer(TapGesture::make([onTap = std::move(onTap)](TapGesture&) {
    if (onTap) onTap();
  }));
  in.addSubview(v);
  return v;
}

class ScreenOf final : public Screen {
public:
  explicit ScreenOf(std::function<void(Screen&, View&)> build) : build_(std::move(build)) {}

protected:
  void viewDidLoad() override { build_(*this, *view()); }

private:
  std::function<void(Screen&, View&)> build_;
};

class ConsoleStatesTest : public ::testing::Test {
protected:
  static RuntimeOptions withArtwork() {
    RuntimeOptions options;
    options.resources = std::string(TARNWEL_SOURCE_DIR) + "/resources";
    return options;
  }
  // Shows the screen; the action list's lines as printed.
  std::vector<std::string> show(std::function<void(Screen&, View&)> build) {
    ui.window()->setRootScreen(std::make_shared<ScreenOf>(std::move(build)));
    runtime.drain();
    console.show();
    return actions();
  }
  std::vector<std::string> actions() {
    std::vector<std::string> lines;
    std::istringstream text(out.str().substr(out.str().rfind("Actions:\n") + 9));
    for (std::string line; std::getline(text, line) && line.starts_with("  [");) lines.push_back(line.substr(2));
    return lines;
  }
  std::string lastScreen() const { return out.str().substr(out.str().rfind("=== Screen")); }

  // A small screen; the entries its action list prints, lines of words it prints, and
  // words it never prints.
  struct SeenCase {
    const char* what;
    std::function<void(Screen&, View&)> build;
    std::vector<std::string> listed;
    std::vector<std::string> read{};
    std::vector<std::string> unread{};
  };
  void expectSeen(const std::vector<SeenCase>& cases) {
    for (const SeenCase& c : cases) {
      SCOPED_TRACE(c.what);
      show(c.build);
      EXPECT_EQ(actions(), c.listed) << lastScreen();
      const std::string screen = lastScreen();
      for (const std::string& line : c.read) EXPECT_NE(screen.find("  " + line + "\n"), std::string::npos) << line << "\n" << screen;
      for (const std::string& words : c.unread) EXPECT_EQ(screen.find(words), std::string::npos) << words << "\n" << screen;
    }
  }

  Runtime runtime{withArtwork()};
  UiContext ui;
  DeviceServices device;
  std::ostringstream out;
  Console console{out};
};

TEST_F(ConsoleStatesTest, PrintsWhatIsTickedChosenLitOrHoldsAPhoto) {
  std::shared_ptr<ImageView> agreement;
  std::shared_ptr<TableView> list;
  struct Rows final : TableDataSource {
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      cell->setSelectionStyle(SelectionStyle::None);
      cell->textLabel()->setText("北京");
      return cell;
    }
  };
  auto rows = std::make_shared<Rows>();
  show([&](Screen&, View& root) {
    // A tick box the screen reader calls by its picture's name.
    agreement = tappable(root, {20, 70, 25, 25}, "registration_disagreement",
                         [&] { agreement->setImage("registration_agreement"); });
    // Two tiers: the chosen one is drawn by its disabled look and takes no tap.
    for (int i = 0; i < 2; ++i) {
      auto tier = Button::withTitle(i == 0 ? "即时" : "普通", {20.0 + 140 * i, 110, 130, 40});
      tier->setImage("collection_type");
      tier->setImage("collection_type_selected", ControlState::Disabled);
      tier->setEnabled(i != 0);
      root.addSubview(tier);
    }
    // A strength meter whose lit level is drawn black among grey ones.
    for (int i = 0; i < 3; ++i) {
      auto level = Label::make({20.0 + 60 * i, 160, 60, 20}, i == 0 ? "弱" : i == 1 ? "中" : "强");
      level->setTextColor(i == 1 ? Color::black() : Color::rgb(153, 153, 153));
      root.addSubview(level);
    }
    // A tab bar whose chosen tab is drawn in its own colour.
    auto bar = View::make({0, 430, 320, 50});
    root.addSubview(bar);
    const char* tabs[] = {"bottom_menu_home_selected", "bottom_menu_financial", "bottom_menu_sell", "bottom_menu_setup"};
    for (int i = 0; i < 4; ++i) tappable(*bar, {80.0 * i, 0, 80, 34}, tabs[i]);
    // A photo slot holding a photo in place of its picture.
    auto slot = Button::make({20, 200, 130, 80});
    Image photo(8, 8);
    photo.setPixel(3, 3, {200, 40, 40, 255});
    slot->setImage(ImageRef(photo));
    slot->setAccessibilityLabel("身份证正面");
    root.addSubview(slot);
    // Two like fields, a grey hairline under one: neither is chosen.
    for (int i = 0; i < 2; ++i) {
      auto field = TextField::make({20, 350.0 + 30 * i, 280, 24});
      field->setPlaceholder(i == 0 ? "密码" : "确认密码");
      root.addSubview(field);
    }
    auto hairline = View::make({20, 374, 280, 2});
    hairline->setBackgroundColor(Color::rgb(200, 200, 200));
    root.addSubview(hairline);
    // A row selected without showing it.
    list = TableView::make({0, 300, 320, 44});
    list->setDataSource(rows);
    root.addSubview(list);
  });
  list->selectRow({0, 0}, false, ScrollPosition::None);
  console.show();
  EXPECT_EQ(actions(), (std::vector<std::string>{
                           "[1] tick box \"同意协议\" not ticked (tap)",
                           "[2] button \"即时\" selected (tap) disabled",
                           "[3] button \"普通\" (tap)",
                           "[4] button \"身份证正面\" holds a photo (tap)",
                           "[5] row \"北京\" at 0.0 (select)",
                           "[6] field \"密码\" (type)",
                           "[7] field \"确认密码\" (type)",
                           "[8] tile \"首页\" selected (tap)",
                           "[9] tile \"Varkelo挣财\" (tap)",
                           "[10] tile \"逛微店\" (tap)",
                           "[11] tile \"设置\" (tap)",
                       }))
      << out.str();
  EXPECT_NE(lastScreen().find("  弱 中 (selected) 强\n"), std::string::npos) << lastScreen();
  // The photo's place carries none of the replaced picture's words.
  EXPECT_EQ(lastScreen().find("  身份证正面\n"), std::string::npos) << lastScreen();
  ASSERT_TRUE(console.execute("tap \"同意协议\"")) << out.str();
  EXPECT_EQ(actions().front(), "[1] tick box \"同意协议\" ticked (tap)") << out.str();
}

// A lit label among grey ones side by side is read as the chosen one, whatever the labels'
// widths (a progress's steps, each as wide as its words); labels that run on into one line
// of text are a sentence, its word in a colour of its own no choice.
TEST_F(ConsoleStatesTest, ReadsTheLitOneOfLabelsSideBySideAsChosen) {
  struct Words {
    double x, width;
    const char* text;
  };
  auto row = [](std::vector<Words> words, int lit, Color litInk) {
    return [words, lit, litInk](Screen&, View& root) {
      auto holder = View::make({0, 90, 320, 70});
      root.addSubview(holder);
      for (size_t i = 0; i < words.size(); ++i) {
        auto label = Label::make({words[i].x, 24, words[i].width, 35}, words[i].text);
        label->setTextAlignment(words[i].width > 40 ? TextAlignment::Center : TextAlignment::Left);
        label->setFont(Font::system(12));
        label->setTextColor(static_cast<int>(i) == lit ? litInk : Color::white(0.5));
        holder->addSubview(label);
      }
    };
  };
  const std::vector<Words> steps = {{32, 60, "刷卡验证"}, {98, 120, "上传信用卡正面照"}, {218, 80, "支付会员费"}};
  // Each label as wide as its words, one after another.
  const std::vector<Words> sentence = {{20, 60, "该服务收取"}, {80, 14, "1%"}, {94, 36, "手续费"}};
  expectSeen({
      {"the first step lit", row(steps, 0, Color::black()), {}, {"刷卡验证 (selected) 上传信用卡正面照 支付会员费"}},
      {"the second step lit", row(steps, 1, Color::black()), {}, {"刷卡验证 上传信用卡正面照 (selected) 支付会员费"}},
      {"no step lit", row(steps, -1, Color::black()), {}, {"刷卡验证 上传信用卡正面照 支付会员费"}, {"(selected)"}},
      {"a sentence with a word in red", row(sentence, 1, Color::rgb(233, 82, 64)), {}, {}, {"(selected)"}},
  });
}

TEST_F(ConsoleStatesTest, MakesOneOfARowAndItsTileAndTellsRepeatedControlsApart) {
  int tileTaps = 0, redTaps = 0, moreTaps = 0;
  // A card row filled by a tile that says the same.
  struct Cards final : TableDataSource {
    std::function<void()> onTile;
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      cell->textLabel()->setText("工商银行 尾号0018");
      auto tile = tappable(*cell->contentView(), {0, 0, 320, 44}, "", onTile);
      tile->setAccessibilityLabel("工商银行 尾号0018");
      return cell;
    }
  };
  auto cards = std::make_shared<Cards>();
  cards->onTile = [&] { ++tileTaps; };
  show([&](Screen&, View& root) {
    auto list = TableView::make({0, 70, 320, 44});
    list->setDataSource(cards);
    root.addSubview(list);
    // A red ball and a blue ball, both "1".
    for (int i = 0; i < 2; ++i) {
      auto ball = Button::withTitle("1", {20.0 + 50 * i, 140, 32, 32});
      ball->setBackgroundImage(i == 0 ? "lottery_select_red" : "lottery_select_blue");
      ball->setTitleColor(i == 0 ? Color::rgb(224, 69, 61) : Color::rgb(47, 116, 217));
      if (i == 0) ball->onTap = [&](Button&) { ++redTaps; };
      root.addSubview(ball);
    }
    // Two sections, each with its arrow after its title: the arrow goes by the title.
    for (int i = 0; i < 2; ++i) {
      root.addSubview(Label::make({15, 200.0 + 40 * i, 200, 30}, i == 0 ? "热门" : "自选"));
      tappable(root, {280, 200.0 + 40 * i, 30, 30}, "list_arrow", [&, i] { moreTaps += i + 1; });
    }
  });
  EXPECT_EQ(actions(), (std::vector<std::string>{
                           "[1] tile \"工商银行 尾号0018\" (tap)",
                           "[2] button \"1 (红色)\" (tap)",
                           "[3] button \"1 (蓝色)\" (tap)",
                           "[4] tile \"热门\" (tap)",
                           "[5] tile \"自选\" (tap)",
                       }))
      << out.str();
  EXPECT_EQ(console.execute("tap \"1\"").reason, "\"1\" names [2], [3]; use the number");
  for (const char* command : {"tap \"工商银行 尾号0018\"", "tap \"1 (红色)\"", "tap \"自选\""})
    ASSERT_TRUE(console.execute(command)) << command << "\n" << out.str();
  EXPECT_EQ(tileTaps, 1);
  EXPECT_EQ(redTaps, 1);
  EXPECT_EQ(moreTaps, 2);
}

// One area is one entry, named by its words: a card's row that a tile with the card's words
// fills (an arrow picture at its end) is that tile alone, never a row "更多" beside it; also
// while the tile is slid aside over the row's "删除", which then stands beside it.
TEST_F(ConsoleStatesTest, ListsARowFilledByAWordedTileOnceByItsWords) {
  int tileTaps = 0;
  struct Cards final : TableDataSource {
    std::function<void()> onTile;
    double slid = 0;
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      // The row's surface over its option, in a strip that slides sideways.
      auto strip = ScrollView::make({0, 0, 320, 60});
      strip->setContentSize({375, 60});
      cell->contentView()->addSubview(strip);
      strip->addSubview(Button::withTitle("删除", {slid + 265, 0, 55, 60}));
      auto tile = tappable(*strip, {0, 0, 320, 60}, "", onTile);
      tile->setBackgroundColor(Color::white());
      tile->addSubview(Label::make({63, 0, 200, 28}, "工商银行"));
      tile->addSubview(Label::make({63, 28, 200, 28}, "622202*********0018"));
      tile->addSubview(ImageView::make({280, 0, 40, 60}, "common_arrow_more"));
      strip->setContentOffset({slid, 0});
      return cell;
    }
  };
  struct Case {
    const char* what;
    double slid;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"shut", 0, {"[1] tile \"工商银行 622202*********0018\" (tap)"}},
      {"slid open", 55, {"[1] tile \"工商银行 622202*********0018\" (tap)", "[2] button \"删除\" (tap)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cards = std::make_shared<Cards>();
    cards->onTile = [&] { ++tileTaps; };
    cards->slid = c.slid;
    EXPECT_EQ(show([&](Screen&, View& root) {
                auto list = TableView::make({0, 70, 320, 60});
                list->setRowHeight(60);
                list->setDataSource(cards);
                root.addSubview(list);
              }),
              c.listed)
        << out.str();
    tileTaps = 0;
    ASSERT_TRUE(console.execute("tap \"工商银行 622202*********0018\"")) << out.str();
    EXPECT_EQ(tileTaps, 1);
  }
}

// An arrow at a line's end that carries the tag of the words on its line does what they
// do: the two are one entry, by the words. An arrow of another tag is a control of its own.
TEST_F(ConsoleStatesTest, FoldsAWordlessArrowIntoTheWordsOfItsTag) {
  int taps = 0;
  EXPECT_EQ(show([&](Screen&, View& root) {
              auto words = Label::make({95, 100, 200, 25}, "可提现余额 800.00");
              words->setTag(70);
              words->setUserInteractionEnabled(true);
              words->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++taps; }));
              root.addSubview(words);
              tappable(root, {298, 106, 12, 12}, "list_arrow", [&] { ++taps; })->setTag(70);
              tappable(root, {298, 150, 12, 12}, "list_arrow")->setTag(71);
            }),
            (std::vector<std::string>{"[1] tile \"可提现余额 800.00\" (tap)", "[2] tile \"更多\" (tap)"}))
      << out.str();
  ASSERT_TRUE(console.execute("tap \"可提现余额 800.00\"")) << out.str();
  EXPECT_EQ(taps, 1);
}

// An arrow at a line's end goes by what stands before it on its line, never by what the
// screen reader calls it ("更多"): the tap area just before it, one entry with it even
// while that area is empty and named by the caption beside it; a field that takes no
// typing, whose content the arrow chooses; else the words before it.
TEST_F(ConsoleStatesTest, NamesAnArrowByWhatEndsItsLine) {
  int taps = 0;
  // A view a tap on which counts, added to root.
  auto tapArea = [&](View& root, auto view) {
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++taps; }));
    root.addSubview(view);
    return view;
  };
  expectSeen({
      {"an empty value under the frame of its row's caption, a line above",
       [&](Screen&, View& root) {
         root.addSubview(Label::make({50, 100, 100, 25}, "账户余额"));
         root.addSubview(Label::make({50, 139, 100, 25}, "余额提现"));
         tapArea(root, Label::make({95, 139, 200, 25}));
         tappable(root, {298, 145, 12, 12}, "list_arrow", [&] { ++taps; });
       },
       {"[1] tile \"余额提现\" (tap)"}},
      {"a value to choose and its arrow, side by side",
       [&](Screen&, View& root) {
         root.addSubview(Label::make({15, 100, 100, 44}, "选择单位"));
         tapArea(root, Label::make({85, 100, 200, 44}, "深圳市水务集团"))->setTextAlignment(TextAlignment::Right);
         tappable(root, {285, 100, 35, 44}, "common_arrow_more", [&] { ++taps; });
       },
       {"[1] tile \"深圳市水务集团\" (tap)"}},
      {"a field that takes no typing and the arrow that fills it",
       [&](Screen&, View& root) {
         auto owner = TextField::make({15, 100, 230, 45});
         owner->setPlaceholder("请选择开户名");
         owner->setText("演示商贸有限公司");
         owner->setEnabled(false);
         root.addSubview(owner);
         tapArea(root, View::make({260, 100, 60, 45}))
             ->addSubview(ImageView::make({20, 0, 40, 45}, "common_arrow_more"));
       },
       {"[1] tile \"请选择开户名\" holds \"演示商贸有限公司\" (tap)"}},
      {"a row moved past the screen's edge, the last of its words and its arrow still on it",
       [&](Screen&, View& root) {
         auto row = tapArea(root, View::make({-274, 100, 320, 48}));
         row->addSubview(Label::make({0, 0, 140, 24}, "工商银行"));
         auto holder = Label::make({160, 0, 128, 48}, "*示用户");
         holder->setTextAlignment(TextAlignment::Right);
         row->addSubview(holder);
         row->addSubview(ImageView::make({288, 0, 32, 48}, "common_arrow_more"));
       },
       {"[1] tile \"户\" (tap)"}},
      {"an arrow after a title",
       [&](Screen&, View& root) {
         root.addSubview(Label::make({15, 100, 200, 30}, "热门"));
         tappable(root, {280, 100, 30, 30}, "list_arrow", [&] { ++taps; });
       },
       {"[1] tile \"热门\" (tap)"}},
  });
  ASSERT_TRUE(console.execute("tap \"热门\"")) << out.str();
  EXPECT_EQ(taps, 1);
}

// Marks of one name on a grid of goods, two tiles a row: each goes by the words of its own
// tile (its goods' name and price), never by its row's first tile nor by the tile above.
TEST_F(ConsoleStatesTest, TellsMarksOfOneNameApartByTheirOwnTile) {
  std::vector<std::string> taps;
  struct Grid final : TableDataSource, TableDelegate {
    std::function<void(const std::string&)> onTap;
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      static const char* const kGoods[2][2][2] = {{{"明前龙井", "¥ 88.00"}, {"明信片套装", "¥ 0.29"}},
                                                   {{"青花瓷茶杯", "¥ 35.00"}, {"竹编果篮", "¥ 45.50"}}};
      auto cell = TableCell::make();
      for (int i = 0; i < 2; ++i) {
        const std::string name = kGoods[p.row][i][0];
        auto tile = View::make({14.0 + 153 * i, 0, 138, 100});
        cell->contentView()->addSubview(tile);
        auto picture = tappable(*tile, {0, 0, 138, 60}, "", [this, name] { onTap(name); });
        tile->addSubview(Label::make({0, 60, 138, 20}, name));
        tile->addSubview(Label::make({0, 80, 138, 20}, kGoods[p.row][i][1]));
        // The quantity strip on the first goods and on the last.
        if ((p.row == 0) != (i == 0)) continue;
        auto strip = View::make({0, 30, 138, 30});
        picture->addSubview(strip);
        strip->addSubview(Label::make({55, 6, 28, 18}, "1"));
        tappable(*strip, {0, 0, 36, 30}, "sell_minus", [this, name] { onTap("-" + name); });
        tappable(*strip, {102, 0, 36, 30}, "sell_plus", [this, name] { onTap("+" + name); });
      }
      return cell;
    }
    // The row only holds its tiles.
    bool canSelectRow(TableView&, IndexPath) override { return false; }
  };
  auto grid = std::make_shared<Grid>();
  grid->onTap = [&](const std::string& what) { taps.push_back(what); };
  const auto listed = show([&](Screen&, View& root) {
    auto list = TableView::make({0, 70, 320, 200});
    list->setRowHeight(100);
    list->setDataSource(grid);
    list->setDelegate(grid);
    root.addSubview(list);
  });
  for (const char* line : {"tile \"减少 (明前龙井 ¥ 88.00)\" (tap)", "tile \"增加 (明前龙井 ¥ 88.00)\" (tap)",
                           "tile \"减少 (竹编果篮 ¥ 45.50)\" (tap)", "tile \"增加 (竹编果篮 ¥ 45.50)\" (tap)"})
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const std::string& l) { return l.ends_with(line); }))
        << line << "\n" << out.str();
  for (const char* command : {"tap \"减少 (竹编果篮 ¥ 45.50)\"", "tap \"增加 (明前龙井 ¥ 88.00)\""})
    ASSERT_TRUE(console.execute(command)) << command << "\n" << out.str();
  EXPECT_EQ(taps, (std::vector<std::string>{"-竹编果篮", "+明前龙井"}));
}

// A field goes by its placeholder as it draws it, cut with "…" where the field is too narrow
// for it; typing finds it by that name and by its whole placeholder alike.
TEST_F(ConsoleStatesTest, NamesAFieldByItsPlaceholderAsDrawn) {
  std::shared_ptr<TextField> password;
  show([&](Screen&, View& root) {
    password = TextField::make({15, 80, 150, 45});
    password->setPlaceholder("请输入账户登录密码，非银行卡密码");
    password->setClearButtonMode(ViewMode::Always);
    root.addSubview(password);
  });
  ASSERT_EQ(console.controls().size(), 1u) << out.str();
  const std::string name = console.controls().front().label;
  EXPECT_EQ(name, "请输入账户登录密…") << out.str();
  ASSERT_TRUE(console.execute("type \"请输入账户登录密码，非银行卡密码\" 123")) << out.str();
  ASSERT_TRUE(console.execute("type \"" + name + "\" 456")) << out.str();
  EXPECT_EQ(password->text(), "456");
  // Holding text (its clear button shown), it keeps the name it was read by.
  EXPECT_EQ(console.controls().front().label, name) << out.str();
}

// A control without words of its own goes by the words a person sees with it (its row's,
// the caption beside it); what nothing a person sees names is left out. Never by a field's
// content, another control's words or words something in front covers.
TEST_F(ConsoleStatesTest, NamesAControlWithoutWordsByWhatAPersonSeesWithIt) {
  // Rows each filled as the case says.
  struct Rows final : TableDataSource {
    int count = 0;
    std::function<void(TableCell&, int)> fill;
    int numberOfRows(TableView&, int) override { return count; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      auto cell = TableCell::make();
      fill(*cell, p.row);
      return cell;
    }
  };
  auto rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> scrolled;
  auto list = [&](View& root, Rect frame, int count, std::function<void(TableCell&, int)> fill) {
    rows->count = count;
    rows->fill = std::move(fill);
    auto table = TableView::make(frame);
    table->setDataSource(rows);
    root.addSubview(table);
    return table;
  };
  // The shop's search: the screen closes the keyboard on a tap anywhere, its tab bar at
  // the foot.
  auto searchScreen = [](const char* typed) {
    return [typed](Screen&, View& root) {
      root.addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
      auto field = TextField::make({58, 26, 204, 28});
      field->setPlaceholder("寻找微店（输入微店ID）");
      field->setText(typed);
      root.addSubview(field);
      auto bar = View::make({0, 430, 320, 50});
      root.addSubview(bar);
      tappable(*bar, {0, 6, 64, 34}, "bottom_menu_home");
    };
  };
  // The lottery's bet foot: an agreement line with its tick box, and under it the multiple,
  // whose placeholder is its default number, captioned "倍" after it.
  auto multipleScreen = [](const char* typed) {
    return [typed](Screen&, View& root) {
      auto tick = Button::make({10, 485, 30, 30});
      tick->setImage("lottery_list_agree_a");
      root.addSubview(tick);
      root.addSubview(Label::make({42, 483, 90, 35}, "我已阅读并同意"));
      root.addSubview(Button::withTitle("《委托投注规则》", {128, 483, 130, 35}));
      auto multiple = TextField::make({15, 528, 45, 30});
      multiple->setPlaceholder("1");
      multiple->setText(typed);
      root.addSubview(multiple);
      root.addSubview(Label::make({65, 528, 20, 30}, "倍"));
    };
  };
  struct Case {
    const char* what;
    std::function<void(Screen&, View&)> build;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"a row without a title holding the add picture, and an empty row",
       [&](Screen&, View& root) {
         list(root, {0, 70, 320, 88}, 2, [](TableCell& cell, int row) {
           if (row == 0) tappable(*cell.contentView(), {14, 0, 138, 44}, "sell_product_add");
         });
       },
       {"[1] tile \"添加\" (tap)"}},
      {"a row scrolled under a bar and one whose words the list's foot cuts away",
       [&](Screen&, View& root) {
         scrolled = list(root, {0, 64, 320, 95}, 4, [](TableCell& cell, int row) {
           cell.contentView()->addSubview(Label::make({15, 5, 200, 14}, "行 " + std::to_string(row)));
         });
         auto bar = View::make({0, 0, 320, 64});
         bar->setBackgroundColor(Color::rgb(36, 50, 70));
         root.addSubview(bar);
       },
       {"[1] row \"行 1\" at 0.1 (select)", "[2] row \"行 2\" at 0.2 (select)", "[3] row \"行 3\" at 0.3 (select)"}},
      {"an empty tappable label beside its caption, and one with nothing by it",
       [&](Screen&, View& root) {
         root.addSubview(Label::make({13, 70, 150, 44}, "请选择充值流量"));
         for (Rect frame : {Rect{135, 70, 150, 44}, Rect{20, 300, 280, 40}}) {
           auto price = Label::make(frame, "");
           price->setUserInteractionEnabled(true);
           price->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
           root.addSubview(price);
         }
       },
       {"[1] tile \"请选择充值流量\" (tap)"}},
      {"a search field with its placeholder in a tap area", searchScreen(""),
       {"[1] field \"寻找微店（输入微店ID）\" (type)", "[2] tile \"首页\" (tap)"}},
      {"a search field holding a number in a tap area", searchScreen("13900139000"),
       {"[1] field \"寻找微店（输入微店ID）\" holds \"13900139000\" (type)", "[2] tile \"首页\" (tap)"}},
      {"a number field holding its placeholder's number", multipleScreen("1"),
       {"[1] tick box \"我已阅读并同意\" ticked (tap)", "[2] button \"《委托投注规则》\" (tap)",
        "[3] field \"倍\" holds \"1\" (type)"}},
      {"a number field emptied", multipleScreen(""),
       {"[1] tick box \"我已阅读并同意\" ticked (tap)", "[2] button \"《委托投注规则》\" (tap)", "[3] field \"倍\" (type)"}},
      {"a tap area whose only words a sheet in front covers",
       [&](Screen&, View& root) {
         auto area = View::make({0, 64, 320, 400});
         area->addSubview(Label::make({10, 10, 200, 30}, "旧公告"));
         area->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(area);
         auto sheet = View::make({0, 64, 320, 150});
         sheet->setBackgroundColor(Color::white());
         root.addSubview(sheet);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scrolled = nullptr;
    show(c.build);
    // The first row scrolled up under the bar but for a sliver.
    if (scrolled) {
      scrolled->setContentOffset({0, 41});
      runtime.drain();
      console.show();
    }
    EXPECT_EQ(actions(), c.listed) << lastScreen();
  }
}

TEST_F(ConsoleStatesTest, ReachesWhatAFingerReachesInReadingOrder) {
  int coverTaps = 0, pickerTaps = 0;
  std::shared_ptr<TextField> pin;
  std::shared_ptr<TableView> regions;
  struct Regions final : TableDataSource {
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView&, int) override { return 12; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      auto cell = TableCell::make();
      cell->textLabel()->setText((p.section == 0 ? "北京 " : "浙江 ") + std::to_string(p.row));
      return cell;
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return {"北", "浙"}; }
  };
  auto data = std::make_shared<Regions>();
  show([&](Screen&, View& root) {
    // Drawn first, read last: a button at the foot, under an opaque bar, and one above it.
    root.addSubview(Button::withTitle("我的支付设备", {20, 440, 280, 30}));
    root.addSubview(Button::withTitle("底部", {20, 395, 280, 30}));
    auto bar = View::make({0, 430, 320, 50});
    bar->setBackgroundColor(Color::white());
    root.addSubview(bar);
    // Words under an empty tappable label.
    root.addSubview(Label::make({15, 70, 200, 40}, "请选择点券"));
    auto picker = Label::make({0, 70, 320, 40}, "");
    picker->setUserInteractionEnabled(true);
    picker->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++pickerTaps; }));
    root.addSubview(picker);
    regions = TableView::make({0, 120, 320, 260});
    regions->setDataSource(data);
    root.addSubview(regions);
  });
  auto listed = actions();
  ASSERT_GE(listed.size(), 4u) << out.str();
  EXPECT_EQ(listed.front(), "[1] tile \"请选择点券\" (tap)") << out.str();
  EXPECT_TRUE(listed.back().ends_with("button \"底部\" (tap)")) << out.str();
  EXPECT_EQ(out.str().find("我的支付设备"), std::string::npos) << out.str();
  EXPECT_NE(lastScreen().find("Index: 北 浙\n"), std::string::npos) << lastScreen();
  ASSERT_TRUE(console.execute("tap \"请选择点券\"")) << out.str();
  EXPECT_EQ(pickerTaps, 1);
  ASSERT_TRUE(console.execute("tap \"浙\"")) << out.str();
  EXPECT_TRUE(console.execute("expect 浙江 0")) << out.str();

  // A dimmed cover around a panel: a touch beside the panel reaches it. A PIN box keeps its
  // field out of sight and shows a dot a digit.
  auto cover = View::make(ui.window()->bounds());
  cover->setBackgroundColor(Color::black());
  cover->setAlpha(0.7);
  cover->setAccessibilityLabel("取消刷卡");
  cover->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++coverTaps; }));
  ui.window()->addSubview(cover);
  auto panel = View::make({20, 100, 280, 200});
  panel->setBackgroundColor(Color::white());
  pin = TextField::make({20, 90, 0, 0});
  pin->setAlpha(0);
  pin->setSecureTextEntry(true);
  panel->addSubview(pin);
  ui.window()->addSubview(panel);
  pin->becomeFirstResponder();
  ASSERT_TRUE(console.execute("keys 12")) << out.str();
  EXPECT_NE(lastScreen().find("types into a field kept out of sight, which shows \"••\"\n"), std::string::npos)
      << lastScreen();
  // Words under the panel are not read.
  EXPECT_EQ(lastScreen().find("浙江 1"), std::string::npos) << lastScreen();
  ASSERT_TRUE(console.execute("tap \"取消刷卡\"")) << out.str();
  EXPECT_EQ(coverTaps, 1);
}

// A person reads what shows: what lies under a bar in front is not there, a name is the
// words as drawn (cut with "…"), a row that takes no tap and its words are read as words,
// a dim goes by what a tap on it does, an amount drawn in colour among a form's values is
// not chosen, and a field's clear button is a control of its own.
TEST_F(ConsoleStatesTest, ListsOnlyWhatAPersonSeesByWhatShowsOfIt) {
  struct Rows final : TableDataSource {
    int numberOfRows(TableView&, int) override { return 3; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      auto cell = TableCell::make();
      cell->setSelectionStyle(SelectionStyle::None);
      if (p.row == 0) cell->contentView()->addSubview(Label::make({15, 0, 290, 20}, "至少选择6个红球"));
      for (int i = 0; p.row > 0 && i < 2; ++i) {
        auto ball = Button::withTitle(std::to_string(i + 1 + 10 * (p.row - 1)), {15.0 + 43 * i, 6, 32, 32});
        cell->contentView()->addSubview(ball);
      }
      return cell;
    }
  };
  auto rows = std::make_shared<Rows>();
  // A row of figures among rows that open something: a tap selects only the others.
  struct Figures final : TableDataSource, TableDelegate {
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      auto cell = TableCell::make();
      cell->textLabel()->setText(p.row == 0 ? "平台累计投资(元) 用户累计盈利(元)" : "泰山信息 SZ003764");
      return cell;
    }
    bool canSelectRow(TableView&, IndexPath p) override { return p.row > 0; }
  };
  auto figures = std::make_shared<Figures>();
  // A checkout's goods rows: the tick box, the goods' photo, then its name and number.
  struct Checkout final : TableDataSource, TableDelegate {
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath p) override {
      auto cell = TableCell::make();
      tappable(*cell->contentView(), {3, 20, 30, 30}, p.row == 0 ? "sell_product_selected" : "sell_product_unselected");
      cell->contentView()->addSubview(ImageView::make({35, 5, 70, 70}, "shop_pic"));
      cell->contentView()->addSubview(Label::make({110, 10, 190, 20}, p.row == 0 ? "演示茶杯" : "明信片"));
      cell->contentView()->addSubview(Label::make({110, 35, 190, 20}, p.row == 0 ? "货号 004295157352" : "货号 004295165271"));
      return cell;
    }
    bool canSelectRow(TableView&, IndexPath) override { return false; }
  };
  auto checkout = std::make_shared<Checkout>();
  // A list's one row before its content has come: blank, and a tap still opens it.
  struct Blank final : TableDataSource {
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      cell->setBackgroundColor(Color::white());
      return cell;
    }
  };
  auto blank = std::make_shared<Blank>();
  // The tab bar at the foot, its face a pattern the artwork fills.
  auto tabBar = [](View& root) {
    auto bar = View::make({0, 430, 320, 50});
    bar->setBackgroundPattern("bottomMenuBG");
    root.addSubview(bar);
  };
  const std::vector<SeenCase> cases = {
      {"a row wholly under the tab bar, and an icon whose caption the bar hides",
       [&](Screen&, View& root) {
         auto devices = View::make({0, 440, 320, 44});
         devices->addSubview(Label::make({50, 10, 150, 25}, "我的支付设备"));
         devices->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(devices);
         tappable(root, {20, 400, 57, 57}, "main_menu_mobile_recharge");
         root.addSubview(Label::make({10, 460, 77, 20}, "手机充值"));
         tabBar(root);
       },
       {},
       {},
       {"我的支付设备", "手机充值"}},
      {"a list that ends where the tab bar starts: a sliver of a row, icons whose captions the bar hides",
       [&](Screen&, View& root) {
         tabBar(root);
         auto list = ScrollView::make({0, 64, 320, 366});
         list->setClipsToBounds(true);
         list->setContentSize({320, 600});
         root.addSubview(list);
         auto devices = View::make({0, 353, 320, 45});
         devices->addSubview(Label::make({50, 10, 150, 25}, "我的支付设备"));
         devices->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         list->addSubview(devices);
         auto recharge = Button::make({29, 330, 48, 48});
         recharge->setBackgroundImage("service_menu_mobile_charge");
         list->addSubview(recharge);
         list->addSubview(Label::make({13, 380, 80, 20}, "手机充值"));
         root.addSubview(Label::make({50, 300, 150, 25}, "我的收货地址"));
       },
       {},
       {"我的收货地址"},
       {"我的支付设备", "手机充值"}},
      {"a tappable label that shows its words cut",
       [&](Screen&, View& root) {
         auto cash = Label::make({95, 100, 200, 25}, "可提现余额 800.00\n可提现余额");
         cash->setUserInteractionEnabled(true);
         cash->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(cash);
       },
       {"[1] tile \"可提现余额 800.00…\" (tap)"},
       {"可提现余额 800.00…"}},
      {"a list that takes no selection: its hint and its rows of balls",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 70, 320, 132});
         list->setAllowsSelection(false);
         list->setDataSource(rows);
         root.addSubview(list);
       },
       {"[1] button \"1\" (tap)", "[2] button \"2\" (tap)", "[3] button \"11\" (tap)", "[4] button \"12\" (tap)"},
       {"至少选择6个红球"}},
      {"a row of figures that a tap does not select",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 70, 320, 88});
         list->setDataSource(figures);
         list->setDelegate(figures);
         root.addSubview(list);
       },
       {"[1] row \"泰山信息 SZ003764\" at 0.1 (select)"},
       {"平台累计投资(元) 用户累计盈利(元)"}},
      {"a form's values one under another, the amount drawn orange",
       [&](Screen&, View& root) {
         const char* values[] = {"张三", "123456", "自来水公司", "56.78元"};
         for (int i = 0; i < 4; ++i) {
           auto value = Label::make({115, 80.0 + 44 * i, 190, 44}, values[i]);
           value->setTextColor(i == 3 ? Color::rgb(255, 128, 0) : Color::rgb(102, 102, 102));
           root.addSubview(value);
         }
       },
       {},
       {"56.78元"},
       {"(selected)"}},
      {"a tick box the screen reader calls by its picture goes by the words beside it, a tap on "
       "which ticks it too: one entry; the link after them apart",
       [&](Screen&, View& root) {
         tappable(root, {20, 70, 25, 25}, "registration_disagreement");
         auto words = Label::make({54, 70, 120, 25}, "我已阅读并同意");
         words->setUserInteractionEnabled(true);
         words->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(words);
         auto link = Label::make({174, 70, 120, 25}, "Tarnwel服务协议");
         link->setUserInteractionEnabled(true);
         link->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(link);
       },
       {"[1] tick box \"我已阅读并同意\" not ticked (tap)", "[2] tile \"Tarnwel服务协议\" (tap)"},
       {},
       {"同意协议"}},
      {"a tick box with a photo right of it in a list's row goes by the words of its row",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 70, 320, 160});
         list->setRowHeight(80);
         list->setDataSource(checkout);
         list->setDelegate(checkout);
         root.addSubview(list);
       },
       {"[1] tick box \"演示茶杯 货号 004295157352\" ticked (tap)",
        "[2] tick box \"明信片 货号 004295165271\" not ticked (tap)"},
       {},
       {"已选", "未选"}},
      {"a blank row drawn white on a grey list that takes selection goes by what it is",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 70, 320, 70});
         list->setBackgroundColor(Color::rgb(240, 240, 240));
         list->setRowHeight(70);
         list->setDataSource(blank);
         root.addSubview(list);
       },
       {"[1] row \"row\" at 0.0 (select)"}},
  };
  expectSeen(cases);
}

// A cover laid over a screen goes by what a tap on it does, never by the words beside it,
// under it or on what it holds; the words of the controls it keeps from the touch are read.
TEST_F(ConsoleStatesTest, NamesACoverByWhatATapOnItDoes) {
  struct Case {
    const char* what;
    std::function<void(Screen&, View&)> build;
    std::vector<std::string> listed;
    std::vector<std::string> read{};
  };
  auto tappable = [](std::shared_ptr<View> v) {
    v->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
    return v;
  };
  // A help panel that bears its page's heading.
  auto helpPanel = [](View& root, Rect frame) {
    auto panel = View::make(frame);
    panel->setBackgroundColor(Color::rgb(128, 128, 128));
    panel->addSubview(Label::make({10, 10, frame.width() - 20, 30}, "购物卡充值说明"));
    root.addSubview(panel);
  };
  const std::vector<Case> cases = {
      {"a dim around a panel that bears a heading",
       [&](Screen&, View& root) {
         auto dim = tappable(View::make({0, 0, 320, 480}));
         dim->setBackgroundColor(Color::black().withAlpha(0.5));
         root.addSubview(dim);
         helpPanel(root, {20, 100, 280, 200});
       },
       {"[1] tile \"close\" (tap)"},
       {"购物卡充值说明"}},
      {"a dim fading away with an enlarged card's words on it",
       [&](Screen&, View& root) {
         auto dim = View::make({0, 0, 320, 480});
         dim->setBackgroundColor(Color::black());
         dim->setAlpha(0.3);
         dim->addSubview(Label::make({20, 200, 280, 30}, "尾号0018"));
         dim->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         root.addSubview(dim);
       },
       {"[1] tile \"close\" (tap)"}},
      {"a clear cover over a form moved aside for a help panel, the panel's heading beside it",
       [&](Screen&, View& root) {
         auto form = View::make({-250, 40, 320, 400});
         form->setBackgroundColor(Color::white());
         form->addSubview(Label::make({255, 100, 60, 20}, "金额"));
         form->addSubview(Button::withTitle("下一步", {255, 300, 60, 40}));
         form->addSubview(tappable(View::make(form->bounds())));
         root.addSubview(form);
         helpPanel(root, {70, 0, 250, 480});
       },
       {"[1] tile \"close\" (tap)"},
       {"购物卡充值说明"}},
      {"a prompt's dim that holds the prompt's field, over a tab bar",
       [&](Screen&, View& root) {
         root.addSubview(Button::withTitle("交易", {80, 431, 80, 49}));
         auto dim = tappable(View::make({0, 0, 320, 480}));
         dim->setBackgroundColor(Color::black().withAlpha(0.4));
         auto box = View::make({30, 100, 260, 170});
         box->setBackgroundColor(Color::white());
         box->addSubview(Label::make({15, 15, 230, 22}, "设置昵称"));
         auto field = TextField::make({15, 50, 230, 36});
         field->setPlaceholder("请输入昵称");
         box->addSubview(field);
         box->addSubview(Button::withTitle("确定", {15, 115, 230, 40}));
         dim->addSubview(box);
         root.addSubview(dim);
       },
       {"[1] field \"请输入昵称\" (type)", "[2] button \"确定\" (tap)", "[3] tile \"close keyboard\" (tap)"},
       {"设置昵称", "交易"}},
      {"a see-through guide picture over the screen whose clear button over its mark closes it",
       [&](Screen&, View& root) {
         root.addSubview(Label::make({0, 100, 320, 30}, "设置昵称"));
         root.addSubview(Button::withTitle("确定", {15, 300, 290, 40}));
         auto guide = ImageView::make({0, 0, 320, 480});
         guide->setBackgroundColor(Color::rgb(60, 60, 60).withAlpha(0.6));
         guide->setUserInteractionEnabled(true);
         guide->addSubview(Button::make({105, 230, 105, 86}));
         root.addSubview(guide);
       },
       {"[1] button \"close\" (tap)"},
       {"设置昵称", "确定"}},
      {"a clear cover over a list moved aside whose rows are tap areas, not controls",
       [&](Screen&, View& root) {
         auto list = View::make({-250, 40, 320, 400});
         list->setBackgroundColor(Color::white());
         auto row = tappable(View::make({0, 20, 320, 60}));
         row->addSubview(Label::make({200, 20, 115, 20}, "演示用户"));
         list->addSubview(row);
         root.addSubview(list);
         helpPanel(root, {70, 0, 250, 480});
         root.addSubview(tappable(View::make({-250, 40, 320, 400})));
       },
       {"[1] tile \"close\" (tap)"},
       {"购物卡充值说明"}},
      {"a screen's background that takes a tap, a see-through box in front on it: a tap beside the box closes it",
       [&](Screen&, View& root) {
         tappable(root.shared_from_this());
         root.addSubview(Label::make({13, 100, 120, 20}, "手续费"));
         auto box = View::make({60, 90, 200, 60});
         box->setBackgroundColor(Color::black().withAlpha(0.7));
         auto password = Label::make({20, 20, 160, 20}, "密码：53441020");
         password->setTextColor(Color::white());
         box->addSubview(password);
         root.addSubview(box);
       },
       {"[1] tile \"close\" (tap)"},
       {"手续费", "密码：53441020"}},
      {"the same background without a box in front: nothing a person sees tells what a tap there does",
       [&](Screen&, View& root) {
         tappable(root.shared_from_this());
         root.addSubview(Label::make({13, 100, 120, 20}, "手续费"));
         root.addSubview(Button::withTitle("查看卡密", {30, 400, 260, 44}));
       },
       {"[1] button \"查看卡密\" (tap)"},
       {"手续费"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(c.build);
    EXPECT_EQ(actions(), c.listed) << lastScreen();
    const std::string screen = lastScreen();
    for (const std::string& line : c.read) EXPECT_NE(screen.find("  " + line + "\n"), std::string::npos) << line << "\n" << screen;
  }
}

// What a tap area, a tab or a row shows by a mark: a red dot on it (news, an unread
// message), its taps turned off for now (a resend label counting down), a tick drawn in a
// row (the default address).
TEST_F(ConsoleStatesTest, ReadsARedDotTapsTurnedOffAndATickDrawnInARow) {
  auto redDisc = [](View& on, Rect frame) {
    auto dot = View::make(frame);
    dot->setBackgroundColor(Color::rgb(222, 45, 44));
    dot->setCornerRadius(frame.width() / 2);
    on.addSubview(dot);
  };
  struct Addresses final : TableDataSource {
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath path) override {
      auto cell = TableCell::make();
      cell->contentView()->addSubview(Label::make({10, 10, 200, 24}, path.row == 0 ? "演示用户" : "收款演示"));
      if (path.row == 0) cell->contentView()->addSubview(ImageView::make({290, 12, 20, 20}, "user_address_tick.png"));
      return cell;
    }
  };
  auto addresses = std::make_shared<Addresses>();
  expectSeen({
      {"a tab with a red dot over its picture, beside one without",
       [&](Screen&, View& root) {
         for (int i = 0; i < 2; ++i) {
           auto tab = Button::withTitle(i == 0 ? "交易" : "结算", {80.0 * i, 431, 80, 49});
           if (i == 1) redDisc(*tab, {50, 4, 9, 9});
           root.addSubview(tab);
         }
       },
       {"[1] button \"交易\" (tap)", "[2] button \"结算\" red dot (tap)"}},
      {"a message's row with a red dot before its title",
       [&](Screen&, View& root) {
         auto row = tappable(root, {0, 80, 320, 60}, "");
         row->addSubview(Label::make({25, 10, 200, 20}, "系统升级公告"));
         redDisc(*row, {15, 17, 5, 5});
       },
       {"[1] tile \"系统升级公告\" red dot (tap)"}},
      {"a grey round mark is no red dot",
       [&](Screen&, View& root) {
         auto tab = Button::withTitle("结算", {0, 431, 80, 49});
         auto dot = View::make({50, 4, 9, 9});
         dot->setBackgroundColor(Color::rgb(160, 160, 160));
         dot->setCornerRadius(4.5);
         tab->addSubview(dot);
         root.addSubview(tab);
       },
       {"[1] button \"结算\" (tap)"}},
      {"a resend label whose tap is off while it counts down",
       [&](Screen&, View& root) {
         auto resend = Label::make({160, 100, 150, 45}, "重新发送(59)");
         resend->setUserInteractionEnabled(true);
         auto tap = TapGesture::make([](TapGesture&) {});
         tap->setEnabled(false);
         resend->addGestureRecognizer(tap);
         root.addSubview(resend);
       },
       {"[1] tile \"重新发送(59)\" (tap) disabled"}},
      {"the default address's row, its tick drawn as a picture in it",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 80, 320, 88});
         list->setDataSource(addresses);
         root.addSubview(list);
       },
       {"[1] row \"演示用户\" checked at 0.0 (select)", "[2] row \"收款演示\" at 0.1 (select)"}},
  });
}

// A field that shows its clear button while a person types in it: the button is listed
// after the field and empties it.
TEST_F(ConsoleStatesTest, ListsAFieldsClearButton) {
  std::shared_ptr<TextField> amount;
  show([&](Screen&, View& root) {
    root.addSubview(Label::make({15, 80, 60, 40}, "金额"));
    amount = TextField::make({80, 80, 220, 40});
    amount->setClearButtonMode(ViewMode::WhileEditing);
    root.addSubview(amount);
  });
  EXPECT_EQ(actions(), (std::vector<std::string>{"[1] field \"金额\" (type)"})) << out.str();
  ASSERT_TRUE(console.execute("type 1 12.50")) << out.str();
  EXPECT_EQ(actions(), (std::vector<std::string>{"[1] field \"金额\" holds \"12.50\" (type)",
                                                 "[2] button \"清除文本\" (tap)"}))
      << out.str();
  ASSERT_TRUE(console.execute("tap \"清除文本\"")) << out.str();
  EXPECT_EQ(amount->text(), "");
  EXPECT_EQ(actions(), (std::vector<std::string>{"[1] field \"金额\" (type)"})) << out.str();
}

// Twins that are no one control are told apart by the heading each stands under: a block's
// header over its own rule row, a list's section header over its row.
TEST_F(ConsoleStatesTest, TellsTwinsApartByTheHeadingTheyStandUnder) {
  std::vector<int> ruleTaps(2), rowTaps(2);
  struct Sections final : TableDataSource, TableDelegate {
    std::vector<int>* taps = nullptr;
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      cell->textLabel()->setText("泰山信息 SZ003764");
      return cell;
    }
    double heightForHeader(TableView&, int) override { return 30; }
    std::shared_ptr<View> viewForHeader(TableView&, int section) override {
      auto header = View::make({0, 0, 320, 30});
      header->addSubview(Label::make({15, 0, 200, 30}, section == 0 ? "自选股票" : "最近浏览"));
      return header;
    }
    void didSelectRow(TableView&, IndexPath p) override { ++(*taps)[static_cast<size_t>(p.section)]; }
  };
  auto sections = std::make_shared<Sections>();
  sections->taps = &rowTaps;
  show([&](Screen&, View& root) {
    for (int i = 0; i < 2; ++i) {
      auto header = View::make({14, 70.0 + 110 * i, 292, 67});
      header->setBackgroundColor(i == 0 ? Color::rgb(103, 192, 247) : Color::rgb(89, 202, 172));
      header->addSubview(Label::make({120, 0, 170, 67}, i == 0 ? "我是个体户" : "我是商户"));
      header->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
      root.addSubview(header);
      auto rules = View::make({14, 137.0 + 110 * i, 292, 30});
      rules->setBackgroundColor(Color::white());
      rules->addSubview(Label::make({11, 0, 100, 30}, "查看业务规则"));
      rules->addGestureRecognizer(TapGesture::make([&, i](TapGesture&) { ++ruleTaps[static_cast<size_t>(i)]; }));
      root.addSubview(rules);
    }
    auto list = TableView::make({0, 290, 320, 150});
    list->setDataSource(sections);
    list->setDelegate(sections);
    root.addSubview(list);
  });
  EXPECT_EQ(actions(), (std::vector<std::string>{
                           "[1] tile \"我是个体户\" (tap)",
                           "[2] tile \"查看业务规则 (我是个体户)\" (tap)",
                           "[3] tile \"我是商户\" (tap)",
                           "[4] tile \"查看业务规则 (我是商户)\" (tap)",
                           "[5] row \"泰山信息 SZ003764 (自选股票)\" at 0.0 (select)",
                           "[6] row \"泰山信息 SZ003764 (最近浏览)\" at 1.0 (select)",
                       }))
      << out.str();
  for (const char* command : {"tap \"查看业务规则 (我是商户)\"", "tap \"泰山信息 SZ003764 (最近浏览)\""})
    ASSERT_TRUE(console.execute(command)) << command << "\n" << out.str();
  EXPECT_EQ(ruleTaps, (std::vector<int>{0, 1}));
  EXPECT_EQ(rowTaps, (std::vector<int>{0, 1}));
}

// What shows of the words, read as the picture shows them: a label partly covered as much
// of it as shows, a picture's mark hiding only where its pixels are opaque, nothing laid
// out below the screen's edge (nor a tile or row named by it), words in an ink lost on
// what lies behind them left out, and what a see-through dim keeps from the touch read
// with its pictures' words and its chosen mark.
TEST_F(ConsoleStatesTest, ReadsWhatShowsOfEachWordAndOnlyThat) {
  // A goods grid's last row: its photos show above the cart bar, its captions lie below
  // the screen's edge.
  struct Grid final : TableDataSource {
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableCell> cellForRow(TableView&, IndexPath) override {
      auto cell = TableCell::make();
      for (int i = 0; i < 2; ++i) {
        auto photo = ImageView::make({14.0 + 153 * i, 5, 138, 138}, Image::solid({138, 138}, Color::rgb(230, 90, 110)));
        photo->setUserInteractionEnabled(true);
        photo->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
        cell->contentView()->addSubview(photo);
        cell->contentView()->addSubview(Label::make({14.0 + 153 * i, 143, 138, 20}, i == 0 ? "体验贴纸" : "紫砂茶壶"));
        cell->contentView()->addSubview(Label::make({14.0 + 153 * i, 163, 138, 20}, i == 0 ? "¥ 0.01" : "¥ 20000.00"));
      }
      return cell;
    }
  };
  auto grid = std::make_shared<Grid>();
  auto label = [](View& in, Rect frame, const char* text, double size = 17) {
    auto l = Label::make(frame, text);
    l->setFont(Font::system(size));
    in.addSubview(l);
    return l;
  };
  // A sheet with one button over a see-through dim that a tap closes.
  auto dimmedSheet = [](View& root, Rect frame, const char* button, Rect buttonFrame) {
    auto shade = View::make({0, 0, 320, 568});
    shade->setBackgroundColor(Color::black().withAlpha(0.4));
    shade->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
    root.addSubview(shade);
    auto sheet = View::make(frame);
    sheet->setBackgroundColor(Color::white());
    sheet->addSubview(Button::withTitle(button, buttonFrame));
    root.addSubview(sheet);
  };
  // A guide's picture: a see-through shade with an opaque mark over 106..212 x 273..375.
  Image guide(320, 568);
  for (int y = 0; y < 568; ++y)
    for (int x = 0; x < 320; ++x)
      guide.setPixel(x, y, x >= 106 && x < 212 && y >= 273 && y < 375 ? Pixel{240, 56, 76, 255} : Pixel{0, 0, 0, 150});
  const std::vector<SeenCase> cases = {
      {"a name partly under a box reads as much as shows, beside its row's figures shown as much",
       [&](Screen&, View& root) {
         label(root, {15, 311, 140, 20}, "深证成指");
         label(root, {135, 319, 90, 20}, "10104.30")->setTextAlignment(TextAlignment::Right);
         auto box = View::make({30, 159, 260, 170});
         box->setBackgroundColor(Color::white());
         root.addSubview(box);
       },
       {},
       {"深 10104.30"},
       {"证成指"}},
      {"a guide's opaque mark hides what lies under it, its see-through shade nothing",
       [&](Screen&, View& root) {
         label(root, {15, 348, 60, 20}, "到期时间", 14);
         label(root, {75, 348, 140, 20}, "第2个交易日14:50", 14);
         label(root, {220, 348, 45, 20}, "可延期", 14);
         root.addSubview(ImageView::make({0, 0, 320, 568}, ImageRef(guide, "guide")));
       },
       {},
       {"到期时间 第2个 可延期"},
       {"交易日", "14:50"}},
      {"a list that runs to the screen's edge: what lies below it is not read",
       [&](Screen&, View& root) {
         auto list = ScrollView::make({0, 64, 320, 504});
         list->setClipsToBounds(true);
         list->setContentSize({320, 600});
         root.addSubview(list);
         label(*list, {15, 488, 140, 20}, "利鑫建设");
         label(*list, {135, 496, 90, 20}, "35.46");
         label(*list, {235, 493, 70, 26}, "1.25%");
       },
       {},
       {"利鑫建设"},
       {"35.46", "1.25%"}},
      {"a grid's last row whose captions lie below the screen's edge under the cart bar: its photos name "
       "nothing",
       [&](Screen&, View& root) {
         auto list = TableView::make({0, 430, 320, 89});
         list->setRowHeight(180);
         list->setDataSource(grid);
         root.addSubview(list);
         auto bar = View::make({0, 519, 320, 50});
         bar->setBackgroundColor(Color::white());
         bar->addSubview(Label::make({60, 0, 200, 49}, "合计：¥0.00"));
         root.addSubview(bar);
       },
       {},
       {"合计：¥0.00"},
       {"体验贴纸", "紫砂茶壶", "¥ 0.01"}},
      {"under the dim around a sheet: a slot's picture words show through, a title in its bar's own "
       "colour does not",
       [&](Screen&, View& root) {
         auto bar = View::make({0, 0, 320, 64});
         bar->setBackgroundPattern("topBarViewBG");
         root.addSubview(bar);
         auto guideButton = Button::withTitle("拍照指南", {235, 20, 80, 44});
         guideButton->setTitleColor(Color::rgb(43, 50, 58));
         bar->addSubview(guideButton);
         auto slot = Button::make({14, 100, 137, 94});
         slot->setImage("user_idcard");
         root.addSubview(slot);
         dimmedSheet(root, {8, 400, 304, 100}, "拍照", {0, 0, 304, 50});
       },
       {"[1] tile \"close\" (tap)", "[2] button \"拍照\" (tap)"},
       {"身份证正面"},
       {"拍照指南"}},
      {"the chosen amount under the dim around a sheet still reads chosen",
       [&](Screen&, View& root) {
         for (int i = 0; i < 3; ++i) {
           auto amount = Button::withTitle(std::to_string(i == 2 ? 5 : i + 1) + "万", {15.0 + 74 * i, 203, 69, 30});
           amount->setSelected(i == 1);
           root.addSubview(amount);
         }
         dimmedSheet(root, {0, 268, 320, 300}, "确认买入", {15, 220, 290, 44});
       },
       {"[1] tile \"close\" (tap)", "[2] button \"确认买入\" (tap)"},
       {"1万 2万 (selected) 5万"}},
  };
  expectSeen(cases);
}

}  // namespace
}  // namespace kit::testing
