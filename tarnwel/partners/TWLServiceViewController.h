#pragma once
// The convenience-service menu: the service tiles, the partner stock tile only while
// the partner stock entry is allowed.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLStandInScreen.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLServiceViewController final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLServiceViewController() : TWLStandInScreen<TWLBottomMenuBaseViewController>("Service", "便民服务") {
    setSelectedBottomMenuIndex(kTWLBottomMenuMain);
  }
  // The partner stock tile may be shown; the opener hands over what it knows.
  bool hasPXHVAuthority() const { return hasPXHVAuthority_; }
  void setHasPXHVAuthority(bool authority) { hasPXHVAuthority_ = authority; }

private:
  bool hasPXHVAuthority_ = false;
};

}  // namespace tarnwel
