/*
 * Builds a home screen with a picture banner, a message icon showing an unread count, and a grid
 * of service tiles, and turns page tags into screens. viewDidLoad lays out the banner before the
 * grid, because the grid starts at the banner's lower edge, and then sends requests. Replies come
 * back through twlNetworkResponse, which picks a handler by purpose; an access reply can rebuild
 * the grid. A page tag passes a network check and a login check before openPage chooses its
 * screen. Timers, downloads and animations hold the screen weakly, so they may finish after it is
 * gone.
 */
#include "tarnwel/main/TWLConvenienceMainViewController.h"

#include "tarnwel/common/TWLToast.h"

#include "kit/core/Defaults.h"
#include "kit/core/Config.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/KKScrollView.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

#include <cmath>
#include <cstdlib>

namespace tarnwel {

// The flag in the tool state wins when it is set; otherwise the configuration decides, with false
// as its default. Both contexts are tested for existence first, so a call before either is set up
// gives false.
bool KTWLRedPacketsFlag() {
  if (ToolContext::exists() && ToolContext::current().toolState().redPacketsFlag) return true;
  return kit::Runtime::exists() && kit::Runtime::current().config().boolean("redEnvelopes.enabled", false);
}

namespace {

// Banner pictures kept in memory at most; the banner shows a handful.
constexpr size_t kBannerPictureLimit = 32;

// Unlike KTWLRedPacketsFlag, this does not test whether a Runtime exists, so it may be called only
// while one is current.
kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

// The system version read as a number ("6.1.3" reads 6.1).
double systemVersionNumber() { return std::strtod(kit::UiContext::current().profile().systemVersion.c_str(), nullptr); }

}  // namespace

// ---- The screen.

TWLConvenienceMainViewController::TWLConvenienceMainViewController() {
  setTitleText(TWLTool::whiteLabelText(kTWLIPAppName));
}

TWLConvenienceMainViewController::~TWLConvenienceMainViewController() = default;

void TWLConvenienceMainViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (backButton()) backButton()->setHidden(true);
  // The callback captures a plain this, which relies on partnerEntry_ being a member of this
  // screen. It gives a forced update offer the chance to return after the partner entry's alert
  // has closed.
  partnerEntry_.onAlertDismissed = [this] { updateOffer_.showAgainIfForced(); };
  // The banner has to exist before the grid is built: initMenuPageControl takes its top edge from
  // the banner's frame and would use 0 without one.
  initBannerView();
  initMenuPageControl();
  // initRequest is called twice in this method. While firstRequest_ is set a call asks for the
  // active pictures only and clears the flag, so the call after it goes on to the update, notice
  // and banner requests.
  initRequest();
  home::isMicrophoneAvailable();
  initRequest();
}

void TWLConvenienceMainViewController::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  if (TWLTool::hasLogin()) {
    showWaitView();
    interface().fetchKalvoAcct("00");
  }
  // The unread count is read again on each appearance, since it lives in the notice store and may
  // have changed while another screen was in front.
  refreshNoticeUI();
  home::updateLocationInfo();
  if (firstRunGuide_.showIfDue(view(), KTWLGoodFarmingShopFlag ? "financial_bm_bg_goodfarm" : "financial_bm_bg"))
    refreshNoticeUI();
}

// ---- Banner, message icon and grid.

