#include "tarnwel/main/TWLConvenienceMainViewController.h"

#include "tarnwel/common/TWLToast.h"

#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Ui.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQContext.h"
#include "stock/views/JQWaitView.h"
#include "tarnwel/AppContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/KKScrollView.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/tools/TWLClientUpdate.h"
#include "tarnwel/tools/TWLTool.h"

// The screens the dispatcher opens.
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLTransfer_Scene_Home.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceBoKeBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceGuangYuBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShengDaDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLServiceSuningRechargeViewController.h"
#include "tarnwel/topup/TWLServiceWanMeiDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>

namespace tarnwel {

namespace {

constexpr const char* kActivePicFolder = "ActivePic";
// Banner pictures kept in memory at most; the banner shows a handful.
constexpr size_t kBannerPictureLimit = 32;

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

// The system version read as a number ("6.1.3" reads 6.1).
double systemVersionNumber() { return std::strtod(kit::UiContext::current().profile().systemVersion.c_str(), nullptr); }

// A reply's "data" element parsed; nothing when it is not a JSON object.
std::optional<nlohmann::json> replyData(const XRURLResponse& reply) {
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object()) return std::nullopt;
  return data;
}

// The member of an object as text: texts as they are, numbers and booleans written
// out; "" when absent or of any other kind.
std::string text(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return kit::dumpJson(*it);
  return "";
}

bool has(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && !object.at(key).is_null();
}

// An array member, or an empty array.
nlohmann::json arrayMember(const nlohmann::json& object, const char* key) {
  if (object.is_object()) {
    auto it = object.find(key);
    if (it != object.end() && it->is_array()) return *it;
  }
  return nlohmann::json::array();
}

// The leading integer of a text, as a number; 0 when there is none or it does not fit.
int leadingInteger(const std::string& value) {
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (value[start] == '+') ++start;
  int number = 0;
  auto [end, error] = std::from_chars(value.data() + start, value.data() + value.size(), number);
  (void)end;
  return error == std::errc() ? number : 0;
}

// A notice of a reply as the notice store keeps it: texts (nulls dropped, numbers and
// nested values written out as text).
TWLNotice storableNotice(const nlohmann::json& notice) {
  TWLNotice out;
  for (auto it = notice.begin(); it != notice.end(); ++it) {
    if (it->is_null()) continue;
    out[it.key()] = it->is_string() ? it->get<std::string>() : kit::dumpJson(*it);
  }
  return out;
}

// A name the server gave a picture, usable as one file name in the cache folder.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::optional<kit::Image> decodePicture(const std::string& bytes) {
  return kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Every label inside the view.
void forEachLabel(kit::View& view, const std::function<void(kit::Label&)>& action) {
  for (const auto& subview : view.subviews()) {
    if (auto* label = dynamic_cast<kit::Label*>(subview.get())) action(*label);
    forEachLabel(*subview, action);
  }
}

}  // namespace

// ---- The screen.

TWLConvenienceMainViewController::TWLConvenienceMainViewController() {
  setModuleName("Main");
  setTitleText(TWLTool::whiteLabelText(kTWLIPAppName));
}

TWLConvenienceMainViewController::~TWLConvenienceMainViewController() = default;

void TWLConvenienceMainViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (backButton()) backButton()->setHidden(true);
  isMustUpdateApp_ = false;
  initBannerView();
  initMenuPageControl();
  initRequest();
  isMicrophoneAvailable();
  initRequest();
}

void TWLConvenienceMainViewController::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  if (TWLTool::hasLogin()) {
    showWaitView();
    interface().fetchKalvoAcct("00");
  }
  refreshNoticeUI();
  updateLocationInfo();
  showFirstRunGuide();
}

// ---- Banner, message icon and grid.

