#include "tarnwel/account/TWLUserCenterViewController.h"

#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserSwiperViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/AppContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/TextNumbers.h"
#include "tarnwel/tools/ToolState.h"

namespace tarnwel {

namespace {

const kit::Color kGrey = kit::Color::rgb(240, 240, 240);
const kit::Color kLine = kit::Color::rgb(191, 195, 204);
const kit::Color kLightGrey = kit::Color::white(2.0 / 3);
const kit::Color kRowLabel = kit::Color::white(0.5);

std::string userValue(const char* key) {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find(key);
  return it == info->end() ? std::string() : it->second;
}

// Fen text as yuan with two decimals; a missing or unreadable amount reads as 0.00.
std::string yuan(const std::string& fen) { return formatFenAsYuan(parseFen(fen).value_or(0)); }

kit::AttributedText twoLines(const std::string& text) {
  kit::AttributedText out;
  out.append(text);
  out.lineSpacing = 3;
  return out;
}

std::shared_ptr<kit::ImageView> line(kit::Rect frame) {
  auto view = kit::ImageView::make(frame);
  view->setBackgroundColor(kLine);
  return view;
}

}  // namespace

TWLUserCenterViewController::TWLUserCenterViewController() {
  setModuleName("Collection");
  setTitleText("个人中心");
  setSelectedBottomMenuIndex(kTWLBottomMenuAccount);
}

std::shared_ptr<kit::TapGesture> TWLUserCenterViewController::getTapGestures() { return pageTapGesture(); }

void TWLUserCenterViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const double w = kit::UiContext::current().profile().size.width;
  auto root = view();
  if (backButton()) backButton()->setHidden(true);
  root->setBackgroundColor(kGrey);

  auto logout = kit::Button::make(TWLCommon::OSVersionIsAtLeastIOS7() ? kit::Rect{w - 50, 20, 44, 44}
                                                                      : kit::Rect{w - 50, 0, 44, 44});
  logout->setTitle("退出");
  logout->setTitleColor(kit::Color::white());
  logout->titleLabel()->setFont(kit::Font::system(13));
  logout->setTag(1000000);
  auto weak = weakAs<TWLUserCenterViewController>();
  logout->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->logOut();
  };
  root->addSubview(logout);

  user_bg_ = kit::ImageView::make({0, 63, w, 90});
  user_bg_->setBackgroundColor(kit::Color::rgb(144, 100, 207));
  user_bg_->setUserInteractionEnabled(true);
  root->addSubview(user_bg_);

  user_head_image_ = kit::ImageView::make({15, 20, 50, 50});
  user_head_image_->setTag(60);
  user_head_image_->setUserInteractionEnabled(true);
  user_head_image_->addGestureRecognizer(getTapGestures());
  user_head_image_->setCornerRadius(25);
  user_head_image_->setClipsToBounds(true);
  if (auto saved = TWLTool::getImageFromTempDirectory(getUserPictureStringName()))
    user_head_image_->setImage(kit::ImageRef(*saved, getUserPictureStringName()));
  else
    user_head_image_->setImage("user_pic.png");
  user_bg_->addSubview(user_head_image_);

  userAuthenticationVImageView_ = kit::ImageView::make({15 - 12, 20 - 12, 40, 40}, "user_authentication_V");
  userAuthenticationVImageView_->setContentMode(kit::ContentMode::Center);
  userAuthenticationVImageView_->setHidden(true);
  user_bg_->addSubview(userAuthenticationVImageView_);

  user_name_ = kit::Label::make({75, 20, 150, 30});
  user_phone_ = kit::Label::make({75, 43, 150, 30});
  for (const auto& label : {user_name_, user_phone_}) {
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    user_bg_->addSubview(label);
  }

  scrollview_ = kit::ScrollView::make({0, 153, w, TWLCommon::screenIsIphone4() ? 276.0 : 364.0});
  scrollview_->setContentSize({w, 400});
  scrollview_->setBackgroundColor(kGrey);
  root->addSubview(scrollview_);
  buildRows(w);
  if (bottomMenuView()) root->bringSubviewToFront(*bottomMenuView());
}