void TWLConvenienceMainViewController::initBannerView() {
  const kit::Size screen = screenSize();
  const double w = screen.width;
  const double bannerY = TWLCommon::navigationBarBottom();
  bannerScrollView_ = KKScrollView::make({0, bannerY, w, 129}, std::nullopt, true, "main_banner_defalut");
  // The banner keeps this loader and the screen keeps the banner, so a strong capture would form a
  // cycle and neither would be released.
  auto weak = weakAs<TWLConvenienceMainViewController>();
  bannerScrollView_->imageLoader = [weak](kit::ImageView& page, const std::string& address) {
    if (auto screen = weak.lock()) screen->loadBannerPicture(page, address);
  };
  view()->addSubview(bannerScrollView_);
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  // Versions below 7 put the icon at the top edge, later ones 24 points lower. For example "6.1.3"
  // reads as 6.1 and gives 0, while "7.0" gives 24.
  const double iconY = systemVersionNumber() < 6.99 ? 0 : 24;
  message_ = kit::ImageView::make({w - 50, iconY, 30, 30}, "account_message");
  message_->setUserInteractionEnabled(true);
  message_->setTag(kTWLPageMessages);
  message_->addGestureRecognizer(getMainMenuTapGesture());
  view()->addSubview(message_);

  messagecount_ = kit::Label::make({4, 5, 20, 20});
  messagecount_->setTextColor(kit::Color::rgb(148, 104, 212));
  messagecount_->setTextAlignment(kit::TextAlignment::Center);
  messagecount_->setBackgroundColor(kit::Color::clear());
  messagecount_->setFont(kit::Font::system(13));
  message_->addSubview(messagecount_);
}

std::shared_ptr<kit::TapGesture> TWLConvenienceMainViewController::getMainMenuTapGesture() {
  return pageTapGesture();
}

// Builds the whole grid from a freshly fetched list each time it runs. That is why the partner
// stock entry, dropped here without a login or the authority, can return when
// handleAccessToFunction calls this again.
void TWLConvenienceMainViewController::initMenuPageControl() {
  serviceMenuList_ = TWLTool::fetchServiceMenuList();
  if (!(hasPXHVAuthority_ && TWLTool::hasLogin())) {
    auto partner = std::find_if(serviceMenuList_.begin(), serviceMenuList_.end(),
                                [](const TWLMenuEntry& entry) { return entry.tag == kTWLPagePartnerStock; });
    if (partner != serviceMenuList_.end()) serviceMenuList_.erase(partner);
  }

  const kit::UiContext& ui = kit::UiContext::current();
  const double w = ui.profile().size.width;
  const double y = bannerScrollView_ ? bannerScrollView_->frame().maxY() : 0;
  // This test uses pixels, while the layout uses the profile's size. Only a 640 by 1136 screen
  // gets the taller window of 326; the others get 238 and scroll through the rest of the 570 high
  // menu.
  const kit::Size pixels = ui.profile().pixelSize();
  const double h = pixels.width == 640 && pixels.height == 1136 ? 326 : 238;

  // A new grid is laid over the one shown, which it covers whole.
  jqNewImageView_.reset();
  menuScrollView_ = kit::ScrollView::make({0, y, w, h});
  menuScrollView_->setShowsHorizontalScrollIndicator(false);
  menuScrollView_->setShowsVerticalScrollIndicator(false);
  menuScrollView_->setTag(10001);
  menuScrollView_->setBackgroundPattern("BG");
  // The scroll height follows the banner's lower edge, not the number of tiles. With a navigation
  // bar ending at 64, y is 64 + 129 = 193 and the height 617.6, enough for the 570 of
  // mainMenuView_.
  menuScrollView_->setContentSize({w, 3.2 * y});
  view()->addSubview(menuScrollView_);

  mainMenuView_ = kit::View::make({0, 0, w, 570});
  auto line = kit::Label::make({0, 0, w, 1});
  line->setBackgroundColor(kit::Color::rgb(230, 229, 229));
  mainMenuView_->addSubview(line);
  menuScrollView_->addSubview(mainMenuView_);

  for (size_t i = 0; i < serviceMenuList_.size(); ++i) addTile(i, serviceMenuList_[i]);
  // This comes after the tiles for two reasons: the cover must lie above the grid, and its closing
  // animation plays on the badge that addTile may have just created.
  showPellixCover();
}

