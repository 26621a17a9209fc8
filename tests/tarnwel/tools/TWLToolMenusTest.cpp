// The menu tables and the home selection file.
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/PropertyList.h"
#include "tarnwel/tools/TWLTool.h"

#include "../../kit/core/TempFolder.h"
#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;
using testing::TestAppOptions;

// Title and order of each selected item, in display order.
std::vector<std::pair<std::string, std::string>> selection() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& item : TWLTool::fetchMenuListSelected()) out.emplace_back(item.title, item.order);
  return out;
}

// Tags alone are enough to check which items are shown and in what sequence, without repeating
// their titles.
std::vector<int> selectedTags() {
  std::vector<int> tags;
  for (const auto& item : TWLTool::fetchMenuListSelected()) tags.push_back(item.tag);
  return tags;
}

// The tests look at this file, and overwrite it, behind the tool's back. The path depends on the
// current runtime, so the app must be alive.
std::filesystem::path menuFile() { return kit::Runtime::current().directories().temporary() / kTWLMenuFile; }

class TWLToolMenusTest : public ::testing::Test {
protected:
  // The folder member is already built when this body runs, so its path can serve as the app's
  // root.
  TWLToolMenusTest() {
    TestAppOptions options;
    options.root = folder.path();
    app = std::make_unique<TestApp>(options);
  }
  // A new process over the same files.
  void restart() {
    // The old app must be gone before the next is built. Assigning the new pointer alone would
    // construct the second app while the first still lived.
    app.reset();
    TestAppOptions options;
    options.root = folder.path();
    app = std::make_unique<TestApp>(options);
  }

  // Declared before the app so that it is destroyed after it: the app's files stay in place until
  // the app has shut down.
  kit::testing::TempFolder folder;
  std::unique_ptr<TestApp> app;
};

TEST_F(TWLToolMenusTest, FirstStartShowsTheBuiltInSelection) {
  using Entry = std::pair<std::string, std::string>;
  EXPECT_EQ(selection(), (std::vector<Entry>{{"当面收款", "0"}, {"Qelmora", "1"}, {"便民服务", "2"},
                                             {"Varkelo挣财", "3"}, {"提 款", "4"}, {"更 多", "999"}}));
  // The 6 items shown and these 16 make up the full list of 22.
  EXPECT_EQ(TWLTool::fetchMenuListUnSelected().size(), 16u);
  EXPECT_EQ(TWLTool::fetchMenuListUnSelected().front().title, "交易明细");
  EXPECT_EQ(TWLTool::fetchCountListSelected(), 6u);
  EXPECT_EQ(TWLTool::fetchMenuList().size(), 22u);
  // Nothing is written until the selection changes.
  EXPECT_FALSE(std::filesystem::exists(menuFile()));
}

TEST_F(TWLToolMenusTest, AddingPutsTheItemBeforeMoreAndSurvivesARestart) {
  TWLTool::addMenuListSelected(1012);
  // The new item takes the sixth place with order "5", the next free number, while the last item
  // keeps its fixed "999". One item leaves the unselected list, 16 becoming 15.
  EXPECT_EQ(selectedTags(), (std::vector<int>{1000, 1053, 1002, 1049, 1004, 1012, kTWLMenuTagMore}));
  EXPECT_EQ(TWLTool::fetchMenuListSelected()[5].order, "5");
  EXPECT_EQ(TWLTool::fetchMenuListSelected()[6].order, "999");
  EXPECT_EQ(TWLTool::fetchMenuListUnSelected().size(), 15u);

  // Adding an item already shown moves it to just before "更 多".
  TWLTool::addMenuListSelected(1053);
  // 1053 leaves the second place, the items behind it move up by one, and the orders are numbered
  // afresh from "0", so no gap or duplicate is left.
  EXPECT_EQ(selectedTags(), (std::vector<int>{1000, 1002, 1049, 1004, 1012, 1053, kTWLMenuTagMore}));
  std::vector<std::string> orders;
  for (const auto& item : TWLTool::fetchMenuListSelected()) orders.push_back(item.order);
  EXPECT_EQ(orders, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "999"}));

  // The whole list is compared, items not shown included, so the file must bring back every field
  // that equality covers.
  std::vector<TWLHomeMenuItem> before = TWLTool::fetchMenuList();
  restart();
  EXPECT_EQ(TWLTool::fetchMenuList(), before);
  EXPECT_EQ(selectedTags(), (std::vector<int>{1000, 1002, 1049, 1004, 1012, 1053, kTWLMenuTagMore}));
}

TEST_F(TWLToolMenusTest, RemovingRenumbersWithoutGapsAndTheFixedItemsStay) {
  for (int fixed : {1000, 1002, 1053, kTWLMenuTagMore}) {
    TWLTool::removeMenuListSelected(fixed);
    EXPECT_EQ(selectedTags(), (std::vector<int>{1000, 1053, 1002, 1049, 1004, kTWLMenuTagMore})) << fixed;
    // A refused removal does not write the file either, so the tool goes on using the built-in
    // list.
    EXPECT_FALSE(std::filesystem::exists(menuFile())) << fixed;
  }
  // 1049 held order "3"; the item after it drops from "4" to "3", and the last one stays at "999".
  TWLTool::removeMenuListSelected(1049);
  using Entry = std::pair<std::string, std::string>;
  EXPECT_EQ(selection(), (std::vector<Entry>{{"当面收款", "0"}, {"Qelmora", "1"}, {"便民服务", "2"},
                                             {"提 款", "3"}, {"更 多", "999"}}));
  EXPECT_EQ(TWLTool::fetchMenuListUnSelected().size(), 17u);
  // An item that is not shown, or a tag no item has, changes no order.
  TWLTool::removeMenuListSelected(1010);
  TWLTool::removeMenuListSelected(4242);
  // Five are left: the six of the first start less 1049.
  EXPECT_EQ(selection().size(), 5u);
  EXPECT_TRUE(std::filesystem::exists(menuFile()));
}

