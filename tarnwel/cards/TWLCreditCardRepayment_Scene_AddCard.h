#pragma once
// Adding a credit card for repayment, started from a card the service does not know.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLCreditCardRepayment_Scene_AddCard final : public TWLStandInScreen<> {
public:
  TWLCreditCardRepayment_Scene_AddCard() : TWLStandInScreen<>("CreditCardRepayment", "添加信用卡") {}

  // 1: the card came from the card-manager web app.
  int creditCardRepaymentSource = 0;
  // The web app's own record of the card, as it handed it over (JSON object text).
  std::string creditCardInfoFromManagement;
};

}  // namespace tarnwel
