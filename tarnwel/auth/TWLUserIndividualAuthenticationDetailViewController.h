#pragma once
// An individual's authentication state and details.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLUserIndividualAuthenticationDetailViewController final : public TWLStandInScreen<> {
public:
  TWLUserIndividualAuthenticationDetailViewController() : TWLStandInScreen<>("Authentication", "实名认证") {}
  // The last power flag of the user centre, as it opened this screen.
  const std::string& powerFlag() const { return powerFlag_; }
  void setPowerFlag(std::string flag) { powerFlag_ = std::move(flag); }

private:
  std::string powerFlag_;
};

}  // namespace tarnwel
