#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

class Clocked : public ::testing::Test {
protected:
  Runtime runtime;
  std::vector<std::string> log;
  int64_t elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(runtime.now() - RunLoop::defaultStart()).count();
  }
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(elapsedMs())); }
};

TEST_F(Clocked, TimersFireInTimeOrderAtTheirOwnTimes) {
  auto c = Timer::singleShot(300ms, [&] { note("c"); });
  auto a = Timer::singleShot(100ms, [&] { note("a"); });
  auto b1 = Timer::singleShot(200ms, [&] { note("b1"); });
  auto b2 = Timer::singleShot(200ms, [&] { note("b2"); });
  runtime.advance(250ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b1@200", "b2@200"}));
  EXPECT_EQ(elapsedMs(), 250);
  runtime.advance(1s);
  EXPECT_EQ(log.back(), "c@300");
  EXPECT_FALSE(c->isValid());
}

TEST_F(Clocked, RepeatingTimerKeepsItsPeriodAndStopsWhenInvalidated) {
  auto t = Timer::repeating(1s, [&] { note("tick"); });
  runtime.advance(3500ms);
  EXPECT_EQ(log, (std::vector<std::string>{"tick@1000", "tick@2000", "tick@3000"}));
  t->invalidate();
  runtime.advance(5s);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(Clocked, TimerInvalidatedFromItsOwnActionFiresOnce) {
  std::shared_ptr<Timer> t;
  int count = 0;
  t = Timer::repeating(1s, [&] {
    ++count;
    t->invalidate();
  });
  runtime.advance(10s);
  EXPECT_EQ(count, 1);
}

TEST_F(Clocked, InvalidatedTimerNeverFires) {
  auto t = Timer::singleShot(1s, [&] { note("x"); });
  t->invalidate();
  runtime.advance(2s);
  EXPECT_TRUE(log.empty());
}

TEST_F(Clocked, TimerWhoseTargetIsGoneDoesNothingAndStops) {
  struct Target {
    int fired = 0;
  };
  auto target = std::make_shared<Target>();
  auto t = Timer::repeating<Target>(1s, target, [](Target& x) { ++x.fired; });
  runtime.advance(1s);
  EXPECT_EQ(target->fired, 1);
  std::weak_ptr<Target> gone = target;
  target.reset();
  runtime.advance(3s);
  EXPECT_TRUE(gone.expired());
  EXPECT_FALSE(t->isValid());
}

TEST_F(Clocked, MovedFireDateFiresThenKeepsPeriod) {
  auto t = Timer::repeating(1s, [&] { note("t"); });
  t->setFireDate(runtime.now() + 2500ms);
  runtime.advance(4s);
  EXPECT_EQ(log, (std::vector<std::string>{"t@2500", "t@3500"}));
}

TEST_F(Clocked, TimerScheduledByATimerFiresWithinTheSameAdvance) {
  std::shared_ptr<Timer> inner;
  auto outer = Timer::singleShot(1s, [&] { inner = Timer::singleShot(1s, [&] { note("inner"); }); });
  runtime.advance(3s);
  EXPECT_EQ(log, (std::vector<std::string>{"inner@2000"}));
}

TEST_F(Clocked, DroppedHandleStillFiresLikeAScheduledTimer) {
  Timer::singleShot(1s, [&] { note("fire-and-forget"); });
  runtime.advance(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"fire-and-forget@1000"}));
}

TEST_F(Clocked, QueuesRunOnlyWhenDrainedAndInOrder) {
  auto serial = runtime.serialQueue("work");
  for (int i = 0; i < 3; ++i) serial->async([&, i] {
    log.push_back("s" + std::to_string(i));
    dispatchToMain([&, i] { log.push_back("m" + std::to_string(i)); });
  });
  bool global = false;
  runtime.globalQueue().async([&] { global = true; });
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(global);
  runtime.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"s0", "s1", "s2", "m0", "m1", "m2"}));
  EXPECT_TRUE(global);
}

TEST_F(Clocked, SyncOnTheCurrentQueueRunsInline) {
  auto serial = runtime.serialQueue("work");
  serial->async([&] {
    log.push_back("outer");
    serial->sync([&] { log.push_back("inner"); });
    log.push_back("after");
  });
  serial->sync([&] { log.push_back("from-test"); });
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "after", "from-test"}));
}

TEST(RealClock, WorkQueueResultReachesMainThread) {
  Runtime runtime({.mode = RunLoop::Mode::Real});
  std::thread::id workerThread, resultThread;
  bool done = false;
  runtime.globalQueue().async([&] {
    workerThread = std::this_thread::get_id();
    dispatchToMain([&] {
      resultThread = std::this_thread::get_id();
      done = true;
    });
  });
  ASSERT_TRUE(runtime.runLoop().runUntil([&] { return done; }, 5s));
  EXPECT_NE(workerThread, resultThread);
  EXPECT_EQ(resultThread, std::this_thread::get_id());
}

// Ends the process with a word when a test has not finished in time: a hang shows as a
// failure that names itself, not as a run that never ends.
class Watchdog final {
public:
  Watchdog(const char* what, std::chrono::seconds limit)
      : thread_([this, what, limit] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "hung: %s\n", what);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;
};

// A worker that syncs to the main queue (a card reader's reply handed to the screen) while
// the main thread waits for the workers to settle (the console after a command): the main
// thread serves the main queue while it waits, so neither waits for the other. Straight
// from a serial queue, through a second queue, and from the main thread's own sync to a
// queue whose task syncs back, round after round.
TEST(RealClock, WorkersSyncingToMainNeverMeetAMainThreadWaitingForThem) {
  Runtime runtime({.mode = RunLoop::Mode::Real});
  Watchdog watchdog("a worker's sync to main while the main thread drained", std::chrono::seconds(120));
  auto input = runtime.serialQueue("audio input");
  auto other = runtime.serialQueue("other");
  const auto toMain = [&runtime](int& count) { runtime.mainQueue().sync([&count] { ++count; }); };
  int onMain = 0;
  constexpr int kRounds = 300;
  for (int round = 0; round < kRounds; ++round) {
    input->async([&] { toMain(onMain); });
    runtime.globalQueue().async([&] { other->sync([&] { toMain(onMain); }); });
    if (round % 3 == 0) other->sync([&] { toMain(onMain); });
    runtime.drain();
  }
  EXPECT_EQ(onMain, 2 * kRounds + kRounds / 3);
}

TEST(RealClock, TimerFiresOnRealTime) {
  Runtime runtime({.mode = RunLoop::Mode::Real});
  bool fired = false;
  auto start = std::chrono::steady_clock::now();
  auto t = Timer::singleShot(30ms, [&] { fired = true; });
  ASSERT_TRUE(runtime.runLoop().runUntil([&] { return fired; }, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 29ms);
}

// A real clock set apart from the host's (a phone whose clock shows another time) runs
// from its start; timers on it still fire after their real delay.
TEST(RealClock, StartsWhereItIsSetAndRunsFromThere) {
  const TimePoint start = RunLoop::defaultStart() + std::chrono::hours(1) + std::chrono::minutes(30);
  Runtime runtime({.mode = RunLoop::Mode::Real, .realStart = start});
  const TimePoint now = runtime.now();
  EXPECT_GE(now, start);
  EXPECT_LT(now, start + std::chrono::minutes(1));
  bool fired = false;
  auto t = Timer::singleShot(10ms, [&] { fired = true; });
  ASSERT_TRUE(runtime.runLoop().runUntil([&] { return fired; }, 5s));
  EXPECT_GE(runtime.now(), now + 9ms);
}

}  // namespace
}  // namespace kit
