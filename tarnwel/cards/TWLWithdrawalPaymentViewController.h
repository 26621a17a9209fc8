#pragma once
// "提款结算": the amount to withdraw to the chosen card and the settlement kind, normal
// ("普通结算", at most 500000.00 yuan) or real time ("实时结算", at most 5000.00 yuan,
// within the day's limit shown on the screen). It shows the balance available for
// withdrawal ("KalvoAcctEnquiry", then "UserInfoQuery" for the day's limit whatever the
// first reply) and hands amount, kind and card to the password screen. The limits are
// compared on the exact typed decimal; the service judges the rest.
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelBankCard.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLMoneyTextField;

// The help page of the withdrawal screens: the real-time page for real-time settlement.
inline std::string withdrawalHelpPageId(int withdrawalType) {
  return withdrawalType == kTWLWithdrawalTypeRealTime ? "TwWithdraw.info" : "MobileDrawings.DrawingInfo";
}

class TWLWithdrawalPaymentViewController final : public TWLBaseViewController,
                                                 public kit::PickerDataSource,
                                                 public kit::PickerDelegate {
public:
  struct PaymentKind {
    const char* name;
    int64_t limitYuan;
  };
  static constexpr std::array<PaymentKind, 2> kPaymentTypeList{{{"普通结算", 500000}, {"实时结算", 5000}}};
  static constexpr const char* kOverLimitText = "提现金额超过限额！";
  static constexpr const char* kAmountTip = "请输入提款金额";

  TWLWithdrawalPaymentViewController();

  const TWLModelBankCard& bankCard() const { return bankCard_; }
  void setBankCard(TWLModelBankCard card) { bankCard_ = std::move(card); }
  int withdrawalType() const { return withdrawalType_; }
  void setWithdrawalType(int type) { withdrawalType_ = type; }
  // The chosen kind's row: 0 normal, 1 real time; also its code.
  unsigned paymentType() const { return paymentType_; }

  const std::shared_ptr<TWLMoneyTextField>& paymentTextField() const { return paymentTextField_; }
  const std::shared_ptr<kit::Label>& availableLabel() const { return availableLabel_; }
  const std::shared_ptr<kit::Label>& limitLabel() const { return limitLabel_; }
  const std::shared_ptr<kit::View>& limitLine() const { return limitLine_; }
  const std::shared_ptr<kit::Label>& paymentTypeLabel() const { return paymentTypeLabel_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<kit::PickerView>& paymentPicker() const { return paymentPicker_; }
  const std::shared_ptr<kit::View>& pickerBar() const { return pickerBar_; }
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }

  // The settlement row: the picker comes up on the chosen kind.
  void showPaymentPicker();
  void cancelPaymentPicker();
  void confirmPaymentPicker();
  // "下一步".
  void createOrder();
  void changeNextButtonBackground();
  void rightMenuClicked() override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A balance enquiry that was not sent (no network, or held for a login that was left
  // or that another user made) is told, and nothing is asked after it.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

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

private:
  void buildViews();
  void fetchAccount();

  TWLModelBankCard bankCard_;
  int withdrawalType_ = kTWLWithdrawalTypeNormal;
  unsigned paymentType_ = 0;
  // The payment gate is looking an earlier payment up for "下一步".
  bool clearing_ = false;
  std::shared_ptr<TWLMoneyTextField> paymentTextField_;
  std::shared_ptr<kit::Label> availableLabel_;
  std::shared_ptr<kit::Label> availableUnit_;
  std::shared_ptr<kit::Label> limitUnit_;
  std::shared_ptr<kit::Label> limitLabel_;
  std::shared_ptr<kit::View> limitLine_;
  std::shared_ptr<kit::Label> paymentTypeLabel_;
  std::shared_ptr<kit::Button> nextButton_;
  std::shared_ptr<kit::PickerView> paymentPicker_;
  std::shared_ptr<kit::View> pickerBar_;
  std::shared_ptr<TWLHelpSidePanel> helpPanel_ = std::make_shared<TWLHelpSidePanel>(TWLHelpSidePanel::CoverTap::Closes);
};

}  // namespace tarnwel
