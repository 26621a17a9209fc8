#pragma once
// The red-envelope screens the service's menus open.
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/redenvelope/TWLRedEnvelopePackageForm.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Pay.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Recharge.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_RecordDetail.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Records.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantExchange.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantSend.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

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

}  // namespace tarnwel
