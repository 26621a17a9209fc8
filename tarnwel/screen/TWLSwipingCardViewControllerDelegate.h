#pragma once
// What the card-payment screen hands back to the screen that opened it for a card
// reading rather than a payment: the balance of a balance enquiry, or a card number.
#include <string>

namespace tarnwel {

// The opener's linkSource that makes the card-payment screen read a card number only.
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

}  // namespace tarnwel
