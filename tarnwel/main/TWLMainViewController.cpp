// The older home screen: its picture panel, the service grid and the user panel, the
// panel switch, tile removal, the avatar, logout and the first-run overlay.
#include "tarnwel/main/TWLMainViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/Canvas.h"
#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {

namespace {

// The page tag of the partner stock tile.
constexpr int kPartnerStockTag = 1052;
// At most two rows of three tiles.
constexpr size_t kMaxTiles = 6;

kit::Size screenSize() { return kit::UiContext::current().profile().size; }
bool smallScreen() { return TWLCommon::screenIsIphone4(); }
bool iOS7() { return TWLCommon::OSVersionIsAtLeastIOS7(); }
// The left margin of three 87-point tiles 102 points apart.
double gridLeft() { return std::floor((screenSize().width - 291) / 2); }

std::shared_ptr<kit::Label> whiteLabel(kit::Rect frame, std::string text, double size,
                                       kit::TextAlignment alignment = kit::TextAlignment::Center) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setTextColor(kit::Color::white());
  label->setTextAlignment(alignment);
  label->setFont(kit::Font::named("ArialMT", size));
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// A tile's title, centred in ArialMT 16.
std::shared_ptr<kit::Label> tileTitle(kit::Rect frame, std::string text, kit::Color colour) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setTextColor(colour);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clear());
  label->setFont(kit::Font::named("ArialMT", 16));
  return label;
}

// The picture is centred rather than stretched, so a frame larger than the picture only widens the
// area that takes the tap.
std::shared_ptr<kit::ImageView> centredIcon(kit::Rect frame, std::string image) {
  auto icon = kit::ImageView::make(frame, std::move(image));
  icon->setContentMode(kit::ContentMode::Center);
  return icon;
}

// A tile may carry the remove mark: not the first three (collection, shop, services)
// nor "更 多". The farm shop takes the mark, but the menu keeps it selected: its tap
// only rebuilds the grid.
bool removable(int tag) { return !(tag >= 1000 && tag <= 1002) && tag != kTWLMenuTagMore; }

}  // namespace

// ---- The dashed outline.

TWLDashedOutlineView::TWLDashedOutlineView(kit::Rect frame, kit::Color strokeColor, std::vector<double> dashPattern)
    : kit::View(frame), strokeColor_(strokeColor), dashPattern_(std::move(dashPattern)) {
  setBackgroundColor(kit::Color::clear());
  // The outline covers the whole tile, so it must let touches through to the button under it.
  setUserInteractionEnabled(false);
}

void TWLDashedOutlineView::drawContent(kit::Canvas& canvas) {
  const kit::Rect b = bounds();
  // Saving and restoring keeps the dash pattern, colour and line width from carrying over into
  // whatever is drawn next.
  canvas.save();
  canvas.setStrokeColor(strokeColor_);
  canvas.setLineWidth(1);
  canvas.setLineDash(dashPattern_);
  // Half a line in from the edge: the content is clipped to the bounds, and the whole
  // line width stays on the tile.
  canvas.strokeRect({0.5, 0.5, b.width() - 1, b.height() - 1});
  canvas.restore();
}

// ---- The screen.

TWLMainViewController::TWLMainViewController() {
  setHasNoneNavigationBar(true);
  setModuleName("Main");
}

TWLMainViewController::~TWLMainViewController() = default;

