// The real-name authentication status screens of individuals and merchants and the
// screen of a refusal's reason.
#include "kit/core/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationFailRemarkViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/auth/TWLUserSeniorAuthenticationViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr const char* kUserInfoQuery = "UserInfoQuery";
constexpr double kDetailRowHeight = 45;
constexpr kit::Color kRefusedBlue = kit::Color::rgb(83, 187, 255);

bool seniorAuthenticationOffered() { return ToolContext::current().toolState().seniorAuthenticationFlag; }

using auth::beanValue;

// One panel of status rows below its band.
class DetailRows {
public:
  // The band heads the panel and y_ starts just below it; each add moves y_ down by one row, so
  // height() is the band plus 45 per row: 43 + 4 * 45 = 223. Statuses other than approved read
  // "未认证", under review included. The panel is held by reference and has to outlive this helper.
  DetailRows(kit::View& panel, double width, double bandHeight, const std::string& authenFlag)
      : panel_(panel), width_(width), y_(bandHeight) {
    auto band = kit::Label::make({0, 0, width, bandHeight},
                                 authenFlag == kTWLAuthenticateStatusApproved ? "已认证" : "未认证");
    band->setFont(kit::Font::named("ArialMT", 17));
    band->setTextAlignment(kit::TextAlignment::Center);
    band->setBackgroundColor(auth::kBackgroundGrey);
    panel.addSubview(band);
  }
  // A row with its title; its value label, placed unless told otherwise.
  std::shared_ptr<kit::Label> add(const std::string& title, const std::string& value, int tag = 0, bool place = true) {
    auto caption = kit::Label::make({13, y_, 120, kDetailRowHeight}, title);
    caption->setFont(kit::Font::named("ArialMT", 15));
    caption->setTextColor(auth::kTextDarkGrey);
    panel_.addSubview(caption);
    // The value is right-aligned in a 200 point box that ends 13 from the edge; addArrow and the
    // upgrade dot place themselves from this box.
    auto label = kit::Label::make({width_ - 13 - 200, y_, 200, kDetailRowHeight}, value);
    label->setFont(kit::Font::named("ArialMT", 15));
    label->setTextAlignment(kit::TextAlignment::Right);
    label->setTag(tag);
    // An unplaced label is still returned and its row still takes up height, so the row shows its
    // title alone.
    if (place) panel_.addSubview(label);
    panel_.addSubview(account::makeLine({0, y_ + kDetailRowHeight - 0.5, width_, 0.5}));
    y_ += kDetailRowHeight;
    return label;
  }
  // Moves a row's value left for an arrow at the row's end; the arrow.
  std::shared_ptr<kit::ImageView> addArrow(kit::Label& value, double shift) {
    // The row is taken from the value's frame, as y_ has already moved past it. At a width of 320
    // the box starts at 107; a shift of 18 brings its right end from 307 to 289, clear of the
    // arrow at 294.
    kit::Rect frame = value.frame();
    frame.origin.x -= shift;
    value.setFrame(frame);
    auto arrow = kit::ImageView::make({width_ - 13 - 13, frame.origin.y + (kDetailRowHeight - 13) / 2, 13, 13},
                                      "common_arrow_more");
    arrow->setUserInteractionEnabled(true);
    panel_.addSubview(arrow);
    return arrow;
  }
  double height() const { return y_; }
  kit::View& panel() { return panel_; }

private:
  kit::View& panel_;
  double width_;
  double y_;
};

template <class S>
std::shared_ptr<kit::TapGesture> detailTap(std::weak_ptr<S> screen, void (S::*method)()) {
  // The gesture holds the screen weakly: it does not keep the screen alive, and a tap after the
  // screen is gone does nothing.
  return kit::TapGesture::make([screen, method](kit::TapGesture&) {
    if (auto self = screen.lock()) ((*self).*method)();
  });
}

// The upgrade row: its value moved left for the dot, the dot, the arrow; both taps open
// the senior authentication.
template <class S>
std::shared_ptr<kit::ImageView> addUpgradeRow(DetailRows& rows, std::weak_ptr<S> screen, const std::string& text,
                                              const std::string& powerFlag) {
  auto value = rows.add("我要升级", text);
  value->setUserInteractionEnabled(true);
  value->addGestureRecognizer(detailTap(screen, &S::navigateToSeniorAuthentication));
  auto arrow = rows.addArrow(*value, 20);
  arrow->addGestureRecognizer(detailTap(screen, &S::navigateToSeniorAuthentication));
  const kit::Rect frame = value->frame();
  // The dot goes just left of the text, not of the box, so the text's width is measured with the
  // row's own font, in a space wide enough for one line. With the box ending at 287 and a text 150
  // wide, the text starts at 137 and the dot covers 121 to 134. A font change in add has to be
  // repeated here.
  auto measure = kit::Label::make({}, text);
  measure->setFont(kit::Font::named("ArialMT", 15));
  const double textWidth = measure->sizeThatFits({1000, kDetailRowHeight}).width;
  auto dot = kit::ImageView::make({frame.origin.x + frame.size.width - textWidth - 16,
                                   frame.origin.y + (kDetailRowHeight - 13) / 2, 13, 13});
  // With another flag the view is still placed and returned, but without a picture.
  if (powerFlag == "0") dot->setImage("user_menu_authentication_dot");
  rows.panel().addSubview(dot);
  return dot;
}