void TWLConvenienceMainViewController::initBannerView() {
  const kit::Size screen = screenSize();
  const double w = screen.width;
  const double bannerY = TWLCommon::OSVersionIsAtLeastIOS7() ? 64 : 44;
  bannerScrollView_ = KKScrollView::make({0, bannerY, w, 129}, std::nullopt, true, "main_banner_defalut");
  auto weak = weakAs<TWLConvenienceMainViewController>();
  bannerScrollView_->imageLoader = [weak](kit::ImageView& page, const std::string& address) {
    if (auto screen = weak.lock()) screen->loadBannerPicture(page, address);
  };
  view()->addSubview(bannerScrollView_);
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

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
  const kit::Size pixels = ui.profile().pixelSize();
  const double h = pixels.width == 640 && pixels.height == 1136 ? 326 : 238;

  // A new grid replaces the one shown.
  if (menuScrollView_) menuScrollView_->removeFromSuperview();
  if (jqNewImageView_) jqNewImageView_->removeFromSuperview();
  jqNewImageView_.reset();
  menuScrollView_ = kit::ScrollView::make({0, y, w, h});
  menuScrollView_->setShowsHorizontalScrollIndicator(false);
  menuScrollView_->setShowsVerticalScrollIndicator(false);
  menuScrollView_->setTag(10001);
  menuScrollView_->setBackgroundPattern("BG");
  menuScrollView_->setContentSize({w, 3.2 * y});
  view()->addSubview(menuScrollView_);

  mainMenuView_ = kit::View::make({0, 0, w, 570});
  auto line = kit::Label::make({0, 0, w, 1});
  line->setBackgroundColor(kit::Color::rgb(230, 229, 229));
  mainMenuView_->addSubview(line);
  menuScrollView_->addSubview(mainMenuView_);

  for (size_t i = 0; i < serviceMenuList_.size(); ++i) addTile(i, serviceMenuList_[i]);
  showPellixCover();
}

void TWLConvenienceMainViewController::addTile(size_t index, const TWLMenuEntry& entry) {
  const double w = screenSize().width;
  const double g = (w - 144) / 6;            // the horizontal gap unit
  const double v = (570.0 - 438 - 10) / 12;  // the vertical gap unit
  const double c = static_cast<double>(index % 3);
  const double p = static_cast<double>(index / 18);
  const double r = static_cast<double>(index % 18 / 3);

  auto tile = kit::Button::make({c * 48 + g * (2 * c + 1) + p * w, r * 73 + v * (2 * r + 1), 48, 48});
  tile->setTag(entry.tag);
  tile->setBackgroundImage(entry.image, kit::ControlState::Normal);
  auto weak = weakAs<TWLConvenienceMainViewController>();
  tile->onTouchDown = [](kit::Button& button) { button.setAlpha(0.5); };
  tile->onTouchUpOutside = [](kit::Button& button) { button.setAlpha(1.0); };
  tile->onTap = [weak](kit::Button& button) {
    button.setAlpha(1.0);
    if (auto screen = weak.lock()) screen->navigateToPage(button.tag());
  };
  mainMenuView_->addSubview(tile);
  const kit::Point centre = tile->center();

  auto title = kit::Label::make({0, 0, 80, 25}, entry.title);
  title->setCenter({centre.x, centre.y + 36.5});
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setBackgroundColor(kit::Color::clear());
  title->setTextColor(kit::Color::rgb(62, 103, 146));
  title->setFont(kit::Font::named("ArialMT", 12));
  menuScrollView_->addSubview(title);

  auto across = kit::View::make({0, 0, 2 * g + 48, 1});
  across->setCenter({centre.x, centre.y + 36.5 + 2 * v + 3});
  across->setBackgroundColor(kit::Color::rgb(230, 229, 229));
  mainMenuView_->addSubview(across);

  auto down = kit::View::make({0, 0, 1, 2 * g + 34});
  down->setCenter({centre.x + 53, centre.y + 13});
  down->setBackgroundColor(kit::Color::rgb(216, 216, 216));
  mainMenuView_->addSubview(down);

  if (entry.tag == kTWLPagePartnerStock && defaults().string(kTWLHasEnteredPXHVKey) != "Y") {
    const kit::Rect frame = tile->frame();
    jqNewImageView_ = kit::ImageView::make({frame.origin.x - 5, frame.origin.y, 20, 20}, "pellix_new");
    jqNewImageView_->sizeToFit();
    menuScrollView_->addSubview(jqNewImageView_);
  }
}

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
  kit::View::animate(
      kit::seconds(1.0), kit::seconds(2.0), kit::AnimationCurve::EaseInOut,
      [weakShade, weakCover] {
        if (auto v = weakShade.lock()) v->setAlpha(0);
        if (auto v = weakCover.lock()) v->setAlpha(0);
      },
      [weak, weakShade, weakCover](bool) {
        if (auto v = weakShade.lock()) v->removeFromSuperview();
        if (auto v = weakCover.lock()) v->removeFromSuperview();
        defaults().setString(kTWLPellixCoverFirstKey, "Y");
        defaults().synchronize();
        auto screen = weak.lock();
        if (!screen || !screen->jqNewImageView_) return;
        // The "new" badge plays once.
        screen->jqNewImageView_->setAnimationImages(std::vector<kit::ImageRef>(6, "pellix_new"));
        screen->jqNewImageView_->setAnimationRepeatCount(1);
        screen->jqNewImageView_->startAnimating();
      });
}

