#pragma once
// The transaction records (income, expense, withdrawal and service records).
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLTransactionViewController final : public TWLStandInScreen<> {
public:
  TWLTransactionViewController() : TWLStandInScreen<>("Transaction", "交易明细") {}
};

}  // namespace tarnwel
