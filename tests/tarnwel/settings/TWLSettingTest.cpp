// The settings tab and the screens behind it: the rows, the version check, the hot
// line, mail and share, the help pages and the version screen.
#include "kit/core/Defaults.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Ui.h"
#include "kit/ui/WebView.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/settings/TWLSettingAboutUsViewController.h"
#include "tarnwel/settings/TWLSettingVersionUpdateViewController.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/tools/TWLClientUpdate.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenApp;

// Drives the settings screens as a person would: rows are selected by section and row, and the
// effects are read back from the screens, the stored defaults and the test device's dialler, mail
// composer, share sheet and link opener. SettingsApp stores the hot line numbers and help
// addresses, then load() sets the update reply and puts the screen in a window, so a test calls
// load(), or builds the screen itself, before it touches app.screen. updateData() returns JSON
// text because the reply carries the whole update as one string field named data.
std::string updateData(const std::string& version) {
  return R"({"summary":{"version":")" + version + R"(","must":"n","updateUrl":"https://example.test/app"},"resultBean":[]})";
}

// An empty servicePhone leaves kTWLServicePhone unset rather than storing an empty text, which
// gives the hot line test its case without numbers. The help list maps a page's key to its
// address. The screen pointer stays null until load() or the test assigns it.
struct SettingsApp : ScreenApp {
  explicit SettingsApp(const std::string& servicePhone = "") {
    kit::Defaults& defaults = app.runtime.defaults();
    if (!servicePhone.empty()) defaults.setString(kTWLServicePhone, servicePhone);
    defaults.setDictionary(kTWLHelpInfoList, {{"instructionsAll.info", "https://help.test/all"},
                                              {"aboutUs.info", "https://help.test/about"}});
  }
  // Shows the settings screen, whose update check gets the version.
  void load(const std::string& version) {
    // The reply has to be in place before the screen is shown, because showing it sends the check;
    // settle() then lets the reply arrive before load() returns.
    app.service->answer("ClientUpdate2", Answer::ok({{"data", updateData(version)}}));
    screen = std::make_shared<TWLSettingViewController>();
    ui.window()->setRootScreen(kit::NavigationStack::make(screen));
    settle();
  }
  std::shared_ptr<TWLSettingViewController> screen;
};

