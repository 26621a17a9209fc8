#pragma once
// A screen: one page of the application with its root view (loaded on first use:
// loadView, then viewDidLoad), the life-cycle hooks, a title and navigation item,
// and modal presentation. Application screens derive from it and are created with
// std::make_shared. The navigation stack, the window or the presenting screen owns
// a screen; a screen knows its parent, its navigation stack and its presenter weakly.
#include "kit/core/Time.h"
#include "kit/ui/Touch.h"
#include "kit/ui/Transition.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class NavigationStack;
class View;

enum class StatusBarStyle { Default, LightContent };

// A button in the navigation bar: a title, an image name or a view of its own.
struct BarItem {
  std::string title;
  std::string imageName;
  std::shared_ptr<View> customView;
  std::function<void()> onTap;
  int tag = 0;
  bool enabled = true;

  static BarItem titled(std::string title, std::function<void()> onTap) {
    BarItem item;
    item.title = std::move(title);
    item.onTap = std::move(onTap);
    return item;
  }
  static BarItem imaged(std::string imageName, std::function<void()> onTap) {
    BarItem item;
    item.imageName = std::move(imageName);
    item.onTap = std::move(onTap);
    return item;
  }
  static BarItem custom(std::shared_ptr<View> view) {
    BarItem item;
    item.customView = std::move(view);
    return item;
  }
};

// What the navigation bar shows while the screen is on top.
struct NavigationItem {
  std::string title;  // when empty, the screen's title
  std::shared_ptr<View> titleView;
  std::vector<BarItem> leftItems;
  std::vector<BarItem> rightItems;
  bool hidesBackButton = false;
  std::string backTitle;  // the back button's title on the screen above this one
};

class Screen : public std::enable_shared_from_this<Screen> {
public:
  enum class Appearance { Hidden, Appearing, Shown, Disappearing };

  Screen() = default;
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The root view; the first call loads it.
  std::shared_ptr<View> view();
  const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Changes through this reference show in the navigation bar at the next layout.
  NavigationItem& navigationItem();
  const NavigationItem& navigationItem() const { return item_; }

  std::shared_ptr<Screen> parent() const { return parent_.lock(); }
  // The nearest navigation stack above this screen, if any.
  std::shared_ptr<NavigationStack> navigationStack() const;
  std::shared_ptr<Screen> presentedScreen() const;
  std::shared_ptr<Screen> presentingScreen() const;
  // Presents the screen over the whole window (wrap it in a NavigationStack of its own
  // to give it one); the completion runs when it has appeared. False, with nothing
  // done, when this screen is not on a window or the screen belongs elsewhere, or
  // when this screen already presents one.
  bool present(std::shared_ptr<Screen> screen, bool animated, std::function<void()> completion = {});
  // Dismisses what this screen presents or, when it presents nothing, this screen
  // (and whatever it presents). The completion runs when the screens have gone.
  void dismiss(bool animated, std::function<void()> completion = {});

  // This screen as one of the interfaces it implements, for setDelegate (held weakly):
  // field->setDelegate(weakAs<TextFieldDelegate>()).
  template <class Interface>
  std::weak_ptr<Interface> weakAs() {
    return std::dynamic_pointer_cast<Interface>(weak_from_this().lock());
  }

  Appearance appearance() const { return appearance_; }
  bool isShown() const { return appearance_ == Appearance::Shown; }

  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }

  // Touches that reached the root view with no view taking them; by default they go on
  // to the view the root view sits in.
  virtual void touchBegan(const Touch& touch);
  virtual void touchMoved(const Touch& touch);
  virtual void touchEnded(const Touch& touch);
  virtual void touchCancelled(const Touch& touch);
  // The device was shaken while this was the top screen and no first responder took it.
  virtual void shaken() {}

protected:
  // Makes the root view; the default is a plain view filling the window's screen area.
  virtual void loadView();
  void setView(std::shared_ptr<View> view);
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  // For container screens: the children that appear and disappear with this one,
  // adopting and releasing children, and the two steps of a child's appearance.
  virtual std::vector<std::shared_ptr<Screen>> visibleChildren() const { return {}; }
  void adoptChild(const std::shared_ptr<Screen>& child) { child->parent_ = weak_from_this(); }
  static void releaseChild(Screen& child) { child.parent_.reset(); }
  static void beginAppearance(Screen& screen, bool appearing, bool animated);
  static void endAppearance(Screen& screen);
  // The area a screen's view fills in the key window.
  static Rect defaultFrame();

private:
  friend class View;
  friend class Window;
  std::shared_ptr<Screen> presentationHost();
  std::shared_ptr<const Screen> presentationHost() const;
  void barChanged();

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem item_;
  std::weak_ptr<Screen> parent_;
  std::shared_ptr<Screen> presented_;
  std::weak_ptr<Screen> presenting_;
  Appearance appearance_ = Appearance::Hidden;
  bool appearanceAnimated_ = false;
  bool adjustsInsets_ = true;
  Transition modal_;
};

}  // namespace kit
