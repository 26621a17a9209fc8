/*
 * Collects one photo per slot and sends the set as a chain of requests, where each accepted reply
 * triggers the next upload. A slot tap stores its number in selectedImageTag_, which the camera
 * callback reads later to know where the picture belongs. nextStep hands over to outcome_, whose
 * send callback starts the chain by a timer; savePhoto and twlNetworkResponse then alternate until
 * the last slot. photoUploading_ marks a running chain and gates taps as well as photo replies. A
 * refusal or the last reply goes through endChain, but a lost reply takes its own path, which ends
 * in recordLookedUp.
 */
#include "tarnwel/auth/TWLUserIdentificationPhotoUploadViewController.h"

#include "kit/core/Encoding.h"
#include "kit/core/Timer.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationCommitViewController.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

struct PhotoSlot {
  const char* code;
  const char* normal;
  const char* selected;
  const char* sample;
  const char* called;  // what the screen reader calls the slot, with or without its photo
};
// Slot n sits at index n - 1, so indexing with the slot number itself gives the following slot;
// twlNetworkResponse relies on this order to pick the next upload.
constexpr PhotoSlot kPhotoSlots[] = {
    {"01", "user_idcard", "user_idcard_selected", "example_front", "身份证正面"},
    {"02", "user_idcard_opposite", "user_idcard_opposite_selected", "example_back", "身份证反面"},
    {"03", "user_photo", "user_photo_selected", "example_hold", "手持身份证"},
    {"04", "user_business_licence", "user_business_licence_selected", "example_license", "营业执照"},
};
constexpr double kSlotWidth = 137;
constexpr double kSlotHeight = 94;
// Pictures are scaled to this width before they are encoded.
constexpr double kPhotoWidth = 600;

// Gives the slot number, not the index: "03" matches at i = 2 and returns 3. Any other text
// returns 0, which callers use to tell that a request's purpose is not a photo.
int slotOfCode(const std::string& code) {
  for (int i = 0; i < TWLUserIdentificationPhotoUploadViewController::kSlotCount; ++i)
    if (code == kPhotoSlots[i].code) return i + 1;
  return 0;
}

}  // namespace

TWLUserIdentificationPhotoUploadViewController::TWLUserIdentificationPhotoUploadViewController() {
  setTitleText("上传证件");
  setModuleName("Authentication");
  // Both callbacks capture this without a guard, so outcome_ must not call them once the screen is
  // gone.
  outcome_.send = [this] { return startChain(); };
  outcome_.lookUp = [this] {
    // The wait view goes up before the query, so that a query that is not sent can take it down
    // again below; shown afterwards, it would stay with no reply to remove it.
    showWaitView(kCheckingText);
    const bool sent = interface().userInfoQuery();
    if (!sent) hideWaitView();
    return sent;
  };
  // The set of photos is kept as not known from its first upload until a reply or the
  // record settles it, beyond this screen and the run.
  outcome_.bindWrite("authPhotos", "set", "upload");
}

const char* TWLUserIdentificationPhotoUploadViewController::requestCode(unsigned authenticationType) {
  return authenticationType == kTWLAuthenticationTypeMerchant ? "UserIdentityPicUpload3" : "UserIdentityPicUpload2";
}

// Slots 1 and 2, and any number outside 3 and 4, get 0.1.
double TWLUserIdentificationPhotoUploadViewController::jpegQuality(int slot) {
  return slot == 4 ? 0.6 : slot == 3 ? 1.0 : 0.1;
}

// Landscape for the two card sides, portrait for slots 3 and 4.
kit::Size TWLUserIdentificationPhotoUploadViewController::cropSize(int slot) {
  return slot >= 3 ? kit::Size{300, 450} : kit::Size{300, 200};
}

// Any type other than merchant needs three slots. This count bounds the taps, the completeness
// check and the length of the chain, so they stay in step.
int TWLUserIdentificationPhotoUploadViewController::requiredSlots() const {
  return authenticationType_ == kTWLAuthenticationTypeMerchant ? 4 : 3;
}

void TWLUserIdentificationPhotoUploadViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  // The tap handlers hold the screen weakly: the screen owns the buttons, so a strong capture
  // would form a cycle and neither would be freed.
  std::weak_ptr<TWLUserIdentificationPhotoUploadViewController> weak =
      weakAs<TWLUserIdentificationPhotoUploadViewController>();

  auto guide = kit::Button::make({w - 85, barItemY(), 80, 44});
  guide->setTitle("拍照指南", kit::ControlState::Normal);
  guide->titleLabel()->setFont(kit::Font::system(16));
  // The platform's dark grey (a third of white), not the headings' (43, 50, 58).
  guide->setTitleColor(kit::Color::white(1.0 / 3), kit::ControlState::Normal);
  guide->setBackgroundColor(kit::Color::clear());
  guide->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->showPhotoInstruction();
  };
  if (topBarView()) topBarView()->addSubview(guide);

  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  scrollView_ = kit::ScrollView::make({0, top, w, h - top});
  scrollView_->setBackgroundColor(auth::kBackgroundGrey);
  view()->addSubview(scrollView_);

  // The slots are laid out once from the type, which must therefore be set before the view loads.
  // Switched to merchant later, requiredSlots would ask for a slot 4 that has no button to fill
  // it.
  const bool merchant = authenticationType_ == kTWLAuthenticationTypeMerchant;
  auto heading = [&](double y, const char* text) {
    auto label = kit::Label::make({14, y, w - 28, 20}, text);
    label->setFont(kit::Font::named("ArialMT", 16));
    label->setTextColor(auth::kTextDarkGrey);
    scrollView_->addSubview(label);
  };
  // Puts the slot's button at the left margin and its sample picture at the right. On a 320 wide
  // screen the button spans 14 to 151 and the sample starts at 320 - 14 - 137 = 169.
  auto addSlot = [&](int slot, double y) {
    const PhotoSlot& s = kPhotoSlots[slot - 1];
    auto button = kit::Button::make({14, y, kSlotWidth, kSlotHeight});
    button->setTag(slot);
    button->setImage(s.normal, kit::ControlState::Normal);
    button->setImage(s.selected, kit::ControlState::Highlighted);
    button->setAccessibilityLabel(s.called);
    button->setClipsToBounds(true);
    // The slot is captured by value, since the tap comes long after this local function has
    // returned.
    button->onTap = [weak, slot](kit::Button&) {
      if (auto self = weak.lock()) self->uploadPhoto(slot);
    };
    scrollView_->addSubview(button);
    slots_[slot - 1].button = button;
    auto sample = kit::ImageView::make({w - 14 - kSlotWidth, y, kSlotWidth, kSlotHeight}, s.sample);
    sample->setBorderWidth(1);
    sample->setBorderColor(kit::Color::rgb(99, 192, 253));
    sample->setCornerRadius(5);
    scrollView_->addSubview(sample);
  };
  heading(20, merchant ? "上传法人身份证正反面照片" : "上传身份证正反面照片");
  addSlot(1, 49);
  addSlot(2, 49 + kSlotHeight + 14);
  // With slots 94 high, slot 1 starts at 49, slot 2 at 157, the second heading at 271 and slot 3
  // at 300, ending at 394. A merchant's slot 4 runs from 408 to 502, so the submit button starts
  // at 409 or, for merchants, at 517.
  double y = 49 + 2 * (kSlotHeight + 14) + 6;
  heading(y, merchant ? "上传法人手持身份证正面照及营业执照" : "上传个人手持身份证正面照");
  y += 29;
  addSlot(3, y);
  y += kSlotHeight;
  if (merchant) {
    addSlot(4, y + 14);
    y += 14 + kSlotHeight;
  }

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.size.width) / 2, y + 15};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("提 交", kit::ControlState::Normal);
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  scrollView_->addSubview(nextStepButton_);
  scrollView_->setContentSize({w, frame.origin.y + frame.size.height + 20});
  // Comes last because it colours nextStepButton_, which must exist by now.
  changeButtonBackground();
}

void TWLUserIdentificationPhotoUploadViewController::showPhotoInstruction() {
  auto stack = navigationStack();
  if (!stack) return;
  auto page = std::make_shared<TWLSettingUserInstructionsViewController>();
  page->setTitleValue("拍照指南");
  page->setUrlKey("AuthTips.info");
  stack->push(page, false);
}

void TWLUserIdentificationPhotoUploadViewController::uploadPhoto(int slot) {
  if (photoUploading_ || slot < 1 || slot > requiredSlots()) return;
  // Remembered here because neither the sheet's button nor the picker's callback carries the slot
  // number.
  selectedImageTag_ = slot;
  auto sheet = kit::ActionSheet::make("选取照片来源");
  std::weak_ptr<TWLUserIdentificationPhotoUploadViewController> weak =
      weakAs<TWLUserIdentificationPhotoUploadViewController>();
  sheet->addButton("拍照", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->takePhoto();
  });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

void TWLUserIdentificationPhotoUploadViewController::takePhoto() {
  if (selectedImageTag_ < 1) return;
  imagePicker_ = Lumetta::make();
  imagePicker_->setDelegate(weakAs<LumettaDelegate>());
  // Crop size and frame depend on the slot, so they are set on the new picker before the camera
  // opens.
  imagePicker_->cropper().cropSize = cropSize(selectedImageTag_);
  imagePicker_->setNeedframe(selectedImageTag_ == 3);
  // Without a camera nothing opens.
  imagePicker_->showCameraImagePicker();
}

void TWLUserIdentificationPhotoUploadViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) {
  handleUploadImage(image);
}

void TWLUserIdentificationPhotoUploadViewController::handleUploadImage(const kit::Image& image) {
  // An empty picture leaves the slot with the photo it had.
  if (selectedImageTag_ < 1 || selectedImageTag_ > kSlotCount || image.isEmpty()) return;
  selectedImage_ = TWLTool::resizeImage(image, kPhotoWidth);
  Slot& slot = slots_[selectedImageTag_ - 1];
  slot.image = selectedImage_;
  if (slot.button) {
    // The photo goes by its slot's picture name, so the slot is still called what it holds.
    // The photo itself, under no picture's name: the placeholder's words are gone with it.
    slot.button->setImage(toImageRef(*selectedImage_), kit::ControlState::Normal);
    // Set for the pressed state too, or a touch would bring the placeholder picture back over the
    // photo.
    slot.button->setImage(toImageRef(*selectedImage_), kit::ControlState::Highlighted);
    // A retaken photo finds the mark of the earlier one; without removing it the marks would pile
    // up.
    if (auto old = slot.button->viewWithTag(kCheckMarkTag)) old->removeFromSuperview();
    // The mark's corner is at 137 - 26 = 111 and 94 - 26 = 68; being 21.5 wide and high, it leaves
    // 4.5 to the button's right and bottom edges.
    auto mark = kit::ImageView::make({kSlotWidth - 26, kSlotHeight - 26, 21.5, 21.5}, "common_photo_selected");
    mark->setTag(kCheckMarkTag);
    slot.button->addSubview(mark);
  }
  changeButtonBackground();
}

// Works the flag out afresh from the photos held, not from what the service has accepted;
// allUploaded answers that second question.
void TWLUserIdentificationPhotoUploadViewController::changeButtonBackground() {
  infomationCompleted_ = true;
  for (int slot = 1; slot <= requiredSlots(); ++slot) infomationCompleted_ = infomationCompleted_ && slotImage(slot);
  if (nextStepButton_) account::colourMainButton(*nextStepButton_, infomationCompleted_);
}

bool TWLUserIdentificationPhotoUploadViewController::allUploaded() const {
  for (int slot = 1; slot <= requiredSlots(); ++slot)
    if (!slotUploaded(slot)) return false;
  return true;
}

void TWLUserIdentificationPhotoUploadViewController::pushCommit() {
  auto stack = navigationStack();
  if (!stack) return;
  auto commit = std::make_shared<TWLUserAuthenticationCommitViewController>();
  commit->setAuthenticationFlag(authenticationFlag_);
  stack->push(commit, false);
}

void TWLUserIdentificationPhotoUploadViewController::nextStep() {
  if (!infomationCompleted_ || photoUploading_) return;
  // A set already accepted is not sent again: coming back from the submitted screen and tapping
  // once more just opens it anew.
  if (allUploaded()) {
    pushCommit();
    return;
  }
  // A chain whose outcome is not known is looked up first.
  outcome_.confirm();
}

bool TWLUserIdentificationPhotoUploadViewController::startChain() {
  // Set before the timer runs, so that taps during the 0.3 seconds cannot start a second chain or
  // change a photo.
  photoUploading_ = true;
  startTimer_ = kit::Timer::singleShot<TWLUserIdentificationPhotoUploadViewController>(
      kit::seconds(0.3), weakAs<TWLUserIdentificationPhotoUploadViewController>(),
      [](TWLUserIdentificationPhotoUploadViewController& self) { self.startSavePhoto(); });
  return true;
}

void TWLUserIdentificationPhotoUploadViewController::startSavePhoto() { savePhoto("01"); }

// Only resets state, so it may run twice for one chain, as it does on the last reply.
void TWLUserIdentificationPhotoUploadViewController::endChain() {
  hideWaitView();
  replyCount_ = 0;
  photoUploading_ = false;
  // A chain that ends without a lost reply or the last photo accepted sent nothing in
  // doubt: the next "提 交" starts one.
  outcome_.refused();
}

