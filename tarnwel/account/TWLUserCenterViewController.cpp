/*
 * Lays out the signed-in user's page once, in viewDidLoad and buildRows, and refills it at each
 * appearance: initview copies the stored user information into the header and the authentication
 * row, while the replies to the requests viewDidAppear sends bring the amounts and the power flag.
 * Tappable views carry a tag, which navigateToPageTag turns into a page, passing powerFlag_ along.
 * userChanged wipes what belonged to the user before. The views are null until the page has
 * loaded; userChanged and initview test user_name_ for that.
 */
#include "tarnwel/account/TWLUserCenterViewController.h"

#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLUserPages.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

namespace tarnwel {

namespace {

const kit::Color kGrey = kit::Color::rgb(240, 240, 240);
const kit::Color kLine = kit::Color::rgb(191, 195, 204);
const kit::Color kLightGrey = kit::Color::white(2.0 / 3);
const kit::Color kRowLabel = kit::Color::white(0.5);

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

  // From iOS 7 on the view reaches up under the status bar, so the button starts 20 points lower
  // there.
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
  // Half the side of 50, which makes the picture a circle; the clipping is what cuts the image to
  // it.
  user_head_image_->setCornerRadius(25);
  user_head_image_->setClipsToBounds(true);
  showUserPicture();
  user_bg_->addSubview(user_head_image_);

  // Its corner lies 12 points up and left of the picture's, at 3, 8. It is a sibling of the
  // picture, not a child, since the picture clips what it holds, and it is added later so that it
  // lies on top.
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

  // The content is 400 high, more than either height here, so the page scrolls on both; the last
  // row ends at 351 + 45 = 396.
  scrollview_ = kit::ScrollView::make({0, 153, w, TWLCommon::screenIsIphone4() ? 276.0 : 364.0});
  scrollview_->setContentSize({w, 400});
  scrollview_->setBackgroundColor(kGrey);
  root->addSubview(scrollview_);
  buildRows(w);
  // The views added above would otherwise lie over the base's menu.
  if (bottomMenuView()) root->bringSubviewToFront(*bottomMenuView());
}

// Places the rows by fixed offsets, so scrollview_ must exist. The white panel runs from 21 to
// 101, where the wealth row begins, and a row is 45 high: the one at 156 ends at 201, where the
// next starts. Moving or adding a row means shifting those below it and checking the content
// height. The tags must match the cases of navigateToPageTag.
void TWLUserCenterViewController::buildRows(double w) {
  // Returns the view so that a caller can keep it, as the authentication row does to change its
  // icon later.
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
  // Only the first two rows carry the row picture; the others lie on the scroll view's grey.
  auto row = [&](double y, int tag, const char* image = nullptr) {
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
  // The amounts come with a paragraph style (balanceText), which breaks lines at words:
  // the one line shows the amount and ends there, with no "…" for the caption under it.
  account_balance_->setLineBreakMode(kit::LineBreakMode::Clip);
  panel->addSubview(account_balance_);
  panel->addSubview(line({0, 62, w, 0.5}));
  icon(panel, "account_withdraw.png", {15, 47});
  label(panel, "余额提现", {50, 49, 100, 25});
  account_cash_ = kit::Label::make({w - 225, 49, 200, 25});
  account_cash_->setFont(kit::Font::system(14));
  account_cash_->setTextAlignment(kit::TextAlignment::Right);
  account_cash_->setTextColor(kLightGrey);
  account_cash_->setNumberOfLines(1);
  account_cash_->setLineBreakMode(kit::LineBreakMode::Clip);
  // The amount and the arrow share this tag, so a tap on either opens the withdrawal page.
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
  auto password = row(201, 20);
  icon(password, "account_password.png");
  label(password, "修改密码");
  auto authentication = row(246, 30);
  account_certification_image_ = icon(authentication, "account_certification_a.png");
  label(authentication, "实名认证");
  account_certification_status_ = kit::Label::make({w - 80, 10, 100, 25}, "未认证");
  account_certification_status_->setFont(kit::Font::system(13));
  account_certification_status_->setTextColor(kLightGrey);
  account_certification_status_->setBackgroundColor(kit::Color::clear());
  authentication->addSubview(account_certification_status_);
  auto addresses = row(306, 80);
  icon(addresses, "account_myaddress.png");
  label(addresses, "我的收货地址", {50, 10, 150, 25});
  auto devices = row(351, 40);
  icon(devices, "account_swiper.png");
  label(devices, "我的支付设备", {50, 10, 150, 25});
}

// Runs at each appearance, so figures changed on a page opened from here are asked for again on
// return. The old amounts stay in view until the reply comes.
void TWLUserCenterViewController::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  interface().fetchKalvoAcct("00");
  // With the flag off nothing is asked and powerFlag_ stays as it is; while it is unset, pages are
  // opened with "".
  if (ToolContext::current().toolState().seniorAuthenticationFlag) getPowerMessage();
  initview();
}

// The file name holds the customer id, so a user without a saved picture gets the stock one and
// not another user's.
void TWLUserCenterViewController::showUserPicture() {
  if (auto saved = TWLTool::getImageFromTempDirectory(getUserPictureStringName()))
    user_head_image_->setImage(kit::ImageRef(*saved, getUserPictureStringName()));
  else
    user_head_image_->setImage("user_pic.png");
}

void TWLUserCenterViewController::userChanged() {
  TWLBottomMenuBaseViewController::userChanged();
  if (!user_name_) return;
  // Another user: the previous one's picture, figures and authority go; the appearance
  // asks for the new user's.
  showUserPicture();
  // Until a new reply comes, pages get "" in place of the earlier user's flag.
  powerFlag_.reset();
  // initview sets just the approved icon, so the plain one has to be put back here.
  account_certification_image_->setImage("account_certification_a.png");
  account_balance_->setText("");
  account_cash_->setText("");
}

void TWLUserCenterViewController::initview() {
  if (!user_name_) return;
  user_name_->setText(userDisplayName());
  user_phone_->setText(userInfoValue("mobileNo"));
  const bool approved = userInfoValue("authenFlag") == kTWLAuthenticateStatusApproved;
  userAuthenticationVImageView_->setHidden(!approved);
  account_certification_status_->setText(userInfoValue("tagDesc"));
  // A later GetPowerMessage reply sets the same icon again, by its own flag.
  if (approved) account_certification_image_->setImage("account_certification.png");
}

void TWLUserCenterViewController::getPowerMessage() { interface().getPowerMessage(); }

void TWLUserCenterViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "KalvoAcctEnquiry") {
    // A refused enquiry leaves the amounts shown before.
    if (!respOK()) return;
    std::string dic = "{";
    // The lone brace has size 1, so the first pair follows a space and later ones a comma: a = 1
    // and b = 2 give "{ a = 1, b = 2 }", and an empty reply gives "{ }".
    for (const auto& [key, value] : reply.response) dic += (dic.size() > 1 ? ", " : " ") + key + " = " + value;
    ServiceContext::current().log("KalvoAcctEnquiry dic:" + dic + " }");
    account_balance_->setAttributedText(balanceText(reply.value("availableAmt"), "我的资产"));
    // The withdrawable amount is captioned before it as well as under it.
    auto cash = balanceText(reply.value("cashAvailableAmt"), "可提现余额");
    // Changing the text inside the first run lets the caption share that run's style; with no runs
    // there is no front to take.
    if (!cash.runs.empty()) cash.runs.front().text = "可提现余额 " + cash.runs.front().text;
    account_cash_->setAttributedText(cash);
  } else if (purpose == "GetPowerMessage") {
    auto flag = readPowerFlag(reply);
    // A reply without a readable flag changes neither powerFlag_ nor the icon.
    if (!flag) return;
    powerFlag_ = *flag;
    account_certification_image_->setImage(*powerFlag_ == "0" ? "account_certification_a.png"
                                                              : "account_certification.png");
  }
}

