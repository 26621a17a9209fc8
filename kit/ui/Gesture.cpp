/*
 * Runs each recogniser as a state machine: handle stores the touch and passes it by phase to
 * began, moved, ended or cancel. The subclasses judge distance, direction or time and report
 * through moveTo, which sets the state and fires the action. After Ended, Cancelled or Failed,
 * handle passes nothing on until reset brings back Possible.
 */
#include "kit/ui/Gesture.h"

#include "kit/core/Timer.h"
#include "kit/ui/View.h"

#include <cmath>

namespace kit {

namespace {
constexpr double kSlop = 10;
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

std::shared_ptr<View> GestureRecognizer::view() const {
  // Locking a weak pointer gives null, where shared_from_this would throw, if no shared pointer
  // owns the view, as during its construction.
  return view_ ? view_->weak_from_this().lock() : nullptr;
}

Point GestureRecognizer::locationIn(const View* view) const {
  return view ? view->convertFrom(touch_.location, nullptr) : touch_.location;
}

Point GestureRecognizer::location() const {
  auto v = view();
  return locationIn(v.get());
}

bool GestureRecognizer::moveTo(State state) {
  if (state_ == State::Possible) {
    if (auto d = delegate_.lock(); d && !d->gestureShouldBegin(*this)) {
      state_ = State::Failed;
      return false;
    }
  }
  state_ = state;
  // The action may drop the last other reference to this recogniser; keep holds it until fire
  // returns.
  auto keep = shared_from_this();
  fire();
  return true;
}

void GestureRecognizer::handle(const Touch& touch) {
  touch_ = touch;
  if (state_ == State::Failed || state_ == State::Ended || state_ == State::Cancelled) return;
  switch (touch.phase) {
    case Touch::Phase::Began: began(touch); break;
    case Touch::Phase::Moved: moved(touch); break;
    case Touch::Phase::Ended:
      ended(touch);
      if (state_ == State::Possible) state_ = State::Failed;
      break;
    case Touch::Phase::Cancelled: cancel(); break;
  }
}

void GestureRecognizer::cancel() {
  // A gesture under way fires once more, so its action sees Cancelled; one still Possible fails
  // without firing.
  if (isRecognizing()) {
    state_ = State::Cancelled;
    auto keep = shared_from_this();
    fire();
  } else if (state_ == State::Possible) {
    state_ = State::Failed;
  }
}

void TapGesture::moved(const Touch& t) {
  // Measured from the start in a straight line: 6 across and 8 down is exactly 10 and still a tap,
  // though the same move begins a pan. Once failed, moving back does not help.
  if (distance(t.location, t.start) > kSlop) fail();
}

void TapGesture::ended(const Touch& t) {
  if (distance(t.location, t.start) > kSlop) {
    fail();
    return;
  }
  moveTo(State::Ended);
}

void LongPressGesture::began(const Touch&) {
  timer_ = Timer::singleShot<LongPressGesture>(
      minimumDuration, std::static_pointer_cast<LongPressGesture>(shared_from_this()), [](LongPressGesture& g) {
        // cancel leaves the timer running, so the state is checked before the press begins.
        if (g.state() == State::Possible) g.moveTo(State::Began);
      });
}

void LongPressGesture::moved(const Touch& t) {
  if (state() == State::Possible) {
    if (distance(t.location, t.start) > kSlop) {
      fail();
      if (timer_) timer_->invalidate();
    }
  } else if (isRecognizing()) {
    moveTo(State::Changed);
  }
}

void LongPressGesture::ended(const Touch&) {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (isRecognizing()) moveTo(State::Ended);
}

void SwipeGesture::moved(const Touch& t) {
  Point d = t.translation();
  double along = 0, across = 0;
  switch (direction) {
    case SwipeDirection::Right: along = d.x, across = std::abs(d.y); break;
    case SwipeDirection::Left: along = -d.x, across = std::abs(d.y); break;
    case SwipeDirection::Up: along = -d.y, across = std::abs(d.x); break;
    case SwipeDirection::Down: along = d.y, across = std::abs(d.x); break;
  }
  // For a right swipe, 60 along and 35 across is not enough (35 > 30), but the touch may go on: at
  // 80 along it is recognised (35 <= 40).
  if (along >= 50 && across <= along / 2) moveTo(State::Ended);
}

Point PanGesture::translation() const { return {touch().location.x - origin_.x, touch().location.y - origin_.y}; }

// Moves the origin, not the finger: with the finger at x 130, setting 0 puts the origin at 130,
// and a move to 135 then reads 5.
void PanGesture::setTranslation(Point t) { origin_ = {touch().location.x - t.x, touch().location.y - t.y}; }

// Counted from the touch's start, so the translation at Began already holds the 10 points or more
// that began the pan.
void PanGesture::began(const Touch& t) { origin_ = t.start; }

void PanGesture::moved(const Touch& t) {
  if (state() == State::Possible) {
    if (distance(t.location, t.start) >= kSlop) moveTo(State::Began);
  } else if (isRecognizing()) {
    moveTo(State::Changed);
  }
}

void PanGesture::ended(const Touch&) {
  if (isRecognizing()) moveTo(State::Ended);
}

}  // namespace kit
