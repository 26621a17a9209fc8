// Writes that are not money under one rule: a write whose reply is lost stays not known
// while it may still arrive, a list that does not show it then proves nothing, a second
// write of the same list looks the first up before anything goes, the list is asked
// again once the first can no longer arrive, and all of it outlives a restart.
#include "../../kit/core/TempFolder.h"
#include "../payment/PaymentTestSupport.h"

#include "kit/ui/Alert.h"
#include "tarnwel/account/TWLAddressWrites.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBallBet.h"
#include "tarnwel/shop/TWLGoodsWrites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tarnwel::paymenttest {
namespace {

constexpr const char* kWritesUser = "13800138000";

double writeWindowSeconds() { return std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count(); }

// The writes of the payment service's lists, each by the list and item its screen keeps.
struct Write {
  const char* name;
  const char* list;
  std::string item;
  std::string other;  // another write of the same list
};
const std::vector<Write>& writes() {
  static const std::vector<Write> all = {
      {"address save", kTWLAddressList, twlAddressAddItem("张三\n139\n100000\n北京市|北京市|西城区|一号"),
       twlAddressAddItem("李四\n139\n100000\n北京市|北京市|西城区|二号")},
      {"address change", kTWLAddressList, twlAddressChangeItem("8"), twlAddressChangeItem("9")},
      {"address delete", kTWLAddressList, twlAddressDeleteItem("8"), twlAddressDeleteItem("9")},
      {"withdrawal card delete", "bankCards:01", "17", "18"},
      {"repayment card delete", "boundCards:3001", "6258091234567893", "6258091234560000"},
      {"wealth card change", "wealthCard", "6222020200112233445", "6222020200112233446"},
      {"wealth card binding", "wealthBind", "card", "card"},
      {"withdrawal card bind", "bankCards:01", twlCardWriteItem(kTWLCardBindWhat, "6217000066667777880"), "17"},
      {"settlement card mark", "bankCards:01", twlCardWriteItem(kTWLCardSettleWhat, "6217000066667777880"),
       twlCardWriteItem(kTWLCardBindWhat, "6217000066667777881")},
      {"repayment card bind", "boundCards:01", twlCardWriteItem(kTWLCardBindWhat, "6258091234567893"),
       "6258091234560000"},
      {"repayment identity check", "boundCards:01", twlCardWriteItem(kTWLCardCheckWhat, "6258091234567893"),
       twlCardWriteItem(kTWLCardBindWhat, "6258091234560000")},
      {"credit card delete", TWLUserCreditCardAuthenticationViewController::kCardList, "31", "32"},
      {"address default", kTWLAddressList, twlAddressDefaultItem("8"), twlAddressDeleteItem("9")},
      {"goods save", kTWLGoodsList, twlGoodsAddItem(twlGoodsSignature("茶杯", 1250)),
       twlGoodsAddItem(twlGoodsSignature("水杯", 1250))},
      {"goods change", kTWLGoodsList, twlGoodsChangeItem("8"), twlGoodsChangeItem("9")},
      {"goods delete", kTWLGoodsList, twlGoodsDeleteItem("8"), twlGoodsDeleteItem("9")},
      {"lottery bet save", TWL_Scene_DoubleColorBallBet::kBetList, twlLotteryBetItem("2026001|400|[a]"),
       twlLotteryBetItem("2026001|200|[b]")},
      {"wealth envelope offer", "wealthEnvelope", "P1|100000", "P2|100000"},
  };
  return all;
}

// A list of the service as the test holds it: which kept writes it shows done.
struct FakeList {
  std::vector<std::string> shown;
  int asked = 0;
  bool shows(const TWLKeptWrite& kept) const { return std::find(shown.begin(), shown.end(), kept.item) != shown.end(); }
};

class KeptWritesTest : public ::testing::Test {
protected:
  KeptWritesTest() { a.signIn(kWritesUser); }
  std::string alertText() {
    auto alert = a.driver().alert();
    return alert ? alert->title() + "|" + alert->message() : std::string();
  }
  void closeAlert() {
    if (a.driver().alert()) a.driver().pressAlertButton(0);
    a.flush();
  }
  PaymentApp a;
};

// Lost, not listed at first, listed late: not known until the list shows it, never
// "not done" inside the window; the list is asked again when the window ends.
TEST_F(KeptWritesTest, ALostWriteStaysNotKnownUntilTheListShowsIt) {
  for (const Write& w : writes()) {
    SCOPED_TRACE(w.name);
    FakeList list;
    TWLListWrites watcher(w.list);
    watcher.reload = [&] { return ++list.asked, true; };
    TWLKeptWrites::sending(w.list, w.item, "write");
    a.advance(60);
    auto notKnown = watcher.listLoaded([&](const TWLKeptWrite& k) { return list.shows(k); });
    ASSERT_EQ(notKnown.size(), 1u) << "a list that does not show it proves nothing yet";
    EXPECT_EQ(TWLKeptWrites::untilText("%s", notKnown.front()),
              kit::formatDate(notKnown.front().sentAt + TWLPaymentGate::kMayStillArrive, "HH:mm", kit::TimeZone::china()));
    // The write lands; the list asked when the window ends shows it.
    list.shown.push_back(w.item);
    a.advance(writeWindowSeconds());
    EXPECT_EQ(list.asked, 1) << "asked again once it can no longer arrive";
    EXPECT_TRUE(watcher.listLoaded([&](const TWLKeptWrite& k) { return list.shows(k); }).empty());
    EXPECT_FALSE(TWLKeptWrites::find(w.list, w.item)) << "done, and dropped";
  }
}

// A second write of the list while the first is not known: the list is looked up first
// and nothing goes while the first may still arrive, nor when the same change was found
// made; once the first can no longer arrive and is not listed, the second goes.
TEST_F(KeptWritesTest, ASecondWriteLooksTheFirstUpBeforeAnythingGoes) {
  for (const Write& w : writes()) {
    SCOPED_TRACE(w.name);
    FakeList list;
    TWLListWrites writes(w.list);
    writes.reload = [&] { return ++list.asked, true; };
    auto shows = [&](const TWLKeptWrite& k) { return list.shows(k); };
    int gone = 0, told = 0;
    std::vector<TWLKeptWrite> toldOf;
    auto tell = [&](const std::vector<TWLKeptWrite>& open, bool) { ++told, toldOf = open; };

    TWLKeptWrites::sending(w.list, w.item, "write");
    EXPECT_FALSE(writes.before([&] { ++gone; }, w.other, tell));
    EXPECT_EQ(list.asked, 1);
    writes.listLoaded(shows);
    EXPECT_EQ(gone, 0);
    ASSERT_EQ(told, 1);
    ASSERT_EQ(toldOf.size(), 1u);
    EXPECT_EQ(toldOf.front().item, w.item);

    // The list could not be read: nothing goes either.
    writes.before([&] { ++gone; }, w.other, tell);
    writes.listFailed();
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(told, 2);

    // The same change again, found made late: told, and not made twice.
    list.shown.push_back(w.item);
    writes.before([&] { ++gone; }, w.item, tell);
    writes.listLoaded(shows);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(toldOf.empty());
    EXPECT_FALSE(TWLKeptWrites::find(w.list, w.item));

    // Kept again, never listed: once it can no longer arrive the next write goes.
    list.shown.clear();
    TWLKeptWrites::sending(w.list, w.item, "write");
    a.advance(writeWindowSeconds() + 1);
    writes.before([&] { ++gone; }, w.other, tell);
    writes.listLoaded(shows);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(TWLKeptWrites::find(w.list, w.item)) << "not done, and dropped";
    EXPECT_TRUE(writes.before([&] { ++gone; }, w.other, tell)) << "nothing kept: at once";
    EXPECT_EQ(gone, 2);

    // The same item's write again while its first is not known (a deletion sent twice)
    // waits for the list like any other: not shown yet, nothing goes.
    TWLKeptWrites::sending(w.list, w.item, "write");
    EXPECT_FALSE(writes.before([&] { ++gone; }, w.item, tell));
    writes.listLoaded(shows);
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(told, 4);
    ASSERT_EQ(toldOf.size(), 1u);
    TWLKeptWrites::settled(w.list, w.item);

    // Held behind its own earlier write, whose reply is read before the list answers:
    // made (the list shows it), the repeat does not go; refused (not shown), it goes.
    for (const bool made : {true, false}) {
      TWLKeptWrites::sending(w.list, w.item, "write");
      EXPECT_FALSE(writes.before([&] { ++gone; }, w.item, tell));
      TWLKeptWrites::settled(w.list, w.item);
      if (made) list.shown.push_back(w.item);
      writes.listLoaded(shows);
      list.shown.clear();
    }
    EXPECT_EQ(gone, 3) << "only the repeat of a refused write went";
    EXPECT_EQ(told, 5);
    EXPECT_TRUE(toldOf.empty()) << "told made, nothing open";
  }
}

// A write of another user is his: not seen, not looked up for the next.
TEST_F(KeptWritesTest, AWriteKeptIsTheUsersOwn) {
  TWLKeptWrites::sending("address", "del:1", "delete");
  a.signIn("13900139000");
  EXPECT_TRUE(TWLKeptWrites::of("address").empty());
  a.signIn(kWritesUser);
  EXPECT_EQ(TWLKeptWrites::of("address").size(), 1u);
}

// The application closed while a write's reply was out: opened again, the write is not
// known; a screen's outcome bound to it starts not known and a look-up that does not
// find it inside the window says until when, never "not done".
TEST(KeptWritesRestartTest, AWriteOutlivesARestart) {
  for (const Write& w : writes()) {
    SCOPED_TRACE(w.name);
    kit::testing::TempFolder home;
    kit::TimePoint sentAt;
    {
      PaymentApp a(home.path());
      a.signIn(kWritesUser);
      TWLUnknownOutcome outcome;
      outcome.bindWrite(w.list, w.item, "write", "detail");
      outcome.send = [] { return true; };
      ASSERT_TRUE(outcome.confirm());
      sentAt = TWLKeptWrites::find(w.list, w.item)->sentAt;
    }
    PaymentApp a(home.path());
    a.signIn(kWritesUser);
    ASSERT_TRUE(TWLKeptWrites::find(w.list, w.item));
    EXPECT_EQ(TWLKeptWrites::find(w.list, w.item)->sentAt, sentAt);
    TWLUnknownOutcome outcome{TWLOutcomeTexts{"结果未知", "无法确认", "暂未查到，%s后仍未查到可重新提交。"}};
    int sends = 0, lookUps = 0;
    outcome.send = [&] { return ++sends, true; };
    outcome.lookUp = [&] { return ++lookUps, true; };
    outcome.bindWrite(w.list, w.item, "write");
    EXPECT_EQ(outcome.keptDetail(), "detail");
    EXPECT_TRUE(outcome.isUnknown());
    outcome.confirm();
    EXPECT_EQ(sends, 0) << "looked up first";
    EXPECT_EQ(lookUps, 1);
    EXPECT_EQ(outcome.lookedUp(TWLOrderPayment::NotPaid), TWLOrderPayment::Unknown);
    a.flush();
    auto alert = a.driver().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), TWLPaymentGate::untilText("暂未查到，%s后仍未查到可重新提交。", sentAt));
    a.driver().pressAlertButton(alert->buttonCount() - 1);
    a.flush();
    // Once it can no longer arrive, not found is not done: dropped, and ready again.
    a.advance(writeWindowSeconds());
    outcome.confirm();
    EXPECT_EQ(outcome.lookedUp(TWLOrderPayment::NotPaid), TWLOrderPayment::NotPaid);
    EXPECT_FALSE(TWLKeptWrites::find(w.list, w.item));
    EXPECT_EQ(outcome.state(), TWLUnknownOutcome::State::Ready);
  }
}

