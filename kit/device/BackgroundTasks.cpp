#include "kit/device/BackgroundTasks.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"

#include <algorithm>
#include <string>

namespace kit {

BackgroundTasks::~BackgroundTasks() {
  for (auto& task : tasks_) task.timer->invalidate();
}

BackgroundTaskId BackgroundTasks::begin(std::function<void()> onExpiry) {
  BackgroundTaskId id = nextId_++;
  TimePoint deadline = Runtime::current().now() + limit_;
  // The timer lives in the task, which is removed (and the timer invalidated) before
  // this object goes, so the raw pointer is never used after that.
  auto timer = Timer::singleShot(limit_, [this, id] { expire(id); });
  tasks_.push_back({id, deadline, std::move(onExpiry), std::move(timer)});
  return id;
}

bool BackgroundTasks::end(BackgroundTaskId id) {
  auto it = std::ranges::find(tasks_, id, &Task::id);
  if (it == tasks_.end()) return false;
  it->timer->invalidate();
  tasks_.erase(it);
  return true;
}

Duration BackgroundTasks::remaining() const {
  if (tasks_.empty()) return Duration::max();
  TimePoint first = std::ranges::min(tasks_, {}, &Task::deadline).deadline;
  return std::max(first - Runtime::current().now(), Duration::zero());
}

void BackgroundTasks::expire(BackgroundTaskId id) {
  auto it = std::ranges::find(tasks_, id, &Task::id);
  if (it == tasks_.end()) return;
  // The handler may end this task, begin others or end this object's other tasks.
  if (auto handler = it->onExpiry) handler();
  it = std::ranges::find(tasks_, id, &Task::id);
  if (it == tasks_.end()) return;
  logError("background", "task " + std::to_string(id) + " was still open when its time ran out");
  overrun_.push_back(id);
  tasks_.erase(it);
}

}  // namespace kit