// Places one tile with its title and dividing lines, in pages of 18: three columns by six rows.
// Index 20, for example, gives column 2, row 0 on page 1, which is shifted right by one screen
// width.
void TWLConvenienceMainViewController::addTile(size_t index, const TWLMenuEntry& entry) {
  const double w = screenSize().width;
  // Three tiles of 48 take 144, and each has one unit on both sides, hence six units. At a width
  // of 320 the unit is 29.33, so the middle tile starts at 48 + 3 * 29.33 = 136 and is centred on
  // 160.
  const double g = (w - 144) / 6;            // the horizontal gap unit
  // Six rows of 73 (a 48 tile plus a 25 title) take 438, and 10 more is left free. The remaining
  // 122 is shared by twelve gaps, two per row, of about 10.17 each.
  const double v = (570.0 - 438 - 10) / 12;  // the vertical gap unit
  const double c = static_cast<double>(index % 3);
  const double p = static_cast<double>(index / 18);
  // The division is done on integers before the cast, so the row is a whole number: index 7 gives
  // 7 / 3 = 2.
  const double r = static_cast<double>(index % 18 / 3);

  auto tile = kit::Button::make({c * 48 + g * (2 * c + 1) + p * w, r * 73 + v * (2 * r + 1), 48, 48});
  tile->setTag(entry.tag);
  tile->setBackgroundImage(entry.image, kit::ControlState::Normal);
  // The tile sits in this screen's own view tree, so its press actions get only a weak handle to
  // the screen.
  home::setTilePressActions(*tile, 0.5, weakAs<TWLPageNavigation>());
  mainMenuView_->addSubview(tile);
  const kit::Point centre = tile->center();

  auto title = kit::Label::make({0, 0, 80, 25}, entry.title);
  // 36.5 is half the tile (24) plus half the title (12.5), so the title begins exactly at the
  // tile's lower edge. The title goes into the scroll view, not mainMenuView_; the tile's
  // coordinates still fit because mainMenuView_ starts at 0, 0 there.
  title->setCenter({centre.x, centre.y + 36.5});
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setBackgroundColor(kit::Color::clear());
  title->setTextColor(kit::Color::rgb(62, 103, 146));
  title->setFont(kit::Font::named("ArialMT", 12));
  menuScrollView_->addSubview(title);

  // The width 2 * g + 48 is one full column, so the lines of neighbouring tiles meet and form one
  // rule across the row.
  auto across = kit::View::make({0, 0, 2 * g + 48, 1});
  across->setCenter({centre.x, centre.y + 36.5 + 2 * v + 3});
  across->setBackgroundColor(kit::Color::rgb(230, 229, 229));
  mainMenuView_->addSubview(across);

  auto down = kit::View::make({0, 0, 1, 2 * g + 34});
  // At a width of 320 half a column is 53.3, so an offset of 53 puts this line on the column's
  // right edge.
  down->setCenter({centre.x + 53, centre.y + 13});
  down->setBackgroundColor(kit::Color::rgb(216, 216, 216));
  mainMenuView_->addSubview(down);

  // The badge shows until the partner page has been opened once; openPage then stores "Y" under
  // this key and removes the badge.
  if (entry.tag == kTWLPagePartnerStock && defaults().string(kTWLHasEnteredPXHVKey) != "Y") {
    const kit::Rect frame = tile->frame();
    jqNewImageView_ = kit::ImageView::make({frame.origin.x - 5, frame.origin.y, 20, 20}, "pellix_new");
    jqNewImageView_->sizeToFit();
    menuScrollView_->addSubview(jqNewImageView_);
  }
}

