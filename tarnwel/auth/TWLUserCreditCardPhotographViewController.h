#pragma once
// Adding a credit card, step 2 of 3 ("上传信用卡正面照"): the user photographs the front
// of the card (cropped to 300 x 200), and "下一步" sends it with the card number and
// the expiry ("UploadAdvancedVip": the PNG as upper-case hex, its MD5, "MM/YY"). An
// accepted upload opens the membership fee; a refused one keeps the photo for another
// try.
#include "tarnwel/controls/Lumetta.h"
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

protected:
  void viewDidLoad() override;

private:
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
};

}  // namespace tarnwel
