#include "tarnwel/auth/TWLUserAuthenticationForm.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserIdentificationPhotoUploadViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr const char* kUpdateInfo = "UserUpdateInfo";
constexpr double kFormRowHeight = 45;
constexpr const char* kFormNote = "我们承诺此信息仅用于您的身份，我们将严格加密保管您的信息！";

}  // namespace

TWLUserAuthenticationFormViewController::TWLUserAuthenticationFormViewController(std::string title,
                                                                                 std::vector<Row> rows,
                                                                                 double panelHeight,
                                                                                 unsigned authenticationType,
                                                                                 std::string failurePrefix)
    : title_(std::move(title)),
      rows_(std::move(rows)),
      panelHeight_(panelHeight),
      authenticationType_(authenticationType),
      failurePrefix_(std::move(failurePrefix)) {
  setTitleText(title_);
  setModuleName("Authentication");
  freshOutcome();
}

void TWLUserAuthenticationFormViewController::freshOutcome() {
  outcome_ = std::make_unique<TWLUnknownOutcome>(TWLOutcomeTexts{kUnknownTitle, kUnknownMessage});
  outcome_->send = [this] { return send(); };
  outcome_->lookUp = [this] {
    showWaitView(kCheckingText);
    const bool sent = interface().userInfoQuery();
    if (!sent) hideWaitView();
    return sent;
  };
  // A registration left not known (on an earlier screen, before a restart): this one
  // starts not known, and looks for the identity number that one sent.
  outcome_->bindWrite("authForm", "info", "save");
  if (!outcome_->keptDetail().empty()) sent_.set("certPid", outcome_->keptDetail());
}

std::string TWLUserAuthenticationFormViewController::text(size_t row) const {
  return row < fields_.size() ? fields_[row]->text() : std::string();
}

void TWLUserAuthenticationFormViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  // The rows in the middle of the panel.
  const double panelHeight = panelHeight_;
  const double rowsTop = (panelHeight - kFormRowHeight * static_cast<double>(rows_.size())) / 2;
  auto panel = kit::View::make({0, 64, w, panelHeight});
  panel->setBackgroundColor(kit::Color::white());
  std::weak_ptr<TWLUserAuthenticationFormViewController> weak = weakAs<TWLUserAuthenticationFormViewController>();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const double y = rowsTop + kFormRowHeight * static_cast<double>(i);
    auto caption = kit::Label::make({13, y, 100, kFormRowHeight}, rows_[i].caption);
    caption->setFont(kit::Font::named("ArialMT", 15));
    caption->setTextColor(auth::kTextDarkGrey);
    panel->addSubview(caption);
    auto field = kit::TextField::make({113, y, w - 126, kFormRowHeight});
    field->setPlaceholder(rows_[i].placeholder);
    field->setFont(kit::Font::named("ArialMT", 15));
    field->setContentVerticalAlignment(kit::VerticalAlignment::Center);
    field->setClearButtonMode(kit::ViewMode::WhileEditing);
    field->onEditingChanged = [weak](kit::TextField&) {
      if (auto self = weak.lock()) self->changeNextStepButtonBackground();
    };
    panel->addSubview(field);
    fields_.push_back(field);
    if (i + 1 < rows_.size()) panel->addSubview(account::makeLine({13, y + kFormRowHeight, w - 13, 0.5}));
  }
  view()->addSubview(panel);

  const double noteY = 64 + panelHeight + 16;
  auto note = kit::Label::make({13, noteY, w - 26, TWLCommon::getLabelHeightByString(kFormNote, w - 26, 16) + 8});
  note->setFont(kit::Font::named("ArialMT", 16));
  note->setTextColor(auth::kTextDarkGrey);
  note->setNumberOfLines(0);
  kit::AttributedText spaced;
  spaced.append(kFormNote);
  spaced.lineSpacing = 2;
  note->setAttributedText(spaced);
  view()->addSubview(note);

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.size.width) / 2, 64 + panelHeight + 81};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("下一步", kit::ControlState::Normal);
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(nextStepButton_);
  changeNextStepButtonBackground();
}

void TWLUserAuthenticationFormViewController::changeNextStepButtonBackground() {
  infomationCompleted_ = !fields_.empty();
  for (const auto& field : fields_) infomationCompleted_ = infomationCompleted_ && !field->text().empty();
  if (nextStepButton_) account::colourMainButton(*nextStepButton_, infomationCompleted_);
}