void TWLConvenienceMainViewController::showFirstRunGuide() {
  kit::Defaults& store = defaults();
  if (store.has(kTWLFirstImageKey)) {
    cleanBg();
    return;
  }
  if (!kTWLFinancialManagementFlag || !store.boolean(kTWLFirstLaunch)) return;
  store.setBool(kTWLFirstImageKey, true);
  store.synchronize();
  refreshNoticeUI();
  if (!store.boolean(kTWLFirstLaunch)) return;
  store.setBool(kTWLFirstImageKey, true);
  store.synchronize();

  const kit::Size screen = screenSize();
  imageViewBG_ = kit::ImageView::make({0, 0, screen.width, screen.height},
                                      KTWLGoodFarmingShopFlag ? "financial_bm_bg_goodfarm" : "financial_bm_bg");
  view()->addSubview(imageViewBG_);
  view()->setAlpha(0.9);
  fristImageView_ = kit::View::make({0, 0, screen.width, screen.height});
  fristImageView_->setAlpha(0.9);
  fristImageView_->setUserInteractionEnabled(true);
  auto weak = weakAs<TWLConvenienceMainViewController>();
  fristImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->cleanBg();
  }));
  view()->addSubview(fristImageView_);
}

void TWLConvenienceMainViewController::cleanBg() {
  if (imageViewBG_) imageViewBG_->removeFromSuperview();
  if (fristImageView_) fristImageView_->removeFromSuperview();
  imageViewBG_.reset();
  fristImageView_.reset();
  view()->setAlpha(1.0);
}

// ---- Requests and device state.

void TWLConvenienceMainViewController::initRequest() {
  if (firstRequest_) {
    firstRequest_ = false;
    GetActivePictures();
    return;
  }
  requestClientUpdateAndHelpInfo();
  interface().fetchPublicNoticeWithCode();
  interface().selectPublicPic("1");
}

void TWLConvenienceMainViewController::GetActivePictures() {
  showWaitView("请稍等...");
  interface().getActivePictures(Fields{{"application", "GetActivePictures"}, {"flag", "activePic"}});
}

void TWLConvenienceMainViewController::requestClientUpdateAndHelpInfo() {
  showWaitView("请稍等");
  interface().clientUpdate();
  interface().getUserNote();
}

void TWLConvenienceMainViewController::isMicrophoneAvailable() {
  // The audio-jack card reader records; the answer itself is not needed here.
  if (kit::DeviceServices::exists()) kit::DeviceServices::current().microphone().request([](bool) {});
}

void TWLConvenienceMainViewController::updateLocationInfo() {
  if (!kit::DeviceServices::exists()) return;
  if (kit::DeviceServices::current().location().authorisation() == kit::LocationAuthorisation::Denied) {
    defaults().setString(kTWLCurrentLocationLatitude, "0");
    defaults().setString(kTWLCurrentLocationLongitude, "0");
    defaults().synchronize();
    return;
  }
  startUpdatingLocation();
}

