// Face-to-face collection's first screen: the cash-register keypad, the minimum amount,
// the way on to the details, and the help page that slides in from the right.
#include "tarnwel/payment/TWLCollectionViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/payment/TWLCollectionAddViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "CollectionTestSupport.h"

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;

// The button's background colour in the state (its one-colour picture).
kit::Pixel backgroundOf(const kit::Button& button, kit::ControlState state) {
  const kit::ImageRef ref = button.backgroundImage(state);
  // A state without a picture, or with an empty one, gives a default pixel, so the colour
  // comparison decides the test instead of a read outside the picture.
  if (!ref.image || ref.image->pixels().empty()) return {};
  return ref.image->pixel(0, 0);
}

// Holds the application and the two helpers of the keypad tests. googletest builds a new fixture
// for each test, so no screen or request carries over. Neither the simulator nor a sign-in is
// needed, as entering an amount asks nothing of the service.
class CollectionKeypadTest : public ::testing::Test {
protected:
  // Type 0 keeps the bottom menu on the screen and type 2 hides it; the type is also passed on to
  // the details screen.
  std::shared_ptr<TWLCollectionViewController> open(int paySuccessfulType = 0) {
    return app.open<TWLCollectionViewController>(
        [&](TWLCollectionViewController& s) { s.setPaySuccessfulType(paySuccessfulType); });
  }
  // Taps the keys through the touch path: digits, C (clear) and D (delete).
  void press(TWLCollectionViewController& screen, std::string_view keys) {
    // Looks for the key by its tag and not by its place in keys(), because 0 comes after 9 and C
    // there. A digit's tag is its value: '5' - '0' is 5. A failed ASSERT in this helper ends the
    // helper, not the calling test, which goes on to its own checks.
    for (char key : keys) {
      const int tag = key == 'C' ? TWLCollectionViewController::kKeyClear
                      : key == 'D' ? TWLCollectionViewController::kKeyDelete
                                   : key - '0';
      for (const auto& button : screen.keys()) {
        if (button->tag() == tag) {
          ASSERT_TRUE(app.driver().tap(*button)) << key;
        }
      }
    }
  }

  PaymentApp app;
};

// The table runs through the limit of eight digits. After 123456789 the screen shows 123456.78,
// and one D then gives 12345.67: the ninth digit was dropped, not kept out of sight. Leading zeros
// and D at zero leave 0.00.
TEST_F(CollectionKeypadTest, DigitsEnterAtTheRightAndTheLengthLimitHolds) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "0.00"},           {"0", "0.00"},           {"000", "0.00"},         {"1", "0.01"},
      {"12", "0.12"},         {"123", "1.23"},         {"123D", "0.12"},        {"123DDD", "0.00"},
      {"D", "0.00"},          {"1234C", "0.00"},       {"12345678", "123456.78"}, {"123456789", "123456.78"},
      {"123456789D", "12345.67"}, {"99999999999", "999999.99"}, {"100", "1.00"},     {"1250", "12.50"},
  };
  for (const auto& [keys, shown] : cases) {
    SCOPED_TRACE(keys);
    auto screen = open();
    press(*screen, keys);
    EXPECT_EQ(screen->amountLabel()->text(), shown);
    EXPECT_EQ(screen->amountText(), shown);
    // A touch dims its key, so this makes sure that a finished tap leaves none of them dimmed,
    // whatever was pressed.
    for (const auto& key : screen->keys()) EXPECT_EQ(key->alpha(), 1.0);
    // Back to the root, so that the next case opens its screen on the same stack as the first.
    app.stack->popToRoot(false);
    app.flush();
  }
}