void TWLUserCenterViewController::logOut() {
  auto weak = weakAs<TWLUserCenterViewController>();
  // The closure runs when the sheet calls it, perhaps after this screen has gone, hence the weak
  // pointer. kTWLLoginPageLogout makes going back from the login screen end at the root.
  showLogoutSheet([weak] {
    if (auto screen = weak.lock()) signOutAndOpenLogin(screen->navigationStack(), kTWLLoginPageLogout);
  });
  // The home screen's first-run overlay counts as shown, whatever the answer.
  kit::Runtime::current().defaults().setBool("FirstImage", true);
}

void TWLUserCenterViewController::changeUserPicture() {
  pictureChooser_.changeUserPicture(weakAs<LumettaDelegate>());
}

void TWLUserCenterViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) { handleUserPicture(image); }

void TWLUserCenterViewController::handleUserPicture(const kit::Image& image) {
  // Shows the image keepUserPicture hands back, not the picked one, under the name showUserPicture
  // looks it up by.
  user_head_image_->setImage(kit::ImageRef(TWLUserPictureChooser::keepUserPicture(image), getUserPictureStringName()));
}

std::string TWLUserCenterViewController::getUserPictureStringName() { return userPictureFileName(); }

void TWLUserCenterViewController::navigateToWithdrawalViewController() { navigateToPage(70); }

void TWLUserCenterViewController::alertViewClickedButtonAtIndex(int tag, int buttonIndex) {
  if (tag != kTWLAuthenticationAlertTag || buttonIndex != 1) return;
  if (auto stack = navigationStack()) openAuthenticationEntry(*stack, "");
}

// The tags are those given in viewDidLoad and buildRows. A tag without a case is ignored, and so
// is any tag while the screen is in no stack, the picture's included.
void TWLUserCenterViewController::navigateToPageTag(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  auto open = [&](TWLUserPage page) { openUserPage(*stack, page, powerFlag_.value_or("")); };
  switch (tag) {
    case 10: open(TWLUserPage::Transactions); break;
    case 20: open(TWLUserPage::PasswordType); break;
    case 30: open(TWLUserPage::Authentication); break;
    case 40: open(TWLUserPage::PaymentDevices); break;
    case 50: open(TWLUserPage::Messages); break;
    case 60: changeUserPicture(); break;
    case 70: open(TWLUserPage::Withdrawal); break;
    case 80: open(TWLUserPage::Addresses); break;
    case 100: open(TWLUserPage::MyWealth); break;
    default: break;
  }
}

}  // namespace tarnwel
