// A page's JavaScript dialogs as every web view shows them: an alert that does not hold
// the page up, a confirm whose answer is its own button's (two confirms up at once each
// get theirs), and a prompt answered with the empty text at once.
#include "ControlsTestSupport.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Alert.h"
#include "kit/ui/WebView.h"
#include "tarnwel/controls/TWLJavaScriptAlert.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

class JavaScriptAlertTest : public ::testing::Test {
protected:
  JavaScriptAlertTest() {
    world.ui.setWebPageDialogs(std::make_shared<TWLJavaScriptAlert>());
    world.window().makeKeyAndVisible();
    world.window().addSubview(web);
  }
  testing::ControlsWorld world;
  std::shared_ptr<kit::WebView> web = kit::WebView::make({0, 64, 320, 504});
};

TEST_F(JavaScriptAlertTest, AlertsShowAtOnceWithoutHoldingThePage) {
  web->raiseAlert("已保存");
  web->raiseAlert("再见");
  auto shown = kit::Alert::allShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->message(), "已保存");
  EXPECT_EQ(shown[0]->title(), "");
  ASSERT_EQ(shown[0]->buttonCount(), 1);
  EXPECT_EQ(shown[0]->buttonTitle(0), "确定");
  EXPECT_TRUE(web->pageDialogs()[0].answered);
}

TEST_F(JavaScriptAlertTest, EachConfirmGetsItsOwnButtonsAnswerOnce) {
  std::vector<std::string> answers;
  web->raiseConfirm("删除？", [&](bool yes) { answers.push_back(std::string("删除 ") + (yes ? "yes" : "no")); });
  web->raiseConfirm("保存？", [&](bool yes) { answers.push_back(std::string("保存 ") + (yes ? "yes" : "no")); });
  auto shown = kit::Alert::allShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1]->buttonTitle(0), "取消");
  EXPECT_EQ(shown[1]->buttonTitle(1), "确定");
  // The front one answered first, then the one under it: each hears its own button.
  ASSERT_TRUE(shown[1]->press("确定"));
  ASSERT_TRUE(shown[0]->press("取消"));
  EXPECT_EQ(answers, (std::vector<std::string>{"保存 yes", "删除 no"}));
  // Taken away from code afterwards: no second answer.
  shown[0]->dismiss(1);
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_FALSE(web->pageDialogs()[0].confirmed);
  EXPECT_TRUE(web->pageDialogs()[1].confirmed);
}

TEST_F(JavaScriptAlertTest, APromptShowsNothingAndAnswersTheEmptyText) {
  std::optional<std::string> answer;
  web->raisePrompt("姓名？", "张三", [&](std::optional<std::string> text) { answer = std::move(text); });
  EXPECT_TRUE(kit::Alert::allShown().empty());
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "");
}

}  // namespace
}  // namespace tarnwel
