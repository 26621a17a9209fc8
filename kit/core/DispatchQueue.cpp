#include "kit/core/DispatchQueue.h"

#include <future>

namespace kit {

namespace {
thread_local DispatchQueue* tCurrent = nullptr;
}

DispatchQueue* DispatchQueue::current() { return tCurrent; }

void DispatchQueue::runMarked(const Task& task) {
  DispatchQueue* previous = tCurrent;
  tCurrent = this;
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
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() { shutdown(); }

void WorkQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& t : workers_)
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  workers_.clear();
}

void WorkQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

size_t WorkQueue::drain() {
  if (mode_ == RunLoop::Mode::Real) {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return stop_ || (tasks_.empty() && running_ == 0); });
    return 0;
  }
  size_t count = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return count;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    runMarked(task);
    ++count;
  }
}

bool WorkQueue::idle() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty() && running_ == 0;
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

void WorkQueue::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (stop_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      ++running_;
    }
    runMarked(task);
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    settled_.notify_all();
  }
}

}  // namespace kit