// The order matters: the grid and the user panel both take their top edge from the picture panel,
// so that one is built first. The grid is attached at once when it is the current panel, while the
// user panel is only built and waits for navigateToUserDetail to attach it.
void TWLMainViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  partnerEntry_.onAlertDismissed = [this] { updateOffer_.showAgainIfForced(); };
  buildPicturePanel();
  showMainMenu();
  showUserDetail();

  // One remove mark serves the whole grid. It moves from tile to tile, and its tag names the tile
  // it would remove.
  menuClearImageView_ = centredIcon({0, 0, 30, 30}, "sell_bag_clear");
  menuClearImageView_->setUserInteractionEnabled(true);
  // The screen holds the view and the view holds its recognisers, so the handlers capture the
  // screen weakly; a strong capture would close a cycle and keep the screen alive.
  auto weak = weakAs<TWLMainViewController>();
  menuClearImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->removeMenu();
  }));
  view()->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->hideClearImageView();
  }));

  // The start-up chain: the activity picture at the first load, the update check and
  // help pages at a later one.
  if (isfirst_) {
    isfirst_ = false;
    GetActivePictures();
  } else {
    requestClientUpdateAndHelpInfo();
  }
  // The answer is ignored: location updates start once the microphone question is settled, whether
  // it was granted or not.
  home::isMicrophoneAvailable([](bool) { home::startUpdatingLocation(); });
}

void TWLMainViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  // Fills labels and images that viewDidLoad creates, so it relies on the view having been loaded.
  initAction();
  firstRunGuide_.showIfDue(view(), "financial_bg");
}

