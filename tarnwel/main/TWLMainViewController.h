#pragma once
// The older home screen, kept beside the live home: a picture panel at the top with
// the settings icon, a code icon (a back arrow while the user panel shows), the user's
// round avatar with name and mobile number, and an assets strip that shows the two
// balances when tapped. Under it one of two panels: the service grid (up to six
// coloured tiles from the user's selected service menu, "更 多" among them, which
// adds tiles from the more-services list; a long press offers to remove a tile) or the
// user panel (up to six tiles of the user-centre menu and the logout button). The
// avatar opens the user panel, the back arrow the grid again.
//
// Tiles, icons and the strip hand their page tags to the page dispatcher, which asks
// for a network and a signed-in user first; user-panel tiles go to the user-menu
// dispatcher. At its first load the screen shows the activity picture for three
// seconds, then checks for a newer client and fetches the help pages; at every
// appearance it refreshes the notice badge, the partner stock entry's permission and,
// for approved users, the power flag.
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/main/TWLFirstRunGuide.h"
#include "tarnwel/main/TWLHomeServerData.h"
#include "tarnwel/main/TWLPartnerStockEntry.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include "kit/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Alert;
class Button;
class Canvas;
class ImageView;
class Label;
class LongPressGesture;
class TapGesture;
class View;
}  // namespace kit

namespace stock {
class JQWaitView;
}

