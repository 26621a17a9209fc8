#pragma once
// The help page beside a service screen. The top bar's right icon shrinks the screen's
// own view and moves it aside, and a web view with the screen's help page comes into
// sight at the right; grey fillers cover what the shrunk view leaves open above and
// below. A transparent cover over the shrunk view catches taps: by screen, a tap on it
// either closes the panel or only takes the cover away (the shrunk screen then answers
// taps again until the right icon closes the panel).
//
// The panel comes and goes at once (toggle form), or in a quarter-second animation
// (animated form): the cover is laid at the start of an opening and taken away at the
// end of a closing; taps that would open or close it while it moves do nothing.
//
// Each screen owns one panel; it starts closed. Where a screen's panel state belongs to
// its class (shareOpenFlag), all panels of that class read and set one open flag, kept
// with the application's tool state.
#include "kit/core/WeakRef.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class View;
class WebView;
}  // namespace kit

namespace tarnwel {

// The cover's tap recogniser may outlive the panel: it acts only while the panel lives.
class TWLHelpSidePanel : public kit::Anchored {
public:
  enum class CoverTap { Closes, RemovesCoverOnly };
  enum class Form { Toggle, Animated };

  static constexpr double kTransformScale = 0.8;
  // How long the animated form takes to open or close.
  static constexpr double kAnimationSeconds = 0.25;
  // How far the shrunk view moves left and down, as shares of the screen's size.
  static constexpr double kXOffset = 0.82;
  static constexpr double kYOffset = 0.1;

  explicit TWLHelpSidePanel(CoverTap coverTap = CoverTap::Closes, Form form = Form::Toggle)
      : coverTap_(coverTap), form_(form) {}

  // The panel's width for a screen W points wide: W x 1.07, whole points.
  static double panelWidth(double screenWidth);

  // Adds the fillers and the panel with its web view around `root` (the screen's own
  // view) and starts loading the help page of `helpPageId`; an id the stored help list
  // does not know leaves the page empty. Once, after the view has loaded.
  void build(const std::shared_ptr<kit::View>& root, const std::string& helpPageId);

  // The right icon: opens the closed panel, closes the open one.
  void toggle();
  void open();
  void close();
  bool isOpen() const { return opened(); }
  // Makes the open flag the one of `screenClass`, shared by every panel that names it.
  void shareOpenFlag(std::string screenClass);
  // An animated opening or closing is under way.
  bool isMoving() const { return moving_; }

  // Runs after every opening and closing (a screen hides its add button, ends editing).
  void setOnChange(std::function<void(bool open)> onChange) { onChange_ = std::move(onChange); }

  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  // Made on the first opening and kept.
  const std::shared_ptr<kit::View>& coverView() const { return coverView_; }
  // What a tap on the cover does (also what the cover's own tap recogniser calls).
  void coverTapped();

private:
  // Runs the change at once, or animated in the animated form; `done` after it.
  void move(std::function<void()> change, std::function<void()> done);
  bool opened() const;
  void setOpened(bool open);

  CoverTap coverTap_;
  Form form_;
  bool open_ = false;
  std::string screenClass_;
  bool moving_ = false;
  std::weak_ptr<kit::View> root_;
  std::shared_ptr<kit::WebView> webView_;
  std::shared_ptr<kit::View> coverView_;
  std::function<void(bool)> onChange_;
};

}  // namespace tarnwel
