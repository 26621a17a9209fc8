// The paged list's one request in flight when a request cannot be sent (no network): the
// list is not left requesting, so it asks again the next time instead of never.
#include "ControlsTestSupport.h"
#include "tarnwel/controls/TWLPagedList.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

struct PlsSender {
  bool network = false;
  std::vector<int> sent;  // offsets that went out
  TWLPagedList::Send send() {
    return [this](int offset) {
      if (network) sent.push_back(offset);
      return network;
    };
  }
};

// Each way a page request leaves (asked now, after the last row was built, a restart, a
// restart waiting for the page on its way): when it could not go out, nothing runs and the
// same page is asked once the network is back.
TEST(PagedListTest, ARequestNotSentLeavesNothingRunning) {
  using Leave = std::function<void(TWLPagedList&, PlsSender&, ControlsWorld&)>;
  const std::pair<const char*, Leave> ways[] = {
      {"now", [](TWLPagedList& list, PlsSender&, ControlsWorld&) { EXPECT_FALSE(list.requestNext(10)); }},
      {"after the last row",
       [](TWLPagedList& list, PlsSender&, ControlsWorld& world) {
         list.lastRowShown([] { return 10; });
         world.advance(0.2);
         EXPECT_FALSE(list.isScheduled());
       }},
      {"restart", [](TWLPagedList& list, PlsSender&, ControlsWorld&) { list.restart(); }},
      {"restart behind a page on its way",
       [](TWLPagedList& list, PlsSender& sender, ControlsWorld&) {
         sender.network = true;
         ASSERT_TRUE(list.requestNext(10));
         list.restart();
         sender.network = false;
         EXPECT_FALSE(list.replyArrived());  // the old page's reply; the first page cannot go
       }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    ControlsWorld world;
    PlsSender sender;
    TWLPagedList list(sender.send());
    leave(list, sender, world);
    EXPECT_FALSE(list.isRequesting());
    // A reply that comes after all is no page of this list's.
    EXPECT_FALSE(list.replyArrived());
    sender.network = true;
    const size_t before = sender.sent.size();
    EXPECT_TRUE(list.requestNext(0));
    EXPECT_EQ(sender.sent.size(), before + 1);
    EXPECT_TRUE(list.isRequesting());
    EXPECT_TRUE(list.replyArrived());
  }
}

}  // namespace
}  // namespace tarnwel

namespace tarnwel {
namespace {

// A refresh asks for the first page while the rows shown stay: the list's end stands and
// no further page is asked until that page's reply, which alone answers the refresh; one
// asked while a page is on its way follows that page's reply (dropped); one not sent
// leaves the list as it was.
TEST(PagedListTest, ARefreshKeepsTheListAsItWasUntilItsFirstPageAnswers) {
  testing::ControlsWorld world;
  PlsSender sender;
  sender.network = true;
  TWLPagedList list(sender.send());
  ASSERT_TRUE(list.requestNext(0));
  ASSERT_TRUE(list.replyArrived());
  EXPECT_FALSE(list.answersRefresh());
  list.setLast();

  list.refresh();
  EXPECT_TRUE(list.isRefreshing());
  EXPECT_TRUE(list.isLast()) << "the end stands until the first page has loaded";
  EXPECT_FALSE(list.requestNext(10)) << "no page while the refresh runs";
  EXPECT_EQ(sender.sent, (std::vector<int>{1, 1}));
  ASSERT_TRUE(list.replyArrived());
  EXPECT_TRUE(list.answersRefresh());
  EXPECT_FALSE(list.isRefreshing());
  list.setLast(false);  // the first page says more follow
  EXPECT_TRUE(list.requestNext(10));
  ASSERT_TRUE(list.replyArrived());
  EXPECT_FALSE(list.answersRefresh()) << "a next page answers no refresh";

  // Asked while a page is on its way: that page's reply is dropped, the first page follows.
  ASSERT_TRUE(list.requestNext(20));
  list.refresh();
  EXPECT_FALSE(list.replyArrived());
  EXPECT_EQ(sender.sent.back(), 1);
  ASSERT_TRUE(list.replyArrived());
  EXPECT_TRUE(list.answersRefresh());

  // Not sent: nothing runs, the rows and their paging stay as they were.
  sender.network = false;
  list.refresh();
  EXPECT_FALSE(list.isRequesting());
  EXPECT_FALSE(list.isRefreshing());
  sender.network = true;
  EXPECT_TRUE(list.requestNext(30));
  EXPECT_EQ(sender.sent.back(), 31);
  ASSERT_TRUE(list.replyArrived());
  EXPECT_FALSE(list.answersRefresh());
}

}  // namespace
}  // namespace tarnwel