void TWLConvenienceMainViewController::startUpdatingLocation() {
  kit::LocationService& location = kit::DeviceServices::current().location();
  if (!locationStarted_) {
    locationStarted_ = true;
    location.onUpdate = [](const std::vector<kit::LocationFix>& fixes) {
      if (fixes.empty()) return;
      char latitude[32], longitude[32];
      std::snprintf(latitude, sizeof latitude, "%f", fixes.back().latitude);
      std::snprintf(longitude, sizeof longitude, "%f", fixes.back().longitude);
      defaults().setString(kTWLCurrentLocationLatitude, latitude);
      defaults().setString(kTWLCurrentLocationLongitude, longitude);
      defaults().synchronize();
    };
  }
  location.startUpdates();
}

// ---- Replies.

void TWLConvenienceMainViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "KalvoAcctEnquiry") {
    if (!respOK()) showToast("获取我的资产信息失败！" + respDesc());
  } else if (purpose == "ClientUpdate2") {
    if (respOK()) handleClientUpdate(reply);
  } else if (purpose == "GetUserNote") {
    handleUserNote(reply);
  } else if (purpose == "GetPublicNotice") {
    handlePublicNotice(reply);
  } else if (purpose == "SelectPublicPic") {
    handlePublicPictures(reply);
  } else if (purpose == "GetActivePictures") {
    handleActivePictures(reply);
  } else if (purpose == "WhetherAccessToFunction") {
    handleAccessToFunction(reply);
  } else if (purpose == "WhetherCertification") {
    handleCertification(reply);
  }
}

void TWLConvenienceMainViewController::handleClientUpdate(const XRURLResponse& reply) {
  auto data = replyData(reply);
  if (!data) return;
  const nlohmann::json summary = data->value("summary", nlohmann::json::object());
  // Versions compare number by number: "2.10.0" is newer than "2.9.9".
  if (!isNewerVersion(text(summary, "version"), kTWLClientVersion)) return;

  if (text(summary, "must") == "y") isMustUpdateApp_ = true;
  defaults().setString(kTWLUpdateUrl, text(summary, "updateUrl"));
  defaults().synchronize();

  std::string message = "更新说明";
  for (const auto& item : arrayMember(*data, "resultBean")) message += "\n" + text(item, "updateContent");

  // A newer offer replaces one still on screen.
  if (updateAlertView_) {
    updateAlertView_->onDismiss = nullptr;
    if (updateAlertView_->isShowing()) updateAlertView_->dismiss(0);
  }
  const std::string title = "已发现新版本，请更新";
  auto alert = kit::Alert::make(title, message);
  alert->addButton("确定", kit::DialogButtonStyle::Default, [] {
    if (kit::DeviceServices::exists())
      kit::DeviceServices::current().urlOpener().openUrl(defaults().string(kTWLUpdateUrl));
  });
  if (!isMustUpdateApp_) alert->addButton("以后再说");
  forEachLabel(*alert, [&title](kit::Label& label) {
    if (label.text() != title) label.setTextAlignment(kit::TextAlignment::Left);
  });
  alert->setTag(kTWLUpdateAlertTag);
  auto weak = weakAs<TWLConvenienceMainViewController>();
  alert->onDismiss = [weak](int) {
    if (auto screen = weak.lock()) screen->alertDismissed();
  };
  updateAlertView_ = alert;
  alert->show();
}

void TWLConvenienceMainViewController::alertDismissed() {
  if (isMustUpdateApp_ && updateAlertView_ && !updateAlertView_->isShowing()) updateAlertView_->show();
}