void TWLMainViewController::buildPicturePanel() {
  const double w = screenSize().width;
  auto root = view();
  const double topHeight = smallScreen() ? 230 : 253;
  topbgImageView_ = kit::ImageView::make({0, 0, w, topHeight}, "main_topbg");
  root->addSubview(topbgImageView_);

  const double iconY = iOS7() ? 49 : 31;
  barcodeOrBackToMainImageView_ = centredIcon({0, 0, 56, 56}, "main_barcode_ZZZ");
  barcodeOrBackToMainImageView_->setCenter({28, iconY});
  barcodeOrBackToMainImageView_->setTag(kTWLMainPageCode);
  settingImageView_ = centredIcon({0, 0, 56, 56}, "main_setting");
  settingImageView_->setCenter({w - 28, iconY});
  settingImageView_->setTag(kTWLMainPageSettings);
  glowImageView_ = kit::ImageView::make({w / 2 - 52, smallScreen() ? 23.0 : 36.0, 100, 100}, "main_userlogo_glow2");
  glowImageView_->setTag(kTWLMainPageUserPanel);
  // Each icon gets a recogniser of its own, but all lead to the page dispatcher with the icon's
  // tag. Switching panels therefore only has to change the tags, not the recognisers.
  for (const auto& icon : {barcodeOrBackToMainImageView_, settingImageView_, glowImageView_}) {
    icon->setUserInteractionEnabled(true);
    icon->addGestureRecognizer(getMainMenuTapGesture());
    root->addSubview(icon);
  }

  userImageView_ = kit::ImageView::make({16, 14, 72, 72});
  setUserImageViewDefaultImage();
  // Half of the 72-point side, which makes the square picture a circle; the clipping below also
  // cuts off the outer part of the ring.
  userImageView_->setCornerRadius(36);
  userImageView_->setClipsToBounds(true);
  userImageView_->setBorderWidth(0);
  // A white ring over the picture's edge: a line 8 wide along the picture's bounds inset
  // by one point, centred on that path (so 4 points either side of it), and clipped by
  // the round picture. A view's border lies inside its bounds, so the ring's view is the
  // path's rectangle grown by half the line.
  constexpr double kRingWidth = 8;
  // For the 72-point picture the inset is {1, 1, 70, 70} and the path radius 34, so the ring's
  // view is {-3, -3, 78, 78} with a corner radius of 38. Its border runs from -3 to 5 at the left
  // edge, and the clip at 0 leaves 5 points of white.
  const kit::Rect inset{1, 1, userImageView_->bounds().width() - 2, userImageView_->bounds().height() - 2};
  const double pathRadius = std::min(inset.width(), inset.height()) / 2 - 1;
  auto ring = kit::View::make({inset.x() - kRingWidth / 2, inset.y() - kRingWidth / 2, inset.width() + kRingWidth,
                               inset.height() + kRingWidth});
  ring->setBackgroundColor(kit::Color::clear());
  ring->setCornerRadius(pathRadius + kRingWidth / 2);
  ring->setBorderColor(kit::Color::white());
  ring->setBorderWidth(kRingWidth);
  userImageView_->addSubview(ring);
  glowImageView_->addSubview(userImageView_);
  userAuthenticationVImageView_ = centredIcon({0, 0, 40, 40}, "user_authentication_V");
  userAuthenticationVImageView_->setHidden(true);
  glowImageView_->addSubview(userAuthenticationVImageView_);

  const double ringBottom = glowImageView_->frame().maxY();
  userNameLabel_ = whiteLabel({0, smallScreen() ? ringBottom - 10 : ringBottom, w, 30}, "", 18);
  root->addSubview(userNameLabel_);
  userMobileLabel_ = whiteLabel({0, userNameLabel_->frame().maxY(), w, 20}, "", 14);
  root->addSubview(userMobileLabel_);

  propertyView_ = kit::View::make({0, topHeight - 53, w, 53});
  propertyView_->setBackgroundColor(kit::Color::rgb(255, 0, 0));
  propertyView_->setAlpha(0.1);
  propertyView_->setTag(kTWLMainPageShowAmounts);
  propertyView_->addGestureRecognizer(getMainMenuTapGesture());
  root->addSubview(propertyView_);
  // The divider is added beside the strip, not inside it, so the strip's alpha of 0.1 does not
  // apply to it.
  auto divider = kit::View::make({w / 2 - 0.5, topHeight - 42.5, 1, 32});
  divider->setBackgroundColor(kit::Color::white());
  divider->setUserInteractionEnabled(false);  // taps go to the strip under it
  root->addSubview(divider);

  const kit::Rect strip = propertyView_->frame();
  // The captions, their icons and the two amounts are created here without being attached.
  // hideAmounts runs last because it needs them all to exist when it sets the strip to its resting
  // state.
  propertyImageView_ = kit::ImageView::make({w / 2 - 125, topHeight - 34.5, 18, 18}, "main_property");
  const kit::Rect assets = propertyImageView_->frame();
  userPropertyLabel_ = whiteLabel({assets.maxX() + 4, assets.y(), 80, assets.height()}, "我的资产", 16);
  // The amounts take the halves on either side of the divider. On a 320-point screen the left one
  // runs from 0 to 159.5, the divider to 160.5 and the right one to 320.
  propertyDetailLabel_ = whiteLabel({0, strip.y(), (w - 1) / 2, strip.height()}, "", 13);
  availablepropertyImageView_ = kit::ImageView::make({w / 2 + 20, assets.y(), 18, 18}, "main_available_property");
  const kit::Rect balance = availablepropertyImageView_->frame();
  userAvailablePropertyLabel_ = whiteLabel({balance.maxX() + 4, balance.y(), 120, balance.height()}, "可提现余额", 16,
                                           kit::TextAlignment::Left);
  userAvailablePropertyDetailLabel_ = whiteLabel({(w - 1) / 2 + 1, strip.y(), (w - 1) / 2, strip.height()}, "", 13);
  for (const auto& amount : {propertyDetailLabel_, userAvailablePropertyDetailLabel_}) amount->setNumberOfLines(2);
  hideAmounts();
}

// ---- The service grid.