// Shows the introductory picture over the dimmed screen, for a logged-in user with the authority,
// until its key has been stored. The key is written when the fade ends, not when it starts, so a
// cover cut short by closing the app appears again next time.
void TWLConvenienceMainViewController::showPellixCover() {
  if (!TWLTool::hasLogin() || !hasPXHVAuthority_ || defaults().has(kTWLPellixCoverFirstKey)) return;
  const kit::Size screen = screenSize();
  auto shade = kit::View::make({0, 0, screen.width, screen.height});
  shade->setBackgroundColor(kit::Color::black());
  shade->setAlpha(0.7);
  auto cover = kit::ImageView::make({0, 0, screen.width, screen.height}, "pellix_cover");
  view()->addSubview(shade);
  view()->addSubview(cover);
  std::weak_ptr<kit::View> weakShade = shade, weakCover = cover;
  auto weak = weakAs<TWLConvenienceMainViewController>();
  // The first time is the duration and the second the delay: the cover stands for two seconds and
  // then fades for one. The completion stores the key even if the screen has gone by then; only
  // the badge needs the screen.
  kit::View::animate(
      kit::seconds(1.0), kit::seconds(2.0), kit::AnimationCurve::EaseInOut,
      [weakShade, weakCover] {
        if (auto v = weakShade.lock()) v->setAlpha(0);
        if (auto v = weakCover.lock()) v->setAlpha(0);
      },
      [weak](bool) {
        // The faded cover stays, at alpha 0, where it takes no touches.
        defaults().setString(kTWLPellixCoverFirstKey, "Y");
        defaults().synchronize();
        auto screen = weak.lock();
        if (!screen || !screen->jqNewImageView_) return;
        // The "new" badge plays once: its frames, and a turn about its vertical axis.
        screen->jqNewImageView_->setAnimationImages(std::vector<kit::ImageRef>(6, "pellix_new"));
        screen->jqNewImageView_->setAnimationRepeatCount(1);
        screen->jqNewImageView_->startAnimating();
        turnNewBadge(screen->jqNewImageView_);
      });
}

void TWLConvenienceMainViewController::turnNewBadge(const std::shared_ptr<kit::ImageView>& badge) {
  // A turn of the flat badge about its vertical axis, seen from the front, is a horizontal
  // scale by the cosine of the angle. The turn goes through 0, 3.13, 3.13 and 6.26 radians,
  // at even steps over 2.0 seconds; when it ends the badge stands as before.
  static constexpr double kTurn[] = {0, 3.13, 3.13, 6.26};
  constexpr double kStep = 2.0 / 3;
  std::weak_ptr<kit::ImageView> weakBadge = badge;
  // Starts at 1 because entry 0 is the resting position. The three steps start after 0, 0.67 and
  // 1.33 seconds: the badge narrows and opens mirrored (cos 3.13 is about -1), holds, and turns
  // back.
  for (size_t key = 1; key < std::size(kTurn); ++key) {
    const double angle = kTurn[key];
    const bool last = key + 1 == std::size(kTurn);
    kit::View::animate(
        kit::seconds(kStep), kit::seconds(kStep * static_cast<double>(key - 1)), kit::AnimationCurve::Linear,
        [weakBadge, angle] {
          if (auto v = weakBadge.lock()) v->setTransform(kit::Transform::scale(std::cos(angle), 1));
        },
        [weakBadge, last](bool) {
          if (!last) return;
          // The cosine of 6.26 is slightly below 1, so the exact identity is restored after the
          // last step.
          if (auto v = weakBadge.lock()) v->setTransform(kit::Transform::identity());
        });
  }
}

void TWLConvenienceMainViewController::cleanBg() { firstRunGuide_.clean(); }

// ---- Requests and device state.

void TWLConvenienceMainViewController::initRequest() {
  // While the flag is set, only the active pictures are requested. When such a picture has been
  // shown and dismissed, handleActivePictures sends the same three requests as the lines below.
  if (firstRequest_) {
    firstRequest_ = false;
    GetActivePictures();
    return;
  }
  requestClientUpdateAndHelpInfo();
  interface().fetchPublicNoticeWithCode();
  interface().selectPublicPic("1");
}

void TWLConvenienceMainViewController::GetActivePictures() { home::requestActivePictures(*this); }

void TWLConvenienceMainViewController::requestClientUpdateAndHelpInfo() { home::requestClientUpdateAndHelpInfo(*this); }

// ---- Replies.

void TWLConvenienceMainViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // The status helpers take no argument, so respOK() and respDesc() depend on what the base class
  // holds for the current reply. A purpose not listed here is ignored.
  if (purpose == "KalvoAcctEnquiry") {
    if (!respOK()) showToast("获取我的资产信息失败！" + respDesc());
  } else if (purpose == "ClientUpdate2") {
    if (respOK()) updateOffer_.offer(reply);
  } else if (purpose == "GetUserNote") {
    home::storeHelpList(reply, home::HelpListReplies::SuccessOnly);
  } else if (purpose == "GetPublicNotice") {
    handlePublicNotice(reply);
  } else if (purpose == "SelectPublicPic") {
    handlePublicPictures(reply);
  } else if (purpose == "GetActivePictures") {
    handleActivePictures(reply);
  } else if (purpose == "WhetherAccessToFunction") {
    handleAccessToFunction(reply);
  } else if (purpose == "WhetherCertification") {
    partnerEntry_.handleCertification(*this, reply);
  }
}

void TWLConvenienceMainViewController::handlePublicNotice(const XRURLResponse& reply) {
  std::vector<TWLNotice> fresh = home::receiveNotices(*this, reply);
  // The icon is refreshed even when no notice is fresh, while the sheet that follows shows the
  // fresh ones only and is skipped for an empty list.
  refreshNoticeUI();
  showNoticeActionSheet(fresh);
}

void TWLConvenienceMainViewController::refreshNoticeUI() {
  if (!message_ || !messagecount_) return;
  const int unread = TWLNoticeStore::unreadCount();
  message_->setImage(unread == 0 ? "account_message" : "account_message_a");
  // With nothing unread the label is emptied so that no "0" appears over the icon.
  messagecount_->setText(unread == 0 ? "" : std::to_string(unread));
}

void TWLConvenienceMainViewController::showNoticeActionSheet(const std::vector<TWLNotice>& notices) {
  TWLTabStacks* app = TWLScreenRegistry::current().tabStacks();
  // The shown mark is kept on the tab stacks, not on this screen, so it outlives the screen. It is
  // set before the timer starts; otherwise a second reply within the half second would schedule a
  // second sheet.
  if (!app || systemVersionNumber() < 7 || notices.empty() || app->msgShowed()) return;
  app->setMsgShowed(true);
  auto weak = weakAs<TWLConvenienceMainViewController>();
  // The notices are captured by copy, because the reference points at a local list of
  // handlePublicNotice that is destroyed before the timer fires.
  kit::Timer::singleShot(kit::seconds(0.5), [weak, notices] {
    if (auto screen = weak.lock()) screen->buildNoticeActionSheet(notices);
  });
}

namespace {

// The notices' sheet: white rows over a dark tint, parted by faint white lines.
kit::ActionSheetStyle noticeSheetStyle() {
  kit::ActionSheetStyle style;
  style.blurTintColor = kit::Color::black().withAlpha(0.75);
  style.blurRadius = 8;
  style.buttonHeight = 50;
  style.cancelButtonHeight = 50;
  style.animationDuration = 0.5;
  style.cancelShadowColor = kit::Color::black().withAlpha(0.1);
  style.separatorColor = kit::Color::white().withAlpha(0.3);
  style.selectedBackgroundColor = kit::Color::black().withAlpha(0.5);
  style.buttonFont = style.destructiveButtonFont = style.cancelButtonFont = kit::Font::named("Avenir", 17);
  style.buttonTextColor = kit::Color::white();
  style.destructiveButtonTextColor = kit::Color::rgb(255, 0, 0);
  style.cancelButtonTextColor = kit::Color::white();
  return style;
}

// Over the rows: the message picture and "您当前的系统消息" in white.
std::shared_ptr<kit::View> noticeSheetHeader() {
  auto header = kit::View::make({0, 0, 200, 60});
  header->setBackgroundColor(kit::Color::clear());
  header->addSubview(kit::ImageView::make({10, 20, 20, 20}, "msg_icon"));
  auto label = kit::Label::make({40, 0, 200, 60}, "您当前的系统消息");
  label->setTextColor(kit::Color::white());
  label->setFont(kit::Font::named("Avenir", 16));
  label->setBackgroundColor(kit::Color::clear());
  header->addSubview(label);
  return header;
}

}  // namespace

