#include "tarnwel/auth/TWLUserCreditCardPhotographViewController.h"

#include "kit/core/Encoding.h"
#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLCreditCardSupport.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"

namespace tarnwel {

namespace {

constexpr const char* kCcPhotoUpload = "UploadAdvancedVip";
constexpr const char* kCcPhotoListRequest = "GetAdvancedVipList";

}  // namespace

TWLUserCreditCardPhotographViewController::TWLUserCreditCardPhotographViewController() {
  setTitleText("信用卡认证");
  setModuleName(auth::kVIPApplyModule);
  outcome_.send = [this] { return send(); };
  outcome_.lookUp = [this] {
    showWaitView(kCheckingText);
    const bool sent = interface().getAdvancedVipList("1", "01");
    if (!sent) hideWaitView();
    return sent;
  };
}

void TWLUserCreditCardPhotographViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  // An upload for this card left not known (on an earlier screen, before a restart):
  // this one starts not known, and its first "下一步" looks the card list up.
  outcome_.bindWrite("ccPhoto", cardNo_, "upload");
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  auto weak = weakAs<TWLUserCreditCardPhotographViewController>();

  auto indicator = TWLCommon::initWith("process2", 2);
  kit::Rect frame = indicator->frame();
  frame.origin = {0, top};
  indicator->setFrame(frame);
  view()->addSubview(indicator);
  const double line = frame.maxY();
  view()->addSubview(account::makeLine({0, line, w, 0.5}));

  auto box = kit::View::make({20, line + 0.5 + 25, 137, 94});
  box->setBorderWidth(1);
  box->setBorderColor(kit::Color::rgb(190, 194, 203));
  box->setCornerRadius(2);
  view()->addSubview(box);
  cardImageView_ = kit::ImageView::make({4, 4, 129, 86}, "user_authentication_card");
  cardImageView_->setUserInteractionEnabled(true);
  // A picture without words that takes the photo: the screen reader calls it by what it
  // asks for (the screen names nothing for the screen reader; the label is our choice).
  cardImageView_->setAccessibilityLabel("信用卡正面照");
  cardImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->startPhotograph();
  }));
  box->addSubview(cardImageView_);
  // The badge stands at (111, 68.5) on the card picture, reaching 3.5 points below it;
  // the picture does not clip, so it shows whole.
  finishImageView_ = kit::ImageView::make({111, 68.5, 21, 21}, "");
  cardImageView_->addSubview(finishImageView_);
  view()->addSubview(kit::ImageView::make({box->frame().x() + 4 + 129 + 15, box->frame().y(), 137, 94},
                                          "user_authentication_card_example"));

  const double panelTop = box->frame().maxY() + 23;
  auto panel = kit::View::make({0, panelTop, w, h - panelTop});
  panel->setBackgroundColor(auth::kBackgroundGrey);
  panel->addSubview(account::makeLine({0, 0, w, 0.5}));
  view()->addSubview(panel);
  completeButton_ = TWLCompletionButton::make();
  kit::Rect button = completeButton_->frame();
  button.origin = {(w - button.size.width) / 2, 20};
  completeButton_->setFrame(button);
  completeButton_->setTitle("下一步", kit::ControlState::Normal);
  completeButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->next();
  };
  panel->addSubview(completeButton_);
  changeButtonBackground();
}

void TWLUserCreditCardPhotographViewController::startPhotograph() {
  cardImageView_->setAlpha(0.7);
  imagePicker_ = Lumetta::make();
  imagePicker_->setDelegate(weakAs<LumettaDelegate>());
  imagePicker_->cropper().cropSize = {300, 200};
  if (!kit::DeviceServices::current().imagePicker().isSourceAvailable(kit::ImageSource::Camera)) return;
  imagePicker_->showCameraImagePicker();
  cardImageView_->setAlpha(1.0);
}

void TWLUserCreditCardPhotographViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) {
  if (image.isEmpty()) return;
  image_ = image;
  cardImageView_->setImage(toImageRef(image));
  finishImageView_->setImage("guarantee_card4");
  changeButtonBackground();
}

void TWLUserCreditCardPhotographViewController::changeButtonBackground() {
  infomationCompleted_ = image_.has_value();
  if (completeButton_) account::colourMainButton(*completeButton_, infomationCompleted_);
}

