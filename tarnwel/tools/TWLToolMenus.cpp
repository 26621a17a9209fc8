// TWLTool's menu tables and the home selection file.
#include "kit/core/Files.h"
#include "kit/core/PropertyList.h"
#include "kit/core/Runtime.h"
#include "kit/core/Directories.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

#include <algorithm>

namespace tarnwel {

namespace {

// Holds the menu tables in the current ToolContext's ToolState and keeps the home selection in a
// property-list file in the temporary directory. The accessors reach the tables through menus(),
// which fills them on first use from that file or, failing that, from the built-in list. menuList
// is the master: an item with an empty order is unselected, and refreshMenuList() derives the
// selected list, the unselected list and the count from it. Adding or removing an item changes its
// order in the master, derives the lists again and then saves the master.
std::filesystem::path menuFile() { return kit::Runtime::current().directories().temporary() / kTWLMenuFile; }

// An item as the file keeps it: seven elements, texts but for the integer tag.
nlohmann::json itemToPlist(const TWLHomeMenuItem& item) {
  return nlohmann::json::array(
      {item.title, item.moreImage, item.spare, item.homeImage, item.color, item.tag, item.order});
}

// Reads by position what itemToPlist() writes, so the two must change together. Length and element
// types are checked before the get() calls, which would throw on a wrong type.
std::optional<TWLHomeMenuItem> itemFromPlist(const nlohmann::json& value) {
  if (!value.is_array() || value.size() != 7) return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 4, 6})
    if (!value[i].is_string()) return std::nullopt;
  if (!value[5].is_number_integer()) return std::nullopt;
  int64_t tag = value[5].get<int64_t>();
  // The tag is read as 64 bits first, so that 3000000000 is refused here instead of being mangled
  // by the cast to int.
  if (tag < INT32_MIN || tag > INT32_MAX) return std::nullopt;
  TWLHomeMenuItem item;
  item.title = value[0].get<std::string>();
  item.moreImage = value[1].get<std::string>();
  item.spare = value[2].get<std::string>();
  item.homeImage = value[3].get<std::string>();
  item.color = value[4].get<std::string>();
  item.tag = static_cast<int>(tag);
  item.order = value[6].get<std::string>();
  return item;
}

ToolState& menus() {
  ToolState& tool = ToolContext::current().toolState();
  if (!tool.menusBuilt) {
    // The tables are built once, at the first use of any of them: C++ has no class
    // initialiser, and nothing reads them before. Set first: the steps below read the tables through the class again.
    tool.menusBuilt = true;
    tool.menuListSelected.clear();
    tool.menuListUnSelected.clear();
    // Both tests are needed: a file holding an empty list reads successfully but leaves nothing to
    // show.
    if (!TWLTool::fetchMenuListFromFile() || tool.menuList.empty())
      tool.menuList = builtInHomeMenu(KTWLGoodFarmingShopFlag, kTWLFinancialManagementFlag);
    // Has to follow the filling of menuList, which it splits into the selected and unselected
    // lists.
    TWLTool::refreshMenuList();
    tool.userMenuList = builtInUserMenu(kTWLFinancialManagementFlag);
    tool.cardReaderTypeList = builtInCardReaderTypes();
    tool.bottomMenuList = builtInBottomMenu(kTWLFinancialManagementFlag, KTWLGoodFarmingShopFlag);
    tool.serviceMenuList = builtInServiceMenu();
  }
  return tool;
}

// Touches only the list it is given; a tag that is not in it changes nothing. After a change to
// the master the derived lists are stale until refreshMenuList() runs.
void setOrder(std::vector<TWLHomeMenuItem>& list, int tag, const std::string& order) {
  for (auto& item : list)
    if (item.tag == tag) item.order = order;
}

}  // namespace

const std::vector<TWLHomeMenuItem>& TWLTool::fetchMenuListSelected() { return menus().menuListSelected; }
const std::vector<TWLHomeMenuItem>& TWLTool::fetchMenuListUnSelected() { return menus().menuListUnSelected; }
const std::vector<TWLHomeMenuItem>& TWLTool::fetchMenuList() { return menus().menuList; }
// Replaces the master only: the derived lists and the count stay as they were until
// refreshMenuList(), and nothing is saved.
void TWLTool::menuList(std::vector<TWLHomeMenuItem> items) { menus().menuList = std::move(items); }
// Leaves countListSelected and the master alone, so the next refreshMenuList() overwrites what is
// set here.
void TWLTool::menuListSelected(std::vector<TWLHomeMenuItem> items) { menus().menuListSelected = std::move(items); }
void TWLTool::menuListUnSelected(std::vector<TWLHomeMenuItem> items) {
  menus().menuListUnSelected = std::move(items);
}
size_t TWLTool::fetchCountListSelected() { return menus().countListSelected; }
const std::vector<TWLMenuEntry>& TWLTool::fetchUserMenuList() { return menus().userMenuList; }
const std::vector<TWLBottomMenuEntry>& TWLTool::fetchBottomMenuList() { return menus().bottomMenuList; }
const std::vector<TWLMenuEntry>& TWLTool::fetchServiceMenuList() { return menus().serviceMenuList; }
const std::vector<TWLCardReaderType>& TWLTool::fetchCardReaderTypeList() { return menus().cardReaderTypeList; }

