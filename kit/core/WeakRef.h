#pragma once
// Holding an object weakly: one way for the whole code base, built on std::weak_ptr.
//  - An object owned by a std::shared_ptr (every view and screen, timers, the shared
//    state of a context) is held by a std::weak_ptr to it (View::weakAs,
//    weak_from_this) and locked before each use.
//  - An object not owned by a shared_ptr (a member, an object on the stack, a service
//    of a context) that must be held weakly, or whose callbacks must not run once it
//    has gone, derives from Anchored. It carries a small anchor that dies with it: a
//    WeakRef to it yields the object only while it lives, and whileAlive(call) wraps a
//    callback so that the call runs only while it lives. Delegates and reply targets
//    are held this way, and queued work of services that may go before it runs.
// A copy of an Anchored object is another object with an anchor of its own; so is one
// made by moving (the moved-from object lives on, with its own). Assignment changes
// neither anchor: references to either object stay as they were.
// Threads: WeakRefs, anchors and wrapped calls may be copied, moved and dropped on any
// thread. Whether the object lives is read when get() is called or a wrapped call
// starts; the answer holds only on the thread that destroys the object, so read it
// there (the main thread, for objects of the main thread).
#include <memory>
#include <utility>

namespace kit {

class Anchored {
public:
  Anchored() = default;
  Anchored(const Anchored&) {}
  Anchored(Anchored&&) {}
  Anchored& operator=(const Anchored&) { return *this; }
  Anchored& operator=(Anchored&&) { return *this; }

  // Expires when this object is destroyed.
  std::weak_ptr<const int> anchor() const { return anchor_; }

  // `call` wrapped: the wrapper takes the same arguments and calls it only while this
  // object lives, doing nothing afterwards.
  template <class Call>
  auto whileAlive(Call call) const {
    return [anchor = anchor(), call = std::move(call)](auto&&... args) {
      if (!anchor.expired()) call(std::forward<decltype(args)>(args)...);
    };
  }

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
  // Refers to this very object, and it still lives.
  bool refersTo(const T* object) const { return object && object == object_ && !anchor_.expired(); }

private:
  T* object_ = nullptr;
  std::weak_ptr<const int> anchor_;
};

}  // namespace kit
