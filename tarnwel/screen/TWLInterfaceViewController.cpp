#include "tarnwel/screen/TWLInterfaceViewController.h"

#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/WaitView.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>

namespace tarnwel {

void TWLInterfaceViewController::showWaitView() { showWaitView("请稍候..."); }

void TWLInterfaceViewController::showWaitView(const std::string& title) {
  isShowWaitView_ = true;
  if (!tkloading_) tkloading_ = kit::WaitView::make(title);
  tkloading_->setPassesTouches(waitViewPassesTouches_);
  // Shown again on every call, which brings it to the front.
  tkloading_->showIn(*view());
}

void TWLInterfaceViewController::hideWaitView() {
  if (!isShowWaitView_) return;
  if (tkloading_) tkloading_->hide();
  tkloading_.reset();
  isShowWaitView_ = false;
}

void TWLInterfaceViewController::viewWillAppear(bool /*animated*/) {
  if (!ServiceContext::exists()) return;
  const LoginState& login = ServiceContext::current().login();
  // Nobody signed in means nobody's figures: a user's sign-in ending (a sign-out, or a
  // login attempt that failed) is a change of user as much as another one signing in.
  const ShownUser now{login.userGeneration, login.hasLogin && login.userInfo.has_value()};
  const bool another =
      shownUser_ && (shownUser_->generation != now.generation || (shownUser_->signedIn && !now.signedIn));
  shownUser_ = now;
  if (another) userChanged();
}

void TWLInterfaceViewController::tellUnheard(const std::function<void()>& tell) {
  if (kit::UiContext::exists())
    kit::UiContext::current().withNoticesHeld(tell);
  else
    tell();
}

void TWLInterfaceViewController::viewWillDisappear(bool /*animated*/) {
  // A login screen an expiry brought up, taken off its stack (no longer among its
  // screens), has been left. That is known now, before the screen it uncovers appears
  // and asks anew (its request may be answered before the way back has ended): no screen
  // the person goes back through brings the login up again. What became of the kept
  // requests is told once the way back has ended (viewDidDisappear).
  auto stack = navigationStack();
  if (!stack || !dynamic_cast<TWLLoginScreenRole*>(this)) return;
  const auto& screens = stack->screens();
  if (std::find(screens.begin(), screens.end(), shared_from_this()) != screens.end()) return;
  SessionExpiry& expiry = ServiceContext::current().sessionExpiry();
  if (!expiry.isExpiryLogin(interface())) return;
  expiry.loginLeaving();
  screensLeftOver();
}

void TWLInterfaceViewController::viewDidDisappear(bool /*animated*/) {
  hideWaitView();
  // A login screen gone from its stack has been left: when an expiry brought it up, the
  // kept requests are told they were not sent (on a later turn, once the screen it
  // uncovered has appeared: one that asked for the same again then hears only that).
  auto* login = dynamic_cast<TWLLoginScreenRole*>(this);
  if (login && !navigationStack() && interface().loginScreenGone()) screensLeftOver();
}

void TWLInterfaceViewController::screensLeftOver() {
  auto* login = dynamic_cast<TWLLoginScreenRole*>(this);
  auto opener = login ? login->delegate() : nullptr;
  auto stack = opener ? opener->navigationStack() : nullptr;
  if (!stack) return;
  SessionExpiry& expiry = ServiceContext::current().sessionExpiry();
  for (const auto& screen : stack->screens())
    if (auto* replies = dynamic_cast<TWLReplyHandling*>(screen.get())) expiry.loginLeftOver(*replies);
}

namespace {

template <class T>
std::shared_ptr<T> topScreenAs(const kit::Screen& screen) {
  auto stack = screen.navigationStack();
  return stack ? std::dynamic_pointer_cast<T>(stack->topScreen()) : nullptr;
}

}  // namespace

TWLBaseInterface* TWLInterfaceViewController::topLoginInterface() {
  auto top = topScreenAs<TWLInterfaceViewController>(*this);
  return top && dynamic_cast<TWLLoginScreenRole*>(top.get()) ? &top->interface() : nullptr;
}

std::shared_ptr<TWLInterfaceViewController> pushLoginScreenOn(
    const std::shared_ptr<kit::NavigationStack>& stack, std::optional<int> pageId,
    const std::shared_ptr<TWLInterfaceViewController>& opener) {
  if (!stack) return nullptr;
  auto login =
      std::dynamic_pointer_cast<TWLInterfaceViewController>(TWLScreenRegistry::current().make(kTWLScreenLogin));
  auto* role = dynamic_cast<TWLLoginScreenRole*>(login.get());
  if (!role) return nullptr;
  if (pageId) role->setLoginPageId(*pageId);
  if (opener) role->setDelegate(opener);
  stack->push(login, false);
  return login;
}

void signOutAndOpenLogin(const std::shared_ptr<kit::NavigationStack>& stack, int pageId) {
  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  if (!pushLoginScreenOn(stack, pageId, nullptr))
    ServiceContext::current().log("no login screen to open after the sign-out");
}

std::shared_ptr<TWLInterfaceViewController> TWLInterfaceViewController::openLoginScreen(std::optional<int> pageId) {
  return pushLoginScreenOn(navigationStack(), pageId,
                           std::static_pointer_cast<TWLInterfaceViewController>(shared_from_this()));
}

TWLBaseInterface* TWLInterfaceViewController::pushLoginScreen() {
  auto login = openLoginScreen();
  return login ? &login->interface() : nullptr;
}

void TWLInterfaceViewController::popTopScreen() {
  auto stack = navigationStack();
  if (!stack) return;
  // The popped screen may be the one whose reply handler is running: it is released
  // on the main queue's next turn, not in the middle of its own call.
  auto popped = stack->pop(false);
  if (popped) kit::dispatchToMain([popped] {});
}

void TWLInterfaceViewController::closeEarlierUserScreens() {
  std::shared_ptr<kit::NavigationStack> stack;
  if (TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks()) stack = tabs->mainNavigationController();
  if (!stack) {
    // Without the shell's stack: the one this screen stands in, or the one presenting it.
    stack = navigationStack();
    while (stack)
      if (auto presenting = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentingScreen()))
        stack = presenting;
      else
        break;
  }
  if (!stack) return;
  std::vector<std::shared_ptr<kit::Screen>> gone;
  if (auto presented = stack->presentedScreen()) {
    gone.push_back(presented);
    stack->dismiss(false);
  }
  for (auto& screen : stack->popToRoot(false)) gone.push_back(std::move(screen));
  // The tabs' kept stacks hold the earlier user's screens too.
  if (TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks()) tabs->resetBottomMenuNavigationControllers();
  // Off the stack they are no longer seen. They live on until a later turn of the main
  // queue, so that the earlier user's held requests are first told to them as not sent
  // (that telling was queued before this: a held payment clears as not made); then they
  // end, this login screen, whose reply handler is running, among them.
  if (!gone.empty()) kit::dispatchToMain([gone = std::move(gone)] {});
}

TWLBaseInterface* TWLInterfaceViewController::delegateInterface() {
  auto* role = dynamic_cast<TWLLoginScreenRole*>(this);
  if (!role) return nullptr;
  auto opener = role->delegate();
  // The opener lives on in the navigation stack below the login screen, so its
  // interface outlives this call.
  return opener ? &opener->interface() : nullptr;
}

}  // namespace tarnwel
