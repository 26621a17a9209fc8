#pragma once
// What TWLTool keeps for the process besides the login state: the menu tables (built
// on their first use) and the shop's reload flags. The tools' context owns it.
#include "tarnwel/tools/TWLMenuTables.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwel {

class TWLTool;

// The build's setting for credit-card authentication; the older home screen turns it
// off for merchants.
inline constexpr bool kTWLSeniorAuthenticationOriginalFlag = true;

struct ToolState {
  bool menusBuilt = false;
  std::vector<TWLHomeMenuItem> menuList;
  std::vector<TWLHomeMenuItem> menuListSelected;
  std::vector<TWLHomeMenuItem> menuListUnSelected;
  size_t countListSelected = 0;
  std::vector<TWLMenuEntry> userMenuList;
  std::vector<TWLCardReaderType> cardReaderTypeList;
  std::vector<TWLBottomMenuEntry> bottomMenuList;
  std::vector<TWLMenuEntry> serviceMenuList;

  // Credit-card authentication is offered (the older home screen clears it for merchants).
  bool seniorAuthenticationFlag = kTWLSeniorAuthenticationOriginalFlag;

  // The red-envelope service is offered (the home's tile opens it): the configuration's
  // redEnvelopes.enabled, or the start option --red-envelopes; clear by default.
  bool redPacketsFlag = false;

  // The help panels' open flags of the screen classes that share one (TWLHelpSidePanel).
  std::map<std::string, bool> helpPanelOpen;

  bool productListChanged = false;
  bool productEditListChanged = false;

  // TWLTool's one instance (sharedClient), made on first use under the lock. A shared
  // pointer, so that this header needs no complete TWLTool.
  std::shared_ptr<TWLTool> sharedClient;
  std::mutex sharedClientLock;
};

}  // namespace tarnwel
