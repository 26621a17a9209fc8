#pragma once
// The repayment of one credit card, filled in by whoever hands the card over.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <map>
#include <string>

namespace tarnwel {

class TWLCreditCardRepayment_Scene_Repayment final : public TWLStandInScreen<> {
public:
  TWLCreditCardRepayment_Scene_Repayment() : TWLStandInScreen<>("CreditCardRepayment", "信用卡还款") {}

  // The card to repay: `cardNo`, `cardHolderName` and, when known, `bankName`,
  // `bankId` and `issUsers`.
  std::map<std::string, std::string> cardInfo;
  // 1: the card came from the card-manager web app.
  int creditCardRepaymentSource = 0;
  // The web app's own record of the card, as it handed it over (JSON object text).
  std::string creditCardInfoFromManagement;
};

}  // namespace tarnwel
