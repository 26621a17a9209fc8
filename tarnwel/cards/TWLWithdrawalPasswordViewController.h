#pragma once
// "输入密码": the account's login password for a withdrawal, then "KalvoCash" for the
// amount, settlement kind and card of the amount screen; success opens "提款完成". A
// refusal shows "提款失败！" and the service's reason, and the user may send again. A
// request whose reply is lost may have moved the money: the screen says the outcome is
// not known, looks it up in the withdrawal records and sends nothing more; while the
// records cannot be reached the person may look again or leave; a confirmation looks
// again too, and sends the withdrawal once, in the same tap, when nothing was taken.
// A payment of the member's left not known on another screen is the payment gate's to
// look up and tell, before this screen asks for the password.
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLRecordsWindow.h"
#include "tarnwel/models/TWLModelBankCard.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class TextField;
}  // namespace kit

namespace tarnwel {

class TWLWithdrawalPasswordViewController final : public TWLBaseViewController {
public:
  static constexpr const char* kFailedPrefix = "提款失败！";
  static constexpr const char* kOutcomeUnknownText = "提款结果未知，请勿重复提款，请到交易记录的“提现”中查看";
  // The same while the withdrawal may still arrive: "%s" is the time after which a new
  // one may go.
  static constexpr const char* kOutcomeUnknownUntilText =
      "提款结果未知，请勿重复提款，请到交易记录的“提现”中查看；%s后仍未查到可再次提款";
  // The wait view's text while the withdrawal records are looked through.
  static constexpr const char* kCheckingText = "提款结果未知，正在查询提现记录...";
  static constexpr const char* kUnknownTitle = "提款结果未知";
  static constexpr const char* kNotMadeText = "提款未成功，余额未扣除";
  // The wait view's text while a confirmation sends again what its look-up found not made.
  static constexpr const char* kSendingAgainText = "上次提款未成功，余额未扣除，正在重新提款...";
  // The withdrawal never went out (no network, or held for a login that was left).
  static constexpr const char* kNotSentText = "提款请求未发出，余额未扣除";
  // A withdrawal not in the records yet, which may still reach the service: "%s" is the
  // time (HH:mm, China time) after which a new one may go.
  static constexpr const char* kStillArrivingText =
      "提现记录中暂未查到该笔提款，结果核实中，它仍可能到账，请勿重复提款；%s后仍未查到可再次提款";

  TWLWithdrawalPasswordViewController();

  const TWLModelBankCard& bankCard() const { return bankCard_; }
  void setBankCard(TWLModelBankCard card) { bankCard_ = std::move(card); }
  int64_t cashAmt() const { return cashAmt_; }
  void setCashAmt(int64_t fen) { cashAmt_ = fen; }
  const std::string& cashType() const { return cashType_; }
  void setCashType(std::string type) { cashType_ = std::move(type); }

  const std::shared_ptr<kit::TextField>& passwordTextField() const { return passwordTextField_; }
  const std::shared_ptr<kit::Button>& doneButton() const { return doneButton_; }
  bool infomationCompleted() const { return infomationCompleted_; }
  // A withdrawal is on its way.
  bool isSending() const { return outcome_.isSending(); }
  // The last withdrawal's outcome is not known.
  bool outcomeUnknown() const { return outcome_.isUnknown(); }
  // The withdrawal records are being looked through for the last withdrawal.
  bool isChecking() const { return outcome_.isLookingUp(); }
  // The trace number the last withdrawal was sent with.
  const std::string& traceNumber() const { return sent_.orderId; }

  // "确认提款": sends the withdrawal, or, while the last one's outcome is not known,
  // looks it up again.
  void confirmWithdrawal();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A withdrawal that will get no reply was not made: the button sends again. A
  // look-up that will get no reply leaves the outcome not known: the button looks again.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

  // Looks through the withdrawal records again for the withdrawal whose reply was lost.
  void checkWithdrawal() { outcome_.lookUpNow(); }

private:
  void passwordChanged();
  bool sendWithdrawal();
  // Looks the withdrawal records through for that withdrawal, newest first.
  bool lookUp(const TWLOrderOutcomes::UsedOrder& withdrawal);
  bool lookUpRecords(const std::string& date, const std::string& time);
  void recordsLookedUp(const XRURLResponse& reply);
  // What the records said of the withdrawal looked for, to whoever asked.
  void found(TWLOrderPayment payment);
  void withdrawalDone();

  TWLModelBankCard bankCard_;
  int64_t cashAmt_ = 0;
  std::string cashType_;
  std::shared_ptr<kit::TextField> passwordTextField_;
  std::shared_ptr<kit::Button> doneButton_;
  bool infomationCompleted_ = false;
  TWLUnknownOutcome outcome_{{kUnknownTitle, kOutcomeUnknownText}};
  bool done_ = false;
  // The last withdrawal sent from here: trace number, amount, when.
  TWLOrderOutcomes::UsedOrder sent_;
  // The withdrawal the records are being looked through for.
  TWLOrderOutcomes::UsedOrder sought_;
};

// "提款完成": the withdrawal went through; "返回首页" pops to the first screen.
class TWLWithdrawalPaymentCompletionViewController final : public TWLBaseViewController {
public:
  TWLWithdrawalPaymentCompletionViewController();
  const std::shared_ptr<kit::Button>& doneButton() const { return doneButton_; }
  void backToFirstScreen();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Button> doneButton_;
};

}  // namespace tarnwel
