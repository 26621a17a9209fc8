#pragma once
// The third registration step: the password typed twice under its strength meter,
// sent with "UserRegister" together with the number and the SMS code of the earlier
// steps; the server checks the code and creates the account.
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

class TWLRegistrationStepForPasswordViewController : public TWLBaseViewController, public kit::TextFieldDelegate {
public:
  TWLRegistrationStepForPasswordViewController();
  ~TWLRegistrationStepForPasswordViewController() override;

  // Set by the code step before the push.
  const std::string& mobileMac() const { return mobileMac_; }
  void setMobileMac(std::string mobileMac) { mobileMac_ = std::move(mobileMac); }
  const std::string& mobileNo() const { return mobileNo_; }
  void setMobileNo(std::string mobileNo) { mobileNo_ = std::move(mobileNo); }

  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  // The two fields and the meter (made when the view loads).
  const std::shared_ptr<TWLPasswordForm>& passwordForm() const { return form_; }
  const std::shared_ptr<kit::Button>& registrationButton() const { return registrationButton_; }

  void changeRegistrationButtonBackground();
  // "完成注册" and the confirmation's return key: the checks, then "UserRegister".
  void doRegister();
  bool textFieldShouldReturn(kit::TextField& field) override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::string mobileMac_;
  std::string mobileNo_;
  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<TWLPasswordForm> form_;
  std::shared_ptr<kit::Button> registrationButton_;
  // The registration last sent, kept while its outcome is not known (TWLKeptWrites).
  TWLKeptWrite sentWrite_;
};

}  // namespace tarnwel