Fields TWLUserCreditCardPhotographViewController::uploadFields() const {
  Fields fields;
  if (!image_) return fields;
  const kit::Bytes png = kit::encodePng(*image_);
  const std::string_view bytes = kit::asChars(png);
  fields.set("application", kCcPhotoUpload);
  fields.set("flag", "01");
  fields.set("signPicAscii", kit::hexUpper(bytes));
  fields.set("picSign", kit::md5HexUpper(bytes));
  fields.set("accountNo", cardNo_);
  fields.set("CreditCardDate", monthStr_ + "/" + yearStr_);
  fields.set("addFlag", addflag2_);
  fields.set("id", cardIdInfo_);
  return fields;
}

void TWLUserCreditCardPhotographViewController::next() {
  if (!infomationCompleted_) return;
  // The card is put forward: its fee is what comes next, never a second upload.
  if (outcome_.isDone()) {
    openFee();
    return;
  }
  outcome_.confirm();
}

bool TWLUserCreditCardPhotographViewController::send() {
  if (!infomationCompleted_) return false;
  // Kept as not known from here until its reply or the card list settles it.
  outcome_.bindWrite("ccPhoto", cardNo_, "upload");
  showWaitView();
  const bool sent = interface().uploadAdvancedVip(uploadFields());
  if (!sent) hideWaitView();
  return sent;
}

TWLOrderPayment TWLUserCreditCardPhotographViewController::putForward(const XRURLResponse& list) const {
  if (!list.status || list.value("respCode") != "0000") return TWLOrderPayment::Unknown;
  auto data = kit::parseJson(list.value("data"));
  if (!data || !data->is_object() || !data->contains("resultBean") || !(*data)["resultBean"].is_array())
    return TWLOrderPayment::Unknown;
  for (const auto& record : (*data)["resultBean"]) {
    if (!record.is_object()) continue;
    const std::string account = kit::jsonvalue::anyText(record.value("account", nlohmann::json()));
    const std::string status = kit::jsonvalue::anyText(record.value("status", nlohmann::json()));
    const std::string id = kit::jsonvalue::anyText(record.value("id", nlohmann::json()));
    // Waiting for its fee; a refused card put forward again keeps its id.
    if (status == "-1" && auth::maskedCardNumberOf(account, cardNo_) && (addflag2_ != "1" || id == cardIdInfo_))
      return TWLOrderPayment::Paid;
  }
  return TWLOrderPayment::NotPaid;
}

void TWLUserCreditCardPhotographViewController::openFee() {
  auto stack = navigationStack();
  if (!stack) return;
  auto pay = std::make_shared<TWLUserCreditCardAuthenticationAccountPayViewController>();
  pay->setCreditCardNo(cardNo_);
  pay->setIsRenewal(isRenewal_);
  stack->push(pay, true);
}

void TWLUserCreditCardPhotographViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                   const std::string& purpose) {
  if (purpose == kCcPhotoUpload) {
    hideWaitView();
    switch (outcome_.replied(reply)) {
      case TWLOrderPayment::Paid: openFee(); return;
      // The list is being looked up (its wait view says so).
      case TWLOrderPayment::Unknown: return;
      case TWLOrderPayment::NotPaid: showToast(respDesc()); return;
    }
    return;
  }
  if (purpose != kCcPhotoListRequest || !outcome_.isLookingUp()) return;
  hideWaitView();
  switch (outcome_.lookedUp(putForward(reply))) {
    case TWLOrderPayment::Paid: openFee(); return;
    case TWLOrderPayment::NotPaid:
      // A "下一步" that looked first goes on and uploads, as it was tapped to.
      if (!outcome_.sendAfterLookUp()) showToast(kNotUploadedText);
      return;
    case TWLOrderPayment::Unknown: return;  // the alert: look again, or later
  }
}

bool TWLUserCreditCardPhotographViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != kCcPhotoUpload && purpose != kCcPhotoListRequest) return false;
  hideWaitView();
  // Nothing went out: the photo may be sent again, or the look-up made again.
  outcome_.refused();
  if (why != kTWLRequestNotSentOffline && purpose == kCcPhotoUpload) showToast(why);
  return true;
}

}  // namespace tarnwel
