// One money request and what is known of its outcome, as every money screen keeps it:
// a lost reply is looked up, "not known" holds until the look-up tells, leaving the
// alert ("稍后查看") never leaves a dead confirmation, and nothing is sent twice blind.
#include "tarnwel/controls/TWLPaymentOutcome.h"

#include "ControlsTestSupport.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwel {
namespace {

using State = TWLUnknownOutcome::State;

// What happens to the request, in order.
enum class Step {
  Confirm,       // the person confirms
  ReplyOk,       // the request's reply: "0000"
  ReplyRefused,  // the request's reply: refused in words
  ReplyLost,     // the request's reply: none came
  Paid,          // the look-up: paid
  NotPaid,       // the look-up: nothing taken
  CannotTell,    // the look-up: no answer either
  Expired,       // a reply refused for an expired session
  Later,         // "稍后查看" on the alert
  Again,         // "重新查询" on the alert
  GoOn,          // after the look-up, the screen lets the confirmation go on
  Offline,       // requests are not sent from now on
  Online,        // they are sent again
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  int sends;
  int lookUps;
  State ends;
};

XRURLResponse replyOf(const char* code) {
  XRURLResponse reply;
  reply.status = true;
  reply.response = {{"respCode", code}, {"respDesc", "说明"}};
  return reply;
}

TEST(UnknownOutcomeTest, ALostReplyIsLookedUpAndTheNextConfirmationNeverDoesNothing) {
  using enum Step;
  const Case cases[] = {
      {"paid at once", {Confirm, ReplyOk, Confirm}, 1, 0, State::Done},
      {"a refusal may be sent again", {Confirm, ReplyRefused, Confirm}, 2, 0, State::Sending},
      {"one request at a time", {Confirm, Confirm, Confirm}, 1, 0, State::Sending},
      {"lost, found paid", {Confirm, ReplyLost, Paid, Confirm}, 1, 1, State::Done},
      {"lost, nothing taken: sent again once", {Confirm, ReplyLost, NotPaid, Confirm, ReplyOk, Confirm}, 2, 1,
       State::Done},
      // The balance payment's dead button: after "稍后查看" a confirmation looks the
      // order up first, then pays once or says paid.
      {"looked at later, then nothing taken",
       {Confirm, ReplyLost, CannotTell, Later, Confirm, NotPaid, Confirm, ReplyOk},
       2,
       2,
       State::Done},
      {"looked at later, then paid", {Confirm, ReplyLost, CannotTell, Later, Confirm, Paid, Confirm}, 1, 2, State::Done},
      // The confirmation that looked up first pays in the same tap, once; a look-up
      // nobody confirmed for (after a lost reply, or "重新查询") sends nothing on.
      {"looked at later, then nothing taken: paid in the same tap",
       {Confirm, ReplyLost, CannotTell, Later, Confirm, NotPaid, GoOn, GoOn, ReplyOk},
       2,
       2,
       State::Done},
      {"looked at later, then paid: nothing goes on", {Confirm, ReplyLost, CannotTell, Later, Confirm, Paid, GoOn}, 1, 2,
       State::Done},
      {"the look-up after a lost reply goes on to nothing", {Confirm, ReplyLost, NotPaid, GoOn}, 1, 1, State::Ready},
      {"the look-up of the alert goes on to nothing",
       {Confirm, ReplyLost, CannotTell, Later, Confirm, CannotTell, Again, NotPaid, GoOn},
       1,
       3,
       State::Ready},
      {"looked at later twice", {Confirm, ReplyLost, CannotTell, Later, Confirm, CannotTell, Later, Confirm}, 1, 3,
       State::LookingUp},
      {"looked at again from the alert", {Confirm, ReplyLost, CannotTell, Again, Paid}, 1, 2, State::Done},
      {"a confirmation while the look-up is out sends nothing", {Confirm, ReplyLost, Confirm, Confirm}, 1, 1,
       State::LookingUp},
      // Without a network nothing goes out and nothing is waited for.
      {"not sent: ready again", {Offline, Confirm, Online, Confirm}, 1, 0, State::Sending},
      {"a look-up not sent: the next confirmation looks up",
       {Offline, Online, Confirm, Offline, ReplyLost, Confirm, Online, Confirm, NotPaid},
       1,
       1,
       State::Ready},
      // A session expiry ends what was on its way; the request layer sends it again
      // after the login, or the person confirms again.
      {"a payment refused for the session", {Confirm, Expired, Confirm}, 2, 0, State::Sending},
      {"a look-up refused for the session", {Confirm, ReplyLost, Expired, Confirm, Paid}, 1, 2, State::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ControlsWorld world;
    world.window().makeKeyAndVisible();
    kit::Driver driver;
    bool online = true;
    int sends = 0;
    int lookUps = 0;
    TWLUnknownOutcome outcome;
    outcome.send = [&] { return online && ++sends > 0; };
    outcome.lookUp = [&] { return online && ++lookUps > 0; };
    for (Step step : c.steps) {
      switch (step) {
        case Confirm: outcome.confirm(); break;
        case ReplyOk: EXPECT_EQ(outcome.replied(replyOf("0000")), TWLOrderPayment::Paid); break;
        case ReplyRefused: EXPECT_EQ(outcome.replied(replyOf("5001")), TWLOrderPayment::NotPaid); break;
        case ReplyLost: EXPECT_EQ(outcome.replied(XRURLResponse{}), TWLOrderPayment::Unknown); break;
        case Paid: outcome.lookedUp(TWLOrderPayment::Paid); break;
        case NotPaid: outcome.lookedUp(TWLOrderPayment::NotPaid); break;
        case CannotTell:
          outcome.lookedUp(TWLOrderPayment::Unknown);
          ASSERT_TRUE(driver.alert());
          EXPECT_EQ(driver.alert()->title(), kTWLPaymentUnknownTitle);
          EXPECT_TRUE(outcome.isUnknown());
          EXPECT_FALSE(outcome.isLookingUp());
          break;
        case Expired: outcome.refused(); break;
        case Later: ASSERT_TRUE(driver.pressAlertButton(kTWLPaymentCheckLater)); break;
        case Again: ASSERT_TRUE(driver.pressAlertButton(kTWLPaymentCheckAgain)); break;
        case GoOn: outcome.sendAfterLookUp(); break;
        case Offline: online = false; break;
        case Online: online = true; break;
      }
    }
    EXPECT_EQ(sends, c.sends);
    EXPECT_EQ(lookUps, c.lookUps);
    EXPECT_EQ(outcome.state(), c.ends);
  }
}

// The repeat the service refuses as seen before is a lost reply too: the first sending
// arrived.
TEST(UnknownOutcomeTest, ARepeatRefusedAsSeenBeforeIsLookedUp) {
  int lookUps = 0;
  TWLUnknownOutcome outcome;
  outcome.send = [] { return true; };
  outcome.lookUp = [&] { return ++lookUps > 0; };
  outcome.confirm();
  EXPECT_EQ(outcome.replied(replyOf(kTWLRepeatedRequestCode)), TWLOrderPayment::Unknown);
  EXPECT_EQ(lookUps, 1);
  EXPECT_TRUE(outcome.isLookingUp());
}

// The alert outlives nothing: a screen gone with its outcome, "重新查询" does nothing.
TEST(UnknownOutcomeTest, TheAlertOfAnOutcomeThatHasGoneDoesNothing) {
  testing::ControlsWorld world;
  world.window().makeKeyAndVisible();
  kit::Driver driver;
  int lookUps = 0;
  {
    TWLUnknownOutcome outcome;
    outcome.send = [] { return true; };
    outcome.lookUp = [&] { return ++lookUps > 0; };
    outcome.confirm();
    outcome.replied(XRURLResponse{});
    outcome.lookedUp(TWLOrderPayment::Unknown);
  }
  ASSERT_TRUE(driver.pressAlertButton(kTWLPaymentCheckAgain));
  EXPECT_EQ(lookUps, 1);
}

}  // namespace
}  // namespace tarnwel