void TWLUserCenterViewController::buildRows(double w) {
  auto icon = [](const std::shared_ptr<kit::View>& row, std::string image, kit::Point at = {15, 10}) {
    auto view = kit::ImageView::make({at.x, at.y, 25, 25}, std::move(image));
    row->addSubview(view);
    return view;
  };
  auto label = [](const std::shared_ptr<kit::View>& row, std::string text, kit::Rect frame = {50, 10, 100, 25}) {
    auto view = kit::Label::make(frame, std::move(text));
    view->setTextColor(kRowLabel);
    view->setBackgroundColor(kit::Color::clear());
    row->addSubview(view);
    return view;
  };
  auto row = [&](double y, int tag, const char* image) {
    auto view = kit::ImageView::make({0, y, w, 45}, image);
    view->setTag(tag);
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(getTapGestures());
    scrollview_->addSubview(view);
    return view;
  };

  scrollview_->addSubview(line({0, 20, w, 0.5}));
  auto panel = kit::ImageView::make({0, 21, w, 80});
  panel->setBackgroundColor(kit::Color::white());
  panel->setUserInteractionEnabled(true);
  scrollview_->addSubview(panel);
  icon(panel, "account_balance.png");
  label(panel, "账户余额");
  account_balance_ = kit::Label::make({w - 215, 10, 200, 25});
  account_balance_->setFont(kit::Font::system(16));
  account_balance_->setTextAlignment(kit::TextAlignment::Right);
  account_balance_->setTextColor(kit::Color::black());
  account_balance_->setBackgroundColor(kit::Color::clear());
  account_balance_->setNumberOfLines(1);
  panel->addSubview(account_balance_);
  panel->addSubview(line({0, 62, w, 0.5}));
  icon(panel, "account_withdraw.png", {15, 47});
  label(panel, "余额提现", {50, 49, 100, 25});
  account_cash_ = kit::Label::make({w - 225, 49, 200, 25});
  account_cash_->setFont(kit::Font::system(14));
  account_cash_->setTextAlignment(kit::TextAlignment::Right);
  account_cash_->setTextColor(kLightGrey);
  account_cash_->setNumberOfLines(1);
  account_cash_->setTag(70);
  account_cash_->setUserInteractionEnabled(true);
  account_cash_->addGestureRecognizer(getTapGestures());
  panel->addSubview(account_cash_);
  auto arrow = kit::ImageView::make({w - 22, 55, 12, 12}, "list_arrow");
  arrow->setTag(70);
  arrow->setUserInteractionEnabled(true);
  arrow->addGestureRecognizer(getTapGestures());
  panel->addSubview(arrow);

  financial_image_ = row(101, 100, "list.png");
  icon(financial_image_, "financial_Bg_center");
  label(financial_image_, "我的理财");
  auto records = row(156, 10, "list.png");
  icon(records, "account_record.png");
  label(records, "交易记录");
  auto password = row(201, 20, "list.png");
  icon(password, "account_password.png");
  label(password, "修改密码");
  auto authentication = row(246, 30, "list.png");
  account_certification_image_ = icon(authentication, "account_certification_a.png");
  label(authentication, "实名认证");
  account_certification_status_ = kit::Label::make({w - 80, 10, 100, 25}, "未认证");
  account_certification_status_->setFont(kit::Font::system(13));
  account_certification_status_->setTextColor(kLightGrey);
  account_certification_status_->setBackgroundColor(kit::Color::clear());
  authentication->addSubview(account_certification_status_);
  auto addresses = row(306, 80, "list.png");
  icon(addresses, "account_myaddress.png");
  label(addresses, "我的收货地址", {50, 10, 150, 25});
  auto devices = row(351, 40, "list.png");
  icon(devices, "account_swiper.png");
  label(devices, "我的支付设备", {50, 10, 150, 25});
}

void TWLUserCenterViewController::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  interface().fetchKalvoAcct("00");
  if (AppContext::current().toolState().seniorAuthenticationFlag) getPowerMessage();
  initview();
}

void TWLUserCenterViewController::initview() {
  if (!user_name_) return;
  const std::string realName = userValue("realName");
  user_name_->setText(realName.empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : realName);
  user_phone_->setText(userValue("mobileNo"));
  const bool approved = userValue("authenFlag") == kTWLAuthenticateStatusApproved;
  userAuthenticationVImageView_->setHidden(!approved);
  account_certification_status_->setText(userValue("tagDesc"));
  if (approved) account_certification_image_->setImage("account_certification.png");
}

void TWLUserCenterViewController::getPowerMessage() { interface().getPowerMessage(); }

void TWLUserCenterViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "KalvoAcctEnquiry") {
    if (!respOK()) return;
    AppContext::current().log("KalvoAcctEnquiry dic:" + reply.text);
    account_balance_->setAttributedText(twoLines(yuan(reply.value("availableAmt")) + "\r\n我的资产"));
    account_cash_->setAttributedText(twoLines(yuan(reply.value("cashAvailableAmt")) + "\r\n可提现余额"));
  } else if (purpose == "GetPowerMessage") {
    if (reply.value("respCode") != "0000") {
      showToast(reply.value("respDesc"));
      return;
    }
    auto data = kit::parseJson(reply.value("data"));
    if (!data || !data->is_object() || !data->contains("FLAG")) return;
    const auto& flag = (*data)["FLAG"];
    powerFlag_ = flag.is_string() ? flag.get<std::string>() : flag.dump();
    account_certification_image_->setImage(*powerFlag_ == "0" ? "account_certification_a.png"
                                                              : "account_certification.png");
  }
}

