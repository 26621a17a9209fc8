#pragma once
// The base of everything on screen: a rectangle in its superview with a look, a tree
// of subviews, layout, coordinates, hit testing, touches, gestures, the first
// responder and animations. Views are held by std::shared_ptr: a view owns its
// subviews and knows its superview weakly (a view going away lets go of its subviews).
// Subviews may be added in a constructor. Everything runs on the main thread.
#include "kit/core/Time.h"
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/ui/Touch.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Canvas;
class GestureRecognizer;
class Screen;
class Window;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Which parts of a view's frame give when its superview's size changes; several
// flexible parts share the change in proportion to their sizes.
enum Autoresizing : unsigned {
  AutoresizeNone = 0,
  FlexibleLeftMargin = 1 << 0,
  FlexibleWidth = 1 << 1,
  FlexibleRightMargin = 1 << 2,
  FlexibleTopMargin = 1 << 3,
  FlexibleHeight = 1 << 4,
  FlexibleBottomMargin = 1 << 5,
  FlexibleSize = FlexibleWidth | FlexibleHeight,
};

class View : public std::enable_shared_from_this<View> {
public:
  explicit View(Rect frame = {});
  static std::shared_ptr<View> make(Rect frame = {}) { return std::make_shared<View>(frame); }
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The kind of view ("View", "Label", "Button"...), for dumps and finders.
  virtual std::string_view kind() const { return "View"; }

