#pragma once
// Gesture recognisers attached to views: tap, long press, swipe and pan. The window
// hands each touch to the recognisers of the touched view and of its ancestors
// (deepest first); the first to recognise wins and the others fail. A recogniser that
// recognises cancels the touch in its view unless told not to. Above an enabled
// control, recognisers of ancestors do not see the touch: the control takes it.
// The view owns its recognisers: reach the view through view() in actions rather than
// capturing it. Recognisers may be added in a view's constructor.
#include "kit/core/Time.h"
#include "kit/gfx/Geometry.h"
#include "kit/ui/Touch.h"

#include <functional>
#include <memory>
#include <string_view>

namespace kit {

class GestureRecognizer;
class Timer;
class View;

class GestureDelegate {
public:
  virtual ~GestureDelegate() = default;
  virtual bool gestureShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
  virtual ~GestureRecognizer() = default;
  virtual std::string_view kind() const = 0;

  std::shared_ptr<View> view() const;
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouches_ = cancels; }
  void setDelegate(std::weak_ptr<GestureDelegate> delegate) { delegate_ = std::move(delegate); }
  // The touch's latest location in the view's coordinates (nullptr: the window's).
  Point locationIn(const View* view) const;
  Point location() const;  // in this recogniser's view

protected:
  GestureRecognizer() = default;
  virtual void began(const Touch&) {}
  virtual void moved(const Touch&) {}
  virtual void ended(const Touch&) {}
  virtual void fire() = 0;
  // Moves to the state and fires; leaving Possible first asks the delegate, and a
  // refusal fails the recogniser. Returns whether it fired.
  bool moveTo(State state);
  void fail() { state_ = State::Failed; }
  bool isRecognizing() const { return state_ == State::Began || state_ == State::Changed; }
  const Touch& touch() const { return touch_; }

private:
  friend class View;
  friend class Window;
  void handle(const Touch& touch);
  void cancel();
  void reset() { state_ = State::Possible; }

  View* view_ = nullptr;  // cleared by the view's destructor
  std::weak_ptr<GestureDelegate> delegate_;
  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  Touch touch_;
};

// Recognises a touch that lifts without having moved more than 10 points.
class TapGesture final : public GestureRecognizer {
public:
  using Action = std::function<void(TapGesture&)>;
  static std::shared_ptr<TapGesture> make(Action onTap) {
    auto g = std::make_shared<TapGesture>();
    g->onTap = std::move(onTap);
    return g;
  }
  std::string_view kind() const override { return "TapGesture"; }
  Action onTap;

private:
  void moved(const Touch& t) override;
  void ended(const Touch& t) override;
  void fire() override {
    if (onTap) onTap(*this);
  }
};

// Recognises a finger held still for minimumDuration; onLongPress runs when it begins
// (state Began), as it moves (Changed) and when it lifts (Ended).
class LongPressGesture final : public GestureRecognizer {
public:
  using Action = std::function<void(LongPressGesture&)>;
  static std::shared_ptr<LongPressGesture> make(Action onLongPress) {
    auto g = std::make_shared<LongPressGesture>();
    g->onLongPress = std::move(onLongPress);
    return g;
  }
  std::string_view kind() const override { return "LongPressGesture"; }
  Duration minimumDuration = seconds(0.5);
  Action onLongPress;

private:
  void began(const Touch& t) override;
  void moved(const Touch& t) override;
  void ended(const Touch& t) override;
  void fire() override {
    if (onLongPress) onLongPress(*this);
  }
  std::shared_ptr<Timer> timer_;
};

enum class SwipeDirection { Right, Left, Up, Down };

// Recognises a stroke of at least 50 points in the direction, mostly straight.
class SwipeGesture final : public GestureRecognizer {
public:
  using Action = std::function<void(SwipeGesture&)>;
  static std::shared_ptr<SwipeGesture> make(SwipeDirection direction, Action onSwipe) {
    auto g = std::make_shared<SwipeGesture>();
    g->direction = direction;
    g->onSwipe = std::move(onSwipe);
    return g;
  }
  std::string_view kind() const override { return "SwipeGesture"; }
  SwipeDirection direction = SwipeDirection::Right;
  Action onSwipe;

private:
  void moved(const Touch& t) override;
  void fire() override {
    if (onSwipe) onSwipe(*this);
  }
};

// Recognises a finger that moves 10 points; onPan runs at Began, each Changed and Ended.
class PanGesture final : public GestureRecognizer {
public:
  using Action = std::function<void(PanGesture&)>;
  static std::shared_ptr<PanGesture> make(Action onPan) {
    auto g = std::make_shared<PanGesture>();
    g->onPan = std::move(onPan);
    return g;
  }
  std::string_view kind() const override { return "PanGesture"; }
  // How far the finger has moved since the pan began (or since setTranslation).
  Point translation() const;
  void setTranslation(Point translation);
  Action onPan;

private:
  void began(const Touch& t) override;
  void moved(const Touch& t) override;
  void ended(const Touch& t) override;
  void fire() override {
    if (onPan) onPan(*this);
  }
  Point origin_;
};

}  // namespace kit
