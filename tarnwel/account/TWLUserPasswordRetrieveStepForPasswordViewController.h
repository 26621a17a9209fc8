#pragma once
// The second password-retrieval step: the new password twice under the strength
// meter, sent with "RetrievePassword" together with the number, name, identity card
// and SMS code of the first step. After success the user is signed out and brought
// back to the root of the navigation stack.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "kit/ui/TextField.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class View;
}  // namespace kit

namespace tarnwel {

class TWLPasswordForm;

class TWLUserPasswordRetrieveStepForPasswordViewController : public TWLBaseViewController,
                                                               public kit::TextFieldDelegate {
public:
  TWLUserPasswordRetrieveStepForPasswordViewController();
  ~TWLUserPasswordRetrieveStepForPasswordViewController() override;

  // Set by the first step before the push.
  const std::string& mobileMac() const { return mobileMac_; }
  void setMobileMac(std::string value) { mobileMac_ = std::move(value); }
  const std::string& mobileNo() const { return mobileNo_; }
  void setMobileNo(std::string value) { mobileNo_ = std::move(value); }
  const std::string& realName() const { return realName_; }
  void setRealName(std::string value) { realName_ = std::move(value); }
  const std::string& certPid() const { return certPid_; }
  void setCertPid(std::string value) { certPid_ = std::move(value); }

  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  const std::shared_ptr<TWLPasswordForm>& passwordForm() const { return form_; }
  const std::shared_ptr<kit::Button>& retrievePasswordButton() const { return retrievePasswordButton_; }

  void changeRetrievePasswordButtonBackground();
  // "保存密码" and the confirmation's return key: the checks, then "RetrievePassword".
  void updatePassword();
  bool textFieldShouldReturn(kit::TextField& field) override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  void showMainView();

  std::string mobileMac_, mobileNo_, realName_, certPid_;
  // The new password on its way or set: 保存密码 sends nothing more (a set password's
  // code is used up, and the screen goes within the second).
  bool submitted_ = false;
  // The change last sent, kept while its outcome is not known (TWLKeptWrites).
  TWLKeptWrite sentWrite_;
  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<TWLPasswordForm> form_;
  std::shared_ptr<kit::Button> retrievePasswordButton_;
};

}  // namespace tarnwel
