/*
 * Keeps a stack of child screens and shows the top one beneath a navigation bar. Push, pop and
 * setScreens settle any running change, edit the list, record the operation and pass the old and
 * new top to switchTop, which swaps the views, tells the delegate and makes the life-cycle calls.
 * Without a loaded view only the list and parent links change, and loadView later installs
 * whatever is on top. Screens that leave are released when the change ends, or at once if nothing
 * visible changes.
 */
#include "kit/ui/NavigationStack.h"

#include "kit/ui/NavigationBar.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <utility>

namespace kit {

namespace {
const Duration kPushDuration = seconds(0.35);
constexpr double kBarRow = 44;

// With no UI context the newer layout is assumed, with content running under the bar.
bool atLeast7() { return !UiContext::exists() || UiContext::current().profile().isAtLeast7(); }
}  // namespace

// The stack's root view: lays the top screen and the bar out whenever it lays out.
class NavigationStack::StackView final : public View {
public:
  // The stack owns this view, so the view holds it weakly to avoid an ownership cycle. The stack
  // must already be owned by a shared_ptr, or the weak reference is empty and layout does nothing.
  StackView(Rect frame, NavigationStack& stack) : View(frame), stack_(stack.weak_from_this()) {}
  std::string_view kind() const override { return "NavigationView"; }
  void layoutSubviews() override {
    if (auto s = std::static_pointer_cast<NavigationStack>(stack_.lock())) s->layoutChildren();
  }

private:
  std::weak_ptr<Screen> stack_;
};

std::shared_ptr<NavigationStack> NavigationStack::make(std::shared_ptr<Screen> root) {
  auto nav = std::make_shared<NavigationStack>();
  if (root) nav->setScreens({std::move(root)}, false);
  return nav;
}

void NavigationStack::loadView() {
  setView(std::make_shared<StackView>(defaultFrame(), *this));
  // The bar has to be in the root before install runs, because screen views are inserted below it.
  bar_ = std::make_shared<NavigationBar>();
  std::weak_ptr<Screen> weak = weak_from_this();
  bar_->onBack = [weak] {
    if (auto nav = std::static_pointer_cast<NavigationStack>(weak.lock())) nav->pop(true);
  };
  viewIfLoaded()->addSubview(bar_);
  if (auto top = topScreen()) install(top);
  layoutChildren();
}

std::shared_ptr<NavigationBar> NavigationStack::navigationBar() {
  // Asking for the view loads it if needed; bar_ is null until loadView has run.
  view();
  return bar_;
}

std::vector<std::shared_ptr<Screen>> NavigationStack::visibleChildren() const {
  if (auto top = topScreen()) return {top};
  return {};
}

Rect NavigationStack::contentFrame() const {
  Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : defaultFrame();
  b.origin = {0, 0};
  // Before system 7 the content starts below a shown bar; from 7 on it runs under it.
  if (!barHidden_ && !atLeast7()) return {0, kBarRow, b.width(), b.height() - kBarRow};
  return b;
}

void NavigationStack::install(const std::shared_ptr<Screen>& screen) {
  auto root = viewIfLoaded();
  if (!root) return;
  auto v = screen->view();
  // The frame is set before the early return, so a view already in place is still fitted to the
  // current content area.
  v->setFrame(contentFrame());
  if (v->superview() == root) return;
  root->insertSubviewBelow(v, *bar_);
}

void NavigationStack::layoutChildren() {
  auto root = viewIfLoaded();
  if (!root || !bar_) return;
  double w = root->bounds().width();
  double barHeight = atLeast7() ? ScreenProfile::statusBarHeight + kBarRow : kBarRow;
  bar_->setFrame({0, 0, w, barHeight});
  bar_->setHidden(barHidden_);
  Rect content = contentFrame();
  // Every stacked screen whose view is in the root is resized, not just the top one, since two can
  // be there during a change.
  for (auto& s : screens_)
    if (auto v = s->viewIfLoaded(); v && v->superview() == root) v->setFrame(content);
  refreshBar();
}

void NavigationStack::refreshBar() {
  if (!bar_) return;
  auto top = topScreen();
  if (!top) {
    bar_->show({}, "", "");
    return;
  }
  const NavigationItem& item = std::as_const(*top).navigationItem();
  std::string title = item.title.empty() ? top->title() : item.title;
  std::string back;
  // The back title is the lower screen's own backTitle, else its title, else a fixed word. With a
  // single screen it stays empty, and the bar then shows no back button.
  if (screens_.size() >= 2) {
    const Screen& below = *screens_[screens_.size() - 2];
    back = !below.navigationItem().backTitle.empty() ? below.navigationItem().backTitle
           : !below.title().empty()                  ? below.title()
                                                     : "返回";
  }
  bar_->show(item, title, back);
}

// Refuses null, the stack itself, a presented screen without a parent, another parent's child and
// a window's root. A screen that is already this stack's child passes, which setScreens needs in
// order to keep it; push looks for duplicates itself.
bool NavigationStack::acceptable(const std::shared_ptr<Screen>& screen) const {
  if (!screen || screen.get() == this) return false;
  if (screen->presentingScreen() && !screen->parent()) return false;
  if (auto p = screen->parent(); p && p.get() != this) return false;
  if (auto v = screen->viewIfLoaded()) {
    // The root screen of a window belongs to it.
    if (auto w = v->window(); w && w->rootScreen() == screen) return false;
  }
  return true;
}

void NavigationStack::push(std::shared_ptr<Screen> screen, bool animated) {
  transition_.finishNow();
  // A refused screen leaves both the stack and lastOperation as they were.
  if (!acceptable(screen) || std::find(screens_.begin(), screens_.end(), screen) != screens_.end()) return;
  // The old top must be read before the new screen is appended.
  auto from = topScreen();
  adoptChild(screen);
  screens_.push_back(screen);
  last_ = {Operation::Kind::Push, animated};
  switchTop(from, screen, animated, {});
}

std::shared_ptr<Screen> NavigationStack::pop(bool animated) {
  transition_.finishNow();
  if (screens_.size() < 2) return nullptr;
  auto from = screens_.back();
  screens_.pop_back();
  last_ = {Operation::Kind::Pop, animated};
  // The popped screen is handed over as released, and stays a child until the change ends.
  switchTop(from, screens_.back(), animated, {from});
  return from;
}

std::vector<std::shared_ptr<Screen>> NavigationStack::popToRoot(bool animated) {
  if (screens_.empty()) return {};
  return popTo(*screens_.front(), animated);
}

std::vector<std::shared_ptr<Screen>> NavigationStack::popTo(const Screen& screen, bool animated) {
  transition_.finishNow();
  auto it = std::find_if(screens_.begin(), screens_.end(), [&](auto& s) { return s.get() == &screen; });
  // Nothing happens when the screen is not in the stack or is already on top.
  if (it == screens_.end() || it + 1 == screens_.end()) return {};
  // Copied before the erase drops them from the list. From A, B, C, D, popping to B returns C and
  // D; the change runs from D to B, so C gets no life-cycle calls.
  std::vector<std::shared_ptr<Screen>> popped(it + 1, screens_.end());
  screens_.erase(it + 1, screens_.end());
  last_ = {Operation::Kind::Pop, animated};
  switchTop(popped.back(), screens_.back(), animated, popped);
  return popped;
}

void NavigationStack::setScreens(std::vector<std::shared_ptr<Screen>> screens, bool animated) {
  transition_.finishNow();
  std::vector<std::shared_ptr<Screen>> next;
  for (auto& s : screens)
    if (acceptable(s) && std::find(next.begin(), next.end(), s) == next.end()) next.push_back(s);
  auto from = topScreen();
  std::vector<std::shared_ptr<Screen>> released;
  // Worked out against the old list before it is replaced. Going from A, B, C to A, D releases B
  // and C and keeps A, and the change runs from C to D.
  for (auto& s : screens_)
    if (std::find(next.begin(), next.end(), s) == next.end()) released.push_back(s);
  for (auto& s : next) adoptChild(s);
  screens_ = std::move(next);
  last_ = {Operation::Kind::Set, animated};
  switchTop(from, topScreen(), animated, std::move(released));
}

void NavigationStack::switchTop(std::shared_ptr<Screen> from, std::shared_ptr<Screen> to, bool animated,
                                std::vector<std::shared_ptr<Screen>> released) {
  auto root = viewIfLoaded();
  // With no view, or with the same screen still on top, there is nothing to animate: dropped
  // screens are released at once, with no delegate or life-cycle calls. Going from A, B, C to A, C
  // takes this path for B.
  if (!root || from == to) {
    for (auto& s : released) {
      if (auto v = s->viewIfLoaded(); v && root && v->superview() == root) v->removeFromSuperview();
      releaseChild(*s);
    }
    refreshBar();
    return;
  }
  // Read once and captured, so the end calls match the begin calls even if the stack's own
  // appearance changes during the change.
  bool shown = appearance() == Appearance::Shown || appearance() == Appearance::Appearing;
  // Installing first means the coming screen's view is loaded and in place before the delegate and
  // will-appear hear of it.
  if (to) install(to);
  if (auto d = delegate_.lock(); d && to) d->navigationWillShow(*this, *to, animated);
  if (shown) {
    if (from) beginAppearance(*from, false, animated);
    if (to) beginAppearance(*to, true, animated);
  }
  refreshBar();
  std::weak_ptr<Screen> weak = weak_from_this();
  // The stack is captured weakly because it owns the transition; the screens are captured strongly
  // so that they last until the change ends.
  transition_.start(animated, kPushDuration, [weak, from, to, animated, shown, released = std::move(released)] {
    auto self = std::static_pointer_cast<NavigationStack>(weak.lock());
    if (!self) return;
    auto root = self->viewIfLoaded();
    // A screen that is on top again by now keeps its view.
    if (from && from != self->topScreen())
      if (auto v = from->viewIfLoaded(); v && v->superview() == root) v->removeFromSuperview();
    for (auto& s : released) {
      if (auto v = s->viewIfLoaded(); v && v->superview() == root) v->removeFromSuperview();
      // The list is checked again so that a screen put back in the meantime is not released.
      if (std::find(self->screens_.begin(), self->screens_.end(), s) == self->screens_.end()) releaseChild(*s);
    }
    if (shown) {
      if (from) endAppearance(*from);
      if (to) endAppearance(*to);
    }
    if (auto d = self->delegate_.lock(); d && to) d->navigationDidShow(*self, *to, animated);
  });
}

// The animated flag is ignored and the bar changes at once. Before the view is loaded only the
// flag is stored, and loadView applies it.
void NavigationStack::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (auto root = viewIfLoaded()) {
    layoutChildren();
    root->setNeedsLayout();
  }
}

bool NavigationStack::swipeBack() {
  // A swipe during a running change is turned down, whereas pop would finish that change first.
  // The delegate is asked last, once a pop is otherwise possible, and having no delegate counts as
  // consent.
  if (!swipeBackEnabled_ || screens_.size() < 2 || transition_.isRunning()) return false;
  if (auto d = delegate_.lock(); d && !d->navigationShouldBeginSwipeBack(*this)) return false;
  pop(true);
  return true;
}

}  // namespace kit
