// The module root: one tab screen at a time, each built on its first visit; the close
// dialogue; a tab whose screen cannot be loaded stays unbuilt.
#include "stock/shell/JQMainSlotController.h"

#include "kit/ui/Alert.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQInformation.h"
#include "stock/trade/JQTrade.h"

#include "../support/ModuleFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace stock {
namespace {

// Logs the member in before the base SetUp() runs, since that opens the module; the key is set
// before the login.
class SlotControllerTest : public testing::ModuleTest {
protected:
  void SetUp() override {
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", nlohmann::json{{"memberId", 1001}, {"nickName", "老王"}});
    testing::ModuleTest::SetUp();
  }
};

TEST_F(SlotControllerTest, OpensOnStockSelectionAndBuildsEachTabOnce) {
  // The cast gives null for any other screen, so it also checks which tab the module opened on.
  auto selection = std::dynamic_pointer_cast<JQSelectStockViewController>(top());
  ASSERT_TRUE(selection);
  EXPECT_EQ(slot->screens().size(), 1u);
  EXPECT_EQ(selection->title(), "沛立炒股");
  EXPECT_TRUE(selection->eventHandler()) << "its module is wired";
  // The delegate is held as a pointer to that base, so the slot is cast to the same base before
  // the addresses are compared.
  EXPECT_EQ(selection->delegate().get(), static_cast<JQMainViewControllerDelegate*>(slot.get()));
  EXPECT_TRUE(selection->selectStockBtn()->isSelected());
  EXPECT_FALSE(slot->navigationShouldBeginSwipeBack(*slot)) << "the root cannot be swiped away";

  tap(*selection->tradeBtn());
  auto trade = std::dynamic_pointer_cast<JQTradeViewController>(top());
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->title(), "当前交易");
  EXPECT_TRUE(trade->eventHandler()) << "its module is wired";
  // Kept to show further down that coming back to the tab does not wire a second presenter.
  auto presenter = trade->eventHandler();
  tap(*trade->informationBtn());
  auto information = std::dynamic_pointer_cast<JQInformationViewController>(top());
  ASSERT_TRUE(information);
  EXPECT_TRUE(information->eventHandler()) << "its module is wired";
  EXPECT_EQ(information->title(), "资讯动态");
  tap(*information->settlementBtn());
  EXPECT_EQ(top()->title(), "结算记录");

  // Back on a visited tab: the same screen, and whatever was pushed above is dropped.
  slot->push(std::make_shared<kit::Screen>(), false);
  EXPECT_TRUE(slot->navigationShouldBeginSwipeBack(*slot)) << "a pushed screen can be swiped back";
  // Asked for on behalf of the settlement tab while a plain screen lies above it. The stack goes
  // from two screens to one: the tab replaces all of it and is not pushed on top.
  EXPECT_TRUE(slot->showTradeControllerFrom(*slot->settlementController()));
  EXPECT_EQ(top(), trade);
  EXPECT_EQ(slot->screens().size(), 1u);
  EXPECT_EQ(trade->eventHandler(), presenter) << "wired once";
  tap(*trade->selectStockBtn());
  EXPECT_EQ(top(), selection);
}

// The observers note whether the host still presents the module at the moment of each post, so the
// order against the dismissal is tested along with the names.
TEST_F(SlotControllerTest, CloseDialogue) {
  std::vector<std::string> posted;
  for (const char* name : {JQNoti_SdkWillClose, JQNoti_SdkDidClose}) {
    runtime.notifications().addObserver(name, nullptr, [&posted, name, this](const kit::Notification&) {
      posted.push_back(std::string(name) + (host->presentedScreen() ? " (module shown)" : " (module gone)"));
    });
  }
  tap(*top()->closeButton());
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "确认退出");
  EXPECT_EQ(alert->message(), "是否退出沛立炒股？");
  ASSERT_EQ(alert->buttonCount(), 2);
  EXPECT_EQ(alert->buttonStyle(1), kit::DialogButtonStyle::Destructive);
  ASSERT_TRUE(alert->press("取消"));
  // Time enough for a dismissal to run, so the empty list means that none was begun.
  runtime.advance(std::chrono::seconds(1));
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(host->presentedScreen(), slot);

  tap(*top()->closeButton());
  ASSERT_TRUE(kit::Alert::shown()->press("确定"));
  // Checked before the clock moves: the first notice is posted within the press itself, while the
  // module is still up. The second comes only once the dismissal has ended.
  EXPECT_EQ(posted, std::vector<std::string>{"jqsdk.willClose (module shown)"});
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(posted, (std::vector<std::string>{"jqsdk.willClose (module shown)", "jqsdk.didClose (module gone)"}));
  EXPECT_FALSE(host->presentedScreen());

  // A root that presents nothing and is presented by nothing closes nothing.
  auto loose = std::make_shared<JQMainSlotController>();
  // Asking for the view loads the root without a window or a host.
  loose->view();
  loose->closeMainViewController(*loose->selectStockController());
  ASSERT_TRUE(kit::Alert::shown()->press("确定"));
  // Still the two notices from the real close: confirming here posts neither.
  EXPECT_EQ(posted.size(), 2u);
}

// A plain test without the fixture, because it needs a runtime of its own that points at an empty
// resource folder.
TEST(SlotControllerMissingResources, TabsStayUnbuilt) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path empty = fs::temp_directory_path() / ("stock-no-resources-" + std::to_string(::getpid()));
  fs::create_directories(empty);
  {
    // The inner block ends the runtime and the screens before the folder is removed.
    kit::RuntimeOptions options;
    options.resources = empty;
    kit::Runtime runtime(options);
    kit::UiContext ui;
    JQContext context;
    auto slot = std::make_shared<JQMainSlotController>();
    // Making it the root loads it, and with that it tries to open its first tab.
    ui.window()->setRootScreen(slot);
    runtime.drain();
    EXPECT_TRUE(slot->screens().empty());
    // Asking for a tab directly tries to build it too; it gives null and leaves the stack empty.
    EXPECT_FALSE(slot->tradeController());
    EXPECT_TRUE(slot->screens().empty());
  }
  fs::remove_all(empty);
}

}  // namespace
}  // namespace stock