// "重新认证" centred below the panel.
template <class S>
std::shared_ptr<kit::Button> addRestartButton(kit::View& root, double y, std::weak_ptr<S> screen) {
  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(kit::UiContext::current().profile().size.width - frame.size.width) / 2, y};
  button->setFrame(frame);
  button->setTitle("重新认证", kit::ControlState::Normal);
  button->onTap = [screen](kit::Button&) {
    if (auto self = screen.lock()) self->authentication();
  };
  root.addSubview(button);
  return button;
}

void pushFailRemark(kit::Screen& from, const std::string& remark) {
  auto stack = from.navigationStack();
  if (!stack) return;
  auto page = std::make_shared<TWLUserAuthenticationFailRemarkViewController>();
  // Set before the push, because the reason screen sizes its label from the remark when its view
  // loads.
  page->setRemark(remark);
  stack->push(page, true);
}

void pushSenior(kit::Screen& from) {
  auto stack = from.navigationStack();
  if (!stack) return;
  auto senior = std::make_shared<TWLUserSeniorAuthenticationViewController>();
  senior->setModuleName("VIPApply");
  stack->push(senior, true);
}

}  // namespace

// --- The individual ------------------------------------------------------------------

TWLUserIndividualAuthenticationDetailViewController::TWLUserIndividualAuthenticationDetailViewController() {
  setTitleText("实名认证");
  setModuleName("Authentication");
}

void TWLUserIndividualAuthenticationDetailViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  // Cleared so that the reply to the opening query fills in texts without opening the reason.
  shouldRedirect_ = false;
  // The rows come first: the reply writes straight into userProgressDescLabel_, which layOut
  // creates. The stored status decides the layout, so the screen has its rows before the answer
  // arrives.
  layOut(userInfoValue("authenFlag"));
  queryUserInfo();
}

void TWLUserIndividualAuthenticationDetailViewController::layOut(const std::string& flag) {
  const bool approved = flag == kTWLAuthenticateStatusApproved;
  const bool failed = flag == kTWLAuthenticateStatusFailed;
  // Under review and failed show four rows, approved with the senior step offered shows six, and
  // the rest show five; with the 43 point band that makes panels of 223, 313 and 268.
  const int count = flag == kTWLAuthenticateStatusUnderReview || failed ? 4
                    : approved && seniorAuthenticationOffered() ? 6
                                                                : 5;
  const double w = screenWidth();
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  auto panel = kit::View::make({0, top, w, 0});
  panel->setBackgroundColor(kit::Color::white());
  std::weak_ptr<TWLUserIndividualAuthenticationDetailViewController> weak =
      weakAs<TWLUserIndividualAuthenticationDetailViewController>();
  DetailRows rows(*panel, w, 43, flag);
  rows.add("认证类型", TWLTool::fetchUserTypeName());
  rows.add("姓名", userInfoValue("realName"));
  rows.add("身份证", TWLTool::fetchFormattedCardNo(userInfoValue("certPid")));
  userProgressDescLabel_ = rows.add("证件审核", "");
  rowTitles_ = {"认证类型", "姓名", "身份证", "证件审核"};
  if (failed) {
    userProgressDescLabel_->setTextColor(kRefusedBlue);
    userProgressDescLabel_->setUserInteractionEnabled(true);
    userProgressDescLabel_->addGestureRecognizer(
        detailTap(weak, &TWLUserIndividualAuthenticationDetailViewController::navigateToSelect));
    rows.addArrow(*userProgressDescLabel_, 18)
        ->addGestureRecognizer(detailTap(weak, &TWLUserIndividualAuthenticationDetailViewController::navigateToSelect));
  }
  if (count >= 5) {
    // Unless the user is approved, the label is created but left out of the panel, so the row
    // shows its title alone while the member still points to a label.
    userLevelLabel_ = rows.add("用户等级", "", 0, approved);
    userLevelLabel_->setTextColor(auth::kTextDarkGrey);
    rowTitles_.push_back("用户等级");
  }
  if (count >= 6) {
    imageRedView_ = addUpgradeRow(rows, weak, "可提高账户安全、提现额度", powerFlag_);
    rowTitles_.push_back("我要升级");
  }
  // The panel was made with no height and gets it once the rows are in. The restart button depends
  // on it: with a top of 64 and a refusal it lands at 64 + 223 + 20 = 307.
  kit::Rect frame = panel->frame();
  frame.size.height = rows.height();
  panel->setFrame(frame);
  view()->addSubview(panel);
  panel_ = panel;
  if (failed) restartButton_ = addRestartButton(*view(), frame.origin.y + frame.size.height + 20, weak);
}

