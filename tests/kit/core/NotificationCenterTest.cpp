/*
 * Exercises one NotificationCenter per test through a shared fixture. Observers made with the
 * listen helper append their own name to heard, so comparing that list checks who was called and
 * in which order at once. The tests cover filtering by sender, removing and adding observers while
 * a post is being delivered, removal by owner, and registration from several threads.
 */
#include "kit/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

class Notifications : public ::testing::Test {
protected:
  NotificationCenter center;
  std::vector<std::string> heard;
  int senderA = 0;
  int senderB = 0;

  // A null sender hears posts from any sender, while a given one narrows the observer to posts
  // with that same pointer. The owner only groups observers for removeObservers. The callback
  // writes into the fixture's list, so the fixture must outlive any post.
  ObserverId listen(const std::string& who, const std::string& name, const void* sender = nullptr,
                    const void* owner = nullptr) {
    return center.addObserver(
        name, sender, [this, who](const Notification&) { heard.push_back(who); }, owner);
  }
};

TEST_F(Notifications, DeliveredInTheOrderAddedAndFilteredBySender) {
  listen("any1", "login");
  listen("onlyA", "login", &senderA);
  listen("other", "logout");
  listen("any2", "login");
  listen("onlyB", "login", &senderB);

  center.post("login", &senderA);
  EXPECT_EQ(heard, (std::vector<std::string>{"any1", "onlyA", "any2"}));
  heard.clear();
  // With no sender in the post, only the observers without a sender filter are called, so onlyA
  // and onlyB both stay out.
  center.post("login");
  EXPECT_EQ(heard, (std::vector<std::string>{"any1", "any2"}));
  heard.clear();
  center.post("nobody-listens", &senderA);
  EXPECT_TRUE(heard.empty());
}

TEST_F(Notifications, ObserverReceivesNameSenderAndUserInfo) {
  Notification received;
  center.addObserver("payment", nullptr, [&](const Notification& n) { received = n; });
  center.post("payment", &senderA, {{"amount", 1250}, {"card", "6222"}});
  EXPECT_EQ(received.name, "payment");
  EXPECT_EQ(received.object, &senderA);
  EXPECT_EQ(received.userInfo["amount"], 1250);
  EXPECT_EQ(received.userInfo["card"], "6222");
}

TEST_F(Notifications, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
  ObserverId second = 0;
  int owner = 0;
  // The lambda captures second by reference because its id is known only after this observer is
  // added. It drops one later observer by id and another by owner in the middle of the same post,
  // so the center must check that an observer is still registered just before calling it.
  center.addObserver("tick", nullptr, [&](const Notification&) {
    heard.push_back("first");
    center.removeObserver(second);
    center.removeObservers(&owner);
  });
  second = listen("second", "tick");
  listen("owned", "tick", nullptr, &owner);
  listen("last", "tick");
  center.post("tick");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "last"}));
}

TEST_F(Notifications, ObserverThatRemovesItselfIsCalledOnce) {
  ObserverId self = 0;
  int calls = 0;
  // self gets its value after the lambda is made, so it too must be captured by reference; a copy
  // would hold 0 and remove nothing.
  self = center.addObserver("once", nullptr, [&](const Notification&) {
    ++calls;
    center.removeObserver(self);
  });
  center.post("once");
  center.post("once");
  EXPECT_EQ(calls, 1);
}

TEST_F(Notifications, ObserverAddedDuringDeliveryHearsTheNextPost) {
  center.addObserver("tick", nullptr, [&](const Notification&) {
    heard.push_back("adder");
    // The size check adds the late observer on the first call only; without it the second post
    // would register another one.
    if (heard.size() == 1) listen("late", "tick");
  });
  center.post("tick");
  EXPECT_EQ(heard, (std::vector<std::string>{"adder"}));
  center.post("tick");
  EXPECT_EQ(heard, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(Notifications, RemoveObserversDropsOnlyThatOwner) {
  int screen = 0;
  int other = 0;
  listen("screen-login", "login", nullptr, &screen);
  listen("screen-logout", "logout", nullptr, &screen);
  listen("other-login", "login", nullptr, &other);
  center.removeObservers(&screen);
  center.removeObservers(nullptr);  // no owner: removes nothing
  center.post("login");
  center.post("logout");
  EXPECT_EQ(heard, (std::vector<std::string>{"other-login"}));
}

TEST_F(Notifications, ObserversCanBeAddedFromManyThreadsAtOnce) {
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        ObserverId id = center.addObserver("x", nullptr, [&](const Notification&) { ++calls; });
        // Odd rounds remove what they added, so each thread leaves 50 of its 100 observers, and
        // one post after the joins makes 4 * 50 = 200 calls.
        if (i % 2) center.removeObserver(id);
      }
    });
  for (auto& t : threads) t.join();
  center.post("x");
  EXPECT_EQ(calls.load(), 200);
}

}  // namespace
}  // namespace kit
