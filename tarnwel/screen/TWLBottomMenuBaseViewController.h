#pragma once
// The base of the screens that carry the bottom menu: a bar of tab icons along the
// bottom edge. The bar owns no screens: the application has one navigation stack and
// the delegate keeps one screen array per tab; a tap on a tab saves the current stack
// into the array of the current tab and installs the array of the tapped one. Every
// tab asks for a signed-in user first: signed out, the tap opens the login screen, and
// once the user has signed in he stays on the screen he was on; a tap on the tab then
// switches to it.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace kit {
class TapGesture;
class View;
}  // namespace kit

namespace tarnwel {

class TWLTabStacks;

// The page id a login opened by a bottom-menu icon hands back: one id per tab, apart
// from every page tag of the home screen's dispatcher (tab 0 is not page tag 0).
inline constexpr int kTWLLoginPageTab = 2000;
inline constexpr int loginPageForTab(int tab) { return kTWLLoginPageTab + tab; }

class TWLBottomMenuBaseViewController : public TWLBaseViewController, public TWLPageNavigation {
public:
  TWLBottomMenuBaseViewController() = default;

  // The tab this screen belongs to; its icon shows selected.
  int selectedBottomMenuIndex() const { return selectedBottomMenuIndex_; }
  void setSelectedBottomMenuIndex(int index) { selectedBottomMenuIndex_ = index; }
  const std::shared_ptr<kit::View>& bottomMenuView() const { return bottomMenuView_; }

  // A new one-tap recogniser that switches to the tab of the icon it is attached to.
  std::shared_ptr<kit::TapGesture> getTapGesture();
  // A new one-tap recogniser that hands the tapped view's tag to navigateToPage.
  std::shared_ptr<kit::TapGesture> pageTapGesture();
  // The tab switch for the icon tagged tag.
  void navigateToSelect(int tag);
  // Opens the login screen for the tab; after the login the user stays where he was.
  void login(int tab);

  // Page ids handed back by the login screen: a tab's login page changes nothing;
  // every other page goes to the screen's own dispatcher.
  void navigateToPage(int page) final;

protected:
  void viewDidLoad() override;
  // A tab's root screen (installed by its tab on the home screen) shows no back button;
  // the same screen pushed over another (the older home's settings icon or wealth tile)
  // shows it, so the person gets back.
  void showBackButtonWhenPushed();
  // The screen's own page tags (tapped tiles, rows, menus, and logins it opened).
  virtual void navigateToPageTag(int /*tag*/) {}

private:
  bool installedAsTabRoot_ = false;
  void install(TWLTabStacks& tabs, int tab);

  int selectedBottomMenuIndex_ = 0;
  std::shared_ptr<kit::View> bottomMenuView_;
};

}  // namespace tarnwel