void TWLUserIndividualAuthenticationDetailViewController::queryUserInfo() {
  showWaitView();
  interface().userInfoQuery();
}

void TWLUserIndividualAuthenticationDetailViewController::navigateToSelect() {
  // The tap asks for the record again and leaves a mark; the push happens in twlNetworkResponse,
  // with the remark of that new reply. If the reply says approved, no reason is opened.
  shouldRedirect_ = true;
  queryUserInfo();
}

void TWLUserIndividualAuthenticationDetailViewController::authentication() {
  // The return route goes along to the form, so the end of the chain can tell where to go back to.
  auth::pushAuthenticationForm<TWLUserIndividualRegisterViewController>(*this, financialAuthentiFlag_, true);
}

void TWLUserIndividualAuthenticationDetailViewController::navigateToSeniorAuthentication() { pushSenior(*this); }

void TWLUserIndividualAuthenticationDetailViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                             const std::string& purpose) {
  if (purpose != kUserInfoQuery) return;
  // Taken down before the status check, so a refusal does not leave the wait view up.
  hideWaitView();
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  // A successful reply without a record becomes an empty dictionary, and every field then reads as
  // ""; storeUserInfoValues skips such an empty status, so the stored one stays.
  const Dictionary bean = auth::userInfoResultBean(reply).value_or(Dictionary{});
  const std::string flag = beanValue(bean, "authenFlag");
  // The rows stay as laid out from the status on file; the reply brings their texts and
  // the status the next visit lays out from.
  userProgressDescLabel_->setText(beanValue(bean, "tagDesc"));
  auth::storeUserInfoValues({{"authenFlag", flag}});
  if (flag == kTWLAuthenticateStatusApproved) {
    if (userLevelLabel_) userLevelLabel_->setText(beanValue(bean, "vipLevelDescription"));
  } else if (shouldRedirect_) {
    pushFailRemark(*this, beanValue(bean, "remark"));
  }
}

// --- The merchant --------------------------------------------------------------------

TWLUserMerchantAuthenticationDetailViewController::TWLUserMerchantAuthenticationDetailViewController() {
  setTitleText("实名认证");
  setModuleName("Authentication");
}

// The value labels are reached by tag. The result is null before layOut has made topView_, or when
// the view found is not a label.
std::shared_ptr<kit::Label> TWLUserMerchantAuthenticationDetailViewController::valueLabel(int tag) const {
  return topView_ ? std::dynamic_pointer_cast<kit::Label>(topView_->viewWithTag(tag)) : nullptr;
}

void TWLUserMerchantAuthenticationDetailViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  layOut(userInfoValue("authenFlag"));
  queryUserInfo();
}