// What the address list shows of each kind of kept write.
TEST(AddressWritesTest, TheListShowsWhatBecameOfAWrite) {
  const std::string one = twlAddressSignature("张三", "139", "100000", "北京市|北京市|西城区|一号");
  const std::vector<Dictionary> rows = {{{"id", "8"},
                                         {"contactName", "张三"},
                                         {"contactPhone", "139"},
                                         {"postalCode", "(null)100000"},
                                         {"address", "北京市|北京市|西城区|一号"}}};
  struct Case {
    std::string item, detail;
    bool shown;
  };
  const Case cases[] = {
      {twlAddressAddItem(one), "", true},
      {twlAddressAddItem(twlAddressSignature("张三", "139", "100000", "二号")), "", false},
      {twlAddressChangeItem("8"), one, true},
      {twlAddressChangeItem("8"), twlAddressSignature("张三", "139", "100000", "二号"), false},
      {twlAddressDeleteItem("8"), "", false},
      {twlAddressDeleteItem("9"), "", true},
      {"unknown:8", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(twlAddressListShows(rows, TWLKeptWrite{kTWLAddressList, c.item, "w", {}, c.detail}), c.shown);
  }
}

// What the card lists show of each kind of kept write: a binding by the number listed, the
// settlement mark by the row's flag, an identity check by the digits the row carries, a
// deletion by the row gone.
TEST(CardWritesTest, TheCardListsShowWhatBecameOfAWrite) {
  using Rows = std::vector<std::shared_ptr<Dictionary>>;
  const Rows bank = {std::make_shared<Dictionary>(Dictionary{{"cardIdx", "17"}, {"accountNo", "6217000066667777880"}, {"flagInfo", "01"}}),
                     std::make_shared<Dictionary>(Dictionary{{"cardIdx", "18"}, {"accountNo", "6217000066667777881"}, {"flagInfo", ""}})};
  const Rows bound = {std::make_shared<Dictionary>(Dictionary{{"cardNo", "6258091234567893"}, {"customerPid", "123456"}}),
                      std::make_shared<Dictionary>(Dictionary{{"cardNo", "6258091234560000"}, {"customerPid", ""}})};
  struct Case {
    bool bankList;
    const char* what;
    std::string item, detail;
    bool shown;
  };
  const auto bind = [](const char* number) { return twlCardWriteItem(kTWLCardBindWhat, number); };
  const Case cases[] = {
      {true, kTWLCardBindWhat, bind("6217000066667777880"), "6217000066667777880", true},
      {true, kTWLCardBindWhat, bind("6217000066667777882"), "6217000066667777882", false},
      {true, kTWLCardSettleWhat, "settle:1", "6217000066667777880", true},
      {true, kTWLCardSettleWhat, "settle:2", "6217000066667777881", false},
      {true, "delete", "17", "", false},
      {true, "delete", "19", "", true},
      {false, kTWLCardBindWhat, bind("6258091234560000"), "6258091234560000", true},
      {false, kTWLCardBindWhat, bind("6258091234561111"), "6258091234561111", false},
      {false, kTWLCardCheckWhat, "check:1", "6258091234567893", true},
      {false, kTWLCardCheckWhat, "check:2", "6258091234560000", false},
      {false, "delete", "6258091234567893", "", false},
      {false, "delete", "6258091234561111", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TWLKeptWrite kept{c.bankList ? "bankCards:01" : "boundCards:01", c.item, c.what, {}, c.detail};
    EXPECT_EQ(c.bankList ? twlBankCardListShows(bank, kept) : twlBoundCardListShows(bound, kept), c.shown);
  }
}

// What a card list says above its rows of the kept writes its answer did not show: its
// bindings only (a deletion has its row's line), the card's tail for one, the count for
// more, and the time of the one that may arrive latest.
TEST(CardWritesTest, AListSaysWhichBindingsItDoesNotShowYet) {
  const kit::TimePoint early = kit::TimePoint{} + std::chrono::hours(480000);
  const kit::TimePoint late = early + std::chrono::minutes(7);
  const TWLKeptWrite bindA{"bankCards:01", twlCardWriteItem(kTWLCardBindWhat, "6217000066667777880"), kTWLCardBindWhat,
                           early, "6217000066667777880"};
  const TWLKeptWrite bindB{"bankCards:01", twlCardWriteItem(kTWLCardBindWhat, "6217000066661234"), kTWLCardBindWhat,
                           late, "6217000066661234"};
  const TWLKeptWrite shortNumber{"bankCards:01", "bind:12", kTWLCardBindWhat, early, "12"};
  const TWLKeptWrite deletion{"bankCards:01", "17", "delete", late, ""};
  struct Case {
    const char* name;
    std::vector<TWLKeptWrite> notShown;
    std::string whose;  // empty: no note
    kit::TimePoint until;
  };
  const Case cases[] = {
      {"nothing kept", {}, "", {}},
      {"a deletion only", {deletion}, "", {}},
      {"one binding", {bindA, deletion}, "尾号7880的卡", early},
      {"two bindings", {bindA, bindB}, "2张卡的", late},
      {"a number too short to show", {shortNumber}, "该卡", early},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> note = cards::cardBindingNote(c.notShown);
    if (c.whose.empty()) {
      EXPECT_FALSE(note);
      continue;
    }
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, TWLPaymentGate::untilText(c.whose + cards::kCardBindingArrivingNote, c.until));
  }
}

// Writes that no list shows (a password changed or reset, a registration): a lost one is
// open while it may still arrive, also after a restart and for the number it was sent
// for where nobody was signed in; once it can no longer arrive it is dropped.
TEST(KeptWritesRestartTest, AWriteNoListShowsIsOpenWhileItMayStillArrive) {
  struct Case {
    const char* name;
    const char* list;
    const char* item;
    const char* owner;  // empty: the user signed in
  };
  const Case cases[] = {
      {"password change", account::kPasswordWrites, "password", ""},
      {"password reset", account::kPasswordWrites, "password", "13900139000"},
      {"registration", account::kRegistrationWrites, "13900139000", "13900139000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::testing::TempFolder home;
    {
      PaymentApp a(home.path());
      if (!*c.owner) a.signIn(kWritesUser);
      TWLKeptWrites::sending(c.list, c.item, "write", {}, c.owner);
      a.advance(60);
      ASSERT_TRUE(TWLKeptWrites::stillOpen(c.list, c.item, c.owner));
      EXPECT_FALSE(TWLKeptWrites::stillOpen(c.list, c.item, "13700137000")) << "another number's is its own";
    }
    PaymentApp a(home.path());
    if (!*c.owner) a.signIn(kWritesUser);
    std::optional<TWLKeptWrite> open = TWLKeptWrites::stillOpen(c.list, c.item, c.owner);
    ASSERT_TRUE(open) << "outlives a restart";
    EXPECT_EQ(TWLKeptWrites::untilText(kTWLWriteHeldText, *open),
              TWLPaymentGate::untilText(kTWLWriteHeldText, open->sentAt));
    a.advance(writeWindowSeconds());
    EXPECT_FALSE(TWLKeptWrites::stillOpen(c.list, c.item, c.owner)) << "can no longer arrive";
    if (!*c.owner) { EXPECT_TRUE(TWLKeptWrites::of(c.list).empty()) << "dropped"; }
  }
}

}  // namespace
}  // namespace tarnwel::paymenttest
