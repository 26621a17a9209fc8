#include "tarnwel/shell/TWLScreens.h"

#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

namespace tarnwel {

void installScreens(AppContext& context) {
  context.registerHomeScreen([] { return std::make_shared<TWLConvenienceMainViewController>(); });
  context.registerLoginScreen([] { return std::make_shared<TWLUserLoginViewController>(); });
  context.registerTabScreen(kTWLBottomMenuGoodFarm,
                            [] { return std::make_shared<TWLGoodFarmingShopViewController>(); });
  context.registerTabScreen(kTWLBottomMenuFinancial,
                            [] { return std::make_shared<TWLFinancialManagementViewController>(); });
  context.registerTabScreen(kTWLBottomMenuSell, [] { return std::make_shared<TWLSellMainViewController>(); });
  context.registerTabScreen(kTWLBottomMenuSetting, [] { return std::make_shared<TWLSettingViewController>(); });
}

}  // namespace tarnwel
