// The one shape of a money request whose answer may be lost, with its three steps
// scripted: what the screen is told, what is sent, and that nothing is sent blind.
#include "kit/ui/Alert.h"
#include "stock/views/JQMoneyOutcome.h"

#include "../support/StockUiFixture.h"

#include <deque>
#include <string>
#include <vector>

namespace stock {
namespace {

using Kind = JQLookedUp::Kind;

class MoneyOutcomeTest : public testing::StockUiTest {
protected:
  // Each step answers from its script, in order; a step without a scripted answer never
  // answers (the service is away and the request hangs).
  struct Script {
    std::deque<std::optional<std::string>> notes;    // nothing: noted; a text: could not be
    std::deque<JQApiResponse> answers;               // of the sending
    std::deque<bool> lost;                           // per answer: the shared lost answer instead
    std::deque<const JQApiResponse*> shared;         // answered first, with this shared answer
    std::deque<JQLookedUp> lookups;
  };

  std::shared_ptr<JQMoneyOutcome> make(bool withNote) {
    JQMoneyOutcome::Road road;
    if (withNote) {
      road.note = [this](std::function<void(std::optional<std::string>)> done) {
        ++noted;
        if (auto outcome = current.lock()) resendingAtNote.push_back(outcome->isResending());
        if (script.notes.empty()) return;
        auto note = script.notes.front();
        script.notes.pop_front();
        done(note);
      };
    }
    road.send = [this](JQApiCallback done) {
      ++sent;
      if (!script.shared.empty()) {
        const JQApiResponse* answer = script.shared.front();
        script.shared.pop_front();
        return done(*answer);
      }
      if (script.answers.empty()) return;
      JQApiResponse answer = script.answers.front();
      const bool lost = !script.lost.empty() && script.lost.front();
      script.answers.pop_front();
      if (!script.lost.empty()) script.lost.pop_front();
      done(lost ? JQApiResponse::clientError() : answer);
    };
    road.lookUp = [this](JQMoneyOutcome::LookedUp done) {
      ++lookedUp;
      if (script.lookups.empty()) return;
      JQLookedUp found = script.lookups.front();
      script.lookups.pop_front();
      done(found);
    };
    JQMoneyOutcome::Screen tell;
    tell.made = [this](const JQApiResponse* reply) { told.push_back(reply ? "made:reply" : "made:found"); };
    tell.told = [this](const std::string& code, const std::string& text) { told.push_back("told:" + code + ":" + text); };
    tell.waiting = [this](const std::string& text) { told.push_back("waiting:" + text); };
    auto outcome =
        JQMoneyOutcome::make(std::move(road), {"查询中", "结果未知", "结果未知标题", "结果未知说明"}, std::move(tell));
    current = outcome;
    return outcome;
  }
  static JQApiResponse ok() { return JQApiResponse::fromApiResponse({{"code", "success"}, {"success", 1}}); }
  static JQApiResponse refusal(std::string code, std::string message) {
    return JQApiResponse::fromApiResponse({{"code", std::move(code)}, {"message", std::move(message)}, {"success", 0}});
  }