// Adds one button per notice and then blank ones for a short list: two notices get four blanks,
// making six rows, while six or more get none.
void TWLConvenienceMainViewController::buildNoticeActionSheet(const std::vector<TWLNotice>& notices) {
  auto sheet = kit::ActionSheet::styled(noticeSheetStyle());
  sheet->setHeaderView(noticeSheetHeader());
  for (const auto& notice : notices) {
    // Looks a key up without inserting it and gives "" when it is missing, so an incomplete notice
    // still gets its row.
    auto value = [&notice](const char* key) {
      auto it = notice.find(key);
      return it == notice.end() ? std::string() : it->second;
    };
    const std::string description = value("noticeContent");
    // The description is captured by value because the tap comes after the loop, when the loop's
    // own strings are gone. A notice without content keeps its row, but tapping it does nothing.
    sheet->addButton("●    " + value("title"), kit::DialogButtonStyle::Default, [description] {
      if (description.empty()) return;
      auto alert = kit::Alert::make("", description);
      alert->addButton("确定");
      alert->show();
    });
  }
  // A short list is filled up to six rows.
  if (notices.size() <= 5)
    for (size_t row = notices.size(); row < 6; ++row) sheet->addButton("");
  sheet->show();
}

void TWLConvenienceMainViewController::handlePublicPictures(const XRURLResponse& reply) {
  // A failed reply leaves the current banner pictures in place. A successful one without data goes
  // on with an empty list, which replaces them.
  if (!respOK()) {
    if (!respDesc().empty()) showToast(respDesc());
    return;
  }
  auto data = home::replyData(reply);
  std::vector<std::string> pictures;
  if (data)
    for (const auto& good : home::arrayMember(*data, "listGoods")) pictures.push_back(home::text(good, "goodpic"));
  if (!bannerScrollView_) return;
  bannerScrollView_->setImagesArray(std::move(pictures));
  bannerScrollView_->refreshScrollView();
}

void TWLConvenienceMainViewController::handleActivePictures(const XRURLResponse& reply) {
  // Only a first entry that names both the address and the picture's name shows; any
  // other answer ends the chain here, as no picture slides away to start it again.
  auto picture = home::namedActivePicture(reply);
  if (!picture || !picture->named) return;
  auto weak = weakAs<TWLConvenienceMainViewController>();
  // The callback runs the requests that were held back for the active picture, and does nothing if
  // the screen was closed meanwhile.
  home::showActivePicture(pictureClient_, view(), *picture, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->requestClientUpdateAndHelpInfo();
    screen->interface().fetchPublicNoticeWithCode();
    screen->interface().selectPublicPic("1");
  });
}

void TWLConvenienceMainViewController::handleAccessToFunction(const XRURLResponse& reply) {
  // The partner tile depends on hasPXHVAuthority_, so the grid is rebuilt when the helper returns
  // true.
  if (home::readStockEntryAuthority(*this, reply, hasPXHVAuthority_)) initMenuPageControl();
}

// ---- Banner pictures.

void TWLConvenienceMainViewController::loadBannerPicture(kit::ImageView& page, const std::string& address) {
  // Notes what each page view asked for last, even an empty address. A download that ends late is
  // compared with this note, so it cannot overwrite a page that has since moved on to another
  // picture.
  bannerPages_[&page] = address;
  if (address.empty()) return;
  if (auto kept = bannerPictures_.find(address); kept != bannerPictures_.end()) {
    page.setImage(kit::ImageRef(kept->second, address));
    return;
  }
  // insert reports false when the address is already being fetched. The page needs no download of
  // its own then, since the one under way serves every page whose note matches.
  if (!bannerFetching_.insert(address).second) return;
  auto weak = weakAs<TWLConvenienceMainViewController>();
  pictureClient_.fetch(address, [weak, address](std::optional<std::string> bytes) {
    auto screen = weak.lock();
    if (!screen) return;
    // The mark is removed before the result is checked, so an address whose download or decoding
    // failed can be fetched again on a later request.
    screen->bannerFetching_.erase(address);
    std::optional<kit::Image> picture = bytes ? home::decodePicture(*bytes) : std::nullopt;
    if (!picture || !screen->bannerScrollView_) return;
    // At 32 pictures the whole store is emptied instead of dropping the oldest. Addresses asked
    // for afterwards are downloaded anew.
    if (screen->bannerPictures_.size() >= kBannerPictureLimit) screen->bannerPictures_.clear();
    screen->bannerPictures_[address] = *picture;
    // Only the pages that still ask for this picture show it.
    const auto& banner = *screen->bannerScrollView_;
    for (const auto& page : {banner.firstImageView(), banner.secondImageView(), banner.thirdImageView()}) {
      auto asked = screen->bannerPages_.find(page.get());
      if (asked != screen->bannerPages_.end() && asked->second == address)
        page->setImage(kit::ImageRef(*picture, address));
    }
  });
}

