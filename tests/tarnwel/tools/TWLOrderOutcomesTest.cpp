// A payment whose outcome is not known outlives the application: it is on the disk
// before its request goes out, so an application killed right after sending and opened
// again on the same home folder looks it up first; only a reply or a look-up's answer
// clears it, and a paid one leaves no row behind; each user's are that user's; what an
// older build kept in the user defaults is moved over once; a stored file that is not
// ours is bad input.
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include "kit/core/Defaults.h"
#include "kit/core/Files.h"
#include "kit/core/Runtime.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwel {
namespace {

using testing::TestApp;
using testing::TestAppOptions;
using State = TWLUnknownOutcome::State;

constexpr const char* kUserA = "13800138000";
constexpr const char* kUserB = "13900139000";

void signIn(const std::string& mobileNo) {
  TWLTool::userInfo(Dictionary{{"mobileNo", mobileNo}, {"customerId", "C" + mobileNo}});
  TWLTool::hasLogin(true);
}

TWLOrderOutcomes& outcomes() { return ToolContext::current().orderOutcomes(); }

// The rows of a kind the outcome store holds for the user.
size_t rowsOf(const std::string& user, const char* kind) {
  return ServiceContext::current().outcomeStore().rows(user, kind).size();
}

XRURLResponse answerOf(const char* code) {
  XRURLResponse reply;
  reply.status = true;
  reply.response = {{"respCode", code}, {"respDesc", "说明"}};
  return reply;
}

// Home folders for the openings of one test, removed at its end.
class OrderOutcomesTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = std::filesystem::temp_directory_path() /
            ("tarnwel-outcomes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::filesystem::path folder(const std::string& name) { return base_ / name; }
  // An opening of the application on the home folder.
  static std::unique_ptr<TestApp> open(const std::filesystem::path& home) {
    return std::make_unique<TestApp>(TestAppOptions{.root = home});
  }
  static std::filesystem::path defaultsFile(const std::filesystem::path& home) {
    return home / "Library" / "Preferences" / "defaults.json";
  }
  // What a process killed now leaves on the disk: the home folder as it stands.
  static void copyAsKilled(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  }

private:
  std::filesystem::path base_;
};

// Each kind of payment the payment service moves, as its screen keeps it: an order
// paid by card or from the balance (by its order id), a repayment or transfer (the
// order also noted as the card's latest), a withdrawal (its own trace number, noted as
// the member's latest as it is sent, with the phone's time).
struct Kind {
  const char* name;
  std::string orderId;
  // What is paid, where a new order for the same thing is held against this one; "" none.
  std::string subject;
  bool boundAsSent = false;  // the request names itself as it goes (a withdrawal)
  std::optional<kit::TimePoint> sentAt{};
  // What the look-up after the restart finds.
  TWLOrderPayment found = TWLOrderPayment::Paid;
};

TEST_F(OrderOutcomesTest, AnOutcomeNotKnownOutlivesAKilledApplicationUntilALookUpAnswersForItsOwnUser) {
  const kit::TimePoint sentAt = kit::RunLoop::defaultStart() + kit::seconds(42);
  const Kind kinds[] = {
      {"card payment", "O200", "", false, std::nullopt, TWLOrderPayment::Paid},
      {"balance payment", "O201", "", false, std::nullopt, TWLOrderPayment::NotPaid},
      {"repayment", "O202", "信用卡还款 6258091234567893", false, std::nullopt, TWLOrderPayment::Paid},
      {"transfer", "O203", "转账汇款 6222020200112233445", false, std::nullopt, TWLOrderPayment::NotPaid},
      {"withdrawal", "201406120001", "提款 13800138000", true, sentAt, TWLOrderPayment::Paid},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::filesystem::path home = folder(std::string("home-") + kind.orderId);
    const std::filesystem::path killed = folder(std::string("killed-") + kind.orderId);

    // The first opening sends the request; the process is killed before its reply.
    {
      auto app = open(home);
      signIn(kUserA);
      TWLUnknownOutcome outcome;
      outcome.send = [&] {
        if (kind.boundAsSent) outcome.bindOrder(kind.orderId);
        return true;
      };
      if (!kind.boundAsSent) outcome.bindOrder(kind.orderId);
      ASSERT_TRUE(outcome.confirm());
      EXPECT_EQ(outcome.state(), State::Sending);
      copyAsKilled(home, killed);
    }

    // Opened again on what the kill left, by the same user: not known, and the first
    // confirmation looks it up instead of paying.
    {
      auto app = open(killed);
      signIn(kUserA);
      EXPECT_TRUE(outcomes().isUnknown(kUserA, kind.orderId));

      // Another user signed in on the same phone neither sees it nor clears it: the same
      // order is no doubt of B's, and B's refused payment of it leaves A's as it was.
      signIn(kUserB);
      EXPECT_FALSE(outcomes().isUnknown(kUserB, kind.orderId));
      {
        int sends = 0;
        TWLUnknownOutcome other;
        other.send = [&] { return ++sends > 0; };
        other.bindOrder(kind.orderId);
        EXPECT_EQ(other.state(), State::Ready);
        other.confirm();
        other.replied(answerOf("5001"));
        EXPECT_EQ(sends, 1);
      }
      EXPECT_TRUE(outcomes().isUnknown(kUserA, kind.orderId));

      signIn(kUserA);
      int sends = 0;
      int lookUps = 0;
      TWLUnknownOutcome outcome;
      outcome.send = [&] { return ++sends > 0; };
      outcome.lookUp = [&] { return ++lookUps > 0; };
      outcome.bindOrder(kind.orderId);
      EXPECT_EQ(outcome.state(), State::Unknown);
      outcome.confirm();
      EXPECT_EQ(sends, 0) << "never sent again blind";
      EXPECT_EQ(lookUps, 1);
      // Looking up is no answer: still not known on the disk.
      EXPECT_TRUE(outcomes().isUnknown(kUserA, kind.orderId));
      outcome.lookedUp(kind.found);
      EXPECT_FALSE(outcomes().isUnknown(kUserA, kind.orderId));
      EXPECT_EQ(outcomes().inDoubt(kUserA, kind.orderId), kind.found == TWLOrderPayment::NotPaid);
      // Paid is final: nothing of it is kept. Not paid stays in doubt until it is paid.
      const bool kept = kind.found == TWLOrderPayment::NotPaid;
      EXPECT_EQ(rowsOf(kUserA, TWLOrderOutcomes::kOrderKind), kept ? 1u : 0u);
      // Nothing is kept per thing paid: an earlier payment of another order is the gate's.
      EXPECT_EQ(rowsOf(kUserA, TWLOrderOutcomes::kUsedKind), 0u);
    }

    // The answer was kept too: the next opening has nothing to look up.
    {
      auto app = open(killed);
      signIn(kUserA);
      EXPECT_FALSE(outcomes().isUnknown(kUserA, kind.orderId));
      TWLUnknownOutcome outcome;
      outcome.bindOrder(kind.orderId);
      EXPECT_EQ(outcome.state(), State::Ready);
    }
  }
}

// A request refused in words, or never sent, leaves nothing on the disk; one whose
// reply is lost stays not known across openings until its look-up answers.
TEST_F(OrderOutcomesTest, OnlyWhatMayHaveBeenTakenIsKept) {
  const std::filesystem::path home = folder("home");
  {
    auto app = open(home);
    signIn(kUserA);
    bool online = true;
    TWLUnknownOutcome outcome;
    outcome.send = [&] { return online; };
    outcome.lookUp = [&] { return online; };
    outcome.bindOrder("O300");
    outcome.confirm();
    outcome.replied(answerOf("5001"));
    EXPECT_FALSE(outcomes().inDoubt(kUserA, "O300")) << "refused in words";
    online = false;
    EXPECT_FALSE(outcome.confirm());
    EXPECT_FALSE(outcomes().inDoubt(kUserA, "O300")) << "not sent";
    EXPECT_EQ(rowsOf(kUserA, TWLOrderOutcomes::kOrderKind), 0u);
    online = true;
    outcome.confirm();
    outcome.replied(XRURLResponse{});
    EXPECT_EQ(outcome.state(), State::LookingUp);
    outcome.refused();  // the look-up did not go out
  }
  {
    auto app = open(home);
    signIn(kUserA);
    EXPECT_TRUE(outcomes().isUnknown(kUserA, "O300"));
  }
}

// What an older build kept in the user defaults, one entry per user, is moved over to
// rows the first time the user's outcomes are used, and the entry goes from the file.
// An entry that is not what the application writes is bad input: the application
// opens, moves what it can read of its own, leaves the rest out, and keeps new payments.
TEST_F(OrderOutcomesTest, WhatAnOlderBuildKeptIsMovedOverOnceAndWhatIsNotOursIsBadInput) {
  const std::string key = TWLOrderOutcomes::storeKey(kUserA);
  struct Stored {
    const char* name;
    std::string contents;
    bool o2Unknown;  // the one good order survives
    bool s3Used;     // a subject older builds kept (read by nothing now)
  };
  const std::string handEdited = R"({")" + key + R"(":{"orders":{"O1":"yes","O2":true,"":true,"O4":null},)"
                                 R"("used":{"s1":{"orderId":"O2","realAmt":"100"},)"
                                 R"("s2":{"orderId":"O2","realAmt":100,"sentAt":"x"},)"
                                 R"("s3":{"orderId":"O2","realAmt":100},"s4":[1],)"
                                 R"("s5":{"orderId":"O2","realAmt":-5}}},"other":1})";
  const Stored cases[] = {
      {"not JSON", "\x01\xff{{{ not json", false, false},
      {"cut short", R"({")" + key + R"(":{"orders":{"O2":tr)", false, false},
      {"the wrong shape", R"({")" + key + R"(":"O2"})", false, false},
      {"lists for dictionaries", R"({")" + key + R"(":{"orders":["O2"],"used":"s3"}})", false, false},
      {"entries edited by hand", handEdited, true, true},
      {"as an older build wrote it",
       R"({")" + key + R"(":{"orders":{"O2":true,"O3":false},"used":{"s3":{"orderId":"O2","realAmt":100}}}})", true,
       true},
  };
  for (const Stored& stored : cases) {
    SCOPED_TRACE(stored.name);
    const std::filesystem::path home = folder(std::string("home-") + std::to_string(&stored - cases));
    ASSERT_TRUE(kit::writeFileAtomically(defaultsFile(home), stored.contents));
    {
      auto app = open(home);
      signIn(kUserA);
      EXPECT_EQ(outcomes().isUnknown(kUserA, "O2"), stored.o2Unknown);
      EXPECT_FALSE(outcomes().isUnknown(kUserA, "O1"));
      EXPECT_FALSE(outcomes().isUnknown(kUserA, "O4"));
      // What it kept per thing paid is read by nothing now, and not moved over.
      EXPECT_EQ(rowsOf(kUserA, TWLOrderOutcomes::kUsedKind), 0u);
      // A payment of this opening is kept all the same.
      TWLUnknownOutcome outcome;
      outcome.send = [] { return true; };
      outcome.bindOrder("O9");
      outcome.confirm();
      // Moved over: the entry is gone from the file, whatever else it holds stays.
      kit::Defaults onDisk(kit::Runtime::current().defaults().file());
      EXPECT_FALSE(onDisk.has(key));
      if (stored.contents == handEdited) { EXPECT_EQ(onDisk.integer("other"), 1); }
    }
    // Opened again, as after a kill: the rows stand on their own.
    auto app = open(home);
    signIn(kUserA);
    EXPECT_TRUE(outcomes().isUnknown(kUserA, "O9"));
    EXPECT_EQ(outcomes().isUnknown(kUserA, "O2"), stored.o2Unknown);
    EXPECT_EQ(outcomes().inDoubt(kUserA, "O3"), stored.name == std::string("as an older build wrote it"));
  }
}

// A row that is not what the application writes (a store edited by hand) is read as
// absent, and a write of the same key replaces it.
TEST_F(OrderOutcomesTest, ARowThatIsNotOursIsBadInput) {
  auto app = open(folder("home"));
  signIn(kUserA);
  TWLOutcomeStore& store = ServiceContext::current().outcomeStore();
  store.put(kUserA, TWLOrderOutcomes::kOrderKind, "O1", "yes");
  store.put(kUserA, TWLOrderOutcomes::kOrderKind, "O2", true);
  EXPECT_FALSE(outcomes().inDoubt(kUserA, "O1"));
  outcomes().markUnknown(kUserA, "O1");
  EXPECT_TRUE(outcomes().isUnknown(kUserA, "O1"));
}

}  // namespace
}  // namespace tarnwel