void TWLUserCenterViewController::logOut() {
  auto sheet = kit::ActionSheet::make("安全退出");
  sheet->setTag(1000000);
  auto weak = weakAs<TWLUserCenterViewController>();
  sheet->addButton("确定", kit::DialogButtonStyle::Destructive, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    TWLTool::userInfo(std::nullopt);
    TWLTool::hasLogin(false);
    auto stack = screen->navigationStack();
    const auto& factory = AppContext::current().loginScreenFactory();
    if (!stack || !factory) return;
    auto login = factory();
    if (auto* role = dynamic_cast<TWLLoginScreenRole*>(login.get())) role->setLoginPageId(kTWLLoginPageLogout);
    stack->push(login, false);
  });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
  // The home screen's first-run overlay counts as shown, whatever the answer.
  kit::Runtime::current().defaults().setBool("FirstImage", true);
}

void TWLUserCenterViewController::changeUserPicture() {
  auto sheet = kit::ActionSheet::make("选取照片来源");
  sheet->setTag(1000001);
  auto weak = weakAs<TWLUserCenterViewController>();
  auto pick = [weak](bool camera) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->imagePicker_ = Lumetta::make();
    screen->imagePicker_->setDelegate(screen->weakAs<LumettaDelegate>());
    screen->imagePicker_->cropper().cropSize = {300, 300};
    if (camera)
      screen->imagePicker_->showCameraImagePicker();
    else
      screen->imagePicker_->showGalleryImagePicker();
  };
  sheet->addButton("拍照", kit::DialogButtonStyle::Default, [pick] { pick(true); });
  sheet->addButton("从手机相册选择", kit::DialogButtonStyle::Default, [pick] { pick(false); });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

void TWLUserCenterViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) { handleUserPicture(image); }

void TWLUserCenterViewController::handleUserPicture(const kit::Image& image) {
  kit::Image scaled = TWLTool::resizeImage(image, 200);
  user_head_image_->setImage(kit::ImageRef(scaled, getUserPictureStringName()));
  TWLTool::saveImageToTempDirectory(scaled, getUserPictureStringName());
}

std::string TWLUserCenterViewController::getUserPictureStringName() {
  return "userPicture" + userValue("customerId") + ".png";
}

void TWLUserCenterViewController::navigateToWithdrawalViewController() { navigateToPage(70); }

void TWLUserCenterViewController::navigateToPageTag(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  switch (tag) {
    case 10: stack->push(std::make_shared<TWLTransactionViewController>(), false); break;
    case 20: stack->push(std::make_shared<TWLUserPasswordTypeViewController>(), false); break;
    case 30: openAuthentication(); break;
    case 40: stack->push(std::make_shared<TWLUserSwiperViewController>(), false); break;
    case 50: stack->push(std::make_shared<TWLUserMesasgeViewController>(), false); break;
    case 60: changeUserPicture(); break;
    case 70: {
      auto withdrawal = std::make_shared<TWLWithdrawalViewController>();
      withdrawal->setWithdrawalType(kTWLWithdrawalTypeNormal);
      stack->push(withdrawal, false);
      break;
    }
    case 80: stack->push(std::make_shared<TWLAddressListViewController>(), true); break;
    case 100: stack->push(std::make_shared<TWLMyManageFinancialViewController>(), true); break;
    default: break;
  }
}

void TWLUserCenterViewController::openAuthentication() {
  auto stack = navigationStack();
  if (!stack) return;
  const std::string flag = userValue("authenFlag");
  const std::string type = userValue("userType");
  const bool individual = type == kTWLUserTypeIndividual, merchant = type == kTWLUserTypeMerchant;
  if (flag == kTWLAuthenticateStatusUnapproved) {
    stack->push(std::make_shared<TWLUserAuthenticationTypeViewController>(), false);
  } else if (flag == kTWLAuthenticateStatusProfileCompleted || flag == kTWLAuthenticateStatusPhotoUploading) {
    if (individual) stack->push(std::make_shared<TWLUserIndividualRegisterViewController>(), true);
    if (merchant) stack->push(std::make_shared<TWLUserMerchantRegisterViewController>(), true);
  } else if (individual) {
    auto detail = std::make_shared<TWLUserIndividualAuthenticationDetailViewController>();
    detail->setPowerFlag(powerFlag_.value_or(""));
    stack->push(detail, false);
  } else if (merchant) {
    auto detail = std::make_shared<TWLUserMerchantAuthenticationDetailViewController>();
    detail->setPowerFlag(powerFlag_.value_or(""));
    stack->push(detail, false);
  }
}

}  // namespace tarnwel
