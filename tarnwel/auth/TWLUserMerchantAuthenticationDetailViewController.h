#pragma once
// A merchant's real-name authentication state ("实名认证"): the band, then type, legal
// person (masked), identity number (masked), merchant name, address, licence (masked)
// and review state, all but the type filled by "UserInfoQuery"; while credit-card
// authentication is offered, a merchant under review or approved also gets the
// upgrade row. The rows are laid out once, from the status on file; a reply fills their
// texts and writes its status to the user's information, which the rows follow the next
// time the screen is built. A refused merchant reads the reason of the last reply
// (after the first one) and starts again with "重新认证".
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace kit

namespace tarnwel {

class TWLUserMerchantAuthenticationDetailViewController final : public TWLBaseViewController,
                                                                public TWLAuthenticationReturnRoute {
public:
  // The tags of the value labels the reply fills.
  static constexpr int kNameTag = 1000;
  static constexpr int kCertPidTag = 1001;
  static constexpr int kMerchantNameTag = 1002;
  static constexpr int kAddressTag = 1003;
  static constexpr int kLicenceTag = 1004;
  static constexpr int kReviewTag = 1005;

  TWLUserMerchantAuthenticationDetailViewController();

  const std::string& powerFlag() const { return powerFlag_; }
  void setPowerFlag(std::string flag) { powerFlag_ = std::move(flag); }
  const std::string& financialAuthentiFlag() const { return financialAuthentiFlag_; }
  void setAuthenticationFlag(std::string flag) override { financialAuthentiFlag_ = std::move(flag); }
  const std::string& remark() const { return remark_; }
  bool hasFetchUserInfo() const { return hasFetchUserInfo_; }
  const std::vector<std::string>& rowTitles() const { return rowTitles_; }
  const std::shared_ptr<kit::View>& topView() const { return topView_; }
  const std::shared_ptr<kit::ImageView>& imageRedView() const { return imageRedView_; }
  // The value label of a tag.
  std::shared_ptr<kit::Label> valueLabel(int tag) const;

  void queryUserInfo();
  void navigateToSelect();
  void authentication();
  void navigateToSeniorAuthentication();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  void layOut(const std::string& flag);

  std::shared_ptr<kit::Button> restartButton_;
  std::string powerFlag_;
  std::string financialAuthentiFlag_;
  std::string remark_;
  bool hasFetchUserInfo_ = false;
  std::vector<std::string> rowTitles_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::ImageView> imageRedView_;
};

}  // namespace tarnwel