void TWLMainViewController::showMainMenu() {
  const kit::Size screen = screenSize();
  const bool small = smallScreen();
  // On a tall screen the picture ends at 253, so the grid starts at 282; rows are 118 + 21 = 139
  // points apart and the grid is 278 high. On a small one rows are 98 + 11 = 109 apart and the
  // grid is 218 high.
  const double gap = small ? (iOS7() ? 20 : 10) : 29;
  const double tileHeight = small ? 98 : 118;
  const double rowSpacing = small ? 11 : 21;
  const double top = std::floor(topbgImageView_->frame().maxY() + gap);

  // A local copy: taking the partner tile out below changes what this grid shows, not the stored
  // selection.
  std::vector<TWLHomeMenuItem> items = TWLTool::fetchMenuListSelected();
  if (!TWLTool::hasLogin() || !hasPXHVAuthority_) {
    auto partner = std::find_if(items.begin(), items.end(),
                                [](const TWLHomeMenuItem& item) { return item.tag == kPartnerStockTag; });
    if (partner != items.end()) items.erase(partner);
  }
  // Counted after the partner tile is gone, so a withheld tile does not use up a place: of seven
  // items including it, the other six all show.
  const size_t count = std::min(items.size(), kMaxTiles);

  // A new grid replaces the old one (the remove mark goes with its tile); it shows only
  // while the user panel does not.
  if (mainMenuView_) mainMenuView_->removeFromSuperview();
  mainMenuView_ = kit::View::make({0, top, screen.width, 2 * (tileHeight + rowSpacing)});
  mainMenuView_->setBackgroundColor(kit::Color::clear());
  if (mainPage_) view()->addSubview(mainMenuView_);
  const double x0 = gridLeft();
  for (size_t i = 0; i < count; ++i) addTile(i, items[i], tileHeight, rowSpacing, x0);
}

void TWLMainViewController::addTile(size_t index, const TWLHomeMenuItem& item, double tileHeight, double rowSpacing,
                                    double x0) {
  const bool small = smallScreen();
  // Tiles fill the rows from left to right. On a 320-point screen x0 is 14, so index 4 falls in
  // column 1 of row 1 and its tile starts at x = 116, and at y = 139 with the tall sizes.
  const double column = static_cast<double>(index % 3), row = static_cast<double>(index / 3);
  auto tile = kit::Button::make({x0 + 102 * column, (tileHeight + rowSpacing) * row, 87, tileHeight});
  // The tag is the tile's identity: the press actions, the long press and the remove mark all work
  // from it rather than from the index, which shifts when a tile goes.
  tile->setTag(item.tag);
  tile->setBackgroundColor(kit::Color::hex(parseMenuColor(item.color)));
  tile->addGestureRecognizer(getMainMenuLongPressGesture());
  home::setTilePressActions(*tile, 0.8, weakAs<TWLPageNavigation>());

  auto icon = kit::ImageView::make({23.5, small ? 13.0 : 23.0, 40, 40}, item.homeImage);
  tile->addSubview(icon);
  auto title = tileTitle({0, icon->frame().maxY() + (small ? 14 : 22), 87, 20}, item.title, kit::Color::white());
  tile->addSubview(title);
  if (item.tag == kTWLMenuTagMore) {
    // The outline takes the tile's bounds, not its frame: as a subview it must start at the tile's
    // own origin, wherever the tile lies in the grid.
    tile->addSubview(std::make_shared<TWLDashedOutlineView>(tile->bounds(), kit::Color::rgb(67, 37, 83),
                                                            std::vector<double>{1, 4}));
    title->setTextColor(kit::Color::rgb(188, 190, 196));
  }
  mainMenuView_->addSubview(tile);
}

// ---- The user panel.

