#pragma once
// Time to keep running in the background. The application begins a task (with an
// optional expiry handler) and must end it; each task has the system's limit from its
// beginning (three minutes unless the driver sets another). When the limit passes
// with the task still open, the expiry handler runs on the main run loop; a task
// still open after its handler is overrun (the system would end the application):
// it is ended, logged and listed for tests to see.
#include "kit/core/Time.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Timer;

using BackgroundTaskId = uint64_t;  // never 0

class BackgroundTasks final {
public:
  static constexpr Duration kDefaultLimit = std::chrono::minutes(3);

  BackgroundTasks() = default;
  ~BackgroundTasks();
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  // The application's side.
  BackgroundTaskId begin(std::function<void()> onExpiry = {});
  // False for a task that has ended or never was.
  bool end(BackgroundTaskId id);
  // The time left to the open task that runs out first; Duration::max() with none open.
  Duration remaining() const;
  size_t openCount() const { return tasks_.size(); }

  // The driver's side. The limit applies to tasks begun afterwards.
  void setLimit(Duration limit) { limit_ = limit; }
  const std::vector<BackgroundTaskId>& overrun() const { return overrun_; }

private:
  struct Task {
    BackgroundTaskId id;
    TimePoint deadline;
    std::function<void()> onExpiry;
    std::shared_ptr<Timer> timer;
  };
  void expire(BackgroundTaskId id);

  Duration limit_ = kDefaultLimit;
  BackgroundTaskId nextId_ = 1;
  std::vector<Task> tasks_;
  std::vector<BackgroundTaskId> overrun_;
};

}  // namespace kit
