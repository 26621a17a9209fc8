#pragma once
// Where the user interface's state lives: the screen profile, the windows (the main
// one, the key one) and the display pass that lays out views marked as needing it.
// A test creates one after its kit::Runtime; the application creates one at start.
// Exactly one exists at a time; UiContext::current() reaches it.
#include "kit/ui/ScreenProfile.h"

#include <memory>
#include <vector>

namespace kit {

class View;
class Window;

class UiContext final {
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
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> animations_ = std::make_shared<int>(0);
  bool layoutScheduled_ = false;
};

}  // namespace kit
