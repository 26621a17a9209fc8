// The console names a control by the words that belong to it, as a person reads them:
// a field by the caption drawn in its own left view, a field by the caption that stands
// before it even where the caption's frame runs a few points under the field (and not by
// a label above it), and any control without the blanks around its words, which is also
// how a person may type its name. A hint line under one control names neither a small
// button it merely starts under nor the box below it.
#include "kit/testing/Console.h"

#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kit::testing {
namespace {

class FormScreen final : public Screen {
public:
  std::shared_ptr<TextField> account, password, postalCode;
  std::shared_ptr<TextView> detail, note;
  int codeTaps = 0;
  int confirmTaps = 0;

protected:
  void viewDidLoad() override {
    auto root = view();
    // A login form: each caption is drawn inside its field, as the field's left view.
    auto loginField = [&](double y, const char* caption) {
      auto field = TextField::make({10, y, 300, 30});
      auto left = View::make({0, 0, 60, 30});
      left->addSubview(Label::make({0, 0, 60, 30}, caption));
      field->setLeftView(left);
      field->setLeftViewMode(ViewMode::Always);
      root->addSubview(field);
      return field;
    };
    account = loginField(70, "账号:");
    password = loginField(105, "密码:");

    // An address form: the detail box starts 3 points before its caption's frame ends,
    // right under the postal code's caption.
    auto panel = View::make({0, 145, 320, 110});
    root->addSubview(panel);
    panel->addSubview(Label::make({13, 0, 80, 45}, "邮政编码"));
    postalCode = TextField::make({100, 0, 180, 45});
    postalCode->setPlaceholder("请输入邮政编码");
    panel->addSubview(postalCode);
    panel->addSubview(Label::make({13, 45.5, 80, 45}, "详细地址"));
    detail = TextView::make({90, 49.5, 210, 60});
    panel->addSubview(detail);

    // The same where the caption sits in another view than its box, and a notice
    // ("saved") ends just above the box.
    root->addSubview(Label::make({90, 262, 200, 20}, "新增收货地址成功"));
    auto captions = View::make({0, 284, 100, 45});
    captions->addSubview(Label::make({13, 0, 80, 45}, "备注"));
    root->addSubview(captions);
    note = TextView::make({90, 284, 210, 45});
    root->addSubview(note);

    // Words with blanks around them: a tappable label and a button.
    auto code = Label::make({10, 340, 300, 40}, "   发送手机验证码");
    code->setUserInteractionEnabled(true);
    code->addGestureRecognizer(TapGesture::make([this](TapGesture&) { ++codeTaps; }));
    root->addSubview(code);
    auto confirm = Button::withTitle("  确定  ", {10, 390, 300, 40});
    confirm->onTap = [this](Button&) { ++confirmTaps; };
    root->addSubview(confirm);

    // An envelope form: a small picture button at the end of a field, a wide hint line
    // starting under the field; the amount's hint line stands just above the greeting box,
    // whose own hint is under it.
    auto amount = TextField::make({60, 435, 180, 30});
    amount->setPlaceholder("请输入红包金额");
    root->addSubview(amount);
    auto contact = Button::make({240, 435, 30, 30});
    contact->setImage(ImageRef("pick_contact"));
    root->addSubview(contact);
    root->addSubview(Label::make({60, 466, 220, 16}, "接收人必须是已注册用户"));
    greeting = TextView::make({55, 484, 210, 50});
    root->addSubview(greeting);
    root->addSubview(Label::make({60, 536, 220, 16}, "最多可输入50字祝福语"));
  }

public:
  std::shared_ptr<TextView> greeting;
};

class ConsoleNamesTest : public ::testing::Test {
protected:
  ConsoleNamesTest() {
    ui.window()->setRootScreen(NavigationStack::make(screen));
    runtime.drain();
    console = std::make_unique<Console>(out);
    console->show();
  }

  Runtime runtime;
  UiContext ui;
  DeviceServices device;
  std::shared_ptr<FormScreen> screen = std::make_shared<FormScreen>();
  std::ostringstream out;
  std::unique_ptr<Console> console;
};

TEST_F(ConsoleNamesTest, NamesEachControlByTheWordsThatBelongToIt) {
  std::vector<std::string> listed;
  for (auto& a : console->controls())
    if (a.kind != Actionable::Kind::Button || a.label == "确定") listed.push_back(toString(a.kind) + (" " + a.label));
  EXPECT_EQ(listed, (std::vector<std::string>{"field 账号:", "field 密码:", "field 请输入邮政编码", "field 详细地址",
                                              "field 备注", "tile 发送手机验证码", "button 确定", "field 请输入红包金额",
                                              "field 最多可输入50字祝福语"}))
      << out.str();
  // The picture button is not named after the hint line that merely starts under it.
  EXPECT_EQ(out.str().find("接收人必须是已注册用户\" (tap)"), std::string::npos) << out.str();
}

TEST_F(ConsoleNamesTest, ActsOnAControlByItsNameAsAPersonTypesIt) {
  struct Case {
    std::string command;
    std::function<bool()> done;
  };
  const std::vector<Case> cases = {
      {"type \"账号:\" 13800138000", [&] { return screen->account->text() == "13800138000"; }},
      {"type \"密码:\" 123456", [&] { return screen->password->text() == "123456"; }},
      {"type \"详细地址\" 朝阳路1号", [&] { return screen->detail->text() == "朝阳路1号"; }},
      {"type \"备注\" 放门口", [&] { return screen->note->text() == "放门口"; }},
      {"tap \"发送手机验证码\"", [&] { return screen->codeTaps == 1; }},
      {"tap \" 确定\"", [&] { return screen->confirmTaps == 1; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(console->execute(c.command)) << out.str();
    EXPECT_TRUE(c.done());
  }
}

}  // namespace
}  // namespace kit::testing
