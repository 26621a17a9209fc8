#pragma once
// The older repayment and transfer amount screens, over one base: the chosen card in a
// header (bank icon and short name, masked number, masked holder), one amount field and
// "下一步", whose order each subclass makes. The mode screen repays in one of the modes
// the service lists (flag "9"; the second is the standard mode, whose product the
// service gives per card), the default screen always in the standard mode, the transfer
// screen in "普通转账" or "超级转账". The order is confirmed on the repayment order
// screen or on the older transfer order screen and paid by card.
//
// The card dictionary (`cardInfo`): `bankId`, `bankName`, `accountNo`, `name`, and for a
// repayment `repaymentDate`; the transfer reads `bankCityId`, `bankId` and
// `branchBankId` too. A key it lacks stands as "" in the order's remark.
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseOrderViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLMoneyTextField;

class TWLServiceBaseRepaymentViewController : public TWLBaseViewController,
                                              public kit::PickerDataSource,
                                              public kit::PickerDelegate {
public:
  TWLServiceBaseRepaymentViewController();

  const Dictionary& cardInfo() const { return *cardInfo_; }
  // The opener's own dictionary (a list's row): the amount this screen writes into it is
  // seen there too.
  void setCardInfo(std::shared_ptr<Dictionary> info) { cardInfo_ = info ? std::move(info) : std::make_shared<Dictionary>(); }
  void setCardInfo(Dictionary info) { cardInfo_ = std::make_shared<Dictionary>(std::move(info)); }
  const std::string& repaymentAmountTip() const { return repaymentAmountTip_; }
  void setRepaymentAmountTip(std::string tip) { repaymentAmountTip_ = std::move(tip); }

  const std::shared_ptr<kit::View>& paymentView() const { return paymentView_; }
  const std::shared_ptr<TWLMoneyTextField>& paymentTextField() const { return paymentTextField_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::Label>& choiceLabel() const { return choiceLabel_; }
  const std::shared_ptr<kit::PickerView>& picker() const { return picker_; }
  const std::shared_ptr<kit::View>& pickerBar() const { return pickerBar_; }
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }

  void changeNextButtonBackground();
  // "下一步".
  virtual void createOrder() {}
  // The choice row: the picker comes up; "取消" and "确认" of its bar.
  void showPicker();
  void cancelPicker();
  virtual void confirmPicker() { cancelPicker(); }
  void rightMenuClicked() override { helpPanel_->toggle(); }

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView&, int component) override;
  std::string pickerTitleForRow(kit::PickerView&, int row, int component) override;
  // Rows in 14-point type, so that the caption fits its 60-point column whole.
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 60 : 100; }
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }

protected:
  void viewDidLoad() override;
  // A choice row with the caption under the amount row and a picker of the names; the
  // button moves below it. For subclasses that have one, from their viewDidLoad.
  void addChoiceRow(const std::string& caption);
  virtual std::vector<std::string> choiceNames() const { return {}; }
  // The row the picker is turned to each time it comes up: the first name unless a
  // subclass turns it to its current choice.
  virtual int pickerRowOnShowing() const { return 0; }
  virtual std::string helpPageId() const = 0;
  std::string cardValue(std::string_view key) const;
  // Shows the wait view and sends the order; its reply opens orderScreen's screen.
  void sendOrder(TWLModelOrder order);
  virtual std::shared_ptr<TWLBaseOrderViewController> orderScreen(const TWLModelOrder& order) = 0;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // Replies other than the order's.
  virtual void otherResponse(const XRURLResponse&, const std::string&) {}

  std::shared_ptr<Dictionary> cardInfo_ = std::make_shared<Dictionary>();

private:
  std::string repaymentAmountTip_ = "请输入还款金额";
  std::shared_ptr<kit::View> paymentView_;
  std::shared_ptr<TWLMoneyTextField> paymentTextField_;
  std::shared_ptr<kit::Button> nextStepButton_;
  std::shared_ptr<kit::Label> choiceLabel_;
  std::shared_ptr<kit::PickerView> picker_;
  std::shared_ptr<kit::View> pickerBar_;
  std::string pickerCaption_;
  std::optional<TWLModelOrder> requestOrder_;
  std::shared_ptr<TWLHelpSidePanel> helpPanel_ = std::make_shared<TWLHelpSidePanel>();
};

// The standard mode's product for the card ("SelectCreditDelay"), shared by both
// repayment screens.
class TWLServiceCreditCardRepaymentBase : public TWLServiceBaseRepaymentViewController {
public:
  static constexpr const char* kStandardMerchantId = "0002000001";
  TWLServiceCreditCardRepaymentBase();
  const std::string& productId() const { return productId_; }

protected:
  std::string helpPageId() const override { return "CreditCardPayment.PaymentInfo"; }
  void selectCreditDelay();
  // The order of the amount in the mode: nothing when there is no amount, or in the
  // standard mode (`standard`) no product for the card yet.
  void orderInMode(const std::string& merchantId, const std::string& productId, std::string modeName, bool standard);
  std::shared_ptr<TWLBaseOrderViewController> orderScreen(const TWLModelOrder& order) override;
  void otherResponse(const XRURLResponse& reply, const std::string& purpose) override;

private:
  std::string productId_;
  std::string orderedModeName_;
};

// The mode screen: the service's repayment modes in a picker. The chosen mode is the one
// whose name the mode row shows; when that is the second mode's name it is the standard
// mode, which orders with the card's own product, any other with the first mode's ids
// (the service knows the first two).
class TWLServiceCreditCardRepaymentViewController final : public TWLServiceCreditCardRepaymentBase {
public:
  const std::vector<Dictionary>& creditCardList() const { return creditCardList_; }
  // The mode row names the second (standard) mode.
  bool standardModeShown() const;
  void createOrder() override;
  void confirmPicker() override;

protected:
  void viewDidLoad() override;
  std::vector<std::string> choiceNames() const override;
  void otherResponse(const XRURLResponse& reply, const std::string& purpose) override;

private:
  std::vector<Dictionary> creditCardList_;
  // The first mode's ids, which every mode but the standard one orders with.
  std::string merchantIdT0_;
  std::string productIdT0_;
};

// The default screen: the standard mode only.
class TWLServiceCreditCardRepaymentDefaultViewController final : public TWLServiceCreditCardRepaymentBase {
public:
  void createOrder() override;

protected:
  void viewDidLoad() override;
};

// The older transfer: "普通转账" or "超级转账" to the card of the list or of the add steps.
class TWLServiceTransferRepaymentViewController final : public TWLServiceBaseRepaymentViewController {
public:
  static constexpr const char* kMerchantId = "0002000003";
  struct TransferKind {
    const char* name;
    const char* productId;
  };
  static constexpr TransferKind kTransferTypeList[2] = {{"普通转账", "0000000001"}, {"超级转账", "0000000002"}};

  TWLServiceTransferRepaymentViewController();
  int transferType() const { return transferType_; }
  void createOrder() override;
  void confirmPicker() override;
  // Moving the wheels chooses nothing until "确认"; the move is only logged.
  void pickerDidSelectRow(kit::PickerView&, int row, int component) override;

protected:
  void viewDidLoad() override;
  std::vector<std::string> choiceNames() const override;
  int pickerRowOnShowing() const override { return transferType_; }
  std::string helpPageId() const override { return "Transfer.TransferInfo"; }
  std::shared_ptr<TWLBaseOrderViewController> orderScreen(const TWLModelOrder& order) override;

private:
  int transferType_ = 0;
};

class TWLServiceTransferRepaymentOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLServiceTransferRepaymentOrderViewController();
  void confirmPay() override;
};

}  // namespace tarnwel
