// The screen registry: screens made by role with what the opener hands over, pushed
// only when a screen is registered, found on a stack by role, the service pages by
// tag, and every role filled by the application.
#include "kit/ui/Ui.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/shell/TWLScreens.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnwel {
namespace {

// A screen that keeps what its factory was given.
class Made final : public kit::Screen {
public:
  // Both arguments have defaults, so a role can also be registered by this type alone, as in
  // add<Made>(role), with no factory to hand over a text or a number.
  explicit Made(std::string text = "", int number = 0) : text(std::move(text)), number(number) {}
  std::string text;
  int number;
};
// Carries nothing, because only its type matters: the registry tells screens apart by type, and
// this one has to differ from Made.
class Other final : public kit::Screen {};

// A stack over a plain root with the application's screens registered.
class TWLScreenRegistryStackTest : public ::testing::Test {
protected:
  // The stack starts with one plain root screen, so a size of 1 in the tests below means that
  // nothing was pushed.
  testing::StackApp<kit::Screen> app{testing::ScreenAppOptions{}};
  // Refers into app and must stay declared after it, since members are initialised in the order of
  // declaration.
  TWLScreenRegistry& registry = app.app.screens();
};

TEST(TWLScreenRegistryTest, ARoleIsMadeWithWhatTheOpenerHandsOverAndNothingWithoutAFactory) {
  TWLScreenRegistry registry;
  EXPECT_FALSE(registry.has(TWLScreenId::PaymentCompletion));
  // Asking for a role with no factory is allowed and yields null, so an opener has to check the
  // result.
  EXPECT_EQ(registry.make(kTWLScreenPaymentCompletion, "done", "chip", 2), nullptr);

  // Joining the two strings with a bar makes a swapped or dropped argument visible: "done" and
  // "chip" must come out as "done|chip", and the 2 must arrive as the number.
  registry.add(kTWLScreenPaymentCompletion, [](std::string message, std::string chip, int type) {
    return std::make_shared<Made>(message + "|" + chip, type);
  });
  EXPECT_TRUE(registry.has(TWLScreenId::PaymentCompletion));
  auto made = std::dynamic_pointer_cast<Made>(registry.make(kTWLScreenPaymentCompletion, "done", "chip", 2));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->text, "done|chip");
  EXPECT_EQ(made->number, 2);

  // A later registration takes the place of the earlier one; a removed role makes nothing.
  registry.add(kTWLScreenWithdrawal, [](int type) { return std::make_shared<Made>("first", type); });
  // Same role, same argument type, different text: the text of the screen made tells which of the
  // two factories ran.
  registry.add(kTWLScreenWithdrawal, [](int type) { return std::make_shared<Made>("second", type); });
  auto withdrawal = std::dynamic_pointer_cast<Made>(registry.make(kTWLScreenWithdrawal, kTWLWithdrawalTypeRealTime));
  ASSERT_TRUE(withdrawal);
  EXPECT_EQ(withdrawal->text, "second");
  EXPECT_EQ(withdrawal->number, kTWLWithdrawalTypeRealTime);
  registry.remove(TWLScreenId::Withdrawal);
  // Null here also shows that removal does not bring the earlier "first" factory back.
  EXPECT_EQ(registry.make(kTWLScreenWithdrawal, kTWLWithdrawalTypeNormal), nullptr);
}

TEST_F(TWLScreenRegistryStackTest, OpenPushesOnlyARegisteredRole) {
  // The fixture's registry is already filled by the application, so the role has to be emptied
  // before a refusal can be seen.
  registry.remove(TWLScreenId::Settings);
  EXPECT_FALSE(registry.open(*app.stack, true, kTWLScreenSettings));
  // Pending stack work is run before counting, so that a push that was merely delayed would be
  // caught.
  app.flush();
  EXPECT_EQ(app.stack->screens().size(), 1u);

  registry.add(kTWLScreenServices, [](bool allowed) { return std::make_shared<Made>("", allowed ? 1 : 0); });
  // The first true asks for an animated push, the last one goes to the factory as its argument.
  // They are checked apart, by the stack's last operation and by the number 1.
  EXPECT_TRUE(registry.open(*app.stack, true, kTWLScreenServices, true));
  app.flush();
  auto top = app.top<Made>();
  ASSERT_TRUE(top);
  EXPECT_EQ(top->number, 1);
  EXPECT_TRUE(app.stack->lastOperation().animated);
}

