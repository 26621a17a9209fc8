/*
 * Runs posted tasks and timers in turns on the thread that calls the run methods, reading time
 * from an atomic counter or from the host's clock plus an offset. A turn empties posted_ first,
 * then fires due timers one at a time, running what each one posts before the next. mutex_ guards
 * the queue, the timers and quit_, and is released before a task runs, so tasks may post, schedule
 * or cancel.
 */
#include "kit/core/RunLoop.h"

#include <cstdio>

namespace kit {

namespace {
// A task that posts itself again forever would never let the loop return; past
// this many tasks in one turn the loop yields and reports it.
constexpr size_t kMaxTasksPerTurn = 1'000'000;
}  // namespace

TimePoint RunLoop::defaultStart() {
  using namespace std::chrono;
  return TimePoint(sys_days(year(2026) / January / 1).time_since_epoch());
}

RunLoop::RunLoop(Mode mode, TimePoint virtualStart, std::optional<TimePoint> realStart)
    : mode_(mode), virtualNow_(virtualStart.time_since_epoch().count()) {
  if (mode_ == Mode::Real && realStart)
    realOffset_ = *realStart - std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

TimePoint RunLoop::now() const {
  if (mode_ == Mode::Virtual) return TimePoint(Duration(virtualNow_.load()));
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) + realOffset_;
}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  wake_.notify_all();
}

uint64_t RunLoop::schedule(TimePoint at, Task task) {
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    // Ids only grow, so the key puts equal times in scheduling order; timerTimes_ keeps the time
    // so that cancel can rebuild the key from the id alone.
    timers_.emplace(Key{at, id}, std::move(task));
    timerTimes_.emplace(id, at);
  }
  wake_.notify_all();
  return id;
}

void RunLoop::cancel(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = timerTimes_.find(id);
  // An id that has already fired or been cancelled is ignored.
  if (it == timerTimes_.end()) return;
  timers_.erase(Key{it->second, id});
  timerTimes_.erase(it);
}

std::optional<TimePoint> RunLoop::nextTimer() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.at;
}

bool RunLoop::runOneTimerDueBy(TimePoint limit) {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (timers_.empty() || limit < timers_.begin()->first.at) return false;
    auto it = timers_.begin();
    // A timer that is already late runs without turning the clock back.
    if (mode_ == Mode::Virtual && it->first.at.time_since_epoch().count() > virtualNow_.load())
      virtualNow_.store(it->first.at.time_since_epoch().count());
    // Both entries are gone before the task runs, so a timer that cancels itself finds nothing to
    // erase.
    task = std::move(it->second);
    timerTimes_.erase(it->first.id);
    timers_.erase(it);
  }
  task();
  return true;
}

size_t RunLoop::runPosted() {
  size_t count = 0;
  for (;;) {
    std::deque<Task> batch;
    {
      std::lock_guard lock(mutex_);
      // Tasks posted while this batch runs land in the emptied posted_ and form the next batch.
      batch.swap(posted_);
    }
    if (batch.empty()) return count;
    for (auto& task : batch) {
      task();
      if (++count == kMaxTasksPerTurn) {
        std::fprintf(stderr, "kit: run loop yielded after %zu tasks in one turn\n", count);
        std::lock_guard lock(mutex_);
        // Keep what is left of the batch, in order, ahead of newer posts.
        auto rest = std::next(batch.begin(), static_cast<long>(&task - &batch.front()) + 1);
        posted_.insert(posted_.begin(), std::make_move_iterator(rest), std::make_move_iterator(batch.end()));
        return count;
      }
    }
  }
}

size_t RunLoop::runPending() {
  size_t count = runPosted();
  while (count < kMaxTasksPerTurn && runOneTimerDueBy(now())) {
    ++count;
    count += runPosted();
  }
  return count;
}

void RunLoop::advance(Duration d) { advanceTo(now() + d); }

void RunLoop::jump(Duration d) {
  if (mode_ == Mode::Virtual && d > Duration::zero()) virtualNow_.fetch_add(d.count());
}

void RunLoop::advanceTo(TimePoint target) {
  // Work already posted runs at the old time. With timers at 3 s and 5 s and a target of 10 s, the
  // virtual now() reads 3, then 5, then 10.
  runPosted();
  while (runOneTimerDueBy(target)) runPosted();
  if (mode_ == Mode::Virtual && target.time_since_epoch().count() > virtualNow_.load())
    virtualNow_.store(target.time_since_epoch().count());
  runPending();
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point limit) {
  std::unique_lock lock(mutex_);
  if (!posted_.empty() || quit_) return;
  auto until = limit;
  // Virtual timers do not shorten the wait, since sleeping does not move their clock.
  if (mode_ == Mode::Real && !timers_.empty()) {
    auto dueIn = timers_.begin()->first.at - now();
    auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(dueIn);
    if (due < until) until = due;
  }
  wake_.wait_until(lock, until);
}

// Taking the lock, though the block is empty, waits out a waiter that has checked ready() but is
// not asleep yet; without it the notification could fall into that gap and be lost.
void RunLoop::wake() {
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void RunLoop::waitForPostOr(const std::function<bool()>& ready, std::chrono::steady_clock::time_point limit) {
  std::unique_lock lock(mutex_);
  // ready() runs with mutex_ held, so it must not call post, schedule or anything else here that
  // locks it.
  wake_.wait_until(lock, limit, [&] { return !posted_.empty() || quit_ || ready(); });
}

bool RunLoop::runUntil(const std::function<bool()>& done, Duration realLimit) {
  auto limit = std::chrono::steady_clock::now() + realLimit;
  for (;;) {
    runPending();
    // done() is asked before the limit is, so even a zero limit gives one turn.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= limit) return false;
    waitForWork(limit);
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    // Forgets an earlier quit(), so only one that comes after this point ends the loop.
    quit_ = false;
  }
  for (;;) {
    runPending();
    {
      std::lock_guard lock(mutex_);
      if (quit_) return;
    }
    waitForWork(std::chrono::steady_clock::now() + std::chrono::hours(1));
  }
}

void RunLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

}  // namespace kit
