#include "kit/core/Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {
std::atomic<Runtime*> gCurrent{nullptr};
}

Runtime::Runtime(RuntimeOptions options)
    : loop_(options.mode, options.start),
      global_(std::make_shared<WorkQueue>("global", options.mode, options.concurrentWorkers)) {
  Runtime* expected = nullptr;
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "kit: a second Runtime was created while one exists\n");
    std::abort();
  }
  queues_.push_back(global_);
}

Runtime::~Runtime() {
  std::vector<std::shared_ptr<WorkQueue>> live;
  {
    std::lock_guard lock(queuesMutex_);
    for (auto& q : queues_)
      if (auto s = q.lock()) live.push_back(s);
  }
  for (auto& q : live) q->shutdown();
  gCurrent.store(nullptr);
}

Runtime& Runtime::current() {
  Runtime* r = gCurrent.load();
  if (!r) {
    std::fprintf(stderr, "kit: no Runtime exists\n");
    std::abort();
  }
  return *r;
}

bool Runtime::exists() { return gCurrent.load() != nullptr; }

std::shared_ptr<DispatchQueue> Runtime::serialQueue(std::string label) {
  auto q = std::make_shared<WorkQueue>(std::move(label), loop_.mode(), 1);
  std::lock_guard lock(queuesMutex_);
  std::erase_if(queues_, [](auto& w) { return w.expired(); });
  queues_.push_back(q);
  return q;
}

void Runtime::drain() {
  for (;;) {
    size_t ran = main_.drain();
    std::vector<std::shared_ptr<WorkQueue>> live;
    {
      std::lock_guard lock(queuesMutex_);
      for (auto& q : queues_)
        if (auto s = q.lock()) live.push_back(s);
    }
    bool settled = true;
    for (auto& q : live) {
      ran += q->drain();
      if (!q->idle()) settled = false;
    }
    ran += main_.drain();
    if (ran == 0 && settled) return;
  }
}

void Runtime::advance(Duration d) {
  drain();
  TimePoint target = loop_.now() + d;
  while (auto next = loop_.nextTimer()) {
    if (target < *next) break;
    loop_.advanceTo(*next);
    drain();
  }
  loop_.advanceTo(target);
  drain();
}

}  // namespace kit
