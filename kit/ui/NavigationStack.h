#pragma once
// A navigation stack: a screen that shows the top one of a stack of screens under a
// navigation bar. It owns its screens. Push and pop record whether they were
// animated; animated changes end on the clock. While the stack is shown, the screens
// leaving and coming get their life-cycle calls in order: the leaving screen's will-
// disappear, the coming screen's will-appear, then (at the end of the change) the
// leaving screen's did-disappear and the coming screen's did-appear.
#include "kit/ui/Screen.h"
#include "kit/ui/Transition.h"

#include <memory>
#include <vector>

namespace kit {

class NavigationBar;
class NavigationStack;

class NavigationDelegate {
public:
  virtual ~NavigationDelegate() = default;
  virtual void navigationWillShow(NavigationStack&, Screen&, bool /*animated*/) {}
  virtual void navigationDidShow(NavigationStack&, Screen&, bool /*animated*/) {}
  virtual bool navigationShouldBeginSwipeBack(NavigationStack&) { return true; }
};

class NavigationStack : public Screen {
public:
  struct Operation {
    enum class Kind { None, Push, Pop, Set };
    Kind kind = Kind::None;
    bool animated = false;
  };

  NavigationStack() = default;
  static std::shared_ptr<NavigationStack> make(std::shared_ptr<Screen> root = nullptr);

  const std::vector<std::shared_ptr<Screen>>& screens() const { return screens_; }
  std::shared_ptr<Screen> topScreen() const { return screens_.empty() ? nullptr : screens_.back(); }
  std::shared_ptr<Screen> rootScreen() const { return screens_.empty() ? nullptr : screens_.front(); }
  // The first screen (from the root up) of the type.
  template <class T>
  std::shared_ptr<T> firstOfType() const {
    for (auto& s : screens_)
      if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
    return nullptr;
  }

  // A screen already in a stack, presented or on a window as root is not pushed.
  void push(std::shared_ptr<Screen> screen, bool animated);
  // Nothing is popped below the root.
  std::shared_ptr<Screen> pop(bool animated);
  std::vector<std::shared_ptr<Screen>> popToRoot(bool animated);
  // Pops the screens above the given one; nothing when it is not in the stack.
  std::vector<std::shared_ptr<Screen>> popTo(const Screen& screen, bool animated);
  // Replaces the whole stack (null and repeated screens are left out).
  void setScreens(std::vector<std::shared_ptr<Screen>> screens, bool animated);
  Operation lastOperation() const { return last_; }
  bool isTransitioning() const { return transition_.isRunning(); }

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  // The bar (made with the stack's view).
  std::shared_ptr<NavigationBar> navigationBar();

  // The back swipe from the screen's left edge: pops, animated, when there is a
  // screen to go back to, the swipe is enabled and the delegate agrees.
  bool swipeBack();
  bool isSwipeBackEnabled() const { return swipeBackEnabled_; }
  void setSwipeBackEnabled(bool enabled) { swipeBackEnabled_ = enabled; }

  void setDelegate(std::weak_ptr<NavigationDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<NavigationDelegate> delegate() const { return delegate_.lock(); }

protected:
  void loadView() override;
  std::vector<std::shared_ptr<Screen>> visibleChildren() const override;

private:
  class StackView;
  bool acceptable(const std::shared_ptr<Screen>& screen) const;
  void switchTop(std::shared_ptr<Screen> from, std::shared_ptr<Screen> to, bool animated,
                 std::vector<std::shared_ptr<Screen>> released);
  void install(const std::shared_ptr<Screen>& screen);
  void layoutChildren();
  void refreshBar();
  Rect contentFrame() const;

  std::vector<std::shared_ptr<Screen>> screens_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
  bool swipeBackEnabled_ = true;
  Operation last_;
  std::weak_ptr<NavigationDelegate> delegate_;
  Transition transition_;
};

}  // namespace kit
