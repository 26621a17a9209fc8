#pragma once
// The red-envelope order confirmation: the order a send form or the wallet top-up made,
// on the shared order base. Confirming opens the balance payment for a normal or lucky
// envelope and the card payment for the top-up.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <string>

namespace tarnwel {

class TWLRedEnvelope_Scene_OrderViewController final : public TWLBaseOrderViewController {
public:
  // The order kind, carried on to the payment and the sent screen.
  static constexpr int kNormal = 0;
  static constexpr int kLucky = 1;
  static constexpr int kRecharge = 3;

  TWLRedEnvelope_Scene_OrderViewController();

  int sourceType() const { return sourceType_; }
  void setSourceType(int type) { sourceType_ = type; }
  const std::string& payDesc() const { return payDesc_; }
  void setPayDesc(std::string text) { payDesc_ = std::move(text); }
  const std::string& receivePersonName() const { return receivePersonName_; }
  void setReceivePersonName(std::string text) { receivePersonName_ = std::move(text); }

  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  int sourceType_ = kNormal;
  std::string payDesc_;
  std::string receivePersonName_;
};

}  // namespace tarnwel