void TWLMainViewController::showUserDetail() {
  const kit::Size screen = screenSize();
  const bool small = smallScreen();
  const double tileHeight = small ? (iOS7() ? 88 : 78) : 108;
  const double topGap = small ? (iOS7() ? 10 : 5) : 20;
  const double pictureBottom = topbgImageView_->frame().maxY();

  // The panel is not attached here; navigateToUserDetail does that when the user switches to it.
  userMenuView_ = kit::View::make({0, pictureBottom + 5, screen.width, screen.height - pictureBottom});
  userMenuView_->setBackgroundColor(kit::Color::clear());
  const auto& items = TWLTool::fetchUserMenuList();
  const size_t count = std::min(items.size(), kMaxTiles);
  const double x0 = gridLeft();
  for (size_t i = 0; i < count; ++i) {
    const TWLMenuEntry& item = items[i];
    const double column = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
    // The tile is a label rather than a button, so it is told to accept touches for its recogniser
    // to work. With the tall sizes the first row starts at 20 and the second at 20 + 108 + 5 =
    // 133.
    auto tile = kit::Label::make({x0 + 102 * column, topGap + (tileHeight + 5) * row, 87, tileHeight});
    tile->setBackgroundColor(kit::Color::clear());
    tile->setUserInteractionEnabled(true);
    tile->addGestureRecognizer(getUserMenuTapGesture());
    tile->setTag(item.tag);
    auto icon = kit::ImageView::make({23.5, small ? 3.0 : 13.0, 40, 40}, item.image);
    tile->addSubview(icon);
    auto title = tileTitle({0, icon->frame().maxY() + (small ? 7 : 12), 87, 20}, item.title, kit::Color::black());
    tile->addSubview(title);

    // The badge starts hidden and carries its number label as a subview, so both show and hide
    // together. It reaches 8 points above the icon and 11 past its right edge, so the icon must
    // not clip its contents.
    if (item.tag == 1014 && !messageNumImageView_) {
      messageNumImageView_ = kit::ImageView::make({21, -8, 30, 22.5}, "user_message_num");
      messageNumImageView_->setHidden(true);
      messageNumLabel_ = whiteLabel(messageNumImageView_->bounds(), "", 12);
      messageNumImageView_->addSubview(messageNumLabel_);
      icon->addSubview(messageNumImageView_);
    } else if (item.tag == 1016) {
      userAuthenticationOKImageView_ = centredIcon({20, 0, 20, 20}, "user_authentication_ok");
      icon->addSubview(userAuthenticationOKImageView_);
    }
    userMenuView_->addSubview(tile);
  }

  auto logout = TWLCompletionButton::make();
  const double inset = (iOS7() || !small) ? 15 : 30;
  // Places the lower edge exactly `inset` above the panel's bottom: in a panel 300 high, a button
  // 40 high gets its centre at 265 and ends at 285.
  logout->setCenter({screen.width / 2, userMenuView_->frame().height() - logout->frame().height() / 2 - inset});
  logout->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(43, 50, 58))),
                             kit::ControlState::Normal);
  logout->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(82, 88, 94))),
                             kit::ControlState::Highlighted);
  logout->setTitle("安全退出");
  auto weak = weakAs<TWLMainViewController>();
  logout->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->logOut();
  };
  userMenuView_->addSubview(logout);
}

// ---- Switching panels.

void TWLMainViewController::setMainPage(bool mainPage) {
  mainPage_ = mainPage;
  // Before the view loads there are no panels or icons to switch, so only the flag changes.
  if (!isViewLoaded()) return;
  if (!mainPage) {
    navigateToUserDetail();
    return;
  }
  // Undoes what navigateToUserDetail did to the icons: the back arrow becomes the code icon again,
  // and the avatar opens the user panel instead of the picture chooser.
  barcodeOrBackToMainImageView_->setImage("main_barcode_ZZZ");
  barcodeOrBackToMainImageView_->setTag(kTWLMainPageCode);
  glowImageView_->setTag(kTWLMainPageUserPanel);
  userMenuView_->removeFromSuperview();
  view()->addSubview(mainMenuView_);
  // The grid comes from the left: at a width of 320 its centre starts at -160, so it spans -320 to
  // 0, just outside the screen.
  slideIn(mainMenuView_, -mainMenuView_->frame().width() / 2);
}

void TWLMainViewController::navigateToUserDetail() {
  mainMenuView_->removeFromSuperview();
  view()->addSubview(userMenuView_);
  // The user panel comes from the right: at a width of 320 its centre starts at 480, so it spans
  // 320 to 640.
  slideIn(userMenuView_, 1.5 * userMenuView_->frame().width());
  barcodeOrBackToMainImageView_->setImage("registration_nav_back");
  barcodeOrBackToMainImageView_->setTag(kTWLMainPageBackToGrid);
  glowImageView_->setTag(kTWLMainPageChangePicture);
}

