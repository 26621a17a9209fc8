/*
 * Keeps the single interface context behind a file-level pointer, which the constructor sets and
 * the destructor clears, and runs its shared layout pass. A view that gets marked calls
 * scheduleLayout, which queues layoutNow on the main queue unless layoutScheduled_ shows a pass is
 * already pending. layoutNow then goes round the live windows until nothing is marked or its
 * rounds run out. The same flag stays set while a pass runs and during teardown, so neither queues
 * another.
 */
#include "kit/ui/UiContext.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kit {

namespace {
UiContext* gCurrent = nullptr;

// Marks are not passed up to superviews, so the whole subtree has to be searched.
bool subtreeNeedsLayout(const View& v) {
  if (v.needsLayout()) return true;
  for (auto& s : v.subviews())
    if (subtreeNeedsLayout(*s)) return true;
  return false;
}
}  // namespace

UiContext::UiContext(ScreenProfile profile) : profile_(std::move(profile)) {
  if (gCurrent) {
    std::fprintf(stderr, "kit: a second UiContext was created while one exists\n");
    std::abort();
  }
  // Set before the window is made, because views built below already look for the context to queue
  // their layout.
  gCurrent = this;
  window_ = Window::make(profile_.bounds());
  addWindow(window_);
  window_->makeKeyAndVisible();
}

UiContext::~UiContext() {
  layoutScheduled_ = true;  // views going below queue no layout
  // Screens and views go quietly (no life-cycle calls), while the context still answers.
  window_.reset();
  windows_.clear();
  gCurrent = nullptr;
}

UiContext& UiContext::current() {
  if (!gCurrent) {
    std::fprintf(stderr, "kit: no UiContext exists\n");
    std::abort();
  }
  return *gCurrent;
}

bool UiContext::exists() { return gCurrent != nullptr; }

void UiContext::setProfile(ScreenProfile profile) {
  profile_ = std::move(profile);
  window_->setFrame(profile_.bounds());
  // View::setFrame marks only on a change of size; this also covers a profile with equal bounds.
  window_->setNeedsLayout();
}

std::shared_ptr<Window> UiContext::keyWindow() const {
  if (auto w = keyWindow_.lock()) return w;
  return window_;
}

std::shared_ptr<View> UiContext::firstResponder() const {
  auto w = keyWindow();
  return w ? w->firstResponder() : nullptr;
}

void UiContext::setKeyWindow(const std::shared_ptr<Window>& window) {
  addWindow(window);
  keyWindow_ = window;
}

void UiContext::addWindow(const std::shared_ptr<Window>& window) {
  // Expired entries are dropped on each add, so closed windows do not pile up.
  std::erase_if(windows_, [](auto& w) { return w.expired(); });
  for (auto& w : windows_)
    if (w.lock() == window) return;
  windows_.push_back(window);
}

void UiContext::scheduleLayout() {
  if (layoutScheduled_ || !Runtime::exists()) return;
  layoutScheduled_ = true;
  Runtime::current().mainQueue().async(whileAlive([this] { layoutNow(); }));
}

void UiContext::layoutNow() {
  layoutScheduled_ = true;  // requests made while laying out are served by the loop below
  // Strong references keep the windows alive through the pass, and the separate list lets layout
  // code add windows while the loop runs.
  std::vector<std::shared_ptr<Window>> live;
  for (auto& w : windows_)
    if (auto s = w.lock()) live.push_back(s);
  // A layout may mark views again; a few rounds settle any sane tree.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (auto& w : live)
      if (subtreeNeedsLayout(*w)) {
        any = true;
        w->layoutIfNeeded();
      }
    if (!any) break;
  }
  layoutScheduled_ = false;
}

void UiContext::shake() {
  if (auto w = keyWindow()) w->shake();
}

void UiContext::withNoticesHeld(const std::function<void()>& run) {
  // A count, not a flag: nested calls keep notices held until the outermost one returns.
  ++noticesHeld_;
  run();
  --noticesHeld_;
}

bool noticesHeld() { return UiContext::exists() && UiContext::current().noticesHeld(); }

}  // namespace kit