std::vector<TWLHomeMenuItem> TWLTool::fetchMenuListSelectedBySort() {
  std::vector<TWLHomeMenuItem> sorted = menus().menuListSelected;
  // Items of equal order keep their list order (the order of equal items is left open).
  std::stable_sort(sorted.begin(), sorted.end(), [](const TWLHomeMenuItem& a, const TWLHomeMenuItem& b) {
    // Compared as numbers, since as texts "10" would come before "9".
    return leadingInteger(a.order) < leadingInteger(b.order);
  });
  return sorted;
}

// Rebuilds the derived lists and closes gaps in the numbering. Selected orders "0", "2", "3", "9"
// become "0", "1", "2", "9": the first three take their index and the last is left alone.
void TWLTool::refreshMenuList() {
  ToolState& tool = menus();
  tool.menuListSelected.clear();
  tool.menuListUnSelected.clear();
  tool.countListSelected = 0;
  for (const auto& item : tool.menuList) {
    if (item.order.empty()) {
      tool.menuListUnSelected.push_back(item);
    } else {
      tool.menuListSelected.push_back(item);
      ++tool.countListSelected;
    }
  }
  // Sorts a copy of the list just filled, so it must run before the clear below.
  std::vector<TWLHomeMenuItem> sorted = fetchMenuListSelectedBySort();
  tool.menuListSelected.clear();
  for (size_t i = 0; i < sorted.size(); ++i) {
    TWLHomeMenuItem item = sorted[i];
    // The last one ("更 多") keeps its order; the others are numbered from 0.
    if (i + 1 < sorted.size()) {
      item.order = std::to_string(i);
      // The new number goes back to the master as well, because the next refresh and the file are
      // both made from it.
      setOrder(tool.menuList, item.tag, item.order);
    }
    tool.menuListSelected.push_back(std::move(item));
  }
}

void TWLTool::addMenuListSelected(int tag) {
  ToolState& tool = menus();
  // With 5 selected items, four are numbered 0 to 3 and the new one gets "4", which places it
  // after them and before the last item as long as that one's order is higher. The cast to a
  // signed type makes a count of 0 give -1 instead of wrapping round.
  std::string order = std::to_string(static_cast<int64_t>(tool.countListSelected) - 1);
  setOrder(tool.menuList, tag, order);
  refreshMenuList();
  saveMenuListToFile();
}

void TWLTool::removeMenuListSelected(int tag) {
  // The fixed items: collect, convenience services, farm shop and more.
  if (tag == 1000 || tag == 1002 || tag == 1053 || tag == kTWLMenuTagMore) return;
  ToolState& tool = menus();
  // An empty order is what unselects an item; it stays in the master and can be added again later.
  setOrder(tool.menuList, tag, "");
  refreshMenuList();
  saveMenuListToFile();
}

// Goes to the ToolState directly because menus() calls this while it builds the tables. The master
// is cleared first, so a false answer leaves it empty; the derived lists are not touched.
bool TWLTool::fetchMenuListFromFile() {
  ToolState& tool = ToolContext::current().toolState();
  tool.menuList.clear();
  std::filesystem::path file = menuFile();
  std::error_code ec;
  // A file that does not exist yet is no error and is not logged. The error_code form answers
  // false where the other would throw.
  if (!std::filesystem::exists(file, ec)) return false;
  std::string error;
  std::optional<std::string> text = kit::readFile(file, &error);
  std::optional<nlohmann::json> list;
  if (text) list = kit::parsePropertyList(*text, &error);
  if (list && !list->is_array()) error = "the menu file holds no list";
  std::vector<TWLHomeMenuItem> items;
  if (list && list->is_array()) {
    for (const auto& value : *list) {
      std::optional<TWLHomeMenuItem> item = itemFromPlist(value);
      // One bad item rejects the whole file, so a partly read menu never becomes the master.
      if (!item) {
        error = "the menu file holds an item that is not a menu item";
        items.clear();
        break;
      }
      items.push_back(std::move(*item));
    }
  }
  // An empty error text is what marks success, so a failing step above has to leave its reason in
  // it.
  if (!error.empty()) {
    // "err:" with what went wrong; no exception is raised here, so the text is our own.
    ServiceContext::current().log("err:" + error);
    return false;
  }
  tool.menuList = std::move(items);
  return true;
}

// Only the master is written, as its order texts are enough to derive the selection again after
// loading.
bool TWLTool::saveMenuListToFile() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : menus().menuList) list.push_back(itemToPlist(item));
  std::optional<std::string> text = kit::writePropertyList(list);
  return text && kit::writeFileAtomically(menuFile(), *text);
}

}  // namespace tarnwel