void TWLMainViewController::slideIn(const std::shared_ptr<kit::View>& panel, double centreX) {
  // The resting frame must be read before the centre moves, because it is where the animation
  // ends.
  const kit::Rect frame = panel->frame();
  panel->setCenter({centreX, panel->center().y});
  // showMainMenu can replace the grid at any time, so the animation holds the panel weakly and
  // does nothing if it has gone.
  std::weak_ptr<kit::View> weakPanel = panel;
  kit::View::animate(kit::seconds(0.5), [weakPanel, frame] {
    if (auto v = weakPanel.lock()) v->setFrame(frame);
  });
}

// ---- Recognisers.

std::shared_ptr<kit::TapGesture> TWLMainViewController::getMainMenuTapGesture() {
  return tagTapGesture(weakAs<TWLMainViewController>(), &TWLMainViewController::navigateToPage);
}

std::shared_ptr<kit::LongPressGesture> TWLMainViewController::getMainMenuLongPressGesture() {
  auto weak = weakAs<TWLMainViewController>();
  return kit::LongPressGesture::make([weak](kit::LongPressGesture& press) {
    auto screen = weak.lock();
    auto view = press.view();
    // Both the screen and the pressed tile are held for the length of the call; if either has gone
    // the press is dropped.
    if (screen && view) screen->navigateToMainMenuForLongPress(*view);
  });
}

std::shared_ptr<kit::TapGesture> TWLMainViewController::getUserMenuTapGesture() {
  return tagTapGesture(weakAs<TWLMainViewController>(), &TWLMainViewController::navigateToUserMenu);
}

// ---- Removing a tile.

void TWLMainViewController::navigateToMainMenuForLongPress(kit::View& tile) {
  // Restored before the checks, so a tile that cannot be removed gets its full opacity back as
  // well.
  tile.setAlpha(1.0);
  if (!removable(tile.tag()) || !TWLTool::hasLogin()) return;
  // Taking the mark off its earlier tile first keeps at most one tile marked. The new tag is what
  // removeMenu will act on.
  menuClearImageView_->removeFromSuperview();
  menuClearImageView_->setTag(tile.tag());
  menuClearImageView_->setFrame({0, 0, 30, 30});
  tile.addSubview(menuClearImageView_);
}

void TWLMainViewController::removeMenu() {
  const int tag = menuClearImageView_->tag();
  menuClearImageView_->removeFromSuperview();
  // The selection must change before the grid is rebuilt, since showMainMenu reads it; the other
  // way round the removed tile would stay until the next rebuild.
  TWLTool::removeMenuListSelected(tag);
  showMainMenu();
}

void TWLMainViewController::hideClearImageView() { menuClearImageView_->removeFromSuperview(); }

// ---- Refreshing from the login state.

void TWLMainViewController::initAction() {
  home::updateLocationInfo();
  // There may be no tab stacks registered, in which case there is nothing to reset.
  if (TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks()) tabs->resetBottomMenuNavigationControllers();
  if (TWLTool::hasLogin()) {
    userNameLabel_->setText(userDisplayName());
    userMobileLabel_->setText(userInfoValue("mobileNo"));
    // A reference into the shared tool state, so the assignment below is seen beyond this screen.
    // Merchants get false, other user types the original flag.
    bool& senior = ToolContext::current().toolState().seniorAuthenticationFlag;
    senior = userInfoValue("userType") == kTWLUserTypeMerchant ? false : kTWLSeniorAuthenticationOriginalFlag;
    const bool approved = userInfoValue("authenFlag") == kTWLAuthenticateStatusApproved;
    userAuthenticationVImageView_->setHidden(!approved);
    // The two marks are opposites: approval shows the one at the avatar and hides the one on the
    // user-panel tile.
    if (userAuthenticationOKImageView_) userAuthenticationOKImageView_->setHidden(approved);
    if (approved && senior) getPowerMessage();
    // Without a stored picture the one now showing stays; userChanged and logOut are what put the
    // default back.
    if (auto picture = TWLTool::getImageFromTempDirectory(getUserPictureStringName()))
      userImageView_->setImage(kit::ImageRef(*picture, getUserPictureStringName()));
    showWaitView();
    interface().fetchPublicNoticeWithCode();
    // Takes the call's own result rather than a flat true: pages wait while this is set, and a
    // call that returned false must not leave one waiting.
    askingAuthority_ = interface().whetherAccessToFunction();
  } else {
    showSignedOut();
    // Signed out, the rebuilt grid loses the partner tile. While the user panel shows, the rebuild
    // is left out here.
    if (mainPage_) showMainMenu();
  }
  updateOffer_.showAgainIfForced();
}

