/*
 * Registers the factories of the login screen and the settings tab with the context; a screen is
 * built only when its factory runs, a new one each time.
 */
#include "tarnwel/TWLScreens.h"

#include "tarnwel/AppContext.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

void installScreens(AppContext& context) {
  context.registerLoginScreen([] { return std::make_shared<TWLUserLoginViewController>(); });
  context.registerTabScreen(kTWLBottomMenuSetting, [] { return std::make_shared<TWLSettingViewController>(); });
}

}  // namespace tarnwel
