#pragma once
// How much to invest in one wealth product: the amount is typed and checked, the
// expected income shown for it, the six agreements linked; confirming records the
// pending investment for the success screen (`RedPacketFlag`: product id, envelope
// flag, the amount in whole yuan times 100), asks whether the user's real-name authentication
// allows investing and, when it does, orders the investment ("RequestOrder") and opens
// the investment order screen. The authentication screens return here and order again.
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
}

namespace tarnwel {

class TWLRedCompletionButton;

// The six investment agreements: the title and the flag of the agreement screen, and
// the help page it shows.
struct TWLInvestmentAgreement {
  const char* titleStr;
  const char* flag;
  const char* helpPage;
};
const TWLInvestmentAgreement* twlInvestmentAgreement(int tag);
// The help page of an agreement flag; any other flag shows the last one's.
const char* twlInvestmentAgreementPage(const std::string& flag);

class TWLInvestmentConfirmationViewController final : public TWLBaseViewController,
                                                      public kit::TextFieldDelegate,
                                                      public TWLAuthenticationOrderStep {
public:
  // The user's record, asked before an order, did not come: nothing was ordered.
  static constexpr const char* kUserInfoNotAnsweredText = "未能查询实名认证状态，本次未下单，请稍后重试";

  TWLInvestmentConfirmationViewController();
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const TWLInvestmentConfirmationEntry& entry() const { return entry_; }
  void setEntry(TWLInvestmentConfirmationEntry entry) { entry_ = std::move(entry); }

  const std::shared_ptr<kit::TextField>& confirmationInvestmentTextField() const { return textField_; }
  const std::shared_ptr<kit::Label>& expectedReturnNumberLable() const { return incomeLabel_; }
  // The unit "元" after the income figure.
  const std::shared_ptr<kit::Label>& expectedReturnNumberMoneyLable() const { return unitLabel_; }
  const std::shared_ptr<kit::Label>& availableLabel() const { return availableLabel_; }
  const std::shared_ptr<TWLRedCompletionButton>& confirmationInvestmentButton() const { return confirmButton_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  TWLHelpSidePanel& helpPanel() { return helpPanel_; }

  // The confirm action: checks the amount, records the pending investment, asks the gate.
  void createOrder() override;
  void agreementToSelects(int tag);
  void rightClick();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  void textFieldDidBeginEditing(kit::TextField& field) override;
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

protected:
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

private:
  void createFinancialOrder();
  void gate(const XRURLResponse& reply);
  void alertViewCreate(const std::string& text, const std::string& button, int tag);
  void openAuthentication(int tag);

  TWLInvestmentConfirmationEntry entry_;
  std::optional<TWLModelOrder> requestOrder_;
  int64_t orderFen_ = 0;
  std::shared_ptr<kit::TextField> textField_;
  std::shared_ptr<kit::Label> incomeLabel_;
  std::shared_ptr<kit::Label> unitLabel_;
  std::shared_ptr<kit::Label> availableLabel_;
  std::shared_ptr<TWLRedCompletionButton> confirmButton_;
  TWLHelpSidePanel helpPanel_{TWLHelpSidePanel::CoverTap::RemovesCoverOnly};
};

}  // namespace tarnwel