void TWLMainViewController::userChanged() {
  TWLBaseViewController::userChanged();
  // The user can change before the view has loaded. The picture view stands for the whole panel
  // here: without it there is nothing to redraw, and the fields below keep their values.
  if (!userImageView_) return;
  powerFlag_.clear();
  // Cleared before the grid is rebuilt below, so the new user's grid leaves the partner tile out
  // until the permission is granted again.
  hasPXHVAuthority_ = false;
  // A page the earlier user was waiting for must not open for the next one.
  pageAwaitingAuthority_ = 0;
  setUserImageViewDefaultImage();
  hideAmounts();
  if (mainPage_) showMainMenu();
}

// Shared by initAction and logOut. It changes only the texts, the two marks and the amounts; the
// picture and the grid are left to the caller.
void TWLMainViewController::showSignedOut() {
  const std::string appName = TWLTool::whiteLabelText(kTWLIPAppName);
  userNameLabel_->setText("点此登录" + appName);
  userMobileLabel_->setText("Welcome to " + TWLTool::whiteLabelText(kTWLEnglish));
  userAuthenticationVImageView_->setHidden(true);
  if (userAuthenticationOKImageView_) userAuthenticationOKImageView_->setHidden(true);
  // The last user's balances go with the login: on a shared phone the next person sees
  // the captions, not another's money.
  hideAmounts();
}

// ---- The avatar.

void TWLMainViewController::changeUserPicture() { pictureChooser_.changeUserPicture(weakAs<LumettaDelegate>()); }

void TWLMainViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) { handleUserPicture(image); }

void TWLMainViewController::handleUserPicture(const kit::Image& image) {
  // Shows the image that keepUserPicture returns, labelled with the same file name under which
  // initAction looks for the stored picture.
  userImageView_->setImage(kit::ImageRef(TWLUserPictureChooser::keepUserPicture(image), getUserPictureStringName()));
}

std::string TWLMainViewController::getUserPictureStringName() { return userPictureFileName(); }

void TWLMainViewController::setUserImageViewDefaultImage() { userImageView_->setImage("user_pic"); }

// ---- Logout and the first-run overlay.

void TWLMainViewController::logOut() {
  auto weak = weakAs<TWLMainViewController>();
  // The block runs later, when the sheet calls it, so the screen is held weakly and may be gone by
  // then; in that case nothing is signed out.
  showLogoutSheet([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // Signing out is local: no request goes to the payment service.
    TWLTool::userInfo(std::nullopt);
    // The login flag must be off before the grid is rebuilt below, because showMainMenu asks
    // hasLogin whether the partner tile may stay.
    TWLTool::hasLogin(false);
    kit::Runtime::current().defaults().remove(kTWLShareKey);
    screen->showSignedOut();
    // showSignedOut has just hidden this mark, so this line only has an effect after it.
    if (screen->userAuthenticationOKImageView_) screen->userAuthenticationOKImageView_->setHidden(false);
    screen->setUserImageViewDefaultImage();
    // Back to the grid even without a network: a signed-out user has no user panel.
    screen->showMainMenu();
    // With the user panel showing, showMainMenu built the new grid without attaching it; the
    // switch attaches that grid and slides it in. If the grid was already showing, it is simply
    // replaced without a slide.
    if (!screen->mainPage_) screen->setMainPage(true);
  });
}

void TWLMainViewController::cleanBg() { firstRunGuide_.clean(); }

}  // namespace tarnwel
