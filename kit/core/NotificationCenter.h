#pragma once
// Named notifications delivered to observers. Posting is synchronous: every matching
// observer runs on the posting thread, in the order the observers were added, before
// post() returns. Observers can be added and removed from any thread, and from inside
// a delivery: one removed during a delivery is not called afterwards, one added during
// a delivery first hears the next post.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

using ObserverId = uint64_t;

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by address only
  nlohmann::json userInfo = nlohmann::json::object();
};

class NotificationCenter final {
public:
  using Callback = std::function<void(const Notification&)>;

  // Observes the name; with a sender, only notifications posted with that sender.
  // The owner, when given, lets removeObservers(owner) drop all of its observers.
  ObserverId addObserver(std::string name, const void* sender, Callback callback, const void* owner = nullptr);
  void removeObserver(ObserverId id);
  void removeObservers(const void* owner);

  void post(const std::string& name, const void* object = nullptr,
            nlohmann::json userInfo = nlohmann::json::object());

private:
  struct Observer {
    ObserverId id;
    std::string name;
    const void* sender;
    const void* owner;
    Callback callback;
    bool removed = false;  // guarded by mutex_
  };

  bool removed(const Observer& observer) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Observer>> observers_;
  ObserverId nextId_ = 1;
};

}  // namespace kit
