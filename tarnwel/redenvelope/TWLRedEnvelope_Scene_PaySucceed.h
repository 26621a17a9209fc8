#pragma once
// The screen after a paid red envelope, from which its passwords leave the phone. A
// normal envelope only invites the sender to tell the receiver; a lucky one fetches its
// passwords ("GetRedPackCheckCode", once per screen) and shares them; the wealth
// envelope (redEnvelopeFlag "1") shares what the wealth screens hand it. The passwords
// appear only in the share text. Close returns to the red-envelope home (or the detail
// that opened it; the wealth envelope asks before giving up).
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLRedEnvelope_Scene_PaySucceed final : public TWLBottomMenuBaseViewController {
public:
  // Tags of the main button.
  static constexpr int kShare = 0;
  static constexpr int kPasswordsReceived = 1000;
  static constexpr int kRetry = 1001;

  TWLRedEnvelope_Scene_PaySucceed() { setModuleName("Service"); }

  int sourceType() const { return sourceType_; }
  void setSourceType(int type) { sourceType_ = type; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  void setRequestOrder(std::optional<TWLModelOrder> order) { requestOrder_ = std::move(order); }
  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string id) { orderId_ = std::move(id); }
  void setAmountStr(std::string text) { amountStr_ = std::move(text); }
  void setRemainingCount(std::string text) { remainingCount_ = std::move(text); }
  void setRedEnvelopeFlag(std::string flag) { redEnvelopeFlag_ = std::move(flag); }
  void setRedMoneyString(std::string text) { redMoneyString_ = std::move(text); }
  void setRedPasswordString(std::string text) { redPasswordString_ = std::move(text); }
  void setRedPacketContentString(std::string text) { redPacketContentString_ = std::move(text); }
  bool isWealth() const { return redEnvelopeFlag_ == "1"; }

  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<kit::Button>& sendRedEnvelopeButton() const { return sendRedEnvelopeButton_; }
  // The text the share sheet gets now.
  std::string shareText() const;

  void buttonClicked();
  void sendButton();
  void getRedPackCheckCode();
  // The retry button, when the passwords could not be had.
  void offerRetry();
  void rightMenuClicked() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  kit::StatusBarStyle preferredStatusBarStyle() const override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void showShare();

  int sourceType_ = 0;
  std::optional<TWLModelOrder> requestOrder_;
  std::string orderId_;
  std::string amountStr_;
  std::string remainingCount_;
  std::string redEnvelopeFlag_;
  std::string redMoneyString_;
  std::string redPasswordString_;
  std::string redPacketContentString_;
  std::shared_ptr<kit::Button> confirmButton_;
  std::shared_ptr<kit::Button> sendRedEnvelopeButton_;
  bool isfirst_ = false;
  Dictionary responseData_;
};

}  // namespace tarnwel
