#pragma once
// The application to replace the wealth card by another debit card: the new card's
// number, its bank, city and branch, a photo of the card commitment letter and two of
// the user's face, sent together ("UplodFinancingPic") with the old card's number.
// Accepted, it is reported by the success screen, which leads back to my wealth.
// A reply that is lost leaves the application not known, kept beyond the screen and the
// run: the wealth card is looked up (an application taken shows the card under review,
// or the new card once reviewed), and nothing is sent again before that look-up says it
// was not taken, which it can say only once the application can no longer arrive.
// A card already under review before the application went proves nothing of this one.
#include "kit/gfx/Image.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/controls/TWLCardNumberField.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/wealth/TWLWealthCardPickers.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLChangeFinancialCardViewController final : public TWLBaseViewController,
                                                   public TWLBankSelectDelegate,
                                                   public TWLCitySelectDelegate,
                                                   public TWLBankBranchSelectDelegate,
                                                   public LumettaDelegate {
public:
  TWLChangeFinancialCardViewController();
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::string& oldCardNo() const { return oldCardNo_; }
  void setOldCardNo(std::string cardNo);
  // The wealth card's status as the screen before showed it ("2": a change under review).
  void setOldCardStatus(std::string status) { oldCardStatus_ = std::move(status); }

  const std::shared_ptr<kit::TextField>& accountNoTextField() const { return accountNo_; }
  const std::shared_ptr<kit::Button>& confirmBtn() const { return confirmBtn_; }
  const std::shared_ptr<kit::Label>& chooserLabel(int tag) const { return choosers_[static_cast<size_t>(tag - 1)]; }
  const TWLWealthCardPickers& pickers() const { return pickers_; }
  bool isComplete() const;

  void navigateToSelect(int tag);
  void uploadPhoto(int tag);
  // A photo for the slot being filled (from the picker; tests hand one in directly).
  void handleUploadImage(const kit::Image& image);
  void changeButtonBackground();
  void confirmBtnClick();

  void didSelectBank(const Dictionary& bank) override;
  void didSelectCity(const Dictionary& location) override;
  void didSelectBankBranch(const Dictionary& branch) override;
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  // The wait view while the wealth card is looked up, the alert while it cannot be
  // read, and the toast when it shows the application was not taken.
  static constexpr const char* kCheckingText = "换卡结果未知，正在查询理财卡...";
  static constexpr const char* kUnknownTitle = "换卡结果未知";
  static constexpr const char* kUnknownMessage = "暂时无法确认换卡申请是否已提交，请勿重复提交，稍后重新查询。";
  static constexpr const char* kNotTakenText = "换卡申请未提交，请重新提交";
  // The look-up found no change of this application while it may still arrive.
  static constexpr const char* kArrivingText =
      "暂未查到本次换卡申请，它仍可能被受理，请勿重复提交；%s后仍未查到可重新提交。";
  // The card was under review before the application went: the look-up cannot tell
  // whether this one was taken.
  static constexpr const char* kReviewBeforeText =
      "该理财卡在本次提交前已有换卡申请在审核中，无法确认本次申请是否受理，请等待审核结果，请勿重复提交。";

protected:
  void viewDidLoad() override;

private:
  void takePhoto(bool camera);
  bool send();
  // What the wealth card says of the application sent: taken (the old card under
  // review, or the new card), not taken, or not known (no list).
  TWLOrderPayment taken(const XRURLResponse& list) const;
  void showSuccess();

  std::string oldCardNo_;
  std::string oldCardStatus_;
  // The card was under review already when this application went.
  bool reviewBefore_ = false;
  TWLWealthCardPickers pickers_;
  std::shared_ptr<kit::TextField> accountNo_;
  std::array<std::shared_ptr<kit::Label>, 3> choosers_;
  std::array<std::shared_ptr<kit::Button>, 3> photoButtons_;
  std::array<std::optional<kit::Image>, 3> photos_;
  int selectedImageTag_ = 0;
  std::shared_ptr<Lumetta> imagePicker_;
  std::shared_ptr<kit::Button> confirmBtn_;
  std::shared_ptr<TWLCardNumberFieldDelegate> numberDelegateHolder_;
  // The new card's number as sent, which the look-up looks for.
  std::string sentAccountNo_;
  TWLUnknownOutcome outcome_{TWLOutcomeTexts{kUnknownTitle, kUnknownMessage, kArrivingText}};
};

// The change was accepted; "关闭" returns to my wealth.
class TWLFinancialCardChangedSuccessedViewController final : public TWLBaseViewController {
public:
  TWLFinancialCardChangedSuccessedViewController() {
    setModuleName("FinancialManagement");
    setTitleText("申请成功");
    setRightMenuText("关闭");
  }
  void rightMenuClicked() override;

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
