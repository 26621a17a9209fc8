#pragma once
// Withdrawal to the bound card (one modally presented screen) and the funds entry
// through which the account screens open charge and withdrawal, binding a card first
// when none is bound.
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQBankCard.h"
#include "stock/funds/JQCharge.h"
#include "stock/funds/JQFundsKit.h"
#include "stock/shell/JQModule.h"
#include "stock/shell/JQMyViewController.h"
#include "stock/views/JQErrorMessageLable.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace stock {

struct JQWithdrawVo {
  std::string availableBalance;
  int32_t bankCardId = 0;
  std::string bankCardShortName, bankCardCode, bankCardName;
};

struct JQWithdrawModels {
  int64_t orderId = 0;
  std::string withdrawAmount, availableAmount;
};

class JQWithdrawManager {
public:
  virtual ~JQWithdrawManager() = default;
  void withdrawAmount(double amount, int32_t cardId, JQApiCallback completion);

private:
  JQApi jqApi_;
};

class JQWithdrawInteractorOutput {
public:
  virtual ~JQWithdrawInteractorOutput() = default;
  virtual void withdrawRequestedWithResul(const JQWithdrawModels& result) = 0;
  virtual void withdrawRequestFailedWithCode(const std::string& code, const std::string& message) = 0;
};

class JQWithdrawInteractor final : public JQInteractor<JQWithdrawInteractorOutput, JQWithdrawManager> {
public:
  void withdrawAmount(double amount, int32_t cardId);
};

class JQWithdrawWireframe;
class JQWithdrawController;

// The day word of the success alert by China time "HHmm": up to 1500 "一", later "两".
std::string jqWithdrawDayWord(int hhmm);
// The check of a typed withdrawal amount: the text shown, or "" when it may be sent.
std::string jqWithdrawRefusal(const std::string& typed);

class JQWithdrawPresenter final : public JQWithdrawInteractorOutput,
                                  public std::enable_shared_from_this<JQWithdrawPresenter> {
public:
  std::shared_ptr<const JQUser> user;  // taken when the screen opens
  std::weak_ptr<JQWithdrawWireframe> withdrawWireframe;
  std::weak_ptr<JQWithdrawController> interface;
  std::shared_ptr<JQWithdrawInteractor> withdrawInteractor;

  void findUserBankInfo();
  void requestWithdrawWithAmount(double amount);
  void showUserBankCardManager();
  void withdrawRequestedWithResul(const JQWithdrawModels& result) override;
  void withdrawRequestFailedWithCode(const std::string& code, const std::string& message) override;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }

private:
  std::shared_ptr<kit::Alert> alertView_;
};

class JQWithdrawController final : public JQMyViewController {
public:
  explicit JQWithdrawController(const nlohmann::json& = {}) { setTitle("提现"); }
  std::shared_ptr<JQWithdrawPresenter> eventHandler;

  const std::shared_ptr<kit::Label>& availableAmount() const { return available_; }
  const std::shared_ptr<kit::TextField>& amountTextfiled() const { return amount_; }
  const std::shared_ptr<kit::Label>& tailNumber() const { return tail_; }
  const std::shared_ptr<kit::Button>& bankName() const { return bankName_; }
  const std::shared_ptr<JQErrorMessageLable>& errorMessage() const { return errorMessage_; }
  bool isWaiting() const { return wait_.isShowing(); }

  void showWithdrawInfoWithWithdrawVo(const JQWithdrawVo& vo);
  void updateUIPrepareWithdraw() { wait_.show(*view()); }
  void updateUIPrepareWithdrawRequested() { wait_.close(); }
  void updateUIPrepareWithdrawRequestedFailedWithCode(const std::string& code, const std::string& message);
  void confirmWithdraw();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Label> available_, tail_;
  std::shared_ptr<kit::TextField> amount_;
  std::shared_ptr<kit::Button> bankName_, confirm_;
  std::shared_ptr<JQErrorMessageLable> errorMessage_;
  JQWaitHolder wait_;
};

class JQWithdrawWireframe final : public std::enable_shared_from_this<JQWithdrawWireframe> {
public:
  void presentWithdrawViewFromViewController(kit::Screen& from, std::function<void()> withdrawSuccess);
  void presentBankCardManageInterface();
  void dissmissWithdrawInterface(std::function<void()> completion);

  std::function<void()> success;
  std::shared_ptr<JQWithdrawController> withdrawVC;

private:
  std::shared_ptr<JQCardManagerWireframe> cardManagerWf_;
};

// The one way the account screens open the money screens.
class JQChargeWithdrwaDependences final : public std::enable_shared_from_this<JQChargeWithdrwaDependences> {
public:
  JQChargeWithdrwaDependences();
  void presenterChargeInterfaceFromViewController(kit::Screen& from);
  void presnterWithdrawInterfaceFormViewController(kit::Screen& from);
  // True while the current user has no bound card (or there is no user).
  static bool shouldBindBankCard();

  std::shared_ptr<JQChargeWireframe> chargeWireframe;
  std::shared_ptr<JQWithdrawWireframe> withdrawWireframe;
  JQBindBankCardWireframe& bindBankCardWireframe();

private:
  enum class Entry { Charge, Withdraw };
  // Binds a card first; once bound, the entry chosen opens.
  void bindThenOpen(kit::Screen& from, Entry entry);
  void open(kit::Screen& from, Entry entry);
  std::shared_ptr<JQBindBankCardWireframe> bindBankCardWireframe_;
};

}  // namespace stock
