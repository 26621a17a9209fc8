#pragma once
// "添加提款账户", step one: the card number, typed (grouped by four) or read by the card
// reader, and the account's owner. In withdrawal mode an individual's owner is the
// user's own name, locked; a merchant picks the legal person's or the enterprise's
// name. In transfer mode ("添加转账账户") the payee's name is typed. Step two takes
// bank, city and branch.
#include "tarnwel/cards/TWLWithdrawalMerchantCardOwnerViewController.h"
#include "tarnwel/controls/TWLCardNumberField.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"
#include "tarnwel/screen/TWLSwipingCardViewControllerDelegate.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLWithdrawalAccountAddStepOneViewController final : public TWLBaseViewController,
                                                           public TWLWithdrawalMerchantCardOwnerSelectDelegate,
                                                           public TWLSwipingCardViewControllerDelegate {
public:
  TWLWithdrawalAccountAddStepOneViewController();

  // kTWLAccountTypeWithdrawal or kTWLAccountTypeTransfer; set before the view loads.
  const std::string& accountType() const { return accountType_; }
  void setAccountType(std::string type) { accountType_ = std::move(type); }
  const std::string& bindCardUserType() const { return bindCardUserType_; }
  bool infomationCompleted() const { return infomationCompleted_; }
  const std::string& payeeTipLabelText() const { return payeeTipLabelText_; }

  const std::shared_ptr<kit::TextField>& cardOwnerTextField() const { return cardOwnerTextField_; }
  const std::shared_ptr<kit::TextField>& accountNoTextField() const { return accountNoTextField_; }
  const std::shared_ptr<kit::ImageView>& swipingcardImageView() const { return swipingcardImageView_; }
  const std::shared_ptr<kit::View>& ownerPickerStrip() const { return ownerPickerStrip_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<TWLCardNumberFieldDelegate>& accountNoDelegate() const { return accountNoDelegate_; }
  std::shared_ptr<kit::View> coverView() const { return coverView_.lock(); }

  void swipeCard();
  void selectCardOwner();
  void nextStep();
  void accountNoChanged();
  void changeNextButtonBackground();

  void onGetCardNoCompleted(const std::string& cardNo) override;
  void didSelectMerchantCardOwner(const std::string& name, const std::string& userType) override;

protected:
  void viewDidLoad() override;

private:
  bool ownerNeeded() const;
  void showFetchCardNoFromSwipingCardTip();

  std::string accountType_;
  std::string bindCardUserType_;
  std::string userType_;
  bool infomationCompleted_ = false;
  std::string payeeTipLabelText_;
  std::shared_ptr<kit::TextField> cardOwnerTextField_;
  std::shared_ptr<kit::TextField> accountNoTextField_;
  std::shared_ptr<kit::ImageView> swipingcardImageView_;
  std::shared_ptr<kit::View> ownerPickerStrip_;
  std::shared_ptr<kit::Button> nextStepButton_;
  std::shared_ptr<TWLCardNumberFieldDelegate> accountNoDelegate_ = std::make_shared<TWLCardNumberFieldDelegate>();
  std::weak_ptr<kit::View> coverView_;
};

}  // namespace tarnwel
