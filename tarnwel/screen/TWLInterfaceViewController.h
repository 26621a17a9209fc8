#pragma once
// The base of every screen that talks to the payment service: it owns the screen's
// request catalogue (`interface`), shows and hides the screen's wait view, keeps the
// last reply's code, description and outcome, and performs the navigation steps of the
// session-expiry cycle on the screen's navigation stack (bring up the login screen over
// a screen whose session expired; close the login screen once the re-login succeeded).
#include "kit/ui/Gesture.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "tarnwel/service/TWLReplyHandling.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class NavigationStack;
class WaitView;
}  // namespace kit

namespace tarnwel {

class TWLInterfaceViewController;

// Page ids a login screen is opened with that are nobody's page tags: after a logout
// (no delegate), for closing only, after a registration and after a password change.
inline constexpr int kTWLLoginPageLogout = 1018;
inline constexpr int kTWLLoginPageReturnOnly = 1019;
inline constexpr int kTWLLoginPageRegistered = 1025;
inline constexpr int kTWLLoginPagePasswordChanged = 1026;

// What the request front needs of the login screen: who opened it. The login screen
// hands the opener its page id back after a successful login and, after a session
// expiry, sends the refused requests again through the opener's interface.
class TWLLoginScreenRole {
public:
  virtual ~TWLLoginScreenRole() = default;
  virtual void setDelegate(std::weak_ptr<TWLInterfaceViewController> delegate) = 0;
  virtual std::shared_ptr<TWLInterfaceViewController> delegate() const = 0;
  // The page id handed back to the opener after a successful login.
  virtual void setLoginPageId(int pageId) = 0;
};

// Pushes a new login screen of the screen registry onto the stack, without animation,
// with the page id it hands back after the login (when given) and the opener as its
// delegate (when given); nullptr (nothing pushed) without a stack or a registered login
// screen.
std::shared_ptr<TWLInterfaceViewController> pushLoginScreenOn(
    const std::shared_ptr<kit::NavigationStack>& stack, std::optional<int> pageId,
    const std::shared_ptr<TWLInterfaceViewController>& opener);

// Signs the user out (no user information, not signed in) and pushes a new login
// screen, without animation, with the page id and no delegate. Without a stack or a
// registered login screen only the sign-out happens (logged).
void signOutAndOpenLogin(const std::shared_ptr<kit::NavigationStack>& stack, int pageId);

// A screen that dispatches page tags: tapped tiles, rows and menus, and the page id the
// login screen hands back after a login the screen asked for.
class TWLPageNavigation {
public:
  virtual ~TWLPageNavigation() = default;
  virtual void navigateToPage(int page) = 0;
};

// A new one-tap recogniser that hands the tag of the view it is attached to to the
// screen's method; nothing once the screen has gone.
template <class S>
std::shared_ptr<kit::TapGesture> tagTapGesture(std::weak_ptr<S> screen, void (S::*method)(int)) {
  return kit::TapGesture::make([screen, method](kit::TapGesture& tap) {
    auto owner = screen.lock();
    auto view = tap.view();
    if (owner && view) ((*owner).*method)(view->tag());
  });
}

class TWLInterfaceViewController : public kit::Screen, public TWLReplyHandling {
public:
  TWLInterfaceViewController() = default;

  // Shows the wait view with "请稍候...".
  void showWaitView();
  // Shows the wait view centred on the screen's view and brings it to the front; a
  // second call while it is shown keeps the first title.
  void showWaitView(const std::string& title);
  // A screen whose controls stay usable while its request runs lets touches pass
  // through its wait view.
  void setWaitViewPassesTouches(bool passes) { waitViewPassesTouches_ = passes; }
  void hideWaitView() override;
  bool isShowWaitView() const { return isShowWaitView_; }
  const std::shared_ptr<kit::WaitView>& tkloading() const { return tkloading_; }

protected:
  // Before the screen's own appearance work: a screen that last appeared for another
  // user is told (userChanged).
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The screen comes on top for another user than the one it last appeared for (one
  // signed in after the earlier one signed out, or on the login an expired session
  // brought up), or for nobody signed in after a user (a sign-out, a failed login): it
  // forgets what it showed of the earlier user and asks again for the new one, as when
  // it was made. Runs first in viewWillAppear, so the screen's own appearance work
  // follows for the new user.
  virtual void userChanged() {}

  // Runs what the request front still tells this screen once it has closed, holding
  // the window's notices: nobody hears what it says.
  void tellUnheard(const std::function<void()>& tell) override;

  // Pushes a new login screen, without animation, with this screen as its delegate and,
  // when given, the page id it hands back after the login; nothing when no login screen
  // could be pushed.
  std::shared_ptr<TWLInterfaceViewController> openLoginScreen(std::optional<int> pageId = std::nullopt);

  TWLBaseInterface* topLoginInterface() override;
  TWLBaseInterface* pushLoginScreen() override;
  void popTopScreen() override;
  // The application's one stack (the bottom menu's, else the one this screen stands in,
  // or the one that presents it) drops whatever is presented over it and goes back to its
  // root, the home screen, which asks anew for the new user; each tab's kept stack is
  // reset to that root. The screens that go end on a later turn of the main queue, once
  // each has heard (unheard) that its held requests were not sent.
  void closeEarlierUserScreens() override;
  TWLBaseInterface* delegateInterface() override;

private:
  // For the login screen an expiry brought up, left: the screens of its opener's stack
  // bring it up no more (SessionExpiry::loginLeftOver).
  void screensLeftOver();

  std::shared_ptr<kit::WaitView> tkloading_;
  // Whom the screen last appeared for: the user generation (LoginState) and whether
  // anybody was signed in; none before its first appearance.
  struct ShownUser {
    uint64_t generation = 0;
    bool signedIn = false;
  };
  std::optional<ShownUser> shownUser_;
  bool isShowWaitView_ = false;
  bool waitViewPassesTouches_ = false;
};

}  // namespace tarnwel