void TWLUserMerchantAuthenticationDetailViewController::layOut(const std::string& flag) {
  const bool failed = flag == kTWLAuthenticateStatusFailed;
  const bool small = TWLCommon::screenIsIphone4();
  // Unlike the individual's screen, this one also offers the upgrade under review. A refusal
  // excludes it, so the upgrade row and the restart button do not appear together.
  const bool upgrade = seniorAuthenticationOffered() &&
                       (flag == kTWLAuthenticateStatusUnderReview || flag == kTWLAuthenticateStatusApproved);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  scrollView_ = kit::ScrollView::make({0, top, w, h - top});
  scrollView_->setShowsVerticalScrollIndicator(false);
  topView_ = kit::View::make({0, 0, w, 0});
  topView_->setBackgroundColor(kit::Color::white());
  std::weak_ptr<TWLUserMerchantAuthenticationDetailViewController> weak =
      weakAs<TWLUserMerchantAuthenticationDetailViewController>();
  // Seven rows make 45 + 7 * 45 = 360. On the small screen a refusal takes a 24 point band, 339 in
  // all, which moves the restart button up.
  DetailRows rows(*topView_, w, small && failed ? 24 : 45, flag);
  rows.add("认证类型", TWLTool::fetchUserTypeName());
  // From here on the values are blank until the reply fills them by tag.
  rows.add("姓名", "", kNameTag);
  rows.add("身份证", "", kCertPidTag);
  rows.add("商户名称", "", kMerchantNameTag);
  rows.add("商户地址", "", kAddressTag);
  rows.add("营业执照", "", kLicenceTag);
  auto review = rows.add("证件审核", "", kReviewTag);
  rowTitles_ = {"认证类型", "姓名", "身份证", "商户名称", "商户地址", "营业执照", "证件审核"};
  if (failed) {
    review->setTextColor(kRefusedBlue);
    review->setUserInteractionEnabled(true);
    review->addGestureRecognizer(detailTap(weak, &TWLUserMerchantAuthenticationDetailViewController::navigateToSelect));
    rows.addArrow(*review, 18)->addGestureRecognizer(
        detailTap(weak, &TWLUserMerchantAuthenticationDetailViewController::navigateToSelect));
  }
  if (upgrade) {
    imageRedView_ = addUpgradeRow(rows, weak, "提高账户安全、信用等级", powerFlag_);
    rowTitles_.push_back("我要升级");
  }
  // Frame and content size are set after the last row is added, since the height is not final
  // before that.
  topView_->setFrame({0, 0, w, rows.height()});
  scrollView_->addSubview(topView_);
  scrollView_->setContentSize({w, rows.height()});
  view()->addSubview(scrollView_);
  // The button is added to the screen's view after the scroll view, so it lies above it and does
  // not scroll. With a top of 64 it stands at 64 + 360 + 90 = 514, or at 64 + 339 + 5 = 408 on the
  // small screen.
  if (failed) restartButton_ = addRestartButton(*view(), top + rows.height() + (small ? 5 : 90), weak);
}

void TWLUserMerchantAuthenticationDetailViewController::queryUserInfo() {
  showWaitView();
  interface().userInfoQuery();
}

void TWLUserMerchantAuthenticationDetailViewController::navigateToSelect() {
  // The remark comes from the query sent on load, so the tap does nothing until a successful reply
  // has been taken in.
  if (!hasFetchUserInfo_) return;
  pushFailRemark(*this, remark_);
}

void TWLUserMerchantAuthenticationDetailViewController::authentication() {
  auth::pushAuthenticationForm<TWLUserMerchantRegisterViewController>(*this, financialAuthentiFlag_, true);
}

void TWLUserMerchantAuthenticationDetailViewController::navigateToSeniorAuthentication() { pushSenior(*this); }

void TWLUserMerchantAuthenticationDetailViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                           const std::string& purpose) {
  if (purpose != kUserInfoQuery) return;
  hideWaitView();
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  const Dictionary bean = auth::userInfoResultBean(reply).value_or(Dictionary{});
  hasFetchUserInfo_ = true;
  remark_ = beanValue(bean, "remark");
  const std::string flag = beanValue(bean, "authenFlag");
  auth::storeUserInfoValues({{"authenFlag", flag}});
  // In this record "realName" fills the merchant's name and "customerName" the person's, while the
  // individual's screen shows the stored "realName" as the person. The ID and licence numbers both
  // go through fetchFormattedCardNo.
  const std::pair<int, std::string> values[] = {
      {kNameTag, TWLTool::fetchFormattedUserName(beanValue(bean, "customerName"))},
      {kCertPidTag, TWLTool::fetchFormattedCardNo(beanValue(bean, "certPid"))},
      {kMerchantNameTag, beanValue(bean, "realName")},
      {kAddressTag, beanValue(bean, "customerAddr")},
      {kLicenceTag, TWLTool::fetchFormattedCardNo(beanValue(bean, "businessLicence"))},
      {kReviewTag, beanValue(bean, "tagDesc")},
  };
  for (const auto& [tag, value] : values)
    if (auto label = valueLabel(tag)) label->setText(value);
}

// --- The reason ----------------------------------------------------------------------

TWLUserAuthenticationFailRemarkViewController::TWLUserAuthenticationFailRemarkViewController() {
  setTitleText("实名认证失败原因");
  setModuleName("Authentication");
}

void TWLUserAuthenticationFailRemarkViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth() - 30;
  const double y = TWLCommon::OSVersionIsAtLeastIOS7() ? 79 : 59;
  const kit::Font font = kit::Font::named("ArialMT", 15);
  // The height is worked out for the same text, width and font the label then gets; if one of them
  // is changed alone, the label no longer fits its text.
  remarkLabel_ = kit::Label::make({15, y, w, TWLCommon::getLabelHeightByString(remark_, w, font)}, remark_);
  remarkLabel_->setFont(font);
  remarkLabel_->setNumberOfLines(0);
  view()->addSubview(remarkLabel_);
}

}  // namespace tarnwel