void TWLConvenienceMainViewController::handleUserNote(const XRURLResponse& reply) {
  auto data = replyData(reply);
  if (!data) return;  // the kept help pages, phone and version stay
  kit::Defaults& store = defaults();
  nlohmann::json help = store.dictionary(kTWLHelpInfoList);
  for (const auto& page : arrayMember(*data, "resultBean"))
    if (has(page, "paramId")) help[text(page, "paramId")] = text(page, "insUrl");
  store.setDictionary(kTWLHelpInfoList, help);

  const nlohmann::json summary = data->value("summary", nlohmann::json::object());
  const std::string version = text(summary, "version");
  if (version != store.string(kTWLHelpInfoVersion)) {
    std::string phone = text(summary, "appPhone");
    if (phone.empty()) phone = TWLTool::whiteLabelText(kTWLDefaultServicePhone);
    store.setString(kTWLServicePhone, phone);
  }
  store.setString(kTWLHelpInfoVersion, version);
  store.synchronize();
}

void TWLConvenienceMainViewController::handlePublicNotice(const XRURLResponse& reply) {
  if (respCode() != "0000") {
    showToast("获取消息列表失败！" + respDesc());
    return;
  }
  auto data = replyData(reply);
  std::vector<TWLNotice> received;
  if (data)
    for (const auto& notice : arrayMember(*data, "resultBean"))
      if (notice.is_object()) received.push_back(storableNotice(notice));
  // Each new notice goes to the front; one copy is kept per code.
  std::vector<TWLNotice> fresh = TWLNoticeStore::addNotices(received, TWLNoticeStore::Placement::Front);
  refreshNoticeUI();
  showNoticeActionSheet(fresh);
}

void TWLConvenienceMainViewController::refreshNoticeUI() {
  if (!message_ || !messagecount_) return;
  const int unread = TWLNoticeStore::unreadCount();
  message_->setImage(unread == 0 ? "account_message" : "account_message_a");
  messagecount_->setText(unread == 0 ? "" : std::to_string(unread));
}

void TWLConvenienceMainViewController::showNoticeActionSheet(const std::vector<TWLNotice>& notices) {
  TWLAppDelegate& app = AppContext::current().appDelegate();
  if (systemVersionNumber() < 7 || notices.empty() || app.msgShowed()) return;
  app.setMsgShowed(true);
  auto weak = weakAs<TWLConvenienceMainViewController>();
  kit::Timer::singleShot(kit::seconds(0.5), [weak, notices] {
    if (auto screen = weak.lock()) screen->buildNoticeActionSheet(notices);
  });
}

void TWLConvenienceMainViewController::buildNoticeActionSheet(const std::vector<TWLNotice>& notices) {
  auto sheet = kit::ActionSheet::make("您当前的系统消息");
  for (const auto& notice : notices) {
    auto value = [&notice](const char* key) {
      auto it = notice.find(key);
      return it == notice.end() ? std::string() : it->second;
    };
    const std::string description = value("noticeContent");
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
  if (!respOK()) {
    if (!respDesc().empty()) showToast(respDesc());
    return;
  }
  auto data = replyData(reply);
  std::vector<std::string> pictures;
  if (data)
    for (const auto& good : arrayMember(*data, "listGoods")) pictures.push_back(text(good, "goodpic"));
  if (!bannerScrollView_) return;
  bannerScrollView_->setImagesArray(std::move(pictures));
  bannerScrollView_->refreshScrollView();
}

void TWLConvenienceMainViewController::handleActivePictures(const XRURLResponse& reply) {
  auto data = replyData(reply);
  if (!data) return;
  const nlohmann::json pictures = arrayMember(*data, "resultBean");
  if (pictures.empty()) return;
  const nlohmann::json& first = pictures.front();
  if (!has(first, "goodpic") || !has(first, "goodname")) return;
  checkLocalActivePic(text(first, "goodpic"), text(first, "goodname"));
}

void TWLConvenienceMainViewController::handleAccessToFunction(const XRURLResponse& reply) {
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  auto data = replyData(reply);
  const std::string flag = data ? text(data->value("resultBean", nlohmann::json::object()), "gpFlag") : "";
  if (flag.empty() || flag == "0") hasPXHVAuthority_ = false;
  if (flag == "1") hasPXHVAuthority_ = true;
  initMenuPageControl();
}

// ---- The activity picture.

void TWLConvenienceMainViewController::checkLocalActivePic(const std::string& address, const std::string& name) {
  AppContext& context = AppContext::current();
  // The name becomes a file name: one that reaches out of the folder is refused.
  if (!isPlainFileName(name)) {
    context.log("activity picture with an unusable name: " + name);
    return;
  }
  const std::filesystem::path folder = kit::Runtime::current().directories().library() / kActivePicFolder;
  const std::filesystem::path file = folder / (name + ".png");
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    auto bytes = kit::readFile(file);
    if (bytes) showActivePic(decodePicture(*bytes));
    return;
  }
  // Only the current picture is kept.
  std::filesystem::remove_all(folder, error);
  if (!std::filesystem::create_directories(folder, error) && error)
    context.log("activity picture folder: " + error.message());
  auto weak = weakAs<TWLConvenienceMainViewController>();
  fetchPicture(address, [weak, file](std::optional<std::string> bytes) {
    auto screen = weak.lock();
    if (!screen) return;
    std::optional<kit::Image> picture;
    if (bytes) {
      std::string failure;
      if (!kit::writeFileAtomically(file, *bytes, &failure))
        AppContext::current().log("activity picture not kept: " + failure);
      picture = decodePicture(*bytes);
    }
    screen->showActivePic(std::move(picture));
  });
}

