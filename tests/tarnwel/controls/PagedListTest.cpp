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
