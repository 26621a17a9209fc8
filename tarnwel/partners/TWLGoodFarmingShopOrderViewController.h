#pragma once
// The order confirmation of a farm-produce mall order (see TWLPartnerShopOrderLayout.h):
// the amount comes in fen and the order asks for its whole fen, the order description
// is the user's number and the remark carries nine "|"-separated fields for the mall, a
// "|" inside the consignee's name or address written "｜" so that no field moves. Paid orders end on the farm
// shop's payment-finished screen.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace tarnwel {

inline constexpr const char* kTWLBuyVossanGoodsOrderIdKey = "BuyVossanGoodsOrderId";

class TWLTWLGoodFarmingShopOrderViewController final : public TWLBaseViewController {
public:
  static constexpr const char* kMerchantId = "0002000040";
  static constexpr const char* kBadAmount = "订单金额有误";

  TWLTWLGoodFarmingShopOrderViewController();

  const std::string& amount() const { return amount_; }
  void setAmount(std::string v) { amount_ = std::move(v); }
  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string v) { orderId_ = std::move(v); }
  void setReceiveMobileNo(std::string v) { receiveMobileNo_ = std::move(v); }
  void setReceiveAddress(std::string v) { receiveAddress_ = std::move(v); }
  void setReciveNameString(std::string v) { reciveNameString_ = std::move(v); }
  void setPromotionString(std::string v) { promotionString_ = std::move(v); }
  void setNoPromotionString(std::string v) { noPromotionString_ = std::move(v); }
  void setFreightString(std::string v) { freightString_ = std::move(v); }
  const std::string& payType() const { return payType_; }

  const std::shared_ptr<kit::Button>& accountPayButton() const { return accountPayButton_; }
  const std::shared_ptr<kit::Button>& cardPayButton() const { return cardPayButton_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }

  // The order remark's nine fields for the amount.
  std::string orderRemark(int64_t fen) const;

  void choosePayMethod(const kit::Button& sender);
  void confirmPay();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::string amount_, orderId_, payType_;
  std::string receiveMobileNo_, receiveAddress_, reciveNameString_, promotionString_, noPromotionString_,
      freightString_;
  std::shared_ptr<kit::Button> accountPayButton_, cardPayButton_, nextStepButton_;
};

}  // namespace tarnwel