TEST(TWLSettingTest, VersionRowFollowsANumericallyNewerClient) {
  struct Case {
    const char* server;
    bool newer;
  };
  // The running client is 2.9.9, so these cases tell number order from text order: as text 2.10.0
  // sorts before 2.9.9, yet 10 is greater than 9 and the version is newer. An equal version is not
  // newer, and in 1.99.99 the first part decides, whatever the later ones hold.
  for (Case c : {Case{"2.10.0", true}, Case{"3.0.0", true}, Case{"2.9.10", true}, Case{"2.9.9", false},
                 Case{"2.9.8", false}, Case{"1.99.99", false}}) {
    SCOPED_TRACE(c.server);
    SettingsApp app;
    app.load(c.server);
    EXPECT_EQ(app.app.service->requestsFor("ClientUpdate2").size(), 1u);
    EXPECT_FALSE(app.screen->isShowWaitView());
    EXPECT_EQ(app.screen->newVersionChecked(), c.newer);
    EXPECT_TRUE(app.driver.findText(c.newer ? "检测到新版本" : "已是最新版本"));
    auto cell = app.screen->tableView()->cellForRow({3, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryKind(), c.newer ? kit::AccessoryKind::DisclosureIndicator : kit::AccessoryKind::None);
    // The indicator is seen over the row's white title, right of "检测到新版本".
    if (c.newer) {
      // The accessory kind would still be right if the title were painted over the mark, so the
      // window is drawn and its pixels are looked at. The picture has two pixels to a point, hence
      // the factor 2 in the ranges below.
      const kit::Image shot = kit::renderWindow(*app.ui.window(), 2);
      const kit::Rect row = cell->convertTo(cell->bounds(), nullptr);
      // Counts the pixels darker than near white in a box of 16 by 16 points around the row's
      // middle, which is 32 by 32 or 1024 pixels, with x from 584 to 615. Asking for more than 10
      // keeps a few stray pixels from passing for the mark.
      int marks = 0;
      for (int y = static_cast<int>(2 * (row.midY() - 8)); y < static_cast<int>(2 * (row.midY() + 8)); ++y)
        for (int x = 2 * 292; x < 2 * 308; ++x) marks += shot.pixel(x, y).red < 235;
      EXPECT_GT(marks, 10) << "the disclosure indicator is hidden under the title";
    }
    // The reply carries the address for every version, so an empty value here shows that it is
    // stored only when the version is newer.
    EXPECT_EQ(app.app.runtime.defaults().string(kTWLUpdateUrl), c.newer ? "https://example.test/app" : "");
  }
}

// The row goes by this screen's own check: an update address the home stored earlier
// does not switch it while the screen's own check is unanswered.
TEST(TWLSettingTest, VersionRowWaitsForItsOwnCheck) {
  SettingsApp app;
  app.app.runtime.defaults().setString(kTWLUpdateUrl, "https://example.test/app");
  app.app.service->answer("ClientUpdate2", Answer::failure());
  app.screen = std::make_shared<TWLSettingViewController>();
  app.ui.window()->setRootScreen(kit::NavigationStack::make(app.screen));
  app.settle();
  EXPECT_FALSE(app.screen->newVersionChecked());
  EXPECT_TRUE(app.driver.findText("已是最新版本"));
  EXPECT_FALSE(app.driver.findText("检测到新版本"));
}

TEST(TWLSettingTest, ListsSixRowsInFourSections) {
  SettingsApp app;
  app.load("2.9.9");
  auto& table = *app.screen->tableView();
  // Of a height of 568 points, 64 stay free above the table and 49.5 below it, which leaves it
  // 454.5.
  EXPECT_EQ(table.frame(), (kit::Rect{0, 64, 320, 568 - 64 - 49.5}));
  EXPECT_EQ(table.numberOfSections(), 4);
  for (const char* title : {"用户须知", "关于我们", "致电客服", "意见反馈", "分享", "版本信息"})
    EXPECT_TRUE(app.driver.findText(title)) << title;
  EXPECT_TRUE(app.screen->backButton()->isHidden());
  EXPECT_TRUE(app.screen->bottomMenuView());
}

TEST(TWLSettingTest, HotLineOffersEachStoredNumberThenCancel) {
  for (const char* phones : {"4008001234,01088886666", ""}) {
    SCOPED_TRACE(phones);
    SettingsApp app(phones);
    app.load("2.9.9");
    ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {1, 1}));
    auto sheet = app.driver.actionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "联系客服");
    const bool two = std::string(phones).size() > 0;
    // Each number between commas gets a button and cancel adds one: two numbers make 3 buttons,
    // and with no stored number cancel is the only one.
    EXPECT_EQ(sheet->buttonCount(), two ? 3 : 1);
    if (two) {
      ASSERT_TRUE(app.driver.pressSheetButton("01088886666"));
      EXPECT_EQ(app.device.urlOpener().dialled(), std::vector<std::string>{"01088886666"});
    } else {
      ASSERT_TRUE(app.driver.pressSheetButton("取消"));
      EXPECT_TRUE(app.device.urlOpener().dialled().empty());
    }
  }
}

TEST(TWLSettingTest, MailAndShareCarryTheWhiteLabelTexts) {
  SettingsApp app;
  app.load("2.9.9");
  ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {2, 0}));
  const kit::MailDraft* draft = app.device.mailComposer().top();
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->subject, TWLTool::whiteLabelText(kTWLIPAppName) + "意见反馈");
  EXPECT_EQ(draft->to, std::vector<std::string>{TWLTool::whiteLabelText(kTWLEmail)});
  EXPECT_TRUE(draft->body.empty());
  // The composer is closed before the next row is chosen, so the share sheet does not open while a
  // mail draft still waits. The draft pointer is not used after this point.
  app.device.mailComposer().finish(kit::MailResult::Cancelled);
  app.settle();

  ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {2, 1}));
  const kit::ShareRequest* share = app.device.shareSheet().top();
  ASSERT_TRUE(share);
  ASSERT_EQ(share->items.size(), 2u);
  EXPECT_EQ(share->items[0].text, "欢迎使用" + TWLTool::whiteLabelText(kTWLIPAppName));
  auto offered = app.device.shareSheet().offered();
  EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(kit::kSharePrint)), 0);
  app.device.shareSheet().cancel();
  app.settle();
  EXPECT_EQ(app.app.runtime.defaults().string(kTWLShareKey), "Setting");
}

