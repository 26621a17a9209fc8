#pragma once
// The membership fee of credit-card authentication, step 3 of 3 ("支付会员费"), also
// the yearly renewal ("会员续费"): the fee ("GetMemberShipFee", asked once), its
// validity and the account balance ("KalvoAcctEnquiry", asked on every appearance, so
// a return from the top-up road shows the new balance). "账户余额支付" orders the fee
// ("RequestOrder" for merchant 0002000028, paid from the balance) and opens the fee
// order screen; a short balance offers the top-up road (the person payment), which
// comes back here.
//
// The fee is kept in fen as the reply gave it and compared with the balance in fen;
// until the fee is known nothing is ordered (the fee is asked again instead).
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseOrderViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class View;
}  // namespace kit

namespace tarnwel {

inline constexpr const char* kTWLMembershipFeeMerchantId = "0002000028";

class TWLUserCreditCardAuthenticationAccountPayViewController final : public TWLBaseViewController {
public:
  TWLUserCreditCardAuthenticationAccountPayViewController();

  bool isRenewal() const { return isRenewal_; }
  void setIsRenewal(bool renewal) { isRenewal_ = renewal; }
  const std::string& creditCardNo() const { return creditCardNo_; }
  void setCreditCardNo(std::string cardNo) { creditCardNo_ = std::move(cardNo); }
  const std::string& userAvailableAmout() const { return userAvailableAmout_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  // The fee of this screen (new or renewal) and the balance, in fen, once replied.
  const std::optional<int64_t>& feeFen() const { return feeFen_; }
  const std::optional<int64_t>& balanceFen() const { return balanceFen_; }

  const std::shared_ptr<kit::Label>& membershipFeeValeLabel() const { return membershipFeeValeLabel_; }
  const std::shared_ptr<kit::Label>& userAvailableAmountLabel() const { return userAvailableAmountLabel_; }
  const std::shared_ptr<kit::Label>& validityLabel() const { return validityLabel_; }
  const std::shared_ptr<kit::View>& topView() const { return topView_; }

  void fetchMemberShipFee();
  void fetchAccountInfo();
  void accountPay();
  void showAccountRechargeAlertView();
  void navigateToRechargePage();
  void refreshAvailableAmoutView();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  bool isRenewal_ = false;
  std::string creditCardNo_;
  std::string userAvailableAmout_ = "0.00";
  std::optional<int64_t> feeFen_;
  std::optional<int64_t> balanceFen_;
  std::optional<TWLModelOrder> requestOrder_;
  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::Label> membershipFeeValeLabel_;
  std::shared_ptr<kit::Label> validityLabel_;
  std::shared_ptr<kit::Label> tipLabel_;
  std::shared_ptr<kit::Label> userAvailableAmountLabel_;
  std::shared_ptr<kit::Label> unitLabel_;
};

// The fee order ("确认订单"): "付款说明" 会员费, "支付方式" by the order's pay tool;
// "确认支付" always opens the balance payment, whose success returns to the list.
class TWLUserCreditCardAuthenticationOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLUserCreditCardAuthenticationOrderViewController();
  void confirmPay() override;

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
