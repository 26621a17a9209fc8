/*
 * Keeps observers in a list in the order they were added, and delivers each post to those that
 * match. The mutex covers the list and the removed flags but is released before a callback runs,
 * which lets callbacks call back into the center.
 */
#include "kit/core/NotificationCenter.h"

#include <algorithm>

namespace kit {

ObserverId NotificationCenter::addObserver(std::string name, const void* sender, Callback callback,
                                           const void* owner) {
  std::lock_guard lock(mutex_);
  ObserverId id = nextId_++;
  observers_.push_back(std::make_shared<Observer>(Observer{id, std::move(name), sender, owner, std::move(callback)}));
  return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [id](const auto& o) {
    if (o->id != id) return false;
    // A post under way may still hold this observer in its snapshot; the flag makes it skip the
    // callback.
    o->removed = true;
    return true;
  });
}

void NotificationCenter::removeObservers(const void* owner) {
  // Null marks observers without an owner; going on would remove all of those.
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [owner](const auto& o) {
    if (o->owner != owner) return false;
    o->removed = true;
    return true;
  });
}

// Asked just before each callback. A removal on another thread does not wait for a callback that
// has already begun.
bool NotificationCenter::removed(const Observer& observer) const {
  std::lock_guard lock(mutex_);
  return observer.removed;
}

void NotificationCenter::post(const std::string& name, const void* object, nlohmann::json userInfo) {
  // Delivery works on a snapshot so callbacks can add and remove observers freely;
  // the snapshot keeps each callback alive while it runs.
  std::vector<std::shared_ptr<Observer>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_)
      if (o->name == name && (!o->sender || o->sender == object)) matching.push_back(o);
  }
  if (matching.empty()) return;
  const Notification notification{name, object, std::move(userInfo)};
  for (const auto& o : matching)
    if (!removed(*o) && o->callback) o->callback(notification);
}

}  // namespace kit
