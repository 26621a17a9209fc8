/*
 * Gives a screen its lazily loaded view, its appearance callbacks and modal presentation.
 * Appearance runs in two halves, beginAppearance before a transition and endAppearance after it,
 * each passing from a screen down to its visible children. Presentation links are kept on the
 * topmost parent, so a child screen presents and dismisses through that host. present() takes the
 * host's view out of the window once the new screen covers it, and dismiss() puts it back before
 * the transition starts. Both finish a modal transition still under way before they check the
 * links.
 */
#include "kit/ui/Screen.h"

#include "kit/core/UserAction.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
const Duration kModalDuration = seconds(0.4);
}

Screen::~Screen() = default;

// Tries the key window first, then the context's screen profile, then a default profile when there
// is no context.
Rect Screen::defaultFrame() {
  if (UiContext::exists()) {
    auto& ui = UiContext::current();
    if (auto w = ui.keyWindow()) return w->screenFrame();
    return ui.profile().bounds();
  }
  return ScreenProfile{}.bounds();
}

std::shared_ptr<View> Screen::view() {
  if (!view_) {
    // Loading runs overridable code that may let go of the last other reference to this screen.
    auto keep = shared_from_this();
    UserAction::Aside aside;
    loadView();
    // Covers an override of loadView that sets no view, so viewDidLoad and the caller get one in
    // any case.
    if (!view_) setView(View::make(defaultFrame()));
    viewDidLoad();
  }
  return view_;
}

void Screen::loadView() { setView(View::make(defaultFrame())); }

void Screen::setView(std::shared_ptr<View> view) {
  // The outgoing view must stop pointing at this screen before it is replaced.
  if (view_) view_->screen_.reset();
  view_ = std::move(view);
  if (view_) view_->screen_ = weak_from_this();
}

void Screen::setTitle(std::string title) {
  title_ = std::move(title);
  barChanged();
}

NavigationItem& Screen::navigationItem() {
  // The caller gets a reference it can change unseen, so each call asks for a new layout of the
  // bar, even one that only reads.
  barChanged();
  return item_;
}

void Screen::barChanged() {
  // Uses viewIfLoaded so that a title set early does not force the stack's view to load.
  if (auto nav = navigationStack())
    if (auto v = nav->viewIfLoaded()) v->setNeedsLayout();
}

std::shared_ptr<NavigationStack> Screen::navigationStack() const {
  // The search starts at the parent, so a navigation stack does not find itself, and the nearest
  // one wins.
  for (auto p = parent(); p; p = p->parent())
    if (auto nav = std::dynamic_pointer_cast<NavigationStack>(p)) return nav;
  return nullptr;
}

std::shared_ptr<Screen> Screen::presentationHost() {
  auto s = shared_from_this();
  while (auto p = s->parent()) s = p;
  return s;
}

std::shared_ptr<const Screen> Screen::presentationHost() const {
  auto s = shared_from_this();
  while (auto p = s->parent()) s = p;
  return s;
}

std::shared_ptr<Screen> Screen::presentedScreen() const { return presentationHost()->presented_; }

std::shared_ptr<Screen> Screen::presentingScreen() const { return presentationHost()->presenting_.lock(); }

// ---- Appearance

void Screen::beginAppearance(Screen& s, bool appearing, bool animated) {
  auto keep = s.shared_from_this();
  UserAction::Aside aside;
  if (appearing) {
    // A repeated call stops here and does not reach the children either, so viewWillAppear is not
    // sent twice for one appearance.
    if (s.appearance_ == Appearance::Appearing || s.appearance_ == Appearance::Shown) return;
    s.appearance_ = Appearance::Appearing;
    s.appearanceAnimated_ = animated;
    // Loads the view first, so viewDidLoad comes before viewWillAppear.
    s.view();
    s.viewWillAppear(animated);
  } else {
    if (s.appearance_ == Appearance::Disappearing || s.appearance_ == Appearance::Hidden) return;
    s.appearance_ = Appearance::Disappearing;
    s.appearanceAnimated_ = animated;
    s.viewWillDisappear(animated);
  }
  for (auto& child : s.visibleChildren())
    if (child) beginAppearance(*child, appearing, animated);
}

void Screen::endAppearance(Screen& s) {
  auto keep = s.shared_from_this();
  UserAction::Aside aside;
  // The state reached by now decides which callback is due. A screen that began to disappear while
  // still appearing gets viewDidDisappear and no viewDidAppear.
  if (s.appearance_ == Appearance::Appearing) {
    s.appearance_ = Appearance::Shown;
    s.viewDidAppear(s.appearanceAnimated_);
  } else if (s.appearance_ == Appearance::Disappearing) {
    s.appearance_ = Appearance::Hidden;
    s.viewDidDisappear(s.appearanceAnimated_);
  } else {
    return;
  }
  for (auto& child : s.visibleChildren())
    if (child) endAppearance(*child);
}

