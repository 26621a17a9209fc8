/*
 * Gives a screen its hand-drawn top bar, title, back button and optional right-hand menu, and
 * reports its title to analytics. viewDidLoad reads the module name, title and menu settings once
 * while building, so they must be set before the view loads. The stack's own navigation bar is
 * hidden in every case, and a back tap ends in backToParent, which pops the stack. The heights and
 * offsets depend on whether the system is at least iOS 7.
 */
#include "tarnwel/screen/TWLBaseViewController.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"

namespace tarnwel {

namespace {

constexpr const char* kBackImage = "default_nav_back";

// The back image for the pressed state: the artwork tinted light grey, or the same
// name when the artwork cannot be read.
kit::ImageRef pressedBackImage() {
  if (auto picture = bundleImage(kBackImage))
    return toImageRef(imageWithColor(*picture, kit::Color::white(2.0 / 3)), kBackImage);
  return kBackImage;
}

// The picture menu and the text menu both use this, so either one ends in rightMenuClicked. The
// weak reference keeps the gesture from holding its own screen alive.
std::shared_ptr<kit::TapGesture> menuTap(const std::weak_ptr<TWLBaseViewController>& screen) {
  auto tap = kit::TapGesture::make([screen](kit::TapGesture&) {
    if (auto s = screen.lock()) s->rightMenuClicked();
  });
  return tap;
}

}  // namespace

// From iOS 7 on a screen's view reaches up under the 20-point status bar, so bar items start below
// it; with their height of 44 they end at 64, the bar's bottom edge.
double TWLBaseViewController::barItemY() { return TWLCommon::OSVersionIsAtLeastIOS7() ? 20 : 0; }

double TWLBaseViewController::screenWidth() { return kit::UiContext::current().profile().size.width; }

void TWLBaseViewController::viewDidLoad() {
  TWLInterfaceViewController::viewDidLoad();
  if (auto stack = navigationStack()) stack->setNavigationBarHidden(true);
  // Such a screen gets no background colour, back button or menu from here, and the members for
  // them stay unset. The stack's bar has already been hidden by then.
  if (hasNoneNavigationBar_) return;

  const bool ios7 = TWLCommon::OSVersionIsAtLeastIOS7();
  const double w = screenWidth();
  const double y = barItemY();
  auto root = view();
  if (ios7) {
    // The layout here already leaves room for the bar, so the automatic inset would move scroll
    // content down a second time.
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto stack = navigationStack()) stack->setAutomaticallyAdjustsScrollViewInsets(false);
  }

  backButton_ = kit::Button::make({5, y, 44, 44});
  // A login screen has no bar, title or separator, so topBarView_ stays unset; the back button and
  // the right menu are still built. Module names are compared exactly, upper and lower case
  // included.
  if (moduleName_ == "login") {
    root->setBackgroundColor(kit::Color::white());
  } else {
    const bool grey = moduleName_ == "Registration" || moduleName_ == "Main";
    root->setBackgroundColor(grey ? kit::Color::rgb(240, 240, 240) : kit::Color::white());

    topBarView_ = kit::View::make(ios7 ? kit::Rect{0, 0, w, 64} : kit::Rect{0, 0, w, 44});
    // The bar's own colour under its picture: the white title stays legible without it.
    topBarView_->setBackgroundColor(kit::Color::rgb(36, 50, 70));
    topBarView_->setBackgroundPattern("topBarViewBG");
    root->addSubview(topBarView_);

    // The 50 points on each side keep the title clear of the back button, which ends at 49, and of
    // a menu picture, which starts at w - 49.
    auto title = kit::Label::make({50, y, w - 100, 44}, titleText_);
    title->setFont(kit::Font::named("ArialMT", 18));
    title->setBackgroundColor(kit::Color::clear());
    title->setTextColor(kit::Color::white());
    title->setTextAlignment(kit::TextAlignment::Center);
    topBarView_->addSubview(title);

    // Either way the line ends on the bar's bottom edge: 63.5 + 0.5 = 64, or 43 + 1 = 44.
    separationTopBarLineView_ = kit::View::make(ios7 ? kit::Rect{0, 63.5, w, 0.5} : kit::Rect{0, 43, w, 1});
    separationTopBarLineView_->setBackgroundColor(kit::Color::rgb(191, 195, 204));
    topBarView_->addSubview(separationTopBarLineView_);
  }
  backButton_->setImage(kBackImage, kit::ControlState::Normal);
  backButton_->setImage(pressedBackImage(), kit::ControlState::Highlighted);
  std::weak_ptr<TWLBaseViewController> weak = weakAs<TWLBaseViewController>();
  backButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->backButtonUpInsideAndOutside();
  };
  // Added after the top bar so that it lies above the bar, where it can be seen and tapped.
  root->addSubview(backButton_);

  buildRightMenu();
}

void TWLBaseViewController::buildRightMenu() {
  const double w = screenWidth();
  const double y = barItemY();
  auto weak = weakAs<TWLBaseViewController>();
  // A picture wins over a text when both are set, and with neither no menu is built. The picture
  // view is kept in a member, while the text label is held by the view tree alone.
  if (!rightMenuImageName_.empty()) {
    // The right edge is at w - 5, which mirrors the back button's distance from the left side.
    rightMenuImageView_ = kit::ImageView::make({w - 49, y, 44, 44}, rightMenuImageName_);
    rightMenuImageView_->setUserInteractionEnabled(true);
    rightMenuImageView_->setContentMode(kit::ContentMode::Center);
    rightMenuImageView_->addGestureRecognizer(menuTap(weak));
    view()->addSubview(rightMenuImageView_);
  } else if (!rightMenuText_.empty()) {
    auto label = kit::Label::make({w - 55, y, 45, 44}, rightMenuText_);
    label->setFont(kit::Font::named("ArialMT", 14));
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::rgb(100, 192, 252));
    label->setTextAlignment(kit::TextAlignment::Right);
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(menuTap(weak));
    view()->addSubview(label);
  }
}

void TWLBaseViewController::viewWillAppear(bool animated) {
  TWLInterfaceViewController::viewWillAppear(animated);
  // The application always has the device services; a test may run a screen without them.
  if (kit::DeviceServices::exists()) kit::DeviceServices::current().analytics().beginPage(titleText_);
}

void TWLBaseViewController::viewDidAppear(bool animated) {
  TWLInterfaceViewController::viewDidAppear(animated);
  if (kit::DeviceServices::exists()) kit::DeviceServices::current().analytics().endPage(titleText_);
}

void TWLBaseViewController::backButtonUpInsideAndOutside() { backToParent(); }

void TWLBaseViewController::backToParent() {
  // On a screen that is in no navigation stack, this does nothing.
  if (auto stack = navigationStack()) stack->pop(true);
}

}  // namespace tarnwel
