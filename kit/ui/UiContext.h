#pragma once
// Where the user interface's state lives: the screen profile, the windows (the main
// one, the key one), the display pass that lays out views marked as needing it, and
// what all web views share (the page-dialog handler, the URL response cache).
// A test creates one after its kit::Runtime; the application creates one at start.
// Exactly one exists at a time; UiContext::current() reaches it.
#include "kit/core/WeakRef.h"
#include "kit/ui/ScreenProfile.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class View;
class WebPageDialogs;
class Window;

class UiContext final : public Anchored {
public:
  explicit UiContext(ScreenProfile profile = ScreenProfile::phone568());
  ~UiContext();
  UiContext(const UiContext&) = delete;
  UiContext& operator=(const UiContext&) = delete;

  static UiContext& current();
  static bool exists();

  const ScreenProfile& profile() const { return profile_; }
  // A new profile resizes the main window.
  void setProfile(ScreenProfile profile);

  // The main window, made key and visible when the context is made.
  const std::shared_ptr<Window>& window() const { return window_; }
  std::shared_ptr<Window> keyWindow() const;
  // The key window's first responder, if any.
  std::shared_ptr<View> firstResponder() const;

  // Lays out every window now. The run loop does this once after anything asks for layout.
  void layoutNow();
  // The device was shaken: the key window's first responder, or else its top screen, hears of it.
  void shake();

  // Runs `run` with nothing told to the person: a toast, dialog, tip bubble or wait view
  // it puts on a window is not shown. For what screens that have closed still do, which
  // nobody is there to hear.
  void withNoticesHeld(const std::function<void()>& run);
  bool noticesHeld() const { return noticesHeld_ > 0; }

  // Answers the JavaScript dialogs of every web view that has no handler of its own
  // (the application sets one at start).
  void setWebPageDialogs(std::shared_ptr<WebPageDialogs> dialogs) { webDialogs_ = std::move(dialogs); }
  const std::shared_ptr<WebPageDialogs>& webPageDialogs() const { return webDialogs_; }
  // The URL response cache web views share: nothing is cached here, so emptying it is
  // only counted, for tests.
  void clearUrlCache() { ++urlCacheClears_; }
  int urlCacheClears() const { return urlCacheClears_; }

private:
  friend class View;
  friend class Window;
  void scheduleLayout();
  void setKeyWindow(const std::shared_ptr<Window>& window);
  void addWindow(const std::shared_ptr<Window>& window);

  ScreenProfile profile_;
  std::shared_ptr<Window> window_;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::weak_ptr<Window>> windows_;
  std::shared_ptr<int> animations_ = std::make_shared<int>(0);
  bool layoutScheduled_ = false;
  std::shared_ptr<WebPageDialogs> webDialogs_;
  int urlCacheClears_ = 0;
  int noticesHeld_ = 0;
};

// Whether a UiContext exists and holds what is told to the person (withNoticesHeld).
bool noticesHeld();

}  // namespace kit
