#pragma once
// An individual's real-name authentication state ("实名认证"): a band "已认证" or
// "未认证", then rows laid out once, from the status on file: type, name, masked
// identity number, the review state ("证件审核", filled by "UserInfoQuery"), and for an
// approved user the user level and, while credit-card authentication is offered, the
// upgrade row "我要升级" (a red dot when the power flag is "0"). A refused user taps the
// blue review state to read the reason (the query again, then the reason screen) and
// starts again with "重新认证". Each reply fills the rows' texts and its status is written
// to the user's information; the rows follow a changed status the next time the screen
// is built.
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLUserIndividualAuthenticationDetailViewController final : public TWLBaseViewController,
                                                                  public TWLAuthenticationReturnRoute {
public:
  TWLUserIndividualAuthenticationDetailViewController();

  // "0": an upgrade is open to the user (the red dot).
  const std::string& powerFlag() const { return powerFlag_; }
  void setPowerFlag(std::string flag) { powerFlag_ = std::move(flag); }
  const std::string& financialAuthentiFlag() const { return financialAuthentiFlag_; }
  void setAuthenticationFlag(std::string flag) override { financialAuthentiFlag_ = std::move(flag); }
  bool shouldRedirect() const { return shouldRedirect_; }
  // The titles of the rows laid out, top first.
  const std::vector<std::string>& rowTitles() const { return rowTitles_; }
  const std::shared_ptr<kit::Label>& userProgressDescLabel() const { return userProgressDescLabel_; }
  const std::shared_ptr<kit::Label>& userLevelLabel() const { return userLevelLabel_; }
  const std::shared_ptr<kit::ImageView>& imageRedView() const { return imageRedView_; }

  void queryUserInfo();
  // The tap on a refused review state.
  void navigateToSelect();
  // "重新认证".
  void authentication();
  void navigateToSeniorAuthentication();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  void layOut(const std::string& flag);

  std::shared_ptr<kit::View> panel_;
  std::shared_ptr<kit::Button> restartButton_;
  std::string powerFlag_;
  std::string financialAuthentiFlag_;
  bool shouldRedirect_ = false;
  std::vector<std::string> rowTitles_;
  std::shared_ptr<kit::Label> userProgressDescLabel_;
  std::shared_ptr<kit::Label> userLevelLabel_;
  std::shared_ptr<kit::ImageView> imageRedView_;
};

}  // namespace tarnwel