void TWLConvenienceMainViewController::showActivePic(std::optional<kit::Image> picture) {
  auto root = view();
  const kit::Size screen = screenSize();
  auto layer = kit::ImageView::make(root->frame());
  if (picture) layer->setImage(kit::ImageRef(std::move(*picture)));
  root->addSubview(layer);
  root->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ImageView> weakLayer = layer;
  auto weak = weakAs<TWLConvenienceMainViewController>();
  kit::View::animate(
      kit::seconds(0.4), kit::seconds(3.0), kit::AnimationCurve::EaseIn,
      [weakLayer, screen] {
        if (auto v = weakLayer.lock()) v->setCenter({-screen.width / 2, screen.height / 2});
      },
      [weak, weakLayer](bool) {
        if (auto v = weakLayer.lock()) {
          v->setHidden(true);
          v->removeFromSuperview();
        }
        auto home = weak.lock();
        if (!home) return;
        home->view()->setUserInteractionEnabled(true);
        home->requestClientUpdateAndHelpInfo();
        home->interface().fetchPublicNoticeWithCode();
        home->interface().selectPublicPic("1");
      });
}

// ---- Pictures over the network.

void TWLConvenienceMainViewController::fetchPicture(const std::string& address,
                                                    std::function<void(std::optional<std::string>)> completion) {
  if (!pictureClient_) pictureClient_ = std::make_unique<kit::HttpClient>();
  pictureClient_->send(
      kit::HttpRequest::get(address), [completion = std::move(completion)](kit::HttpResponse response) {
        const bool ok = response.ok() && response.status >= 200 && response.status < 300 && !response.body.empty();
        completion(ok ? std::optional<std::string>(std::move(response.body)) : std::nullopt);
      });
}

