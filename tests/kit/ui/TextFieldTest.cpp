/*
 * Drives a text field through its public calls (typing, deleting, pasting, clearing, returning,
 * moving the first responder) and checks text, selection, display and layout. A delegate logs each
 * question along with the text it sees at that moment, so the log proves both the order of calls
 * and that a change is asked about before it is made. The fixture puts one field into the window's
 * content, connects that delegate and counts onEditingChanged. Steps within a test build on the
 * state left by earlier ones, so their order matters.
 */
#include "UiFixture.h"

#include "kit/ui/TextField.h"

namespace kit::testing {
namespace {

// Records every question and event, and refuses what it is told to.
struct RecordingDelegate : TextFieldDelegate {
  std::vector<std::string> log;
  // Both answers start as yes, so a test sets only what it wants refused.
  bool allowBegin = true, allowEnd = true;
  std::function<bool(TextRange, const std::string&)> allowChange;
  bool textFieldShouldBeginEditing(TextField&) override {
    log.push_back("should-begin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField&) override { log.push_back("did-begin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    log.push_back("should-end");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { log.push_back("did-end"); }
  bool textFieldShouldChange(TextField& f, TextRange r, const std::string& s) override {
    // The text is read while the question is open, so it is still the old one: typing a after 付😀
    // logs "change 3,0 [a] of [付😀]".
    log.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " [" + s + "] of [" +
                  f.text() + "]");
    // Calling an empty std::function throws, so an unset rule has to be caught here; it counts as
    // yes.
    return allowChange ? allowChange(r, s) : true;
  }
  bool textFieldShouldReturn(TextField&) override {
    log.push_back("return");
    return true;
  }
};

class TextFieldTest : public UiTest {
protected:
  std::shared_ptr<TextField> field = TextField::make({0, 100, 200, 30});
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  int changed = 0;
  void SetUp() override {
    content->addSubview(field);
    field->setDelegate(delegate);
    field->onEditingChanged = [this](TextField&) { ++changed; };
  }
};

TEST_F(TextFieldTest, DelegateIsAskedInUtf16UnitsBeforeEveryChange) {
  // Typing into a field that is not editing makes it begin first, hence the two begin entries
  // ahead of the first change.
  ASSERT_TRUE(field->type("付😀a"));
  EXPECT_EQ(field->text(), "付😀a");
  // One question per character; the emoji takes two units.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should-begin", "did-begin", "change 0,0 [付] of []",
                                                     "change 1,0 [😀] of [付]", "change 3,0 [a] of [付😀]"}));
  // Units: 付 is 1, the emoji 2, a is 1, so the caret stands at 4 with nothing selected.
  EXPECT_EQ(field->selection(), (TextRange{4, 0}));
  EXPECT_EQ(changed, 3);

  delegate->log.clear();
  // The emoji starts at unit 1 and is asked about as range 1,2: one backward delete takes both
  // halves of the pair, since leaving one would break the text.
  field->deleteBackward();  // a
  field->deleteBackward();  // the whole emoji
  EXPECT_EQ(field->text(), "付");
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"change 3,1 [] of [付😀a]", "change 1,2 [] of [付😀]"}));
}

TEST_F(TextFieldTest, DelegateVetoKeepsTheText) {
  // A delegate that allows digits only, up to 11 of them.
  delegate->allowChange = [this](TextRange r, const std::string& s) {
    // This walks UTF-8 bytes. The bytes of a non-ASCII character all lie outside '0' to '9', so
    // such input is refused; an empty string, as a deletion sends, passes.
    for (char c : s)
      if (c < '0' || c > '9') return false;
    // The length after the change: old, less what is replaced, plus what comes in. With 11 digits,
    // replacing three by "139" gives 11 - 3 + 3 = 11 and passes, while pasting "9" gives 12 and
    // fails.
    return utf16Length(field->text()) - r.length + utf16Length(s) <= 11;
  };
  // A refused character does not stop the rest: a is dropped, 11 digits go in, and the last two 9s
  // are refused as the 12th.
  field->type("138a0013800099");
  EXPECT_EQ(field->text(), "13800138000");
  EXPECT_EQ(changed, 11);
  EXPECT_FALSE(field->paste("9"));
  EXPECT_TRUE(field->replace({0, 3}, "139"));
  EXPECT_EQ(field->text(), "13900138000");
  // A range that cuts a character or runs past the end changes nothing and asks nothing.
  field->setText("😀");
  delegate->log.clear();
  // The emoji spans units 0 to 2: {1, 1} starts between its halves and {0, 3} ends one unit past
  // the text.
  EXPECT_FALSE(field->replace({1, 1}, "x"));
  EXPECT_FALSE(field->replace({0, 3}, ""));
  EXPECT_TRUE(delegate->log.empty());
  EXPECT_EQ(field->text(), "😀");
}

TEST_F(TextFieldTest, TextSetFromCodeSendsNoEvents) {
  field->setText("13800138000");
  field->becomeFirstResponder();
  // Becoming first responder logged its own questions; they must go so that the log shows only
  // what setText causes.
  delegate->log.clear();
  field->setText("abc");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(delegate->log.empty());
  EXPECT_EQ(field->selection(), (TextRange{3, 0}));
}

