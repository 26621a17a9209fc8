#pragma once
// A window: the root of a view tree. It holds the root screen (and the screens
// presented over it), an overlay above them where dialogs, toasts and wait views
// live, the status bar's state and its first responder. Touches enter here, as a
// finger gives them, in window coordinates.
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <memory>
#include <vector>

namespace kit {

class GestureRecognizer;
class ScrollView;

class Window final : public View {
public:
  explicit Window(Rect frame = {});
  static std::shared_ptr<Window> make(Rect frame) { return std::make_shared<Window>(frame); }
  std::string_view kind() const override { return "Window"; }

  // Replaces the root screen (and whatever the old one presented).
  void setRootScreen(std::shared_ptr<Screen> screen);
  const std::shared_ptr<Screen>& rootScreen() const { return root_; }
  // The screen the user sees: the last one presented over the root, then down through
  // containers (the top of a navigation stack).
  std::shared_ptr<Screen> topScreen() const;

  void makeKeyAndVisible();
  bool isKey() const;
  // Dialogs, toasts and wait views go here: above every screen, touches pass through
  // where it holds nothing.
  const std::shared_ptr<View>& overlay();
  // The area screens fill: the whole window from system 7 on, below a shown status bar before.
  Rect screenFrame() const;
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden);

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

  // One finger. touchDown answers the view it landed on (nothing when no view takes it).
  std::shared_ptr<View> touchDown(Point p);
  void touchMove(Point p);
  void touchUp(Point p);
  void touchCancel();
  // Down and up at one point; answers the view that was hit.
  std::shared_ptr<View> tap(Point p);
  // Taps the view's center. False when the view is not in this window or the touch
  // lands on another view (one in front of it, or its superview when it takes none).
  bool tap(const View& view);
  // Down at from, moves in steps, up at to.
  void drag(Point from, Point to, int steps = 5);
  // The device is shaken: the first responder hears of it, or else the top screen.
  void shake();

protected:
  void layoutSubviews() override;
  void didAddSubview(View& view) override;

private:
  friend class View;
  friend class Screen;
  struct ActiveTouch {
    bool active = false;
    Touch touch;
    std::weak_ptr<View> target;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    std::vector<std::weak_ptr<ScrollView>> scrollers;
    std::weak_ptr<ScrollView> dragging;
    bool viewCancelled = false;
  };
  void settleRecognizers();
  void cancelTarget();
  void deliver(Touch::Phase phase, Point p);

  std::shared_ptr<Screen> root_;
  std::shared_ptr<View> overlay_;
  std::weak_ptr<View> firstResponder_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  ActiveTouch touch_;
};

}  // namespace kit
