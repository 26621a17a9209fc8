// The payment-devices screen: the bound terminals from the service's reply, one card
// each, and the device kind read from the terminal number.
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLUserSwiperViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenApp;

TEST(UserSwiperTest, DeviceKindComesFromTheFifthAndSixthCharacters) {
  // In "CD015901" the fifth and sixth characters are "59". "CD0112" is just long enough to have
  // the pair, while "12345" is one character short and gives an empty kind. "5959121259" starts
  // with "59" but has "12" at 5-6, so the earlier pairs must be ignored.
  const std::pair<const char*, const char*> cases[] = {
      {"CD015901", "蓝牙Drimba"},       {"CD012901", "蓝牙POS打印机"}, {"CD013001", "蓝牙POS打印机"},
      {"CD011101", "音频Drimba"},       {"CD011701", "音频POS打印机"}, {"CD014177", "音频POS打印机"},
      {"CD0112", "迷你手机刷卡器"},     {"5959121259", "迷你手机刷卡器"},  // the pair counts only at 5-6
      {"12345", ""},                    {"", ""},
  };
  for (const auto& [terminal, kind] : cases) EXPECT_EQ(TWLUserSwiperViewController::swiper(terminal), kind) << terminal;
}

class UserSwiperScreenTest : public ::testing::Test {
protected:
  // The user is stored once the members, the application among them, have been built. The number
  // given here is the one the request must carry.
  UserSwiperScreenTest() { TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}}); }

  // The screen opened as the user centre opens it.
  void open() {
    app.ui.window()->setRootScreen(stack);
    app.settle();
    // The screen is made and pushed after the stack is in the window, and the push loads its list,
    // so a test sets the service's answer before it calls open().
    screen = std::make_shared<TWLUserSwiperViewController>();
    stack->push(screen, false);
    app.settle();
  }
  // Each card's two labels.
  std::vector<std::pair<std::string, std::string>> cards() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& cell : app.driver.visibleCells(*screen->tableView())) {
      std::string kind, number;
      // The two labels are told apart by position: the one whose top is at 10 is the kind, and any
      // other label is taken as the number. Views that are not labels are skipped.
      for (auto& label : cell->contentView()->subviews())
        if (auto l = std::dynamic_pointer_cast<kit::Label>(label))
          (l->frame().minY() == 10 ? kind : number) = l->text();
      out.emplace_back(kind, number);
    }
    return out;
  }

  ScreenApp app;
  // Members are initialised in the order they are declared, so the stack and its root screen are
  // made after the application; keep them below it.
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());
  std::shared_ptr<TWLUserSwiperViewController> screen;
};

TEST_F(UserSwiperScreenTest, ListIsFilledFromTheReplyOneCardPerTerminal) {
  // The third terminal's number is a JSON number, not a string. It must still get a card with
  // "12345" as text, and its kind is empty because it has five characters.
  app.app.service->answer("QueryBindTerminalAndCard",
                          Answer::ok({{"data", R"({"resultBean":[{"terminalId":"CD015901","cardNo":"6222"},)"
                                               R"({"terminalId":"CD014177"},{"terminalId":12345}]})"}}));
  open();
  auto sent = app.app.service->requestsFor("QueryBindTerminalAndCard");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("mobileNo"), "13800138000");
  EXPECT_FALSE(app.driver.waitView());

  EXPECT_EQ(app.driver.find<kit::Label>("我的支付设备")->superview(), screen->topBarView());
  EXPECT_EQ(screen->swiperArray().size(), 3u);
  EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
  EXPECT_EQ(cards(), (std::vector<std::pair<std::string, std::string>>{{"蓝牙Drimba", "终端号：CD015901"},
                                                                        {"音频POS打印机", "终端号：CD014177"},
                                                                        {"", "终端号：12345"}}));
  // Separate cards, each under its own clear header.
  EXPECT_EQ(screen->tableView()->rectForRow({1, 0}).minY() - screen->tableView()->rectForRow({0, 0}).maxY(),
            TWLUserSwiperViewController::kHeaderHeight);
  EXPECT_TRUE(screen->tableView()->headerView(0)->backgroundColor().isClear());
}

TEST_F(UserSwiperScreenTest, NothingIsAskedBeforeTheListExistsAndFailuresLeaveItEmpty) {
  // Building the screen object alone must neither load its view nor send a request; the request
  // waits until the screen is shown.
  auto unshown = std::make_shared<TWLUserSwiperViewController>();
  app.settle();
  EXPECT_FALSE(unshown->isViewLoaded());
  EXPECT_TRUE(app.app.service->requests().empty());

  app.app.service->answer("QueryBindTerminalAndCard", Answer::code("1001", "用户不存在"));
  open();
  EXPECT_EQ(app.driver.toastText(), "用户不存在");
  EXPECT_TRUE(cards().empty());

  app.app.service->answer("QueryBindTerminalAndCard", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  // The failed screen is removed and a new one pushed, so the empty reply is read by a screen that
  // has kept nothing from the failure.
  stack->pop(false);
  screen = std::make_shared<TWLUserSwiperViewController>();
  stack->push(screen, false);
  app.settle();
  EXPECT_TRUE(cards().empty());
}

}  // namespace
}  // namespace tarnwel
