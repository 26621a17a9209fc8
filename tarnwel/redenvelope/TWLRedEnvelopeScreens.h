#pragma once
// The red-envelope screens the service's menus open. Those not built yet stand in
// under their own names.
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/redenvelope/TWLRedEnvelopePackageForm.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Recharge.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantExchange.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantSend.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLStandInScreen.h"

#include "kit/ui/NavigationStack.h"

namespace tarnwel {

// The normal envelope: one registered receiver.
class TWLRedEnvelope_Scene_NormalPackage final : public TWLRedEnvelopePackageForm {
public:
  TWLRedEnvelope_Scene_NormalPackage() : TWLRedEnvelopePackageForm(false) {}
};
// The lucky envelope: 1 to 50 shares opened by passwords.
class TWLRedEnvelope_Scene_LuckyPackage final : public TWLRedEnvelopePackageForm {
public:
  TWLRedEnvelope_Scene_LuckyPackage() : TWLRedEnvelopePackageForm(true) {}
};
class TWLRedEnvelope_Scene_Receive final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLRedEnvelope_Scene_Receive() : TWLStandInScreen("Service", "收到的红包") {}
  // The list closes its own presented stack.
  void backToParent() override {
    if (auto stack = navigationStack()) stack->dismiss(true);
  }
};
class TWLRedEnvelope_Scene_Send final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLRedEnvelope_Scene_Send() : TWLStandInScreen("Service", "我发的红包") {}
  void backToParent() override {
    if (auto stack = navigationStack()) stack->dismiss(true);
  }
};

}  // namespace tarnwel