TEST_F(TWLScreenRegistryStackTest, ScreensAreFoundOnTheStackByTheTypeTheirRoleMakes) {
  registry.add<Made>(kTWLScreenCreditCardAuthentication);
  registry.add<Other>(kTWLScreenCreditCardAuthenticationAccountPay);
  // With its factory gone the role has no screen type to compare with, so no screen on the stack
  // can play it.
  registry.remove(TWLScreenId::AccountBalance);
  // A factory that may make screens of any type gives a role no screen plays.
  registry.add(kTWLScreenTabRoot, [](int) -> std::shared_ptr<kit::Screen> { return std::make_shared<Made>(); });

  // From the root up the stack becomes home, lowest, an Other and upper: four screens, with the
  // Made type on it twice so that the search has a choice.
  auto lowest = app.push(std::make_shared<Made>("lowest"));
  app.push(std::make_shared<Other>());
  auto upper = app.push(std::make_shared<Made>("upper"));

  struct Case {
    const kit::Screen* screen;
    TWLScreenId role;
    bool plays;
  };
  const Case cases[] = {
      {upper.get(), TWLScreenId::CreditCardAuthentication, true},
      {upper.get(), TWLScreenId::CreditCardAuthenticationAccountPay, false},
      {app.home.get(), TWLScreenId::CreditCardAuthentication, false},
      {upper.get(), TWLScreenId::AccountBalance, false},
      {upper.get(), TWLScreenId::TabRoot, false},
      {nullptr, TWLScreenId::CreditCardAuthentication, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    // The same screen is asked about under several roles. A null screen gives false as well, so a
    // caller may pass the result of a failed cast.
    EXPECT_EQ(registry.plays(c.screen, c.role), c.plays);
  }

  // The search runs from the root upwards: it finds lowest, although upper has the same type and
  // is nearer the top.
  EXPECT_EQ(registry.firstOnStack(*app.stack, kTWLScreenCreditCardAuthentication), lowest);
  EXPECT_EQ(registry.firstOnStack(*app.stack, kTWLScreenAccountBalance), nullptr);
  // When no screen on the stack plays the role the call changes nothing, so the four screens stay.
  registry.popToFirst(*app.stack, kTWLScreenAccountBalance);
  app.flush();
  EXPECT_EQ(app.stack->screens().size(), 4u);
  // Takes off upper and the Other above lowest, and leaves lowest itself on top.
  registry.popToFirst(*app.stack, kTWLScreenCreditCardAuthentication);
  app.flush();
  EXPECT_EQ(app.stack->topScreen(), lowest);
  EXPECT_FALSE(app.stack->lastOperation().animated);
}

TEST_F(TWLScreenRegistryStackTest, AServicePageOpensItsRoleAsRegistered) {
  registry.add<Made>(kTWLScreenFlowCard);
  registry.add<Other>(kTWLScreenBuyMovieTickets);
  registry.remove(TWLScreenId::Transfer);
  registry.addServicePage(9001, kTWLScreenFlowCard);
  // The third argument asks for an animated push. Page 9001 leaves it out and opens without
  // animation.
  registry.addServicePage(9002, kTWLScreenBuyMovieTickets, true);
  // A page may name a role that has no factory. Opening 9003 then fails just like 9004, a tag not
  // added here.
  registry.addServicePage(9003, kTWLScreenTransfer);

  struct Case {
    int tag;
    bool opened;
    bool animated;
  };
  const Case cases[] = {{9001, true, false}, {9002, true, true}, {9003, false, false}, {9004, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(registry.openServicePage(*app.stack, c.tag), c.opened);
    app.flush();
    EXPECT_EQ(app.stack->screens().size(), c.opened ? 2u : 1u);
    // A refused page pushed nothing, so the stack's last operation would belong to an earlier case
    // and its animation says nothing about this one.
    if (!c.opened) continue;
    EXPECT_EQ(app.stack->lastOperation().animated, c.animated);
    // Back to the root alone, because each case counts from one screen.
    app.stack->popToRoot(false);
    app.flush();
  }
}

TEST(TWLScreenRegistryTest, TheApplicationFillsEveryRole) {
  TWLScreenRegistry registry;
  installScreens(registry);
  // Walks the numbers from 0 up to Count, which relies on the roles being numbered without gaps
  // and on Count staying last. A role added before Count is then checked with no change here.
  for (int id = 0; id < static_cast<int>(TWLScreenId::Count); ++id) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(registry.has(static_cast<TWLScreenId>(id)));
  }
}

}  // namespace
}  // namespace tarnwel