void TWLConvenienceMainViewController::loadBannerPicture(kit::ImageView& page, const std::string& address) {
  bannerPages_[&page] = address;
  if (address.empty()) return;
  if (auto kept = bannerPictures_.find(address); kept != bannerPictures_.end()) {
    page.setImage(kit::ImageRef(kept->second, address));
    return;
  }
  if (!bannerFetching_.insert(address).second) return;
  auto weak = weakAs<TWLConvenienceMainViewController>();
  fetchPicture(address, [weak, address](std::optional<std::string> bytes) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->bannerFetching_.erase(address);
    std::optional<kit::Image> picture = bytes ? decodePicture(*bytes) : std::nullopt;
    if (!picture || !screen->bannerScrollView_) return;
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

void TWLConvenienceMainViewController::loginToPage(int tag) {
  auto stack = navigationStack();
  const auto& factory = AppContext::current().loginScreenFactory();
  if (!stack || !factory) return;
  auto screen = factory();
  auto* role = dynamic_cast<TWLLoginScreenRole*>(screen.get());
  if (!role) return;
  role->setLoginPageId(tag);
  role->setDelegate(weakAs<TWLInterfaceViewController>());
  stack->push(screen, false);
}

void TWLConvenienceMainViewController::push(std::shared_ptr<kit::Screen> screen, bool animated) {
  if (auto stack = navigationStack()) stack->push(std::move(screen), animated);
}

void TWLConvenienceMainViewController::navigateToWithdrawalViewController() {
  auto withdrawal = std::make_shared<TWLWithdrawalViewController>();
  withdrawal->setWithdrawalType(kTWLWithdrawalTypeRealTime);
  push(withdrawal, false);
}

void TWLConvenienceMainViewController::openPage(int tag) {
  switch (tag) {
    case 0: {
      auto withdrawal = std::make_shared<TWLWithdrawalViewController>();
      withdrawal->setWithdrawalType(kTWLWithdrawalTypeNormal);
      push(withdrawal, false);
      break;
    }
    case 5: push(std::make_shared<TWLUserCenterViewController>(), false); break;
    case 1000: push(std::make_shared<TWLUserMesasgeViewController>(), false); break;
    case 1003: push(std::make_shared<TWLTransactionViewController>(), false); break;
    case 1005: push(std::make_shared<TWLServiceAccountBalanceViewController>(), false); break;
    case 1006: push(std::make_shared<TWLCreditCardRepayment_Scene_Home>(), false); break;
    case 1007: push(std::make_shared<TWLTransfer_Scene_Home>(), false); break;
    case 1008: push(std::make_shared<TWLServiceAlipayRechargeViewController>(), false); break;
    case 1009: push(std::make_shared<TWLServiceFlowCardViewController>(), false); break;
    case 1010: push(std::make_shared<TWLServiceQcoinRechargeViewController>(), false); break;
    case 1012: push(std::make_shared<TWLServiceMobileRechargeViewController>(), false); break;
    case 1013:
    case 1028: TWLTool::showTipDevelopingView(); break;
    case 1023:
    case 1024: break;  // the account panel is not part of this screen
    case 1027: push(std::make_shared<TWLServiceJDRechargeViewController>(), false); break;
    case 1029:
    case 1030:
    case 1031:
    case 1032: {
      auto payment = std::make_shared<TWLServicePaymentViewController>();
      payment->setPaymentType(kTWLPaymentTypeFirst + (tag - 1029));
      push(payment, true);
      break;
    }
    case 1033: push(std::make_shared<TWLServiceMobilePaymentViewController>(), true); break;
    case 1034: navigateToWithdrawalViewController(); break;
    case 1035: push(std::make_shared<TWLServicePersonPaymentViewController>(), false); break;
    case 1036: push(std::make_shared<TWLServiceYMXRechargeViewController>(), false); break;
    case 1037: push(std::make_shared<TWLServiceNO1RechargeViewController>(), false); break;
    case 1038: push(std::make_shared<TWLServiceSuningRechargeViewController>(), false); break;
    case 1039: push(std::make_shared<TWLServiceWanMeiDianQuanRechargeViewController>(), false); break;
    case 1040: push(std::make_shared<TWLServiceShiJiTianChengRechargeViewController>(), false); break;
    case 1041: push(std::make_shared<TWLServiceShengDaDianQuanRechargeViewController>(), false); break;
    case 1042: push(std::make_shared<TWLServiceGuangYuBiRechargeViewController>(), false); break;
    case 1043: push(std::make_shared<TWLServiceBoKeBiRechargeViewController>(), false); break;
    case 1044: push(std::make_shared<TWLServiceRefuelRechargeViewController>(), false); break;
    case 1045:
      if constexpr (KTWLRedPacketsFlag)
        push(std::make_shared<TWLRedEnvelope_Scene_HomePage>(), false);
      else
        TWLTool::showTipDevelopingView();
      break;
    case 1046: push(std::make_shared<TWLServicePublicPaymentChooseViewController>(), true); break;
    case 1047: push(std::make_shared<TWLServiceShoppingCardRechargeViewController>(), true); break;
    case 1048: push(std::make_shared<TWLServiceGameCoinsRechargeViewController>(), true); break;
    case 1049: push(std::make_shared<TWLFinancialManagementViewController>(), true); break;
    case 1051: push(std::make_shared<TWLServiceBuyMovieTicketsViewController>(), true); break;
    case kTWLPagePartnerStock:
      defaults().setString(kTWLHasEnteredPXHVKey, "Y");
      defaults().synchronize();
      if (jqNewImageView_) jqNewImageView_->removeFromSuperview();
      jqNewImageView_.reset();
      whetherCertification();
      break;
    default: break;  // 1050 and tags without a destination
  }
}

// ---- The partner stock entry.

void TWLConvenienceMainViewController::whetherCertification() {
  showWaitView();
  interface().whetherCertification();
}

void TWLConvenienceMainViewController::handleCertification(const XRURLResponse& reply) {
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  auto data = replyData(reply);
  if (!data) return;
  const nlohmann::json bean = data->value("resultBean", nlohmann::json::object());
  const std::string flag = text(bean, "certificationFlag");
  if (flag == "1") {
    alertViewCreate("抱歉，您尚未实名认证，请认证后再操作。", "去认证", kTWLAuthenticationAlertTag);
  } else if (flag == "2") {
    push(std::make_shared<TWLServicePXHVStartViewController>(), true);
  } else if (flag == "3") {
    showPXHVPageWithToken(text(bean, "token"), leadingInteger(text(bean, "memberId")));
  }
}

void TWLConvenienceMainViewController::alertViewCreate(const std::string& title, const std::string& doString, int tag) {
  auto alert = kit::Alert::make(title, "");
  alert->addButton("算了，下次在说");
  auto weak = weakAs<TWLConvenienceMainViewController>();
  alert->addButton(doString, kit::DialogButtonStyle::Default, [weak] {
    if (auto screen = weak.lock()) screen->push(std::make_shared<TWLUserAuthenticationTypeViewController>(), false);
  });
  forEachLabel(*alert, [&alert](kit::Label& label) {
    if (label.text() != alert->message()) return;
    label.setFont(kit::Font::named("ArialMT", 14));
    label.setTextAlignment(kit::TextAlignment::Left);
  });
  alert->setTag(tag);
  alert->onDismiss = [weak](int) {
    if (auto screen = weak.lock()) screen->alertDismissed();
  };
  alert->show();
}

void TWLConvenienceMainViewController::showPXHVPageWithToken(const std::string& token, int memberId) {
  if (wait_) wait_->close();
  wait_.reset();
  if (auto window = view()->window()) wait_ = stock::JQWaitView::showInView(*window, true);
  if (!stock::JQContext::exists() || !stock::JQSdkFacade::exists()) {
    AppContext::current().log("the stock module is not available");
    if (wait_) wait_->close();
    wait_.reset();
    return;
  }
  auto weak = weakAs<TWLConvenienceMainViewController>();
  stock::JQSdkFacade::sharedInstance().configSdkWithMemberId(
      memberId, token, [] { AppContext::current().log("正在配置SDK"); },
      // The module answers on a queue of its own; the screen is touched on the main one.
      [weak](bool succeeded, const std::string& code, const std::string& message) {
        kit::dispatchToMain([weak, succeeded, code, message] {
          auto screen = weak.lock();
          if (!screen) return;
          AppContext::current().log("配置完成,succeeded=" + std::to_string(succeeded ? 1 : 0) + ", code=" + code +
                                    ", message=" + message);
          if (screen->wait_) screen->wait_->close();
          screen->wait_.reset();
          if (succeeded && stock::JQSdkFacade::exists())
            stock::JQSdkFacade::sharedInstance().presentInViewController(screen, true);
        });
      });
}

}  // namespace tarnwel