// ---- Page tags.

void TWLConvenienceMainViewController::navigateToPageTag(int tag) {
  // The network is checked before the login, so an offline user sees the network error and not a
  // login screen. The login screen receives the tag of the page that was wanted.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (!TWLTool::hasLogin()) {
    loginToPage(tag);
    return;
  }
  openPage(tag);
}

void TWLConvenienceMainViewController::loginToPage(int tag) { openLoginScreen(tag); }

void TWLConvenienceMainViewController::navigateToWithdrawalViewController() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeRealTime);
}

void TWLConvenienceMainViewController::openPage(int tag) {
  auto stack = navigationStack();
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  // The registry gets the first try at each tag, and the switch handles only those it did not
  // open. Without a navigation stack nothing is opened.
  if (!stack || screens.openServicePage(*stack, tag)) return;
  switch (tag) {
    case 0: screens.open(*stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeNormal); break;
    case 5: screens.open(*stack, false, kTWLScreenUserCenter); break;
    case 1000: screens.open(*stack, false, kTWLScreenUserMessages); break;
    case 1010: screens.open(*stack, false, kTWLScreenQcoinRecharge); break;
    case 1013:
    case 1028: TWLTool::showTipDevelopingView(); break;
    case 1023:
    case 1024: break;  // the account panel is not part of this screen
    case 1027: screens.open(*stack, false, kTWLScreenJDRecharge); break;
    case 1029:
    case 1030:
    case 1031:
    // The four tags map by their distance from 1029, so 1031 opens kTWLPaymentTypeFirst + 2. The
    // tags and the payment types must both stay consecutive and in the same order.
    case 1032: screens.open(*stack, true, kTWLScreenServicePayment, kTWLPaymentTypeFirst + (tag - 1029)); break;
    case 1033: screens.open(*stack, true, kTWLScreenMobilePayment); break;
    case 1034: navigateToWithdrawalViewController(); break;
    case 1035: screens.open(*stack, false, kTWLScreenPersonPayment); break;
    case 1045:
      // The flag is read at each opening, so a change in the tool state takes effect without
      // rebuilding the grid.
      if (KTWLRedPacketsFlag())
        screens.open(*stack, false, kTWLScreenRedEnvelopeHome);
      else
        TWLTool::showTipDevelopingView();
      break;
    case kTWLPagePartnerStock:
      // The visit is stored before the certification request, so the badge stays away whatever the
      // answer is.
      defaults().setString(kTWLHasEnteredPXHVKey, "Y");
      defaults().synchronize();
      // The scroll view holds its own reference to the badge, so resetting the pointer alone would
      // leave it on the screen.
      if (jqNewImageView_) jqNewImageView_->removeFromSuperview();
      jqNewImageView_.reset();
      whetherCertification();
      break;
    default: break;  // 1050 and tags without a destination
  }
}

// ---- The partner stock entry.

void TWLConvenienceMainViewController::whetherCertification() { partnerEntry_.whetherCertification(*this); }

void TWLConvenienceMainViewController::showPXHVPageWithToken(const std::string& token, int memberId) {
  partnerEntry_.showPXHVPageWithToken(*this, token, memberId);
}

}  // namespace tarnwel
