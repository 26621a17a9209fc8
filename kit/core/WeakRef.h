#pragma once
// Weak references to objects owned elsewhere, whatever owns them: an Anchored object
// carries a small token that dies with it, and a WeakRef yields the object only while
// that token lives. Delegates and reply targets are held this way, so a screen that
// has gone receives nothing.
#include <memory>

namespace kit {

class Anchored {
public:
  Anchored() = default;
  // A copy is a different object with an anchor of its own.
  Anchored(const Anchored&) {}
  Anchored& operator=(const Anchored&) { return *this; }

  std::weak_ptr<const int> anchor() const { return anchor_; }

protected:
  ~Anchored() = default;

private:
  std::shared_ptr<const int> anchor_ = std::make_shared<const int>(0);
};

template <class T>
class WeakRef final {
public:
  WeakRef() = default;
  WeakRef(T* object) : object_(object) {  // NOLINT: implicit, like a pointer
    if (object) anchor_ = object->anchor();
  }

  // The object, or nullptr when it has gone (or none was given).
  T* get() const { return anchor_.expired() ? nullptr : object_; }
  explicit operator bool() const { return get() != nullptr; }
  // Refers to this very object (alive or not).
  bool refersTo(const T* object) const { return object && object == object_ && !anchor_.expired(); }

private:
  T* object_ = nullptr;
  std::weak_ptr<const int> anchor_;
};

}  // namespace kit
