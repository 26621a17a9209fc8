#pragma once
// The identity photos ("上传证件"): the identity card's front (slot 1) and back (2), the
// user holding it (3, taken with the framed camera) and, for merchants, the business
// licence (4). Each slot is photographed, cropped, scaled to 600 points and shown on
// its button with a check mark. "提 交" uploads the photos one after another from slot
// 1 ("UserIdentityPicUpload2" for individuals, "...3" for merchants; the JPEG in
// Base64 with the MD5 of the same bytes), each sent from the reply to the one before;
// once every slot is accepted the submitted screen follows. A refusal ends the chain
// with "上传照片到服务器失败！" and the service's reason, and the next "提 交" starts
// again from slot 1. Without a network before an upload the chain ends at once with
// the network alert, so the screen never waits for a reply that cannot come. While a
// chain runs, the slots and "提 交" ignore taps.
//
// An upload whose reply is lost may have been stored, and with the last photo the
// review may have begun, after which the service takes no photo more. So it is not
// told as failed: the user's record is asked for at once ("UserInfoQuery"). A record
// under review (or reviewed) holds every photo: the submitted screen follows, as after
// the last reply. One still waiting for photos holds none of this chain's doubt that a
// new chain does not mend (each photo replaces its slot's): the person is told the
// photos are not complete and submits again. While the record cannot be read, the alert
// offers to look again or later, and the next "提 交" looks first.
#include "kit/gfx/Image.h"
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class ScrollView;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLUserIdentificationPhotoUploadViewController final : public TWLBaseViewController,
                                                             public TWLAuthenticationReturnRoute,
                                                             public LumettaDelegate {
public:
  // Slots are 1 to 4, their codes "01" to "04".
  static constexpr int kSlotCount = 4;
  // The tag of the check mark on a filled slot.
  static constexpr int kCheckMarkTag = 1000;

  TWLUserIdentificationPhotoUploadViewController();

  unsigned authenticationType() const { return authenticationType_; }
  void setAuthenticationType(unsigned type) { authenticationType_ = type; }
  const std::string& authenticationFlag() const { return authenticationFlag_; }
  void setAuthenticationFlag(std::string flag) override { authenticationFlag_ = std::move(flag); }

  // The slots this user must fill: 3 for individuals, 4 for merchants.
  int requiredSlots() const;
  const std::shared_ptr<kit::Button>& slotButton(int slot) const { return slots_.at(slot - 1).button; }
  const std::optional<kit::Image>& slotImage(int slot) const { return slots_.at(slot - 1).image; }
  bool slotUploaded(int slot) const { return slots_.at(slot - 1).uploaded; }
  bool infomationCompleted() const { return infomationCompleted_; }
  bool photoUploading() const { return photoUploading_; }
  int replyCount() const { return replyCount_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<Lumetta>& imagePicker() const { return imagePicker_; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }

  void showPhotoInstruction();
  // A slot button was tapped: the sheet "选取照片来源".
  void uploadPhoto(int slot);
  // The camera for the slot being filled.
  void takePhoto();
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  // The cropped picture of the slot being filled.
  void handleUploadImage(const kit::Image& image);
  void changeButtonBackground();
  // "提 交".
  void nextStep();
  void startSavePhoto();
  // Encodes and sends one slot ("01" to "04").
  void savePhoto(const std::string& code);
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  // What is known of the last chain (not known: its record being looked up, or waiting).
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  // The wait view while the record is looked up, the alert while it cannot be read, and
  // the toast when it shows the photos are not all in.
  static constexpr const char* kCheckingText = "照片上传结果未知，正在查询认证状态...";
  static constexpr const char* kUnknownTitle = "照片上传结果未知";
  static constexpr const char* kUnknownMessage = "暂时无法确认照片是否已全部上传，请勿重复提交，稍后重新查询。";
  static constexpr const char* kIncompleteText = "照片未全部上传，请重新提交";

  // The request code, JPEG quality and crop size of a slot.
  static const char* requestCode(unsigned authenticationType);
  static double jpegQuality(int slot);
  static kit::Size cropSize(int slot);

protected:
  void viewDidLoad() override;

private:
  struct Slot {
    std::shared_ptr<kit::Button> button;
    std::optional<kit::Image> image;
    bool uploaded = false;
  };
  void endChain();
  // Starts a chain from slot 1; false when none can start.
  bool startChain();
  // What the look-up of the user's record found.
  void recordLookedUp(const XRURLResponse& reply);
  void pushCommit();
  bool allUploaded() const;

  unsigned authenticationType_ = 0;
  std::string authenticationFlag_;
  std::array<Slot, kSlotCount> slots_{};
  int selectedImageTag_ = 0;
  std::optional<kit::Image> selectedImage_;
  bool infomationCompleted_ = false;
  bool photoUploading_ = false;
  int replyCount_ = 0;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<Lumetta> imagePicker_;
  std::shared_ptr<kit::Timer> startTimer_;
  TWLUnknownOutcome outcome_{TWLOutcomeTexts{kUnknownTitle, kUnknownMessage}};
};

}  // namespace tarnwel