void TWLUserAuthenticationFormViewController::nextStep() {
  // While the information is on its way a second "下一步" does nothing: the wait view
  // covers the button anyway, and one registration is sent per tap that reaches it.
  // While the last one is not known to have arrived, the tap looks it up first.
  if (fields_.empty()) return;
  outcome_->confirm();
}

bool TWLUserAuthenticationFormViewController::send() {
  if (!TWLTool::isValidateUserName(text(0))) {
    showToast("姓名字数应为2~16个!");
    return false;
  }
  if (!infomationCompleted_) return false;
  if (!TWLTool::isValidateIdentityCard(text(1))) {
    showToast("请输入有效的身份证号码！");
    return false;
  }
  if (!checkMore()) return false;
  showWaitView("请求中");
  Fields fields{{"application", kUpdateInfo}};
  for (const auto& [key, value] : requestFields()) fields.set(key, value);
  sent_ = fields;
  outcome_->bindWrite("authForm", "info", "save", sent_.value("certPid"));
  // Without a network the request layer shows its alert and no reply comes.
  const bool sent = interface().updateUserInfo(fields);
  if (!sent) hideWaitView();
  return sent;
}

TWLOrderPayment TWLUserAuthenticationFormViewController::registered(const XRURLResponse& lookUp) const {
  std::optional<Dictionary> bean = auth::userInfoResultBean(lookUp);
  if (!bean) return TWLOrderPayment::Unknown;
  // The record holds the sent identity card number, waiting for the photos. Only what
  // the reply is known to carry is compared: its name fields differ between individuals
  // and merchants, and the user type is no field of it.
  const bool holds = auth::beanValue(*bean, "authenFlag") == kTWLAuthenticateStatusProfileCompleted &&
                     auth::beanValue(*bean, "certPid") == sent_.value("certPid");
  return holds ? TWLOrderPayment::Paid : TWLOrderPayment::NotPaid;
}

void TWLUserAuthenticationFormViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                 const std::string& purpose) {
  if (purpose == kUpdateInfo) {
    hideWaitView();
    switch (outcome_->replied(reply)) {
      case TWLOrderPayment::Paid: accepted(reply); return;
      // The record is being looked up (its wait view says so).
      case TWLOrderPayment::Unknown: return;
      case TWLOrderPayment::NotPaid: showToast(failurePrefix_ + respDesc()); return;
    }
    return;
  }
  if (purpose != "UserInfoQuery" || !outcome_->isLookingUp()) return;
  hideWaitView();
  const TWLOrderPayment found = registered(reply);
  switch (outcome_->lookedUp(found)) {
    case TWLOrderPayment::Paid: {
      // What the success reply would have said, from the record.
      const Dictionary bean = auth::userInfoResultBean(reply).value_or(Dictionary{});
      accepted(XRURLResponse::responseWithStatus(
          true, {{"realName", auth::beanValue(bean, "customerName")},
                 {"authenFlag", auth::beanValue(bean, "authenFlag")},
                 {"businessLicence", auth::beanValue(bean, "businessLicence")}}));
      return;
    }
    case TWLOrderPayment::NotPaid:
      // A "下一步" that looked first goes on and sends, as it was tapped to.
      if (!outcome_->sendAfterLookUp()) showToast(kNotRegisteredText);
      return;
    case TWLOrderPayment::Unknown: return;  // the alert: look again, or later
  }
}

bool TWLUserAuthenticationFormViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != kUpdateInfo && purpose != "UserInfoQuery") return false;
  hideWaitView();
  const bool lookUp = purpose != kUpdateInfo;
  // Nothing went out: the form may be sent again, or the look-up made again.
  outcome_->refused();
  if (why != kTWLRequestNotSentOffline)
    showToast(lookUp ? std::string(kUnknownTitle) + "，" + why : failurePrefix_ + why);
  return true;
}

void TWLUserAuthenticationFormViewController::accepted(const XRURLResponse& reply) {
  freshOutcome();
  storeAccepted(reply);
  auto stack = navigationStack();
  if (!stack) return;
  auto photos = std::make_shared<TWLUserIdentificationPhotoUploadViewController>();
  photos->setAuthenticationType(authenticationType_);
  photos->setAuthenticationFlag(authenticationFlag_);
  stack->push(photos, false);
}

}  // namespace tarnwel
