#pragma once
// Whether the main thread is handling a person's own touch: the window marks each touch
// it delivers, so that what the touch starts (a request, a confirmation) can be told
// from what a screen does by itself. A screen's loading and appearance are set aside:
// what a screen does as it appears is its own doing, even when a touch brought it up.
namespace kit {

class UserAction final {
public:
  UserAction() { ++depth_; }
  ~UserAction() { --depth_; }
  UserAction(const UserAction&) = delete;
  UserAction& operator=(const UserAction&) = delete;

  static bool active() { return depth_ > 0; }

  // Inside its scope nothing counts as the person's touch.
  class Aside final {
  public:
    Aside() : saved_(depth_) { depth_ = 0; }
    ~Aside() { depth_ = saved_; }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

  private:
    int saved_;
  };

private:
  inline static thread_local int depth_ = 0;
};

}  // namespace kit
