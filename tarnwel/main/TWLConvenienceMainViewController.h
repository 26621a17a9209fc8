#pragma once
// The home screen: the root of the application's navigation stack and the screen of
// the home tab. It shows the application's name, a message icon with the number of
// unread notices, a picture banner and the grid of service tiles; a tapped tile hands
// its page tag to the dispatcher, which opens the service once a network and a
// signed-in user are there. It is also where the application learns what the payment
// service says to everybody (banner and activity pictures, notices, the newest client
// version, the help pages and the service phone), keeps it in user defaults for the
// other screens, and keeps the device position current for the request envelope.
#include "kit/gfx/Image.h"
#include "tarnwel/main/TWLFirstRunGuide.h"
#include "tarnwel/main/TWLHomeServerData.h"
#include "tarnwel/main/TWLPartnerStockEntry.h"
#include "tarnwel/models/TWLNoticeStore.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kit {
class Alert;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace kit

namespace stock {
class JQWaitView;
}

namespace tarnwel {

class KKScrollView;

// User-defaults keys of the home screen.
inline constexpr const char* kTWLHasEnteredPXHVKey = "hasEnteredPXHV";
inline constexpr const char* kTWLPellixCoverFirstKey = "pellix_cover_first";

// Page tags the home dispatches besides its tiles: the message icon, the "developing"
// notices, the account panel, and the partner stock entry.
inline constexpr int kTWLPageMessages = 1000;
inline constexpr int kTWLPagePartnerStock = 1052;

// Whether the red-envelope service is offered; when clear its tile shows the notice.
bool KTWLRedPacketsFlag();


class TWLConvenienceMainViewController final : public TWLBottomMenuBaseViewController, public TWLHomeMainPage {
public:
  TWLConvenienceMainViewController();
  ~TWLConvenienceMainViewController() override;

  // Set again by the screens that return to the root; this screen does not read it.
  bool mainPage() const { return mainPage_; }
  void setMainPage(bool mainPage) override { mainPage_ = mainPage; }
  // A forced update is pending: the update alert comes back after every dismissal.
  bool isMustUpdateApp() const { return updateOffer_.isMustUpdateApp(); }
  // The partner stock tile may be shown.
  bool hasPXHVAuthority() const { return hasPXHVAuthority_; }
  void setHasPXHVAuthority(bool authority) { hasPXHVAuthority_ = authority; }

  const std::shared_ptr<KKScrollView>& bannerScrollView() const { return bannerScrollView_; }
  const std::shared_ptr<kit::ScrollView>& menuScrollView() const { return menuScrollView_; }
  const std::shared_ptr<kit::View>& mainMenuView() const { return mainMenuView_; }
  // The tiles shown: title, icon and page tag.
  const std::vector<TWLMenuEntry>& serviceMenuList() const { return serviceMenuList_; }
  const std::shared_ptr<kit::ImageView>& message() const { return message_; }
  const std::shared_ptr<kit::Label>& messagecount() const { return messagecount_; }
  const std::shared_ptr<kit::Alert>& updateAlertView() const { return updateOffer_.alert(); }
  const std::shared_ptr<stock::JQWaitView>& wait() const { return partnerEntry_.wait(); }

  // The banner and the message icon; the grid of tiles (built anew on each call).
  void initBannerView();
  void initMenuPageControl();
  // The first call asks for the activity picture, every later one for the update,
  // the help pages, the notices and the banner pictures.
  void initRequest();
  void GetActivePictures();
  void requestClientUpdateAndHelpInfo();
  // The message icon and its count from the kept notices.
  void refreshNoticeUI();
  // Removes the first-run guide.
  void cleanBg();

  // Opens the login screen for the page; after the login the page comes back here.
  void loginToPage(int tag);
  void navigateToWithdrawalViewController();
  void whetherCertification();
  // Hands the user over to the partner stock-trading module.
  void showPXHVPageWithToken(const std::string& token, int memberId);

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  // Turns the "new" badge once about its vertical axis, over 2.0 seconds.
  static void turnNewBadge(const std::shared_ptr<kit::ImageView>& badge);

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void navigateToPageTag(int tag) override;

private:
  std::shared_ptr<kit::TapGesture> getMainMenuTapGesture();
  void addTile(size_t index, const TWLMenuEntry& entry);
  void showPellixCover();
  void showNoticeActionSheet(const std::vector<TWLNotice>& notices);
  void buildNoticeActionSheet(const std::vector<TWLNotice>& notices);
  void openPage(int tag);

  void handlePublicNotice(const XRURLResponse& reply);
  void handlePublicPictures(const XRURLResponse& reply);
  void handleActivePictures(const XRURLResponse& reply);
  void handleAccessToFunction(const XRURLResponse& reply);

  void loadBannerPicture(kit::ImageView& page, const std::string& address);

  bool firstRequest_ = true;
  bool mainPage_ = true;
  bool hasPXHVAuthority_ = false;
  std::shared_ptr<KKScrollView> bannerScrollView_;
  std::shared_ptr<kit::ScrollView> menuScrollView_;
  std::shared_ptr<kit::View> mainMenuView_;
  std::vector<TWLMenuEntry> serviceMenuList_;
  std::shared_ptr<kit::ImageView> message_;
  std::shared_ptr<kit::Label> messagecount_;
  std::shared_ptr<kit::ImageView> jqNewImageView_;
  TWLFirstRunGuide firstRunGuide_;
  home::TWLUpdateOffer updateOffer_;
  TWLPartnerStockEntry partnerEntry_;

  home::TWLPictureClient pictureClient_;
  // The banner's pictures once fetched, and the address each page last asked for.
  std::map<std::string, kit::Image> bannerPictures_;
  std::map<const kit::ImageView*, std::string> bannerPages_;
  std::set<std::string> bannerFetching_;
};

}  // namespace tarnwel
