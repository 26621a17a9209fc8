#pragma once
// The base of nearly every screen: the platform's navigation bar stays hidden and each
// screen draws its own top bar with a centred title, a back button at the left and an
// optional right-hand menu (an icon or a short text). The screen's moduleName picks its
// background and leaves the bar out for the login screen. Page views are reported to
// usage analytics under the screen's title.
#include "tarnwel/screen/TWLInterfaceViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class View;
}  // namespace kit

namespace tarnwel {

class TWLBaseViewController : public TWLInterfaceViewController {
public:
  TWLBaseViewController() = default;

  // Set before the view loads; later changes do not rebuild the bar.
  const std::string& moduleName() const { return moduleName_; }
  void setModuleName(std::string name) { moduleName_ = std::move(name); }
  // The title shown in the bar and the page-view name.
  const std::string& titleText() const { return titleText_; }
  void setTitleText(std::string text) { titleText_ = std::move(text); }
  const std::string& rightMenuImageName() const { return rightMenuImageName_; }
  void setRightMenuImageName(std::string name) { rightMenuImageName_ = std::move(name); }
  // Used when no image name is set.
  const std::string& rightMenuText() const { return rightMenuText_; }
  void setRightMenuText(std::string text) { rightMenuText_ = std::move(text); }
  // No top bar, back button or right-hand menu at all.
  bool hasNoneNavigationBar() const { return hasNoneNavigationBar_; }
  void setHasNoneNavigationBar(bool none) { hasNoneNavigationBar_ = none; }
  // Set by the movie-ticket and farm-shop order screens; the base does not read it.
  const std::string& movieTicketsType() const { return movieTicketsType_; }
  void setMovieTicketsType(std::string type) { movieTicketsType_ = std::move(type); }

  const std::shared_ptr<kit::View>& topBarView() const { return topBarView_; }
  const std::shared_ptr<kit::View>& separationTopBarLineView() const { return separationTopBarLineView_; }
  const std::shared_ptr<kit::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<kit::ImageView>& rightMenuImageView() const { return rightMenuImageView_; }

  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::LightContent; }

  // The back button's action.
  void backButtonUpInsideAndOutside();
  // Pops this screen, animated; screens that return elsewhere override it.
  virtual void backToParent();
  // The right-hand menu's action; screens that show one override it.
  virtual void rightMenuClicked() {}

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The y of the back button, title and right-hand menu: below the status bar from
  // system version 7 on.
  static double barItemY();
  // The main screen's width.
  static double screenWidth();

private:
  void buildRightMenu();

  std::shared_ptr<kit::View> topBarView_;
  std::shared_ptr<kit::View> separationTopBarLineView_;
  std::string moduleName_;
  std::string titleText_;
  std::string rightMenuImageName_;
  std::shared_ptr<kit::ImageView> rightMenuImageView_;
  std::string rightMenuText_;
  bool hasNoneNavigationBar_ = false;
  std::shared_ptr<kit::Button> backButton_;
  std::string movieTicketsType_;
};

}  // namespace tarnwel
