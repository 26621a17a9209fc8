/*
 * Maps class names to adapter factories under a mutex, which covers the map but not the making of
 * an adapter.
 */
#include "reader/adapters/SwiperRegistry.h"

namespace reader {

void SwiperRegistry::add(const std::string& className, Factory factory) {
  std::lock_guard lock(mutex_);
  factories_[className] = std::move(factory);
}

bool SwiperRegistry::has(const std::string& className) const {
  std::lock_guard lock(mutex_);
  return factories_.count(className) != 0;
}

std::shared_ptr<CSwiper> SwiperRegistry::create(const std::string& className, ReaderContext& context) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    auto found = factories_.find(className);
    if (found == factories_.end() || !found->second) return nullptr;
    factory = found->second;
  }
  // Runs on a copy with the lock released, so a factory may itself use the registry without
  // deadlock.
  return factory(context);
}

}  // namespace reader
