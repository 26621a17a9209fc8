#pragma once
// Dispatch queues: the main queue, named serial queues and the global concurrent
// queue. On a real clock the work queues run on threads of their own; on a virtual
// clock they only collect work until a test drains them, so every run is repeatable.
#include "kit/core/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

class DispatchQueue {
public:
  using Task = std::function<void()>;
  virtual ~DispatchQueue() = default;

  const std::string& label() const { return label_; }
  virtual void async(Task task) = 0;
  // Runs the task and returns when it has run; inline when called on this queue.
  void sync(Task task);
  // Virtual clock: runs what the queue holds until it is empty. Returns the count run.
  virtual size_t drain() = 0;

  // The queue whose task is running on this thread, if any.
  static DispatchQueue* current();

protected:
  explicit DispatchQueue(std::string label) : label_(std::move(label)) {}
  virtual void syncOther(Task task) = 0;
  // Marks this queue as current while a task runs.
  void runMarked(const Task& task) { runMarked(this, task); }
  // Runs a task as queue's own; touches nothing of queue after the task, which may end it.
  static void runMarked(DispatchQueue* queue, const Task& task);

private:
  std::string label_;
};

// The main queue: tasks run on the main thread's run loop.
class MainQueue final : public DispatchQueue {
public:
  explicit MainQueue(RunLoop& loop) : DispatchQueue("main"), loop_(loop) {}
  void async(Task task) override;
  size_t drain() override { return loop_.runPending(); }

private:
  void syncOther(Task task) override;
  RunLoop& loop_;
};

// A serial (one worker) or concurrent (several workers) queue, on the clock of the main
// run loop it hands its results to.
class WorkQueue final : public DispatchQueue {
public:
  WorkQueue(std::string label, RunLoop& loop, unsigned workers);
  ~WorkQueue() override;
  void async(Task task) override;
  // Virtual clock: runs the queue's tasks here. Real clock: waits until the workers are
  // idle; on the main thread the main queue is served meanwhile, since a task may wait for
  // it (a sync to main), as it may on a phone.
  size_t drain() override;
  bool idle() const;
  // Stops the workers; tasks not yet started are dropped.
  void shutdown();

private:
  // What the workers share with the queue. A worker holds it too, so a task that lets go of
  // the last reference to its own queue (the queue ends on its worker) leaves the worker
  // something to finish with.
  struct State {
    explicit State(RunLoop& loop) : loop(loop) {}
    RunLoop& loop;  // woken when the queue falls idle, for a main thread that waits for it
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    std::deque<Task> tasks;
    unsigned running = 0;
    bool stop = false;
  };

  void syncOther(Task task) override;
  static void work(const std::shared_ptr<State>& state, DispatchQueue* queue);
  bool idleOrStopped() const;
  // Real clock, main thread: waits until done() holds, serving the main queue meanwhile.
  void waitServingMain(const std::function<bool()>& done);

  RunLoop& loop_;
  const RunLoop::Mode mode_;
  const std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

}  // namespace kit
