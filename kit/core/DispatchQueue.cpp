#include "kit/core/DispatchQueue.h"

#include <atomic>
#include <future>

namespace kit {

namespace {
thread_local DispatchQueue* tCurrent = nullptr;
}

DispatchQueue* DispatchQueue::current() { return tCurrent; }

void DispatchQueue::runMarked(DispatchQueue* queue, const Task& task) {
  DispatchQueue* previous = tCurrent;
  tCurrent = queue;
  try {
    task();
  } catch (...) {
    tCurrent = previous;
    throw;
  }
  tCurrent = previous;
}

void DispatchQueue::sync(Task task) {
  if (tCurrent == this) {
    task();
    return;
  }
  syncOther(std::move(task));
}

void MainQueue::async(Task task) {
  loop_.post([this, task = std::move(task)] { runMarked(task); });
}

void MainQueue::syncOther(Task task) {
  if (loop_.isMainThread()) {
    // On the main thread already (a virtual-clock queue being drained): run in place.
    runMarked(task);
    return;
  }
  std::promise<void> done;
  loop_.post([&] {
    runMarked(task);
    done.set_value();
  });
  done.get_future().wait();
}

WorkQueue::WorkQueue(std::string label, RunLoop& loop, unsigned workers)
    : DispatchQueue(std::move(label)), loop_(loop), mode_(loop.mode()), state_(std::make_shared<State>(loop)) {
  if (mode_ == RunLoop::Mode::Real)
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([state = state_, this] { work(state, this); });
}

WorkQueue::~WorkQueue() { shutdown(); }

void WorkQueue::shutdown() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->tasks.clear();
  }
  state_->wake.notify_all();
  state_->settled.notify_all();
  for (auto& t : workers_) {
    if (!t.joinable()) continue;
    // Ended by one of its own tasks: that worker cannot wait for itself; it stops when the
    // task returns, on the state it holds.
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
  workers_.clear();
}

void WorkQueue::async(Task task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stop) return;
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

bool WorkQueue::idleOrStopped() const {
  std::lock_guard lock(state_->mutex);
  return state_->stop || (state_->tasks.empty() && state_->running == 0);
}

void WorkQueue::waitServingMain(const std::function<bool()>& done) {
  // A worker may be waiting for the main queue: run what it hands over until done. The
  // workers wake the loop when they fall idle; the limit only bounds a wake-up missed by
  // a done() that looks at something else.
  while (!done()) {
    loop_.runPending();
    loop_.waitForPostOr(done, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
  }
}

size_t WorkQueue::drain() {
  if (mode_ == RunLoop::Mode::Real) {
    if (loop_.isMainThread()) {
      waitServingMain([this] { return idleOrStopped(); });
    } else {
      std::unique_lock lock(state_->mutex);
      state_->settled.wait(lock, [this] { return state_->stop || (state_->tasks.empty() && state_->running == 0); });
    }
    return 0;
  }
  size_t count = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->tasks.empty()) return count;
      task = std::move(state_->tasks.front());
      state_->tasks.pop_front();
    }
    runMarked(task);
    ++count;
  }
}

bool WorkQueue::idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->tasks.empty() && state_->running == 0;
}

void WorkQueue::syncOther(Task task) {
  if (mode_ == RunLoop::Mode::Virtual) {
    // A serial queue runs what it already holds first, as it would in order.
    drain();
    runMarked(task);
    return;
  }
  if (loop_.isMainThread()) {
    // The task may sync to the main queue: the main thread serves it while it waits.
    std::atomic<bool> ran = false;
    RunLoop* loop = &loop_;
    async([&task, &ran, loop] {
      task();
      ran = true;  // the caller may return from here on: only the loop is touched after
      loop->wake();
    });
    waitServingMain([&] { return ran.load(); });
    return;
  }
  std::promise<void> done;
  async([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

void WorkQueue::work(const std::shared_ptr<State>& state, DispatchQueue* queue) {
  for (;;) {
    {
      Task task;
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->stop || !state->tasks.empty(); });
        if (state->stop) return;
        task = std::move(state->tasks.front());
        state->tasks.pop_front();
        ++state->running;
      }
      runMarked(queue, task);
      // The task goes here, before the count: what it held may be the queue itself.
    }
    bool idle;
    {
      std::lock_guard lock(state->mutex);
      --state->running;
      idle = !state->stop && state->tasks.empty() && state->running == 0;
    }
    state->settled.notify_all();
    // A stopped queue's worker may outlive the loop (a queue ended by its own task).
    if (idle) state->loop.wake();
  }
}

}  // namespace kit
