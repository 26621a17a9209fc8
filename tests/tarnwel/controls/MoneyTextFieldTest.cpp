/*
 * Drives a money field through editing sessions: text goes in by key, paste or setText, is held to
 * limits on characters and length, and becomes a yen amount with two decimals when editing ends.
 * Keystroke results are therefore read before the field is left, since leaving rewrites the text.
 * The amount is read back from the text as whole fen, so 19.99 gives 1999.
 */
#include "ControlsTestSupport.h"
#include "tarnwel/controls/TWLMoneyTextField.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

class MoneyFieldTest : public ::testing::Test {
protected:
  MoneyFieldTest() { world.window().addSubview(field); }

  // Starts editing, then puts the text in place (editing's start may change it).
  void editing(const std::string& text) {
    // A failed assertion returns from this helper only; the calling test runs on with the old
    // text.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(text);
  }

  ControlsWorld world;
  std::shared_ptr<TWLMoneyTextField> field = TWLMoneyTextField::make({10, 100, 200, 40});
};

TEST_F(MoneyFieldTest, KeystrokeRules) {
  enum class Key { Type, Paste, Delete };
  struct Case {
    const char* name;
    const char* before;
    Key key;
    const char* input;
    bool accepted;
    const char* after;
  };
  // Nine characters fit, not counting the yen sign: 1234.567 has eight, so an 8 goes in and a
  // further 9 is refused. The yen sign is a separate literal because a hex escape would swallow
  // the digits that follow it.
  const Case cases[] = {
      {"a digit", "", Key::Type, "1", true, "1"},
      {"the sixth integer digit", "12345", Key::Type, "6", true, "123456"},
      {"a seventh integer digit", "123456", Key::Type, "7", false, "123456"},
      {"a point after six digits", "123456", Key::Type, ".", true, "123456."},
      {"a decimal after the point", "123456.", Key::Type, "5", true, "123456.5"},
      {"a third decimal, cut when editing ends", "12.34", Key::Type, "5", true, "12.345"},
      {"a second point, resolved when editing ends", "1.2", Key::Type, ".", true, "1.2."},
      {"leading zeros, dropped when editing ends", "0", Key::Type, "0", true, "00"},
      {"the yen sign", "", Key::Type, "\xEF\xBF\xA5", true, "\xEF\xBF\xA5"},
      {"a letter", "12", Key::Type, "a", false, "12"},
      {"a minus sign", "", Key::Type, "-", false, ""},
      {"the ninth character", "1234.567", Key::Type, "8", true, "1234.5678"},
      {"a tenth character", "1234.5678", Key::Type, "9", false, "1234.5678"},
      {"the yen sign is not counted",
       "\xEF\xBF\xA5"
       "1234.567",
       Key::Type, "8", true,
       "\xEF\xBF\xA5"
       "1234.5678"},
      {"pasting two characters", "", Key::Paste, "12", false, ""},
      {"pasting one character", "1", Key::Paste, "5", true, "15"},
      {"deleting at the length limit", "1234.5678", Key::Delete, "", true, "1234.567"},
      {"deleting beyond six digits' limit", "123456", Key::Delete, "", true, "12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editing(c.before);
    bool accepted = c.key == Key::Type    ? field->type(c.input)
                    : c.key == Key::Paste ? field->paste(c.input)
                                          : field->deleteBackward();
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(field->text(), c.after);
    // Ends this case's editing so that the next can start its own; the text left here is
    // overwritten by that case's before.
    field->resignFirstResponder();
  }
}

TEST_F(MoneyFieldTest, TypingSevenDigitsThenPointFiveShowsTwoDecimalsWhenEditingEnds) {
  editing("");
  // The characters are judged one by one: the 7 is refused as a seventh integer digit, yet the
  // point and the 5 behind it still go in.
  field->type("1234567.5");
  EXPECT_EQ(field->text(), "123456.5");
  field->resignFirstResponder();
  EXPECT_EQ(field->text(), "￥123456.50");
  EXPECT_EQ(field->money(), 12345650);
}

TEST_F(MoneyFieldTest, EndOfEditingCutsToTwoDecimals) {
  // Decimals are cut, not rounded (0.999 gives 0.99). A second point or a yen sign inside the
  // number ends it, so 12.3.4 and 12.3￥45 both give 12.30.
  const std::pair<const char*, const char*> cases[] = {
      {"12.345", "￥12.34"}, {"12.3.4", "￥12.30"}, {"1.2.345", "￥1.20"}, {"", "￥0.00"},          {"005", "￥5.00"},
      {".5", "￥0.50"},      {".", "￥0.00"},       {"￥8", "￥8.00"},     {"12.3￥45", "￥12.30"}, {"0.999", "￥0.99"},
  };
  for (auto [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    editing(typed);
    field->resignFirstResponder();
    EXPECT_EQ(field->text(), shown);
  }
}

TEST_F(MoneyFieldTest, StartOfEditingEmptiesAFieldWithoutWholeFen) {
  const std::pair<const char*, const char*> cases[] = {
      {"￥0.00", ""}, {"￥0.001", ""}, {"abc", ""}, {"￥5.00", "￥5.00"}, {"￥0.01", "￥0.01"},
  };
  for (auto [shown, editingText] : cases) {
    SCOPED_TRACE(shown);
    // The text is set before editing starts, the reverse of editing(), because the start is what
    // may empty the field: 0.001 is less than one fen and goes, 0.01 stays.
    field->setText(shown);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), editingText);
    field->resignFirstResponder();
  }
}

TEST_F(MoneyFieldTest, MoneyIsReadExactlyInFen) {
  // No editing session tidies these texts, so money() itself has to cut 1.005 to 100 fen and stop
  // at the second point of 12.3.4.
  const std::pair<const char*, int64_t> cases[] = {
      {"￥19.99", 1999},
      {"￥0.29", 29},  // 0.29 x 100 is 28.999... in binary floating point
      {"￥4.35", 435},
      {"￥1.005", 100},
      {"￥123456.78", 12345678},
      {"￥12.3.4", 1230},
      {"", 0},
      {"￥92233720368547.75", 9223372036854775},  // beyond a double's exact integers
  };
  for (auto [text, fen] : cases) {
    SCOPED_TRACE(text);
    field->setText(text);
    EXPECT_EQ(field->money(), fen);
  }
}

TEST_F(MoneyFieldTest, KeepsItsOwnDelegateAndTheDecimalPad) {
  EXPECT_EQ(field->keyboardKind(), kit::KeyboardKind::DecimalPad);
  // The test holds this delegate to its end, so the final check cannot pass merely because the
  // object has died.
  auto other = std::make_shared<kit::TextFieldDelegate>();
  field->setDelegate(other);
  field->layoutIfNeeded();
  field->setNeedsLayout();
  field->layoutIfNeeded();
  EXPECT_EQ(field->delegate(), field->moneyTextFieldDelegate());
}

}  // namespace
}  // namespace tarnwel
