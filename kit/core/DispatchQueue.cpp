#include "kit/core/DispatchQueue.h"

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

WorkQueue::WorkQueue(std::string label, RunLoop::Mode mode, unsigned workers)
    : DispatchQueue(std::move(label)), mode_(mode) {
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

size_t WorkQueue::drain() {
  if (mode_ == RunLoop::Mode::Real) {
    std::unique_lock lock(state_->mutex);
    state_->settled.wait(lock, [this] { return state_->stop || (state_->tasks.empty() && state_->running == 0); });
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
    {
      std::lock_guard lock(state->mutex);
      --state->running;
    }
    state->settled.notify_all();
  }
}

}  // namespace kit