  // Geometry: frame and center in the superview's coordinates, bounds in the view's
  // own (its origin is what a scroll view scrolls). The transform turns about the center.
  // Under a transform the frame spans the transformed bounds, both ways: setting a frame
  // sizes the bounds so that frame() gives it back (a view shrunk to 0.8 keeps bounds
  // 1.25 times its frame).
  Rect frame() const;
  void setFrame(const Rect& frame);
  const Rect& bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& transform) { transform_ = transform; }

  // Look.
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color) { backgroundColor_ = color; }
  // An image (by name) tiled over the background instead of a plain colour.
  const std::string& backgroundPattern() const { return backgroundPattern_; }
  void setBackgroundPattern(std::string imageName) { backgroundPattern_ = std::move(imageName); }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  // A frosted backdrop: what lies under the view (drawn before it) is blurred by a
  // gaussian of this radius, in points, within the view's bounds, before the view's own
  // background goes over it. 0, the default, leaves it sharp.
  double backdropBlurRadius() const { return backdropBlurRadius_; }
  void setBackdropBlurRadius(double radius) { backdropBlurRadius_ = std::isfinite(radius) && radius > 0 ? radius : 0; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color color) { borderColor_ = color; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What a person calls a control that shows no words or picture of its own (a clear
  // button laid over a guide's picture), as the phone's screen reader says it.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool enabled) { interaction_ = enabled; }

  // The tree. Subviews are drawn in order: the last is in front.
  std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
  void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  void removeFromSuperview();
  // True for the view itself and for views below the ancestor.
  bool isDescendantOf(const View& ancestor) const;
  // This view or the first view below it with the tag, depth first.
  std::shared_ptr<View> viewWithTag(int tag);
  std::shared_ptr<Window> window() const;
  // The screen whose root view this is, if any.
  std::shared_ptr<Screen> owningScreen() const { return screen_.lock(); }

  unsigned autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }

  // Layout. layoutSubviews runs in the display pass (or at layoutIfNeeded) after
  // setNeedsLayout, a change of the bounds' size, or a new superview.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  // Lays out this view, if marked, and then the marked views below it.
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  virtual Size sizeThatFits(Size available) const;
  // Resizes the view to sizeThatFits(its current size), keeping its origin.
  void sizeToFit();

  // Points and rectangles between views; nullptr stands for the window (the root).
  Point convertTo(Point p, const View* to) const;
  Point convertFrom(Point p, const View* from) const;
  Rect convertTo(const Rect& r, const View* to) const;
  Rect convertFrom(const Rect& r, const View* from) const;

  // The deepest view under the point (in this view's coordinates) that takes touches:
  // hidden views, nearly transparent ones (alpha below 0.01) and ones with interaction
  // off take none and neither do their subviews; a point outside a view reaches none
  // of its subviews.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const { return bounds_.contains(p); }
  // The touch whose target this view is. By default a view passes it on to its
  // superview (or, for a screen's root view, to the screen).
  virtual void touchBegan(const Touch& touch);
  virtual void touchMoved(const Touch& touch);
  virtual void touchEnded(const Touch& touch);
  virtual void touchCancelled(const Touch& touch);
  // A view that draws its own content (a chart, a ring, a pad's ink) overrides this. The
  // screen pictures call it after the view's background and before its subviews, in the
  // view's bounds coordinates, clipped to the bounds.
  virtual void drawContent(Canvas& /*canvas*/) {}
  // Whether the view draws what a finger traces on it (a signature pad); the screen
  // dumps list such a view as a pad a person can draw on.
  virtual bool tracesStrokes() const { return false; }

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // The first responder (the view the keyboard types into): one per window.
  // A view that cannot become one answers false; so does one whose hooks refuse, or
  // when the current first responder will not resign. A view not yet in a window
  // answers false and becomes first responder when it enters one (unless it resigns
  // before).
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder() {
    wantsFirstResponder_ = false;
    return resign(false);
  }
  bool isFirstResponder() const;
  // Makes the first responder in this view (or below it) resign; force does not ask it.
  bool endEditing(bool force);
  // The device was shaken while this view was the first responder.
  std::function<void(View&)> onShake;

  // This view as one of the interfaces it implements, for setDelegate (held weakly).
  template <class Interface>
  std::weak_ptr<Interface> weakAs() {
    return std::dynamic_pointer_cast<Interface>(weak_from_this().lock());
  }

  // Animations on the run loop's clock: the changes are applied when the delay and the
  // duration have passed, then completion(true) runs. Animations of zero length and
  // animations started inside another's changes apply at once. Capture views weakly.
  static void animate(Duration duration, Duration delay, AnimationCurve curve, std::function<void()> changes,
                      std::function<void(bool)> completion = {});
  static void animate(Duration duration, std::function<void()> changes, std::function<void(bool)> completion = {}) {
    animate(duration, Duration::zero(), AnimationCurve::EaseInOut, std::move(changes), std::move(completion));
  }
  // Animations started and not yet applied, over all views.
  static int animationsInFlight();

protected:
  // Hooks of the first responder: the questions come first, the news after the change.
  // A view leaving its window resigns without being asked.
  virtual bool shouldBecomeFirstResponder() { return true; }
  virtual void didBecomeFirstResponder() {}
  virtual bool shouldResignFirstResponder() { return true; }
  virtual void didResignFirstResponder() {}
  // Called before the view (with its subtree) moves to another window or out of one.
  virtual void willMoveToWindow(Window*) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View&) {}
  virtual void willRemoveSubview(View&) {}

private:
  Size untransformedSize(Size framed) const;
  friend class Screen;
  friend class Window;
  void attach(std::shared_ptr<View> view, size_t index);
  void detachFromSuperview();
  void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
  bool resign(bool force);
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;
  bool takesTouches() const { return !hidden_ && alpha_ >= 0.01 && interaction_; }
  void resized(Size old);
  void followSuperview(Size oldSize, Size newSize);

  Point center_;
  Rect bounds_;
  Transform transform_;
  Color backgroundColor_ = Color::clear();
  std::string backgroundPattern_;
  double alpha_ = 1;
  double backdropBlurRadius_ = 0;
  bool hidden_ = false;
  bool clipsToBounds_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  int tag_ = 0;
  std::string accessibilityLabel_;
  bool interaction_ = true;
  bool needsLayout_ = true;
  bool wantsFirstResponder_ = false;
  unsigned autoresizing_ = AutoresizeNone;
  View* superview_ = nullptr;  // cleared by the superview's destructor
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::weak_ptr<Screen> screen_;
};

}  // namespace kit