void TWLUserIdentificationPhotoUploadViewController::savePhoto(const std::string& code) {
  const int slot = slotOfCode(code);
  // No reply comes for a request the request layer does not send: the chain ends here
  // rather than waiting for ever.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    endChain();
    return;
  }
  // The range test must come first: slotImage(0) would index slots_.at with -1 and throw.
  if (slot < 1 || !slotImage(slot)) {
    endChain();
    return;
  }
  showWaitView();
  const kit::Bytes jpeg = kit::encodeJpeg(*slotImage(slot), jpegQuality(slot));
  // A view into jpeg, which has to live until the call below is made. The MD5 is taken over these
  // raw bytes, not over their Base64 text.
  const std::string_view bytes = kit::asChars(jpeg);
  interface().uploadUserIdentityPicWithImageString(kit::base64Encode(bytes), code, kit::md5HexUpper(bytes),
                                                   requestCode(authenticationType_), code);
}

void TWLUserIdentificationPhotoUploadViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                        const std::string& purpose) {
  if (purpose == "UserInfoQuery") {
    // A record that arrives while no look-up is under way is ignored.
    if (outcome_.isLookingUp()) recordLookedUp(reply);
    return;
  }
  const int slot = slotOfCode(purpose);
  // A photo reply that comes when no upload runs (its chain already ended on a refusal
  // or was never started) is ignored: the chain it belonged to has told its outcome.
  if (slot < 1 || !photoUploading_) return;
  if (twlReplyLost(reply)) {
    // The photo may be stored, and the review begun: the record tells.
    hideWaitView();
    // Resets by hand instead of calling endChain, because endChain reports the chain to outcome_
    // as refused and would drop the doubt that replied is about to record.
    replyCount_ = 0;
    photoUploading_ = false;
    outcome_.replied(reply);
    return;
  }
  // Refusals count as well. For an individual the third reply gets here with the count at 3 and
  // ends the chain before its result is examined.
  if (++replyCount_ >= requiredSlots()) endChain();
  if (respCode() != "0000") {
    showToast("上传照片到服务器失败！" + respDesc());
    endChain();
    return;
  }
  auth::storeUserInfoValues({{"authenFlag", reply.value("authenFlag")}});
  slots_[slot - 1].uploaded = true;
  if (slot < requiredSlots()) {
    // The 1-based slot serves as the index of the next one: a reply for "01" gives slot 1, and
    // kPhotoSlots[1] holds "02".
    savePhoto(kPhotoSlots[slot].code);
    return;
  }
  endChain();
  // Must follow endChain, which tells outcome_ that the chain was refused; in the other order the
  // success would be overwritten.
  outcome_.finished();
  if (allUploaded()) pushCommit();
}

void TWLUserIdentificationPhotoUploadViewController::recordLookedUp(const XRURLResponse& reply) {
  hideWaitView();
  std::optional<Dictionary> bean = auth::userInfoResultBean(reply);
  const std::string flag = bean ? auth::beanValue(*bean, "authenFlag") : std::string();
  // Under review, approved or refused: the set of photos was complete.
  const bool complete = flag == "2" || flag == kTWLAuthenticateStatusApproved || flag == "4";
  // The payment names are borrowed: Paid means the whole set is in, NotPaid that photos are still
  // wanted, and Unknown that the reply held no readable record.
  const TWLOrderPayment found = !bean ? TWLOrderPayment::Unknown
                                : complete ? TWLOrderPayment::Paid
                                           : TWLOrderPayment::NotPaid;
  switch (outcome_.lookedUp(found)) {
    case TWLOrderPayment::Paid:
      auth::storeUserInfoValues({{"authenFlag", flag}});
      // Marks the slots as accepted so that a later submit tap goes straight to the submitted
      // screen instead of uploading again.
      for (int i = 1; i <= requiredSlots(); ++i) slots_[i - 1].uploaded = true;
      pushCommit();
      return;
    case TWLOrderPayment::NotPaid:
      auth::storeUserInfoValues({{"authenFlag", flag}});
      // A "提 交" that looked first goes on and uploads, as it was tapped to.
      if (!outcome_.sendAfterLookUp()) showToast(kIncompleteText);
      return;
    case TWLOrderPayment::Unknown: return;  // the alert: look again, or later
  }
}

bool TWLUserIdentificationPhotoUploadViewController::twlRequestNotSent(const std::string& purpose,
                                                                       const std::string& why) {
  if (purpose == "UserInfoQuery") {
    hideWaitView();
    // The query never left, so no record will come to end this look-up.
    outcome_.refused();
    return true;
  }
  // False leaves a purpose that is not one of this screen's to the caller; a photo's purpose
  // counts as handled even when no chain is running.
  if (slotOfCode(purpose) < 1) return false;
  // Held for a login the person left: this photo never arrived, and the chain ends.
  if (photoUploading_) {
    endChain();
    if (why != kTWLRequestNotSentOffline) showToast("上传照片到服务器失败！" + why);
  }
  return true;
}

}  // namespace tarnwel