TEST_F(CollectionKeypadTest, KeypadAndLabelsSitWhereTheScreenSizeSaysAndTheButtonGreysAtZero) {
  auto screen = open();
  EXPECT_EQ(screen->titleText(), "当面收款");
  EXPECT_EQ(screen->amountLabel()->frame(), (kit::Rect{0, 135, 320, 50}));
  EXPECT_EQ(app.driver().find<kit::Label>("RMB")->frame(), (kit::Rect{24, 91, 320, 15}));
  // Columns 95 apart from x 25; the first row starts 30 under the amount.
  EXPECT_EQ(screen->keys()[0]->frame(), (kit::Rect{25, 215, 80, 51}));
  // Index 11 is the third column of the fourth row: x is 25 + 2 * 95 = 215 and y is 215 + 3 * 51 =
  // 368, so the rows follow each other without a gap.
  EXPECT_EQ(screen->keys()[11]->frame(), (kit::Rect{215, 368, 80, 51}));
  EXPECT_EQ(screen->keys()[9]->backgroundImage(kit::ControlState::Normal).name, "collection_keyc");
  EXPECT_EQ(screen->keys()[11]->subviews().size(), screen->keys()[0]->subviews().size() - 2);  // no rules
  EXPECT_EQ(screen->nextStepButton()->frame(), (kit::Rect{14.5, 448, 291, 43}));

  const kit::Pixel grey = kit::Pixel::from(kit::Color::white(0.5));
  const kit::Pixel purple = kit::Pixel::from(kit::Color::rgb(144, 100, 207));
  // Grey is a colour and not a disabled state: the button still takes a tap at zero, and the
  // screen ignores it.
  EXPECT_EQ(backgroundOf(*screen->nextStepButton(), kit::ControlState::Normal), grey);
  press(*screen, "5");
  EXPECT_EQ(backgroundOf(*screen->nextStepButton(), kit::ControlState::Normal), purple);
  EXPECT_EQ(backgroundOf(*screen->nextStepButton(), kit::ControlState::Highlighted),
            kit::Pixel::from(kit::Color::rgb(131, 88, 193)));
  // Clearing has to bring the grey back, so the colour follows the amount in both directions.
  press(*screen, "C");
  EXPECT_EQ(backgroundOf(*screen->nextStepButton(), kit::ControlState::Normal), grey);

  press(*screen, "1250");
  app.driver().layout();
  ASSERT_TRUE(app.driver().saveScreenshot(collectiontest::screenshotPath("collection_keypad")));
}

TEST(CollectionKeypadSmallScreenTest, KeypadMovesUpOnTheSmallScreen) {
  // Builds its own application, because the fixture's one has the taller screen.
  PaymentApp app(kit::ScreenProfile::phone480());
  auto screen = app.open<TWLCollectionViewController>();
  EXPECT_EQ(app.driver().find<kit::Label>("RMB")->frame(), (kit::Rect{24, 76, 320, 15}));
  EXPECT_EQ(screen->amountLabel()->frame(), (kit::Rect{0, 90, 320, 50}));
  // The first row starts 10 under the amount here, against 30 on the taller screen: 90 + 50 + 10 =
  // 150. Four rows of 51 then end at 354, 6 above the button.
  EXPECT_EQ(screen->keys()[0]->frame(), (kit::Rect{25, 150, 80, 51}));
  EXPECT_EQ(screen->nextStepButton()->frame().y(), 360);
}

// Only a release on the key brightens it again and types; a finger slid off leaves it dimmed.
TEST_F(CollectionKeypadTest, AKeyHeldDimsAndOnlyAReleaseOnItRestoresItAndTypes) {
  auto screen = open();
  auto& key = *screen->keys()[4];
  // Calls the handler directly, since a tap through the driver would also release the key and the
  // dimmed state could not be seen.
  key.onTouchDown(key);
  EXPECT_EQ(key.alpha(), 0.5);
  // The handler may be unset. Either way the key has to stay dimmed and the amount unchanged.
  if (key.onTouchUpOutside) key.onTouchUpOutside(key);
  EXPECT_EQ(key.alpha(), 0.5);
  EXPECT_EQ(screen->amountText(), "0.00");
  ASSERT_TRUE(app.driver().tap(key));
  EXPECT_EQ(key.alpha(), 1.0);
  EXPECT_EQ(screen->amountText(), "0.05");
}