// ---- Presentation

bool Screen::present(std::shared_ptr<Screen> screen, bool animated, std::function<void()> completion) {
  auto host = presentationHost();
  // A dismissal or presentation still under way ends first.
  host->modal_.finishNow();
  // A screen can be presented only if it has no parent and no presentation links, and a host
  // carries one presented screen at a time.
  if (!screen || screen == host || screen->parent() || screen->presenting_.lock() || screen->presented_ ||
      host->presented_)
    return false;
  auto hostView = host->view_;
  auto window = hostView ? hostView->window() : nullptr;
  // The host's view must sit directly in the window, since the new view is inserted beside it
  // there.
  if (!window || hostView->superview() != window) return false;

  // The links are set before view() is called, so the new screen's viewDidLoad can already find
  // its presenter.
  host->presented_ = screen;
  screen->presenting_ = host;
  auto view = screen->view();
  view->setFrame(window->screenFrame());
  window->insertSubviewAbove(view, *hostView);
  beginAppearance(*host, false, animated);
  beginAppearance(*screen, true, animated);
  std::weak_ptr<Screen> weakHost = host;
  host->modal_.start(animated, kModalDuration, [weakHost, screen, completion = std::move(completion)] {
    auto h = weakHost.lock();
    if (h) {
      // The covered host leaves the window only when the transition ends, and only if this screen
      // is still the one it presents.
      if (h->view_ && h->presented_ == screen) h->view_->removeFromSuperview();
      endAppearance(*h);
    }
    endAppearance(*screen);
    if (completion) completion();
  });
  return true;
}

void Screen::dismiss(bool animated, std::function<void()> completion) {
  auto host = presentationHost();
  // A host that presents something dismisses that; otherwise it is itself the one dismissed, by
  // way of its presenter.
  std::shared_ptr<Screen> presenter = host->presented_ ? host : host->presenting_.lock();
  if (!presenter || !presenter->presented_) return;
  presenter->modal_.finishNow();
  // Finishing the earlier transition may have completed a dismissal, which leaves nothing to do.
  if (!presenter->presented_) return;
  std::vector<std::shared_ptr<Screen>> chain;
  // Everything stacked above the presenter goes at once. If A presents B and B presents C,
  // dismissing from A gives the chain B, C.
  for (auto s = presenter->presented_; s; s = s->presented_) {
    s->modal_.finishNow();
    chain.push_back(s);
  }
  auto top = chain.back();
  auto window = top->view_ ? top->view_->window() : nullptr;
  auto presenterView = presenter->view();
  // present() took the presenter's view out, so it goes back in beneath what is leaving. With A, B
  // and C, B's view is out of the window too, so A's goes in at index 0.
  if (window && presenterView->superview() != window) {
    presenterView->setFrame(window->screenFrame());
    if (chain.front()->view_ && chain.front()->view_->superview() == window)
      window->insertSubviewBelow(presenterView, *chain.front()->view_);
    else
      window->insertSubview(presenterView, 0);
  }
  // Only the top screen gets disappearance calls, as those between were hidden when they were
  // covered.
  beginAppearance(*top, false, animated);
  beginAppearance(*presenter, true, animated);
  std::weak_ptr<Screen> weakPresenter = presenter;
  // The chain holds its screens strongly, so they outlive the clearing of the links that owned
  // them.
  presenter->modal_.start(animated, kModalDuration, [weakPresenter, chain, completion = std::move(completion)] {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if ((*it)->view_) (*it)->view_->removeFromSuperview();
    endAppearance(*chain.back());
    auto p = weakPresenter.lock();
    // The links are cleared before the presenter's endAppearance, so its viewDidAppear no longer
    // sees a presented screen.
    if (p && p->presented_ == chain.front()) p->presented_.reset();
    for (auto& s : chain) {
      s->presenting_.reset();
      s->presented_.reset();
    }
    if (p) endAppearance(*p);
    if (completion) completion();
  });
}

// ---- Touches that no view took

void Screen::touchBegan(const Touch& t) {
  // Passes the touch to the view that contains this screen's view; with no view or no superview it
  // is dropped. The other three touch methods do the same.
  if (view_)
    if (auto p = view_->superview()) p->touchBegan(t);
}

void Screen::touchMoved(const Touch& t) {
  if (view_)
    if (auto p = view_->superview()) p->touchMoved(t);
}

void Screen::touchEnded(const Touch& t) {
  if (view_)
    if (auto p = view_->superview()) p->touchEnded(t);
}

void Screen::touchCancelled(const Touch& t) {
  if (view_)
    if (auto p = view_->superview()) p->touchCancelled(t);
}

}  // namespace kit
