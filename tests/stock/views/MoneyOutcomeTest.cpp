// The one shape of a money request whose answer may be lost, with its three steps
// scripted: what the screen is told, what is sent, and that nothing is sent blind.
#include "kit/ui/Alert.h"
#include "stock/foundation/JQStockDBManager.h"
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

  // kept: where the mark lives (none: with the outcome); mayStillArrive: the road's time
  // a request not shown may still arrive in, its line "至%s" and "可再次" after it.
  std::shared_ptr<JQMoneyOutcome> make(bool withNote, std::shared_ptr<JQMoneyOutcomeKept> kept = nullptr,
                                       std::chrono::seconds mayStillArrive = std::chrono::seconds(0)) {
    JQMoneyOutcome::Road road;
    road.mayStillArrive = mayStillArrive;
    road.stillArriving = [](kit::TimePoint until) { return jqOutcomeTextAt("至%s", until); };
    road.notArrived = "可再次";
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
    auto outcome = JQMoneyOutcome::make(std::move(road), {"查询中", "结果未知", "结果未知标题", "结果未知说明"},
                                        std::move(tell), std::move(kept));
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

  // The application closed and opened again on the same home folder: a new context.
  void reopen() {
    if (kit::Alert::shown()) kit::Alert::shown()->dismiss(kit::Alert::shown()->cancelButtonIndex());
    context.reset();
    context = makeContext();
  }
};

// What a test road's lookup compares with, kept with its mark.
struct TestNote {
  int64_t newestBefore = 0;
  std::string code;
  friend void to_json(nlohmann::json& out, const TestNote& note) {
    out = {{"newestBefore", note.newestBefore}, {"code", note.code}};
  }
  friend void from_json(const nlohmann::json& in, TestNote& note) {
    note.newestBefore = jqvalue::longValue(jqvalue::field(in, "newestBefore"));
    note.code = jqvalue::string(in, "code");
  }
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

// A request whose answer was lost is kept in doubt, with what its lookup compares with
// and when it went out, in the module's database: the application closed and opened
// again (a new context over the same folder) finds it for the same member, looks it up
// before anything is sent, and drops it once the lookup settles it.
TEST_F(MoneyOutcomeTest, AnOutcomeInDoubtOutlivesTheApplicationAndIsLookedUpFirstAfterIt) {
  struct Case {
    const char* name;  // the name the screen keeps it under
    std::chrono::seconds mayStillArrive;
  };
  const Case cases[] = {{"stock.buy", kJQMayStillArrive},
                        {"stock.sale.1", std::chrono::seconds(0)},
                        {"stock.withdrawal", kJQMayStillArrive},
                        {"stock.charge", std::chrono::seconds(0)},
                        {"stock.binding", std::chrono::seconds(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent = lookedUp = 0;
    told.clear();
    const kit::TimePoint sentAt = runtime.now();
    {
      auto kept = JQKeptOutcome<TestNote>::named(c.name);
      kept->note = {41, "600000"};
      script.answers = {ok()};
      script.lost = {true};
      script.lookups = {JQLookedUp::notKnown()};
      auto outcome = make(false, kept, c.mayStillArrive);
      outcome->confirm();
      runtime.drain();
      ASSERT_EQ(sent, 1);
      ASSERT_TRUE(kept->unknown());
    }
    reopen();
    auto kept = JQKeptOutcome<TestNote>::named(c.name);
    EXPECT_TRUE(kept->unknown()) << "kept across the restart";
    EXPECT_EQ(kept->note.newestBefore, 41);
    EXPECT_EQ(kept->note.code, "600000");
    ASSERT_TRUE(kept->sentAt());
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*kept->sentAt() - sentAt).count(), 0);
    // The next confirmation of it looks it up first and tells; nothing is sent.
    script.lookups = {JQLookedUp::made()};
    auto outcome = make(false, kept, c.mayStillArrive);
    outcome->confirm();
    runtime.drain();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(lookedUp, 2);
    EXPECT_EQ(told.back(), "made:found");
    EXPECT_FALSE(kept->unknown());
    reopen();
    EXPECT_FALSE(JQKeptOutcome<TestNote>::named(c.name)->unknown()) << "settled: gone from the store too";
  }
}

// A kept record is outside input: one nested far deeper than any reader goes is read as
// one that cannot be read (in doubt, as if sent just now), not as what it says.
TEST_F(MoneyOutcomeTest, AKeptRecordNestedTooDeepIsReadAsOneThatCannotBeRead) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  ASSERT_TRUE(context->database().keepOutcome("stock.charge", jqKeptOutcomeMember(),
                                              R"({"sentAt": 1000, "note": )" + deep + "}"));
  auto kept = JQKeptOutcome<TestNote>::named("stock.charge");
  EXPECT_TRUE(kept->unknown());
  ASSERT_TRUE(kept->sentAt());
  EXPECT_EQ(*kept->sentAt(), runtime.now());
}