TEST_F(CollectionKeypadTest, CollectNeedsOneYuanAndPassesTheAmountOn) {
  // A type other than the default 0, so that the check on the details screen shows it was really
  // passed on.
  auto screen = open(2);
  // Zero: nothing happens, no message.
  ASSERT_TRUE(app.driver().tap(*screen->nextStepButton()));
  app.flush();
  EXPECT_EQ(app.stack->topScreen(), screen);
  EXPECT_EQ(app.driver().toastText(), "");

  // One hundredth under the minimum. Unlike zero, this gets a message, and the amount stays for
  // the user to add to.
  press(*screen, "99");
  ASSERT_TRUE(app.driver().tap(*screen->nextStepButton()));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "当面收款最少为1元");
  EXPECT_EQ(app.stack->topScreen(), screen);
  EXPECT_EQ(screen->amountText(), "0.99");

  // C has to come first, since digits add to what is there: 99 followed by 100 would read 991.00.
  // Exactly 1.00 is the smallest amount that passes.
  press(*screen, "C100");
  ASSERT_TRUE(app.driver().tap(*screen->nextStepButton()));
  app.flush();
  auto details = app.top<TWLCollectionAddViewController>();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->orderAmount(), "1.00");
  EXPECT_EQ(details->paySuccessfulType(), 2);
  // The opener's type 2 hid the bottom menu.
  EXPECT_TRUE(screen->bottomMenuView()->isHidden());
}

TEST_F(CollectionKeypadTest, HelpPageOpensAndClosesSymmetricallyOnEachScreen) {
  // The page's address comes from this stored dictionary, so it has to be in place before the
  // screen opens.
  kit::Runtime::current().defaults().setDictionary(kTWLHelpInfoList,
                                                   {{"shouKuan.info", "https://127.0.0.1/help/shouKuan.info"}});
  // Two visits, because the open flag outlives a screen: a close that left it set would make the
  // second visit's first tap close instead of open.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    auto screen = open();
    EXPECT_FALSE(screen->bottomMenuView()->isHidden());
    EXPECT_EQ(screen->webView()->request().url, "https://127.0.0.1/help/shouKuan.info");
    // The panel starts at x 320, just past the right edge, and so is out of sight until the screen
    // slides.
    EXPECT_EQ(screen->webView()->superview()->frame(), (kit::Rect{320, 0, 342, 568}));

    ASSERT_TRUE(app.driver().tap(*screen->rightMenuImageView()));
    EXPECT_TRUE(screen->isNoticeOpen());
    const auto& root = *screen->view();
    EXPECT_EQ(root.transform(), kit::Transform::scale(0.8, 0.8));
    EXPECT_DOUBLE_EQ(root.bounds().x(), 320 * 0.82);
    EXPECT_DOUBLE_EQ(root.bounds().y(), -568 * 0.1);
    // The view is drawn at 0.8 of its size, so its bounds grow to keep the frame filled: 320 / 0.8
    // = 400 and 568 / 0.8 = 710.
    EXPECT_DOUBLE_EQ(root.bounds().width(), 400);
    EXPECT_DOUBLE_EQ(root.bounds().height(), 710);
    // The cover takes the taps: a key does nothing, the tap closes the panel.
    ASSERT_TRUE(app.driver().tap(*screen->coverView()));
    EXPECT_FALSE(screen->isNoticeOpen());
    // Closing has to undo the scale and the bounds together and take the cover off the view; a
    // cover left behind would go on taking the keys' taps.
    EXPECT_TRUE(root.transform().isIdentity());
    EXPECT_EQ(root.bounds(), (kit::Rect{0, 0, 320, 568}));
    EXPECT_FALSE(screen->coverView()->superview());
    app.stack->popToRoot(false);
    app.flush();
  }
}

// The panel's open flag belongs to the screen class: a second collection screen finds it
// as the first left it, and its right icon then closes.
TEST_F(CollectionKeypadTest, TheHelpPanelsOpenFlagIsOneForAllCollectionScreens) {
  auto first = open();
  ASSERT_TRUE(app.driver().tap(*first->rightMenuImageView()));
  ASSERT_TRUE(first->isNoticeOpen());
  auto second = std::make_shared<TWLCollectionViewController>();
  // Pushed on top while the first screen's panel is still open, so the shared flag is already set
  // when the second one appears.
  app.stack->push(second, false);
  app.flush();
  EXPECT_TRUE(second->isNoticeOpen());
  // The second screen's own view was never moved, yet the tap counts as a close because the flag
  // says open. It takes a further tap to open the panel there.
  ASSERT_TRUE(app.driver().tap(*second->rightMenuImageView()));
  EXPECT_FALSE(second->isNoticeOpen());
  EXPECT_FALSE(first->isNoticeOpen());
  EXPECT_TRUE(second->view()->transform().isIdentity());
  ASSERT_TRUE(app.driver().tap(*second->rightMenuImageView()));
  EXPECT_TRUE(second->isNoticeOpen());
}

}  // namespace
}  // namespace tarnwel
