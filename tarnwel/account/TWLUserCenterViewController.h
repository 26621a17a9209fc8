#pragma once
// The signed-in user's own page: name, mobile number and the verified badge on a
// coloured header with the user's picture, the balance and the withdrawable amount,
// and one row each for wealth, records, password change, authentication, delivery
// addresses and payment devices. Each row carries a page tag that one dispatcher turns
// into a screen. The user changes the picture and logs out here.
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLUserPages.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
class ScrollView;
class TapGesture;
}  // namespace kit

namespace tarnwel {

class TWLUserCenterViewController final : public TWLBottomMenuBaseViewController, public LumettaDelegate {
public:
  TWLUserCenterViewController();

  const std::shared_ptr<kit::ImageView>& userBg() const { return user_bg_; }
  const std::shared_ptr<kit::ImageView>& userHeadImage() const { return user_head_image_; }
  const std::shared_ptr<kit::ImageView>& userAuthenticationVImageView() const { return userAuthenticationVImageView_; }
  const std::shared_ptr<kit::Label>& userName() const { return user_name_; }
  const std::shared_ptr<kit::Label>& userPhone() const { return user_phone_; }
  const std::shared_ptr<kit::ScrollView>& scrollview() const { return scrollview_; }
  const std::shared_ptr<kit::Label>& accountBalance() const { return account_balance_; }
  const std::shared_ptr<kit::Label>& accountCash() const { return account_cash_; }
  const std::shared_ptr<kit::ImageView>& accountCertificationImage() const { return account_certification_image_; }
  const std::shared_ptr<kit::Label>& accountCertificationStatus() const { return account_certification_status_; }
  std::shared_ptr<Lumetta> imagePicker() const { return pictureChooser_.imagePicker(); }
  const std::optional<std::string>& powerFlag() const { return powerFlag_; }

  // A new one-tap recogniser that dispatches the tapped view's tag.
  std::shared_ptr<kit::TapGesture> getTapGestures();
  // Fills the header and the authentication row from the user information.
  void initview();
  void getPowerMessage();
  void navigateToWithdrawalViewController();
  void logOut();
  // A button of an alert this screen is the delegate of: "去认证" (button 1) of the alert
  // asking for real-name authentication (tag kTWLAuthenticationAlertTag) opens the
  // authentication entry, without the power flag. The screen shows no such alert itself.
  void alertViewClickedButtonAtIndex(int tag, int buttonIndex);
  void changeUserPicture();
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  void handleUserPicture(const kit::Image& image);
  // "userPicture<customerId>.png".
  static std::string getUserPictureStringName();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void userChanged() override;
  void navigateToPageTag(int tag) override;

private:
  void buildRows(double w);

  std::shared_ptr<kit::ImageView> user_bg_;
  std::shared_ptr<kit::ImageView> user_head_image_;
  std::shared_ptr<kit::ImageView> userAuthenticationVImageView_;
  std::shared_ptr<kit::Label> user_name_;
  std::shared_ptr<kit::Label> user_phone_;
  std::shared_ptr<kit::ScrollView> scrollview_;
  std::shared_ptr<kit::Label> account_balance_;
  std::shared_ptr<kit::Label> account_cash_;
  std::shared_ptr<kit::ImageView> financial_image_;
  std::shared_ptr<kit::ImageView> account_certification_image_;
  std::shared_ptr<kit::Label> account_certification_status_;
  TWLUserPictureChooser pictureChooser_;
  std::optional<std::string> powerFlag_;
  void showUserPicture();
};

}  // namespace tarnwel