namespace tarnwel {

// Page tags of the picture panel.
inline constexpr int kTWLMainPageBackToGrid = 1018;
inline constexpr int kTWLMainPageUserPanel = 1019;
inline constexpr int kTWLMainPageChangePicture = 1020;
inline constexpr int kTWLMainPageSettings = 1021;
inline constexpr int kTWLMainPageCode = 1022;
inline constexpr int kTWLMainPageHideAmounts = 1023;
inline constexpr int kTWLMainPageShowAmounts = 1024;

// The dashed outline of the "更 多" tile: a stroke of `strokeColor` along the view's
// bounds, dashes as `dashPattern` (on, off, ...), and nothing else: the view has no
// border of its own, which would draw a solid line under the dashes.
class TWLDashedOutlineView final : public kit::View {
public:
  TWLDashedOutlineView(kit::Rect frame, kit::Color strokeColor, std::vector<double> dashPattern);
  const kit::Color& strokeColor() const { return strokeColor_; }
  const std::vector<double>& dashPattern() const { return dashPattern_; }
  // Strokes the dashed outline in the view's own coordinates.
  void drawContent(kit::Canvas& canvas) override;

private:
  kit::Color strokeColor_;
  std::vector<double> dashPattern_;
};

class TWLMainViewController final : public TWLBaseViewController,
                                   public TWLPageNavigation,
                                   public TWLHomeMainPage,
                                   public LumettaDelegate {
public:
  TWLMainViewController();
  ~TWLMainViewController() override;

  // True while the service grid shows; setting it switches the panels, sliding the new
  // one in.
  bool mainPage() const { return mainPage_; }
  void setMainPage(bool mainPage) override;

  const std::shared_ptr<kit::ImageView>& topbgImageView() const { return topbgImageView_; }
  const std::shared_ptr<kit::ImageView>& settingImageView() const { return settingImageView_; }
  const std::shared_ptr<kit::ImageView>& barcodeOrBackToMainImageView() const { return barcodeOrBackToMainImageView_; }
  const std::shared_ptr<kit::ImageView>& glowImageView() const { return glowImageView_; }
  const std::shared_ptr<kit::ImageView>& userImageView() const { return userImageView_; }
  const std::shared_ptr<kit::ImageView>& userAuthenticationVImageView() const { return userAuthenticationVImageView_; }
  const std::shared_ptr<kit::Label>& userMobileLabel() const { return userMobileLabel_; }
  const std::shared_ptr<kit::Label>& userNameLabel() const { return userNameLabel_; }
  const std::shared_ptr<kit::View>& propertyView() const { return propertyView_; }
  const std::shared_ptr<kit::ImageView>& propertyImageView() const { return propertyImageView_; }
  const std::shared_ptr<kit::Label>& userPropertyLabel() const { return userPropertyLabel_; }
  const std::shared_ptr<kit::Label>& propertyDetailLabel() const { return propertyDetailLabel_; }
  const std::shared_ptr<kit::ImageView>& availablepropertyImageView() const { return availablepropertyImageView_; }
  const std::shared_ptr<kit::Label>& userAvailablePropertyLabel() const { return userAvailablePropertyLabel_; }
  const std::shared_ptr<kit::Label>& userAvailablePropertyDetailLabel() const {
    return userAvailablePropertyDetailLabel_;
  }
  const std::shared_ptr<kit::View>& userMenuView() const { return userMenuView_; }
  const std::shared_ptr<kit::View>& mainMenuView() const { return mainMenuView_; }
  const std::shared_ptr<kit::ImageView>& userAuthenticationOKImageView() const { return userAuthenticationOKImageView_; }
  const std::shared_ptr<kit::ImageView>& messageNumImageView() const { return messageNumImageView_; }
  const std::shared_ptr<kit::Label>& messageNumLabel() const { return messageNumLabel_; }
  const std::shared_ptr<kit::ImageView>& menuClearImageView() const { return menuClearImageView_; }
  std::shared_ptr<Lumetta> imagePicker() const { return pictureChooser_.imagePicker(); }
  // A forced update is pending: its alert comes back after every dismissal.
  bool isMustUpdateApp() const { return updateOffer_.isMustUpdateApp(); }
  const std::shared_ptr<kit::Alert>& updateAlertView() const { return updateOffer_.alert(); }
  // The last power flag of an approved user; handed to the authentication status screens.
  const std::string& powerFlag() const { return powerFlag_; }
  // The partner stock entry is allowed.
  bool hasPXHVAuthority() const { return hasPXHVAuthority_; }
  void setHasPXHVAuthority(bool authority) { hasPXHVAuthority_ = authority; }
  const std::shared_ptr<stock::JQWaitView>& wait() const { return partnerEntry_.wait(); }
  const TWLFirstRunGuide& firstRunGuide() const { return firstRunGuide_; }

  // Refreshes the panel from the login state (at every appearance).
  void initAction();
  // Builds the service grid anew from the selected service menu.
  void showMainMenu();
  // Builds the user panel (once, at the first load).
  void showUserDetail();
  // Switches to the user panel.
  void navigateToUserDetail();

  // New recognisers: a tap that dispatches the tag of its view as a page tag, a long
  // press that offers to remove a grid tile, a tap on a user-panel tile.
  std::shared_ptr<kit::TapGesture> getMainMenuTapGesture();
  std::shared_ptr<kit::LongPressGesture> getMainMenuLongPressGesture();
  std::shared_ptr<kit::TapGesture> getUserMenuTapGesture();

  // Tile removal: the remove mark on a long-pressed tile, removing the tile it marks,
  // and taking the mark away again.
  void navigateToMainMenuForLongPress(kit::View& tile);
  void removeMenu();
  void hideClearImageView();

  // The avatar.
  void changeUserPicture();
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  void handleUserPicture(const kit::Image& image);
  static std::string getUserPictureStringName();
  void setUserImageViewDefaultImage();

  // The logout sheet; confirmed, the user is signed out here and the grid shows.
  void logOut();
  // Removes the first-run overlay.
  void cleanBg();

  // The page-tag dispatcher: tiles, icons, the assets strip, and the page a login
  // this screen opened hands back.
  void navigateToPage(int page) override;
  // The user-panel dispatcher.
  void navigateToUserMenu(int tag);
  // Opens the login screen for the page; after the login the page comes back here.
  void login(int tag);
  void navigateToWithdrawalViewController();
  void whetherCertification();
  // Hands the user over to the partner stock-trading module.
  void showPXHVPageWithToken(const std::string& token, int memberId);

  // The start-up chain and the requests of each appearance.
  void GetActivePictures();
  void requestClientUpdateAndHelpInfo();
  void getPowerMessage();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  // The page (the services menu or "更 多") that opens once the stock entry's
  // permission, being asked, is known; 0 when none waits.
  int pageAwaitingAuthority() const { return pageAwaitingAuthority_; }

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Another user: the earlier one's picture, amounts, upgrade flag and stock permission
  // go before initAction fills the panel for the new user and asks again.
  void userChanged() override;

private:
  void buildPicturePanel();
  void addTile(size_t index, const TWLHomeMenuItem& item, double tileHeight, double rowSpacing, double x0);
  void showSignedOut();
  void slideIn(const std::shared_ptr<kit::View>& panel, double centreX);
  void push(std::shared_ptr<kit::Screen> screen, bool animated);
  void openPage(int tag);
  void showAmounts(const XRURLResponse& reply);
  void hideAmounts();
  void refreshNoticeBadge();

  void handleActivePictures(const XRURLResponse& reply);
  void handlePowerMessage(const XRURLResponse& reply);
  void handleAccessToFunction(const XRURLResponse& reply);

  bool mainPage_ = true;
  bool isfirst_ = true;
  bool hasPXHVAuthority_ = false;
  // The stock entry's permission is being asked; pages that hand it on wait for it.
  bool askingAuthority_ = false;
  int pageAwaitingAuthority_ = 0;
  std::string powerFlag_;

  std::shared_ptr<kit::ImageView> topbgImageView_;
  std::shared_ptr<kit::ImageView> settingImageView_;
  std::shared_ptr<kit::ImageView> barcodeOrBackToMainImageView_;
  std::shared_ptr<kit::ImageView> glowImageView_;
  std::shared_ptr<kit::ImageView> userImageView_;
  std::shared_ptr<kit::ImageView> userAuthenticationVImageView_;
  std::shared_ptr<kit::Label> userMobileLabel_;
  std::shared_ptr<kit::Label> userNameLabel_;
  std::shared_ptr<kit::View> propertyView_;
  std::shared_ptr<kit::ImageView> propertyImageView_;
  std::shared_ptr<kit::Label> userPropertyLabel_;
  std::shared_ptr<kit::Label> propertyDetailLabel_;
  std::shared_ptr<kit::ImageView> availablepropertyImageView_;
  std::shared_ptr<kit::Label> userAvailablePropertyLabel_;
  std::shared_ptr<kit::Label> userAvailablePropertyDetailLabel_;
  std::shared_ptr<kit::View> userMenuView_;
  std::shared_ptr<kit::View> mainMenuView_;
  std::shared_ptr<kit::ImageView> userAuthenticationOKImageView_;
  std::shared_ptr<kit::ImageView> messageNumImageView_;
  std::shared_ptr<kit::Label> messageNumLabel_;
  std::shared_ptr<kit::ImageView> menuClearImageView_;

  TWLUserPictureChooser pictureChooser_;
  TWLFirstRunGuide firstRunGuide_;
  home::TWLUpdateOffer updateOffer_;
  home::TWLPictureClient pictureClient_;
  TWLPartnerStockEntry partnerEntry_;
};

}  // namespace tarnwel
