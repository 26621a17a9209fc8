#pragma once
// The investment success screen, shown after a wealth product was bought by card.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLInvestmentSuccessViewController final : public TWLStandInScreen<> {
public:
  TWLInvestmentSuccessViewController() : TWLStandInScreen<>("Investment", "投资成功") {}

  const std::string& redPacketFlag() const { return redPacketFlag_; }
  void setRedPacketFlag(std::string value) { redPacketFlag_ = std::move(value); }

private:
  std::string redPacketFlag_;
};

}  // namespace tarnwel
