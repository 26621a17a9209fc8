#pragma once
// "添加提款账户", step two: the account's bank, the branch's city and the branch, each
// from its picker; a new bank clears city and branch, a new city clears the branch.
// In withdrawal mode "下一步" binds the card ("BankCardBind" with the branch's id) and
// goes back to the withdrawal list, which reloads; in transfer mode it hands the
// account to the transfer amount screen without binding it. A binding whose reply was
// lost may have been made or not (and made, a second one is refused): it is no failure
// to show here. The screen goes back to the list all the same, which asks for the cards
// again and tells the person that the binding's result is not known. The binding is a
// write of the withdrawal card list (TWLCardWrites): kept from before it leaves until
// its reply is read or the list shows it; while a write of that list is not known (a
// binding held on its way, on this screen or another, before a restart too), "下一步"
// looks the list up first and tells what became of it before anything goes.
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/cards/TWLServiceOlderRepayment.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLWithdrawalViewController;

class TWLWithdrawalAccountAddStepTwoViewController final : public TWLBaseViewController,
                                                           public TWLBankSelectDelegate,
                                                           public TWLCitySelectDelegate,
                                                           public TWLBankBranchSelectDelegate {
public:
  TWLWithdrawalAccountAddStepTwoViewController();

  void setCardOwner(std::string owner) { cardOwner_ = std::move(owner); }
  void setAccountNo(std::string number) { accountNo_ = std::move(number); }
  void setAccountType(std::string type) { accountType_ = std::move(type); }
  void setBindCardUserType(std::string type) { bindCardUserType_ = std::move(type); }
  const std::string& cardOwner() const { return cardOwner_; }
  const std::string& accountNo() const { return accountNo_; }
  const std::string& accountType() const { return accountType_; }
  const std::string& bindCardUserType() const { return bindCardUserType_; }
  const std::string& bankId() const { return bankId_; }
  const std::string& bankProvinceId() const { return bankProvinceId_; }
  const std::string& bankCityId() const { return bankCityId_; }
  const std::string& bankBranchId() const { return bankBranchId_; }

  const std::shared_ptr<kit::Label>& bankNameLabel() const { return bankNameLabel_; }
  const std::shared_ptr<kit::Label>& cityNameLabel() const { return cityNameLabel_; }
  const std::shared_ptr<kit::Label>& bankBranchNameLabel() const { return bankBranchNameLabel_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }

  // Rows 1 (bank), 2 (city) and 3 (branch).
  void navigateToSelect(int row);
  void nextStep();

  void didSelectBank(const Dictionary& bank) override;
  void didSelectCity(const Dictionary& location) override;
  void didSelectBankBranch(const Dictionary& branch) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  bool transferMode() const;
  // Cuts the stack back to the withdrawal list beneath, after `atList` has run on it;
  // false when there is none.
  bool backToList(const std::function<void(TWLWithdrawalViewController&)>& atList);
  // Asks the withdrawal card list, for the look-up before a binding.
  bool askCardList();
  void sendBinding(const std::string& item);

  std::string cardOwner_;
  std::string accountNo_;
  std::string accountType_;
  std::string bindCardUserType_;
  std::string bankId_;
  std::string bankProvinceId_;
  std::string bankCityId_;
  std::string bankBranchId_;
  std::shared_ptr<kit::Label> bankNameLabel_;
  std::shared_ptr<kit::Label> cityNameLabel_;
  std::shared_ptr<kit::Label> bankBranchNameLabel_;
  std::shared_ptr<kit::Button> nextStepButton_;
  // The binding on its way: its kept item.
  std::string bindingItem_;
  TWLListWrites writes_{twlBankCardList("01")};
};


}  // namespace tarnwel