// The mark goes only when an answer or a lookup says done or not done: a lookup with no
// answer, or one that does not show a request that may still arrive, leaves it, also in
// the store.
TEST_F(MoneyOutcomeTest, AKeptOutcomeIsClearedOnlyWhenALookupSettlesIt) {
  struct Case {
    const char* name;
    JQLookedUp found;
    std::chrono::seconds mayStillArrive;
    std::chrono::seconds later;  // from the sending to the lookup
    bool stays;
  };
  const auto none = std::chrono::seconds(0);
  const Case cases[] = {
      {"made", JQLookedUp::made(), none, none, false},
      {"not made", JQLookedUp::notMade("未执行"), none, none, false},
      {"ended", JQLookedUp::ended("已失败"), none, none, false},
      {"no answer", JQLookedUp::notKnown(), none, none, true},
      {"not shown, carried out once at most", JQLookedUp::notSeenYet("未查到"), none, none, true},
      {"not shown, may still arrive", JQLookedUp::notSeenYet("未查到"), kJQMayStillArrive, std::chrono::seconds(299), true},
      {"not shown, past the time", JQLookedUp::notSeenYet("未查到"), kJQMayStillArrive, kJQMayStillArrive, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "stock.test." + std::to_string(++n);
    auto kept = JQKeptOutcome<TestNote>::named(name);
    script.answers = {ok()};
    script.lost = {true};
    script.lookups = {JQLookedUp::notKnown()};
    const kit::TimePoint sentAt = runtime.now();
    auto outcome = make(false, kept, c.mayStillArrive);
    outcome->confirm();
    runtime.drain();
    ASSERT_TRUE(kept->unknown());
    if (kit::Alert::shown()) kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
    runtime.advance(sentAt + c.later - runtime.now());
    script.lookups = {c.found};
    outcome->lookUpThen(nullptr);
    runtime.drain();
    EXPECT_EQ(kept->unknown(), c.stays);
    outcome.reset();
    kept.reset();
    reopen();
    EXPECT_EQ(JQKeptOutcome<TestNote>::named(name)->unknown(), c.stays) << "the store says the same";
  }
}

// A request the service carries out each time it comes (nothing makes a copy harmless):
// while a lookup does not show it and it may still arrive, nothing more goes out and the
// person is told from when a new one may; past that time, a lookup that still does not
// show it lets a new one go.
TEST_F(MoneyOutcomeTest, ARequestNotShownWaitsTheTimeItMayStillArriveInBeforeANewOneGoes) {
  auto kept = JQKeptOutcome<TestNote>::named("stock.test.window");
  script.notes = {std::nullopt, std::nullopt};
  script.answers = {ok(), ok()};
  script.lost = {true, false};
  script.lookups = {JQLookedUp::notSeenYet("未查到"), JQLookedUp::notSeenYet("未查到"),
                    JQLookedUp::notSeenYet("未查到")};
  const kit::TimePoint sentAt = runtime.now();
  auto outcome = make(true, kept, kJQMayStillArrive);
  outcome->confirm();
  runtime.drain();
  const std::string line = jqOutcomeTextAt("至%s", sentAt + kJQMayStillArrive);
  EXPECT_EQ(told.back(), "told::" + line);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), line) << "the alert says from when";
  // The time is the person's, China time, whatever the host's zone: 01:35 UTC is 09:35.
  EXPECT_EQ(jqOutcomeTextAt("至%s", kit::RunLoop::defaultStart() + std::chrono::minutes(95)), "至09:35");
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

  runtime.advance(std::chrono::minutes(4));
  outcome->confirm();
  runtime.drain();
  EXPECT_EQ(sent, 1) << "it may still arrive: nothing more goes out";
  EXPECT_EQ(told.back(), "told::" + line);
  EXPECT_TRUE(kept->unknown());
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

  runtime.advance(sentAt + kJQMayStillArrive - runtime.now());
  outcome->confirm();
  runtime.drain();
  EXPECT_EQ(lookedUp, 3);
  EXPECT_EQ(sent, 2) << "past the time, still not shown: a new one, noted afresh";
  EXPECT_EQ(noted, 2);
  EXPECT_EQ(told.back(), "made:reply");
  EXPECT_FALSE(kept->unknown());
}

}  // namespace
}  // namespace stock
