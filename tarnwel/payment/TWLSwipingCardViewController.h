#pragma once
// The card-payment screen: pays an order by card on a card reader, asks a card's
// balance, or reads a card number.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"
#include "tarnwel/models/TWLModelOrder.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnwel {

// The caller's tag that makes the screen read a card number only.
inline constexpr const char* kTWLGetCardNo = "kTWLGetCardNo";

class TWLSwipingCardViewControllerDelegate {
public:
  virtual ~TWLSwipingCardViewControllerDelegate() = default;
  // A balance enquiry ended: the reply's balance text and the chip-card message.
  virtual void paymentSuccessed(const std::string& balance, const std::string& message) {
    (void)balance, (void)message;
  }
  // A card-number read ended with the plain card number.
  virtual void onGetCardNoCompleted(const std::string& cardNo) { (void)cardNo; }
};

class TWLSwipingCardViewController final : public TWLStandInScreen<> {
public:
  TWLSwipingCardViewController() : TWLStandInScreen<>("SwipingCard", "请刷卡") {}

  // The order to pay; none asks the card's balance.
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  void setRequestOrder(std::optional<TWLModelOrder> order) { requestOrder_ = std::move(order); }
  const std::string& linkSource() const { return linkSource_; }
  void setLinkSource(std::string value) { linkSource_ = std::move(value); }
  // Chooses the success screen.
  const std::string& strFlag() const { return strFlag_; }
  void setStrFlag(std::string value) { strFlag_ = std::move(value); }
  // 0 ordinary, 1 credit-card authentication fee, 2 back to the credit-card payment page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }
  void setDelegate(std::weak_ptr<TWLSwipingCardViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TWLSwipingCardViewControllerDelegate> delegate() const { return delegate_.lock(); }
  // Accepted from callers; no effect on this screen.
  void setToNextPageMarkStr(std::string value) { toNextPageMarkStr_ = std::move(value); }

private:
  std::optional<TWLModelOrder> requestOrder_;
  std::string linkSource_;
  std::string strFlag_;
  int paySuccessfulType_ = 0;
  std::weak_ptr<TWLSwipingCardViewControllerDelegate> delegate_;
  std::string toNextPageMarkStr_;
};

}  // namespace tarnwel