  Script script;
  int noted = 0, sent = 0, lookedUp = 0;
  std::vector<std::string> told;
  // Per note: whether the request was being sent again (after a lookup that did not show it).
  std::vector<bool> resendingAtNote;
  std::weak_ptr<JQMoneyOutcome> current;
};

// One confirmation and what follows it, by the answers the steps give.
TEST_F(MoneyOutcomeTest, AConfirmationEndsMadeRefusedOrLookedUpAfterALostAnswer) {
  struct Case {
    const char* name;
    std::vector<JQApiResponse> answers;
    bool lost;
    std::vector<JQLookedUp> lookups;
    std::vector<std::string> told;
    int lookedUp;
    bool unknownAfter;
  };
  const Case cases[] = {
      {"answered", {ok()}, false, {}, {"made:reply"}, 0, false},
      {"refused", {refusal("OVER_BALANCE", "余额不足")}, false, {}, {"told:OVER_BALANCE:余额不足"}, 0, false},
      // The service refuses a repeat in words of its own: told as a refusal, not as
      // success and not as unknown.
      {"a repeat refused", {refusal("REPEATED_REQUEST", "重复提交，请5秒后再试")}, false, {},
       {"told:REPEATED_REQUEST:重复提交，请5秒后再试"}, 0, false},
      {"lost, found made", {ok()}, true, {JQLookedUp::made()}, {"waiting:查询中", "made:found"}, 1, false},
      {"lost, found not made", {ok()}, true, {JQLookedUp::notMade("未成功")}, {"waiting:查询中", "told::未成功"}, 1, false},
      {"lost, found ended", {ok()}, true, {JQLookedUp::ended("已失败")}, {"waiting:查询中", "told::已失败"}, 1, false},
      {"lost, not known", {ok()}, true, {JQLookedUp::notKnown()}, {"waiting:查询中", "told::结果未知"}, 1, true},
      {"lost, not settled yet", {ok()}, true, {JQLookedUp::notKnown("处理中")}, {"waiting:查询中", "told::处理中"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = {};
    script.notes = {std::nullopt};
    script.answers = {c.answers.begin(), c.answers.end()};
    script.lost = {c.lost};
    script.lookups = {c.lookups.begin(), c.lookups.end()};
    noted = sent = lookedUp = 0;
    told.clear();
    auto outcome = make(true);
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(noted, 1);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(lookedUp, c.lookedUp);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(outcome->outcomeUnknown(), c.unknownAfter);
    EXPECT_FALSE(outcome->isBusy());
    // The alert of an outcome still unknown offers to look again or later.
    auto alert = kit::Alert::shown();
    EXPECT_EQ(alert != nullptr, c.unknownAfter);
    if (alert) {
      EXPECT_EQ(alert->title(), "结果未知标题");
      EXPECT_EQ(alert->buttonTitle(0), JQMoneyOutcome::kLookAgain);
      EXPECT_EQ(alert->buttonTitle(1), JQMoneyOutcome::kLookLater);
      alert->press(JQMoneyOutcome::kLookLater);
    }
  }
}

// The service went away at the confirmation: the person leaves the alert with "稍后查看",
// the service comes back and the person confirms again. The lookup runs first; then it
// is either made, or sent once.
TEST_F(MoneyOutcomeTest, AConfirmationAfterAnUnknownOutcomeLooksUpFirstThenSendsOnce) {
  for (bool wasMade : {true, false}) {
    SCOPED_TRACE(wasMade ? "the first was made" : "the first was not made");
    script = {};
    noted = sent = lookedUp = 0;
    told.clear();
    script.notes = {std::nullopt, std::nullopt};
    script.answers = {ok()};
    script.lost = {true};
    script.lookups = {JQLookedUp::notKnown()};
    auto outcome = make(true);
    outcome->confirm();
    runtime.drain();
    ASSERT_TRUE(kit::Alert::shown());
    kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
    ASSERT_TRUE(outcome->outcomeUnknown());
    // Back: the next confirmation.
    script.lookups = {wasMade ? JQLookedUp::made() : JQLookedUp::notMade("未成功")};
    script.answers = {ok()};
    script.lost = {false};
    told.clear();
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(lookedUp, 2);
    EXPECT_EQ(sent, wasMade ? 1 : 2) << "one payment at most";
    EXPECT_EQ(noted, wasMade ? 1 : 2) << "the state is noted again before the second sending";
    EXPECT_EQ(told, (std::vector<std::string>{"waiting:查询中", wasMade ? "made:found" : "made:reply"}));
    EXPECT_FALSE(outcome->outcomeUnknown());
    EXPECT_FALSE(kit::Alert::shown());
  }
}

// A request the lookup does not show (it never arrived, or has not yet) stays not known,
// and the next confirmation, after looking again, sends it again: the service carries
// out one of it at most. The resend's answer ends it; a refusal of the resend is looked
// up first, since the earlier one reaching the service first is the likely reason.
TEST_F(MoneyOutcomeTest, ARequestNotShownGoesAgainAtTheNextStepAndItsRefusalIsLookedUpFirst) {
  struct Case {
    const char* name;
    JQApiResponse resent;                  // the answer to the request sent again
    std::vector<JQLookedUp> afterRefusal;  // the lookup after its refusal
    std::string toldLast;
    bool unknownAfter;
    int lookedUp;
  };
  const Case cases[] = {
      {"taken", ok(), {}, "made:reply", false, 2},
      {"refused, the earlier one found made", refusal("ORDER_NOT_SELLABLE", "不可卖出"), {JQLookedUp::made()},
       "made:found", false, 3},
      {"refused, nothing shown either", refusal("REPEATED_REQUEST", "重复的请求"), {JQLookedUp::notSeenYet("未见")},
       "told:REPEATED_REQUEST:重复的请求", false, 3},
      {"refused, no word on the earlier one", refusal("SYSTEM_BUSY", "系统繁忙"), {JQLookedUp::notKnown()},
       "told::结果未知", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = {};
    noted = sent = lookedUp = 0;
    told.clear();
    script.notes = {std::nullopt, std::nullopt};
    script.answers = {ok(), c.resent};
    script.lost = {true, false};
    script.lookups = {JQLookedUp::notSeenYet("未见"), JQLookedUp::notSeenYet("未见")};
    script.lookups.insert(script.lookups.end(), c.afterRefusal.begin(), c.afterRefusal.end());
    resendingAtNote.clear();
    auto outcome = make(true);
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(told, (std::vector<std::string>{"waiting:查询中", "told::未见"}));
    EXPECT_TRUE(outcome->outcomeUnknown());
    ASSERT_TRUE(kit::Alert::shown());
    kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
    // The next confirmation: looked up, not shown, sent again (noted as a resend).
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(lookedUp, c.lookedUp);
    EXPECT_EQ(resendingAtNote, (std::vector<bool>{false, true}));
    EXPECT_EQ(told.back(), c.toldLast);
    EXPECT_EQ(outcome->outcomeUnknown(), c.unknownAfter);
    EXPECT_FALSE(outcome->isBusy());
    if (kit::Alert::shown()) kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
  }
}

// A request the client kept back (the network known to be down, parameters that could
// not be written) never reached the service: told in the client's words as not made,
// nothing is looked up, and the next confirmation sends it.
TEST_F(MoneyOutcomeTest, ARequestThatNeverWentOutIsToldNotMadeAndNotLookedUp) {
  for (const JQApiResponse* keptBack : {&JQApiResponse::unreachableError(), &JQApiResponse::unwritableError()}) {
    SCOPED_TRACE(keptBack->message);
    script = {};
    noted = sent = lookedUp = 0;
    told.clear();
    script.shared = {keptBack};
    script.answers = {ok()};
    auto outcome = make(false);
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(lookedUp, 0);
    EXPECT_EQ(told, (std::vector<std::string>{"told:CLIENT_ERROR:" + keptBack->message}));
    EXPECT_FALSE(outcome->outcomeUnknown());
    EXPECT_FALSE(kit::Alert::shown());
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(lookedUp, 0);
    EXPECT_EQ(told.back(), "made:reply");
  }
}

TEST_F(MoneyOutcomeTest, LookingAgainFromTheAlertAndTapsWhileAStepRuns) {
  script.answers = {ok()};
  script.lost = {true};
  auto outcome = make(false);
  outcome->confirm();
  runtime.drain();
  // The lookup hangs: taps meanwhile send nothing and look nothing up, and each says
  // the request is being checked.
  EXPECT_TRUE(outcome->isBusy());
  told.clear();
  outcome->confirm();
  outcome->lookUpThen([this] { ++sent; });
  runtime.drain();
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(lookedUp, 1);
  EXPECT_EQ(told, (std::vector<std::string>{"waiting:查询中", "waiting:查询中"}));

  // A lookup that answers nothing known leaves the alert; "重新查询" looks again and
  // sends nothing even when it finds the request not made.
  auto second = make(false);
  script = {};
  script.answers = {ok()};
  script.lost = {true};
  script.lookups = {JQLookedUp::notKnown(), JQLookedUp::notMade("未成功")};
  sent = lookedUp = 0;
  told.clear();
  second->confirm();
  runtime.drain();
  ASSERT_TRUE(kit::Alert::shown());
  kit::Alert::shown()->press(JQMoneyOutcome::kLookAgain);
  runtime.drain();
  EXPECT_EQ(lookedUp, 2);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(told.back(), "told::未成功");
  EXPECT_FALSE(second->outcomeUnknown());
}

TEST_F(MoneyOutcomeTest, AStateThatCannotBeNotedSendsNothing) {
  script.notes = {std::string("网络连接不稳定，请重试")};
  auto outcome = make(true);
  outcome->confirm();
  runtime.drain();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(told, (std::vector<std::string>{"told::网络连接不稳定，请重试"}));
  EXPECT_FALSE(outcome->isBusy());
  EXPECT_FALSE(outcome->outcomeUnknown());
}

// A request the service took whose result comes later is followed like a lost one.
TEST_F(MoneyOutcomeTest, AFollowedRequestStaysUnknownUntilTheLookupSettlesIt) {
  script.lookups = {JQLookedUp::notKnown("处理中"), JQLookedUp::made()};
  auto outcome = make(false);
  outcome->follow();
  runtime.drain();
  EXPECT_TRUE(outcome->outcomeUnknown());
  EXPECT_EQ(told, (std::vector<std::string>{"told::处理中"}));
  kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
  outcome->confirm();
  runtime.drain();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(told.back(), "made:found");
}

}  // namespace
}  // namespace stock
