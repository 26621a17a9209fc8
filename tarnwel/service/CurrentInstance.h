#pragma once
// The one object of a family that exists at a time, reached through its class's
// current(). The object claims the slot when it is made and frees it when it goes; a
// second one made while the first lives, or a use while none lives, is a fault that
// ends the process with a message naming the family.
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tarnwel {

template <class T>
class CurrentInstance final {
public:
  static void claim(T* instance, const char* family) {
    T* expected = nullptr;
    if (!slot_.compare_exchange_strong(expected, instance)) {
      std::fprintf(stderr, "tarnwel: a second %s was created while one exists\n", family);
      std::abort();
    }
  }
  static void release() { slot_.store(nullptr); }

  static T& get(const char* family) {
    T* instance = slot_.load();
    if (!instance) {
      std::fprintf(stderr, "tarnwel: no %s exists\n", family);
      std::abort();
    }
    return *instance;
  }
  static bool exists() { return slot_.load() != nullptr; }

private:
  inline static std::atomic<T*> slot_{nullptr};
};

}  // namespace tarnwel