TEST_F(TextFieldTest, OneFirstResponderPerWindowWithTheDelegatesSay) {
  auto other = TextField::make({0, 200, 200, 30});
  auto otherDelegate = std::make_shared<RecordingDelegate>();
  other->setDelegate(otherDelegate);
  content->addSubview(other);

  window->tap(*field);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(ui.firstResponder(), field);

  // The current one refuses to end: the other cannot begin.
  delegate->allowEnd = false;
  EXPECT_FALSE(other->becomeFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  delegate->allowEnd = true;
  EXPECT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isFirstResponder());
  // "should-end" appears twice: once for the refused attempt, once for the one that went through.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should-begin", "did-begin", "should-end", "should-end",
                                                     "did-end"}));

  // Refused to begin: typing goes nowhere.
  otherDelegate->allowBegin = false;
  // Typing would work if the field were still editing; after resigning it has to ask to begin
  // again, and is refused.
  other->resignFirstResponder();
  EXPECT_FALSE(other->type("1"));
  EXPECT_EQ(other->text(), "");

  // A field leaving the window resigns without being asked.
  delegate->log.clear();
  field->becomeFirstResponder();
  delegate->allowEnd = false;
  // The delegate would refuse, but the log gets no "should-end": leaving the window cannot be
  // vetoed, only reported.
  field->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(ui.firstResponder(), nullptr);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should-begin", "did-begin", "did-end"}));
}

TEST_F(TextFieldTest, ReturnClearAndSecureDisplay) {
  field->setSecureTextEntry(true);
  field->setClearButtonMode(ViewMode::WhileEditing);
  field->type("密码ab");
  // One bullet per character, not per byte: 密码 alone takes six bytes in UTF-8.
  EXPECT_EQ(field->displayText(), "••••");
  EXPECT_TRUE(field->isClearButtonShown());
  changed = 0;
  // Clearing counts as an edit by the user, so onEditingChanged fires, unlike with setText.
  EXPECT_TRUE(field->pressClear());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(changed, 1);
  field->type("x");
  int returns = 0;
  field->onReturn = [&](TextField& f) {
    ++returns;
    f.resignFirstResponder();
  };
  EXPECT_TRUE(field->pressReturn());
  EXPECT_EQ(returns, 1);
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(field->isClearButtonShown());
  EXPECT_FALSE(field->pressClear());
  // The "x" is still there after resigning, and the placeholder shows only for an empty text. It
  // is shown as written even though secure entry is on.
  field->setText("");
  field->setPlaceholder("输入手机号码");
  EXPECT_EQ(field->displayText(), "输入手机号码");
}

// The clear button sits just left of a right view that shows, never under it, and the
// text keeps clear of both; with no right view (or one its mode hides) the button is at
// the edge, inside a drawn border's inset.
TEST_F(TextFieldTest, ClearButtonSitsLeftOfTheRightViewThatShows) {
  const struct {
    const char* what;
    BorderStyle border;
    double rightWidth;  // 0: no right view
    ViewMode rightMode;
    // Expected while editing, in the field's own coordinates. The button is 22 wide: with a right
    // view of 55 it starts at 200 - 55 - 22 = 123, and the text runs from 5 to there, 118 wide.
    // The border takes 7 at each side: 200 - 7 - 22 = 171, and 171 - 7 = 164 for the text.
    Rect clear, text;
  } cases[] = {
      {"no right view", BorderStyle::None, 0, ViewMode::Never, {178, 0, 22, 30}, {5, 0, 173, 30}},
      {"right view always", BorderStyle::None, 55, ViewMode::Always, {123, 0, 22, 30}, {5, 0, 118, 30}},
      {"right view while editing", BorderStyle::None, 55, ViewMode::WhileEditing, {123, 0, 22, 30}, {5, 0, 118, 30}},
      {"right view hidden while editing", BorderStyle::None, 55, ViewMode::UnlessEditing, {178, 0, 22, 30},
       {5, 0, 173, 30}},
      {"bordered, no right view", BorderStyle::RoundedRect, 0, ViewMode::Never, {171, 0, 22, 30}, {7, 0, 164, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = TextField::make({0, 150, 200, 30});
    content->addSubview(f);
    f->setBorderStyle(c.border);
    f->setLeftView(View::make({0, 0, 5, 30}));
    f->setLeftViewMode(ViewMode::Always);
    if (c.rightWidth > 0) {
      f->setRightView(View::make({0, 0, c.rightWidth, 30}));
      f->setRightViewMode(c.rightMode);
    }
    f->setClearButtonMode(ViewMode::WhileEditing);
    // The field is not editing yet, so a WhileEditing button has no place.
    EXPECT_TRUE(f->clearButtonRect().isEmpty()) << "empty: no clear button";
    f->type("abc");
    window->layoutIfNeeded();
    EXPECT_EQ(f->clearButtonRect(), c.clear);
    EXPECT_EQ(f->textRect(), c.text);
    if (f->isRightViewShown()) {
      EXPECT_FALSE(f->rightView()->isHidden());
      EXPECT_EQ(f->rightView()->frame().minX(), c.clear.maxX()) << "the button ends where the right view begins";
    }
    f->resignFirstResponder();
    f->removeFromSuperview();
  }
}

// Both ways into editing are closed: typing returns false and a tap leaves the field without first
// responder status.
TEST_F(TextFieldTest, DisabledFieldTakesNoTyping) {
  field->setEnabled(false);
  EXPECT_FALSE(field->type("1"));
  window->tap(*field);
  EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
}  // namespace kit::testing
