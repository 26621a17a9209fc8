#pragma once
// The main thread's run loop: posted tasks and a timer schedule, on a real or a
// virtual clock. On the virtual clock time moves only when advance() is called,
// and timers fire in time order (equal times in the order they were scheduled).
#include "kit/core/Time.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace kit {

class RunLoop final {
public:
  using Task = std::function<void()>;
  enum class Mode { Virtual, Real };

  // The real clock runs at the host's pace from realStart when one is given (a phone
  // whose clock is set apart from the host's), else it is the host's clock.
  explicit RunLoop(Mode mode, TimePoint virtualStart = defaultStart(),
                   std::optional<TimePoint> realStart = std::nullopt);
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // 2026-01-01 00:00:00 UTC: where a virtual clock starts unless told otherwise.
  static TimePoint defaultStart();

  Mode mode() const { return mode_; }
  bool isVirtual() const { return mode_ == Mode::Virtual; }
  TimePoint now() const;
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // Any thread: runs the task on the main thread at the loop's next turn.
  void post(Task task);

  // Any thread: runs the task at the given time (or at once if it has passed).
  uint64_t schedule(TimePoint at, Task task);
  void cancel(uint64_t id);
  std::optional<TimePoint> nextTimer() const;

  // Runs posted tasks and due timers until nothing is left to run now.
  size_t runPending();

  // Any thread: wakes a waiter of waitForPostOr without posting anything.
  void wake();
  // Sleeps until a task is posted, ready() holds or the limit passes. ready() is looked at
  // under the loop's lock, so a wake() after whatever it reads has changed is never missed.
  void waitForPostOr(const std::function<bool()>& ready, std::chrono::steady_clock::time_point limit);

  // Virtual clock: moves time forward, firing each timer at its own time.
  void advance(Duration d);
  void advanceTo(TimePoint t);
  // Virtual clock: moves time forward without running anything, as a main thread kept
  // busy that long; what fell due meanwhile runs late, at the next turn.
  void jump(Duration d);

  // Turns the loop until done() holds or the real-time limit passes. The virtual
  // clock does not move; tasks posted by other threads (network replies) run.
  bool runUntil(const std::function<bool()>& done, Duration realLimit);

  // Real clock: turns the loop until quit().
  void run();
  void quit();

private:
  struct Key {
    TimePoint at;
    uint64_t id;
    bool operator<(const Key& o) const { return at != o.at ? at < o.at : id < o.id; }
  };

  bool runOneTimerDueBy(TimePoint limit);
  size_t runPosted();
  void waitForWork(std::chrono::steady_clock::time_point limit);

  const Mode mode_;
  // The real clock's distance from the host's.
  Duration realOffset_{0};
  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::atomic<int64_t> virtualNow_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> posted_;
  std::map<Key, Task> timers_;
  std::unordered_map<uint64_t, TimePoint> timerTimes_;
  uint64_t nextId_ = 1;
  bool quit_ = false;
};

}  // namespace kit
