#pragma once
// The platform's process-wide state in one object: the main run loop, the dispatch
// queues and the services built on them. A test creates a fresh one; the running
// application creates one on the real clock. Exactly one exists at a time.
#include "kit/core/DispatchQueue.h"
#include "kit/core/RunLoop.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

struct RuntimeOptions {
  RunLoop::Mode mode = RunLoop::Mode::Virtual;
  TimePoint start = RunLoop::defaultStart();  // virtual clock only
  unsigned concurrentWorkers = 4;             // real clock only
};

class Runtime final {
public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();
  static bool exists();

  bool isVirtual() const { return loop_.isVirtual(); }
  TimePoint now() const { return loop_.now(); }
  RunLoop& runLoop() { return loop_; }
  DispatchQueue& mainQueue() { return main_; }
  DispatchQueue& globalQueue() { return *global_; }
  // A new serial queue with the given label.
  std::shared_ptr<DispatchQueue> serialQueue(std::string label);

  // Virtual clock: runs the main queue and every work queue until all are idle.
  // Real clock: waits for the work queues to settle, then runs the main queue.
  void drain();
  // Virtual clock: drains, then moves time forward, draining after every timer.
  void advance(Duration d);

private:
  RunLoop loop_;
  MainQueue main_{loop_};
  std::shared_ptr<WorkQueue> global_;
  std::mutex queuesMutex_;
  std::vector<std::weak_ptr<WorkQueue>> queues_;
};

// Hands work to the main thread: the way results leave a background queue.
inline void dispatchToMain(DispatchQueue::Task task) { Runtime::current().mainQueue().async(std::move(task)); }

}  // namespace kit
