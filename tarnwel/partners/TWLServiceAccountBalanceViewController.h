#pragma once
// "余额查询", the bank-card balance enquiry: opens the card-payment screen for a balance
// reading as soon as it is shown and shows the balance that screen hands back; "再次查询"
// reads again, "完成" leaves. When the first reading is cancelled the card-payment
// screen leaves this screen too.
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLSwipingCardViewControllerDelegate.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLServiceAccountBalanceViewController final : public TWLBaseViewController,
                                                     public TWLSwipingCardViewControllerDelegate {
public:
  static constexpr const char* kLinkSource = "balance";

  TWLServiceAccountBalanceViewController();

  // The balance text of a fen count: "可用余额：￥1234.56"; an absent or non-numeric
  // count reads as 0.
  static std::string balanceText(const std::string& fen);

  const std::shared_ptr<kit::Label>& valueLabel() const { return valueLabel_; }

  // "再次查询": a new card reading for the balance.
  void queryAgain();
  // "完成".
  void nextStep();
  void paymentSuccessed(const std::string& balance, const std::string& message) override;

protected:
  void viewDidLoad() override;
  // The first appearance starts the first reading.
  void viewDidAppear(bool animated) override;

private:
  std::shared_ptr<kit::Label> valueLabel_;
  bool firstReadingStarted_ = false;
};

}  // namespace tarnwel
