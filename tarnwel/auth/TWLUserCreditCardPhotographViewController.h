#pragma once
// Adding a credit card, step 2 of 3 ("上传信用卡正面照"): the user photographs the front
// of the card (cropped to 300 x 200), and "下一步" sends it with the card number and
// the expiry ("UploadAdvancedVip": the PNG as upper-case hex, its MD5, "MM/YY"). An
// accepted upload opens the membership fee; a refused one keeps the photo for another
// try.
//
// An upload whose reply is lost may have put the card forward, after which the service
// refuses it again as already put. So it is not told as failed: the credit-card list is
// asked for at once ("GetAdvancedVipList"). Listing this card waiting for its fee, the
// membership fee opens as after a success; not listing it, the person is told the photo
// did not arrive and may send it again. While the list cannot be read, the alert offers
// to look again or later, and the next "下一步" looks first. Once the card is put
// forward, "下一步" opens the fee again.
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class ImageView;
}  // namespace kit

namespace tarnwel {

class TWLUserCreditCardPhotographViewController final : public TWLBaseViewController, public LumettaDelegate {
public:
  TWLUserCreditCardPhotographViewController();

  const std::string& cardNo() const { return cardNo_; }
  void setCardNo(std::string cardNo) { cardNo_ = std::move(cardNo); }
  const std::string& monthStr() const { return monthStr_; }
  void setMonthStr(std::string month) { monthStr_ = std::move(month); }
  const std::string& yearStr() const { return yearStr_; }
  void setYearStr(std::string year) { yearStr_ = std::move(year); }
  const std::string& addflag2() const { return addflag2_; }
  void setAddflag2(std::string flag) { addflag2_ = std::move(flag); }
  const std::string& cardIdInfo() const { return cardIdInfo_; }
  void setCardIdInfo(std::string id) { cardIdInfo_ = std::move(id); }
  bool isRenewal() const { return isRenewal_; }
  void setIsRenewal(bool renewal) { isRenewal_ = renewal; }

  const std::optional<kit::Image>& image() const { return image_; }
  bool infomationCompleted() const { return infomationCompleted_; }
  const std::shared_ptr<kit::ImageView>& cardImageView() const { return cardImageView_; }
  const std::shared_ptr<kit::ImageView>& finishImageView() const { return finishImageView_; }
  const std::shared_ptr<kit::Button>& completeButton() const { return completeButton_; }

  // The request's fields for the photo (what next() sends).
  Fields uploadFields() const;

  void startPhotograph();
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  void changeButtonBackground();
  void next();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  // The wait view while the list is looked up, the alert while it cannot be read, and
  // the toast when it shows the card was not put forward.
  static constexpr const char* kCheckingText = "上传结果未知，正在查询信用卡列表...";
  static constexpr const char* kUnknownTitle = "上传结果未知";
  static constexpr const char* kUnknownMessage = "暂时无法确认信用卡照片是否已上传，请勿重复提交，稍后重新查询。";
  static constexpr const char* kNotUploadedText = "信用卡照片未上传，请重新提交";

protected:
  void viewDidLoad() override;

private:
  bool send();
  // Whether the list of a look-up holds this card put forward, waiting for its fee.
  TWLOrderPayment putForward(const XRURLResponse& list) const;
  void openFee();

  std::string cardNo_;
  std::string monthStr_;
  std::string yearStr_;
  std::string addflag2_ = "0";
  std::string cardIdInfo_ = "0";
  bool isRenewal_ = false;
  std::optional<kit::Image> image_;
  bool infomationCompleted_ = false;
  std::shared_ptr<Lumetta> imagePicker_;
  std::shared_ptr<kit::ImageView> cardImageView_;
  std::shared_ptr<kit::ImageView> finishImageView_;
  std::shared_ptr<kit::Button> completeButton_;
  TWLUnknownOutcome outcome_{TWLOutcomeTexts{kUnknownTitle, kUnknownMessage}};
};

}  // namespace tarnwel
