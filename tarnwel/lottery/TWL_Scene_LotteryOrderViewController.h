#pragma once
// The lottery order confirmation: the order made for a bet ("彩票", the game, the paying
// account) with a choice between paying from the balance (the default) and by card.
// The balance payment is the shared one, ending on the transaction-success screen with
// its default text and no toast; the card payment is the shared card-payment screen.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace tarnwel {

class TWL_Scene_LotteryOrderViewController final : public TWLBaseOrderViewController {
public:
  TWL_Scene_LotteryOrderViewController();

  // Set before the push: the game shown ("双色球").
  std::string lotteryName;

  // 0 the balance, 1 a card.
  int payType() const { return payType_; }
  const std::shared_ptr<kit::Button>& accountButton() const { return payTypeAccount_bt_; }
  const std::shared_ptr<kit::Button>& cardButton() const { return payTypeCard_bt_; }
  void payTypeClicked(int tag);
  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  int payType_ = 0;
  std::shared_ptr<kit::Button> payTypeAccount_bt_;
  std::shared_ptr<kit::Button> payTypeCard_bt_;
};

}  // namespace tarnwel