TEST(TWLSettingTest, HelpPagesLoadTheStoredAddressOrStayBlank) {
  SettingsApp app;
  app.load("2.9.9");
  ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {0, 0}));
  app.settle();
  auto help = app.driver.topScreenAs<TWLSettingUserInstructionsViewController>();
  ASSERT_TRUE(help);
  EXPECT_TRUE(app.driver.findText("用户须知"));
  EXPECT_EQ(help->webView()->frame(), (kit::Rect{0, 64, 320, 568 - 64}));
  ASSERT_FALSE(help->webView()->loads().empty());
  EXPECT_EQ(help->webView()->loads().back().request.url, "https://help.test/all");
  // A title set after loading does not change the bar.
  help->setTitleValue("别的");
  EXPECT_FALSE(app.driver.findText("别的"));
  // The help page is left first, so that the about page is opened from the settings screen and is
  // the top screen when it is looked up.
  help->backToParent();
  app.settle();

  ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {1, 0}));
  app.settle();
  auto about = app.driver.topScreenAs<TWLSettingAboutUsViewController>();
  ASSERT_TRUE(about);
  EXPECT_TRUE(app.driver.findText("关于我们"));
  EXPECT_EQ(about->webView()->loads().back().request.url, "https://help.test/about");

  // No stored list: a blank page and no alert.
  app.app.runtime.defaults().remove(kTWLHelpInfoList);
  auto guide = std::make_shared<TWLSettingUserInstructionsViewController>();
  guide->setTitleValue("拍照指南");
  guide->setUrlKey("AuthTips.info");
  app.screen->navigationStack()->push(guide, false);
  app.settle();
  EXPECT_TRUE(guide->webView()->loads().empty());
  EXPECT_FALSE(app.driver.alert());
}

TEST(TWLSettingTest, VersionScreenOffersTheUpdateOnlyWithAStoredAddress) {
  for (const char* url : {"", "https://example.test/app"}) {
    SCOPED_TRACE(url);
    SettingsApp app;
    app.load("2.9.9");
    // The address is stored after load(), whose reply of 2.9.9 is not newer and so stores none.
    // Setting it by hand shows that the button goes by the stored address and not by a version
    // comparison.
    if (*url) app.app.runtime.defaults().setString(kTWLUpdateUrl, url);
    ASSERT_TRUE(app.driver.selectRow(*app.screen->tableView(), {3, 0}));
    app.settle();
    auto screen = app.driver.topScreenAs<TWLSettingVersionUpdateViewController>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(app.driver.findText("V 2.9.9"));
    EXPECT_TRUE(app.driver.findText("    当前版本"));
    EXPECT_EQ(screen->versionUpdateButton()->isHidden(), !*url);
    if (*url) {
      ASSERT_TRUE(app.driver.tapText("立即更新"));
      ASSERT_EQ(app.device.urlOpener().openings().size(), 1u);
      EXPECT_EQ(app.device.urlOpener().openings()[0].url, url);
    }
  }
}

// The input is JSON text inside the data field, and text that does not parse gives an empty
// result, so the result is tested before it is read. The updateContent of the single resultBean
// entry becomes the single entry of updateContents.
TEST(TWLClientUpdateTest, ReadsTheSummaryAndContentsOfTheReply) {
  XRURLResponse reply;
  reply.response["data"] = R"({"summary":{"version":"3.0","must":"y","updateUrl":"u"},"resultBean":[{"updateContent":"新"}]})";
  auto update = parseClientUpdate(reply);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->must, "y");
  EXPECT_EQ(update->updateContents, std::vector<std::string>{"新"});
  reply.response["data"] = "not json";
  EXPECT_FALSE(parseClientUpdate(reply));
}

}  // namespace
}  // namespace tarnwel