TEST_F(TWLToolMenusTest, AMissingEmptyOrMalformedFileGivesTheBuiltInItems) {
  // A well-formed item has seven elements, with the tag as an integer and the order as text. The
  // same tag written as a string makes the file malformed.
  const std::string item = "<array><string>t</string><string></string><string></string><string>i</string>"
                           "<string>0x000000</string><integer>1001</integer><string>0</string></array>";
  const std::pair<const char*, std::string> files[] = {
      {"empty list", "<plist><array/></plist>"},
      {"not a plist", "menu"},
      {"truncated", "<plist><array><array><string>t</string>"},
      {"a dictionary", "<plist><dict/></plist>"},
      {"six elements", "<plist><array><array><string>t</string></array></array></plist>"},
      {"tag as text", "<plist><array><array><string>t</string><string></string><string></string><string>i"
                      "</string><string>c</string><string>1001</string><string>0</string></array></array></plist>"},
      {"one good item, one bad", "<plist><array>" + item + "<integer>5</integer></array></plist>"},
  };
  for (const auto& [what, text] : files) {
    // The restart keeps the folder, so the file of the previous case is still there until the
    // write below replaces it. Writing before the first fetch lets the tool meet the file as a new
    // process would.
    restart();
    ASSERT_TRUE(kit::writeFileAtomically(menuFile(), text));
    // The fallback is all or nothing: a good item beside a bad one is dropped too, and the 22
    // built-in items are used.
    EXPECT_EQ(TWLTool::fetchMenuList().size(), 22u) << what;
    EXPECT_EQ(selectedTags().front(), 1000) << what;
    bool logged = std::any_of(app->log.begin(), app->log.end(), [](auto& l) { return l.starts_with("err:"); });
    // The log belongs to the app just started, so errors of earlier cases do not count. An empty
    // list falls back silently; the other files must leave an "err:" entry. The string_view makes
    // this a comparison of text, not of pointers.
    EXPECT_EQ(logged, std::string_view(what) != "empty list") << what;
  }
  // A well-formed file wins over the built-in items.
  restart();
  ASSERT_TRUE(kit::writeFileAtomically(menuFile(), "<plist><array>" + item + "</array></plist>"));
  // The file replaces the built-in items and is not merged with them: 1 item, not 23.
  EXPECT_EQ(TWLTool::fetchMenuList().size(), 1u);
  EXPECT_EQ(selection(), (std::vector<std::pair<std::string, std::string>>{{"t", "0"}}));
}

TEST(TWLMenuTablesTest, BottomMenuFollowsTheBuildSwitches) {
  auto indexes = [](bool financial, bool farm) {
    std::vector<int> out;
    for (const auto& entry : builtInBottomMenu(financial, farm)) out.push_back(entry.index);
    return out;
  };
  // Index 1 appears only with the farm switch and index 2 only with the financial one. The
  // sequence is not always ascending: without the farm entry, 3 comes before 2.
  EXPECT_EQ(indexes(true, true), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(indexes(true, false), (std::vector<int>{0, 3, 2, 4}));
  EXPECT_EQ(indexes(false, true), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(indexes(false, false), (std::vector<int>{0, 3, 4}));

  // Without the wealth products the transaction records take their place on the grid.
  auto plain = builtInHomeMenu(false, false);
  EXPECT_EQ(plain.size(), 21u);
  // In the selection of the first start, these two places hold 1053 and 1049.
  EXPECT_EQ(plain[1].tag, 1001);
  EXPECT_EQ(plain[3].tag, 1003);
  EXPECT_EQ(plain[3].order, "3");
  EXPECT_EQ(builtInUserMenu(false).back().tag, 1017);
}

TEST(TWLMenuTablesTest, TheTablesOfThisBuild) {
  TestApp app;
  // Five entries match the case above with both switches on.
  EXPECT_EQ(TWLTool::fetchBottomMenuList().size(), 5u);
  EXPECT_EQ(TWLTool::fetchBottomMenuList()[2].title, "Varkelo挣财");
  ASSERT_EQ(TWLTool::fetchUserMenuList().size(), 6u);
  EXPECT_EQ(TWLTool::fetchUserMenuList()[2], (TWLMenuEntry{"消 息", "user_menu_message", 1014}));
  EXPECT_EQ(TWLTool::fetchUserMenuList()[5].tag, 1049);
  ASSERT_EQ(TWLTool::fetchServiceMenuList().size(), 17u);
  EXPECT_EQ(TWLTool::fetchServiceMenuList()[4], (TWLMenuEntry{"个人中心", "bottom_menu_account", kTWLBottomMenuAccount}));
  EXPECT_EQ(TWLTool::fetchServiceMenuList()[2].tag, 0);
  // Card reader tags are text, unlike the integer tags of the menus.
  EXPECT_EQ(TWLTool::fetchCardReaderTypeList().back().tag, "1999");
  EXPECT_EQ(parseMenuColor("0x7cceff"), 0x7cceffu);
  EXPECT_EQ(parseMenuColor("6ec0f6"), 0x6ec0f6u);
  // The "0x" prefix is optional, and text that is not hexadecimal gives 0. That is also the value
  // of "0x000000", so a caller cannot tell an unreadable colour from black.
  EXPECT_EQ(parseMenuColor("0xzz"), 0u);
}

}  // namespace
}  // namespace tarnwel
