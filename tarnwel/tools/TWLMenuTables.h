#pragma once
// The menu tables the home screens, the more-services screen and the bottom menu draw
// their entries from. Each entry carries a numeric tag that the page dispatchers turn
// into a screen.
#include <string>
#include <vector>

namespace tarnwel {

// Build switches: the farm-produce shop and the wealth products are part of this build.
inline constexpr bool KTWLGoodFarmingShopFlag = true;
inline constexpr bool kTWLFinancialManagementFlag = true;

// The home selection file in the temporary folder.
inline constexpr const char* kTWLMenuFile = "menu.plist";

// Bottom-menu tab indexes.
inline constexpr int kTWLBottomMenuMain = 0;
inline constexpr int kTWLBottomMenuGoodFarm = 1;
inline constexpr int kTWLBottomMenuFinancial = 2;
inline constexpr int kTWLBottomMenuSell = 3;
inline constexpr int kTWLBottomMenuSetting = 4;
inline constexpr int kTWLBottomMenuAccount = 5;

// The "更 多" item: always last on the home grid.
inline constexpr int kTWLMenuTagMore = 1999;

// One item of the home menu. `order` is its place on the home grid as decimal text,
// "" when it is not on the grid; "更 多" carries "999".
struct TWLHomeMenuItem {
  std::string title;
  std::string moreImage;  // on the more-services screen; "" for the fixed items
  std::string spare;      // always ""
  std::string homeImage;  // on the home grid
  std::string color;      // RRGGBB hexadecimal, as a rule with "0x"
  int tag = 0;
  std::string order;
  bool operator==(const TWLHomeMenuItem&) const = default;
};

// An entry of the user menu and of the service menu.
struct TWLMenuEntry {
  std::string title;
  std::string image;
  int tag = 0;
  bool operator==(const TWLMenuEntry&) const = default;
};

struct TWLBottomMenuEntry {
  std::string title;
  std::string image;
  std::string selectedImage;  // "" for the user-centre entry, which is never a tab
  int index = 0;
  bool operator==(const TWLBottomMenuEntry&) const = default;
};

struct TWLCardReaderType {
  std::string title;
  std::string image;
  std::string color;
  std::string tag;  // decimal text
  bool operator==(const TWLCardReaderType&) const = default;
};

// The tables as the build switches shape them.
std::vector<TWLHomeMenuItem> builtInHomeMenu(bool goodFarmingShop, bool financialManagement);
std::vector<TWLMenuEntry> builtInUserMenu(bool financialManagement);
std::vector<TWLBottomMenuEntry> builtInBottomMenu(bool financialManagement, bool goodFarmingShop);
std::vector<TWLMenuEntry> builtInServiceMenu();
std::vector<TWLCardReaderType> builtInCardReaderTypes();
// The user-centre entry: part of the service menu, never of the bottom menu.
TWLBottomMenuEntry userCentreMenuEntry();

// The colour text as 0xRRGGBB, with or without its "0x"; 0 when it is not hexadecimal.
unsigned parseMenuColor(const std::string& text);

}  // namespace tarnwel
