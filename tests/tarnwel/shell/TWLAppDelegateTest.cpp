// Start-up of the application shell, headless, and the chat app's hand-back.
#include "kit/core/Defaults.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/tools/TWLChatAppLink.h"

#include "../../kit/core/TempFolder.h"
#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;
using testing::TestAppOptions;

// An otherwise empty type of its own, so a dynamic cast can tell a home built through the registry
// from the screen the delegate falls back on when none is registered.
class HomeScreen final : public kit::Screen {};

// Reports a fixed place, which is how the delegate picks the screen to return to after a share;
// the plain kit::Screen objects around it report none and are passed over.
class ReturnScreen final : public kit::Screen, public TWLShareReturnScreen {
public:
  explicit ReturnScreen(Place place) : place_(place) {}
  Place shareReturnPlace() const override { return place_; }

private:
  Place place_;
};

// One run of the application over a folder of files that outlives it.
struct Launch {
  // The home has to be registered before didFinishLaunchingWithOptions runs, so it is done here
  // and each test starts the delegate itself.
  explicit Launch(const std::filesystem::path& root) : app(options(root)) {
    TWLScreenRegistry::current().add<HomeScreen>(kTWLScreenHome);
  }
  static TestAppOptions options(const std::filesystem::path& root) {
    TestAppOptions o;
    o.root = root;
    return o;
  }
  TWLAppDelegate& delegate() { return AppContext::current().appDelegate(); }
  kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

  // Members are built in this order and destroyed in reverse, so the application exists before the
  // device services and the user interface and outlasts both.
  TestApp app;
  kit::DeviceServices device;
  kit::UiContext ui;
};

TEST(TWLAppDelegateTest, StartsHeadlessIntoTheRegisteredHome) {
  kit::testing::TempFolder folder;
  Launch run(folder.path());
  TWLAppDelegate& delegate = run.delegate();
  ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());

  // On a fresh folder both keys become true; only a later start over the same folder tells them
  // apart, by turning kTWLFirstLaunch false.
  EXPECT_TRUE(run.defaults().boolean(kTWLEverLaunched));
  EXPECT_TRUE(run.defaults().boolean(kTWLFirstLaunch));

  auto window = run.ui.window();
  EXPECT_EQ(delegate.window(), window);
  EXPECT_TRUE(window->isKey());
  EXPECT_EQ(window->backgroundColor(), kit::Color::white());
  EXPECT_FALSE(window->isStatusBarHidden());
  EXPECT_EQ(window->statusBarStyle(), kit::StatusBarStyle::LightContent);
  ASSERT_TRUE(delegate.mainNavigationController());
  EXPECT_EQ(window->rootScreen(), delegate.mainNavigationController());
  auto home = std::dynamic_pointer_cast<HomeScreen>(delegate.mainViewController());
  ASSERT_TRUE(home);
  EXPECT_EQ(delegate.mainNavigationController()->screens(), TWLAppDelegate::ScreenStack{home});

  // Each of the six tab stacks holds exactly the one home screen.
  for (auto* stack : {&delegate.mainViewControllers(), &delegate.goodframViewControllers(),
                      &delegate.financiaManagement(), &delegate.sellViewControllers(),
                      &delegate.settingViewControllers(), &delegate.accountViewControllers()})
    EXPECT_EQ(*stack, TWLAppDelegate::ScreenStack{home});

  EXPECT_EQ(run.device.analytics().started(), (kit::AnalyticsStart{kTWLAnalyticsAppKey, 1, "Web"}));
  EXPECT_EQ(delegate.chatApp().registeredAppId(), "");

  // The launch picture takes every touch for two seconds on the clock.
  EXPECT_TRUE(delegate.isHoldingLaunch());
  // The tap lands in the middle of the screen, where the launch picture, not the home screen
  // below, must receive it.
  auto hit = window->tap(kit::Point{160, 300});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind(), "ImageView");
  // 1.9 s and then 0.1 s make exactly the 2 s of the hold: still held just before the mark,
  // released on it.
  run.app.runtime.advance(kit::seconds(1.9));
  EXPECT_TRUE(delegate.isHoldingLaunch());
  run.app.runtime.advance(kit::seconds(0.1));
  EXPECT_FALSE(delegate.isHoldingLaunch());
  EXPECT_TRUE(window->topScreen() == home);
}

TEST(TWLAppDelegateTest, ASecondStartReadsTheLaunchKeysBack) {
  kit::testing::TempFolder folder;
  {
    // The inner scope ends the first run before the second is built; only the files in the folder
    // carry over.
    Launch first(folder.path());
    ASSERT_TRUE(first.delegate().didFinishLaunchingWithOptions());
  }
  Launch second(folder.path());
  // Read before the second start-up, so both values can only come from the first run's files.
  // Start-up then clears kTWLFirstLaunch and leaves kTWLEverLaunched set.
  EXPECT_TRUE(second.defaults().boolean(kTWLEverLaunched));
  EXPECT_TRUE(second.defaults().boolean(kTWLFirstLaunch));
  ASSERT_TRUE(second.delegate().didFinishLaunchingWithOptions());
  EXPECT_TRUE(second.defaults().boolean(kTWLEverLaunched));
  EXPECT_FALSE(second.defaults().boolean(kTWLFirstLaunch));
}

TEST(TWLAppDelegateTest, WithoutARegisteredHomeOrAUserInterface) {
  {
    // Neither a home nor device services exist here, and start-up still succeeds with a substitute
    // screen. The block also ends the UiContext, so the application built after it has none.
    TestApp app;
    kit::UiContext ui;
    TWLAppDelegate& delegate = AppContext::current().appDelegate();
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
    ASSERT_TRUE(delegate.mainViewController());
    EXPECT_EQ(delegate.mainViewControllers().size(), 1u);
  }
  TestApp app;
  EXPECT_FALSE(AppContext::current().appDelegate().didFinishLaunchingWithOptions());
  EXPECT_EQ(app.log.back(), "start-up without a user interface");
  // The launch is recorded all the same.
  EXPECT_TRUE(kit::Runtime::current().defaults().boolean(kTWLEverLaunched));
}

class ShareHandBackTest : public ::testing::Test {
protected:
  // Builds the stack home, wealth, plain, success, plain, five deep. A plain screen lies above
  // each return target, so a return always has something to pop. The clock first runs past the 2 s
  // launch hold, then lets the pushes settle.
  ShareHandBackTest() {
    TWLScreenRegistry::current().add<HomeScreen>(kTWLScreenHome);
    delegate.didFinishLaunchingWithOptions();
    app.runtime.advance(kit::seconds(2));
    auto stack = delegate.mainNavigationController();
    stack->push(wealth, false);
    stack->push(std::make_shared<kit::Screen>(), false);
    stack->push(success, false);
    stack->push(std::make_shared<kit::Screen>(), false);
    app.runtime.advance(kit::seconds(1));
  }
  size_t depth() const { return delegate.mainNavigationController()->screens().size(); }
  std::string share() const { return kit::Runtime::current().defaults().string(kTWLShareKey); }
  // Asks for the key itself, because a share that has been answered removes it rather than
  // changing its value.
  bool shareKept() const { return kit::Runtime::current().defaults().has(kTWLShareKey); }

  TestApp app;
  kit::UiContext ui;
  kit::DeviceServices device;
  // Initialised after app, which it needs, and before the constructor body, which uses it together
  // with wealth and success.
  TWLAppDelegate& delegate = AppContext::current().appDelegate();
  std::shared_ptr<ReturnScreen> wealth =
      std::make_shared<ReturnScreen>(TWLShareReturnScreen::Place::FinancialList);
  std::shared_ptr<ReturnScreen> success =
      std::make_shared<ReturnScreen>(TWLShareReturnScreen::Place::InvestmentSuccess);
};

TEST_F(ShareHandBackTest, SettingsAndRedEnvelopeSharesStay) {
  for (const char* from : {"Setting", "RedEnvelope"}) {
    kit::Runtime::current().defaults().setString(kTWLShareKey, from);
    // The pair is the type and the result code, as in the address form type=0&errCode=0. Code 0
    // would send a wealth share back to the list; these two origins stay where they are and keep
    // their key.
    delegate.onResp({0, 0});
    EXPECT_EQ(share(), from);
    EXPECT_EQ(depth(), 5u);
  }
  EXPECT_EQ(app.log.back(), "resp123==0");
}

TEST_F(ShareHandBackTest, WealthShareReturnsByResultCode) {
  kit::Runtime::current().defaults().setString(kTWLShareKey, "FinancialRedEnvelope");
  // Code 1 is neither sent (0) nor cancelled (-2), so the stack and the key both stay and the next
  // answer can still use them.
  delegate.onResp({0, 1});
  EXPECT_EQ(depth(), 5u);
  EXPECT_EQ(share(), "FinancialRedEnvelope");

  // Cancelled: only the top plain screen goes, leaving four with success on top.
  delegate.onResp({0, -2});
  EXPECT_EQ(delegate.mainNavigationController()->topScreen(), success);
  EXPECT_TRUE(delegate.mainNavigationController()->lastOperation().animated);
  EXPECT_FALSE(shareKept());

  // The previous answer consumed the key, so it is set again. Code 0 then pops from four screens
  // down to two, home and wealth.
  kit::Runtime::current().defaults().setString(kTWLShareKey, "FinancialRedEnvelope");
  delegate.onResp({0, 0});
  EXPECT_EQ(delegate.mainNavigationController()->topScreen(), wealth);
  EXPECT_FALSE(shareKept());
}

TEST_F(ShareHandBackTest, TheChatAppHandsBackByAddress) {
  kit::Runtime::current().defaults().setString(kTWLShareKey, "FinancialRedEnvelope");
  // In turn: a foreign address, no errCode, a code that is no number, a scheme that merely begins
  // with chat, and errCode without a value. Each is refused before it can touch the stack.
  for (const char* bad : {"https://example.com", "chat://resp?type=0", "chat://resp?type=0&errCode=x",
                          "chatx://resp?type=0&errCode=0", "chat://resp?type=0&errCode"})
    EXPECT_FALSE(delegate.handleOpenURL(bad)) << bad;
  EXPECT_EQ(depth(), 5u);
  EXPECT_TRUE(delegate.handleOpenURL("chat://resp?type=0&errCode=-2"));
  EXPECT_EQ(delegate.mainNavigationController()->topScreen(), success);
  EXPECT_EQ(app.log.back(), "resp123==0");
}

// The person picks the chat app on a share sheet and sends or cancels there: the chat
// app opens the application with its answer, which takes the road the share started.
TEST_F(ShareHandBackTest, TheChatAppsAnswerComesBackThroughTheApplicationsAddress) {
  struct Case {
    const char* from;
    const char* answer;
    std::shared_ptr<kit::Screen> top;  // null: the stack stays as it was
    // Whether the share key survives the answer; in this table it does exactly where the stack
    // stays put.
    bool kept;
  };
  const Case cases[] = {
      {"FinancialRedEnvelope", "sent", wealth, false},
      {"FinancialRedEnvelope", "cancelled", success, false},
      {"FinancialRedEnvelope", "failed", nullptr, true},
      {"RedEnvelope", "sent", nullptr, true},
      {"Setting", "cancelled", nullptr, true},
  };
  for (const Case& c : cases) {
    // The stack of the fixture again: home, the list, a screen, the success, a screen.
    auto stack = delegate.mainNavigationController();
    // The row before may have left two, four or five screens. Popping to wealth gives two in each
    // case, and the three pushes make five again; the pop is skipped when wealth is already on
    // top.
    if (stack->topScreen() != wealth) stack->popTo(*wealth, false);
    app.runtime.advance(kit::seconds(1));
    stack->push(std::make_shared<kit::Screen>(), false);
    stack->push(success, false);
    stack->push(std::make_shared<kit::Screen>(), false);
    app.runtime.advance(kit::seconds(1));
    ASSERT_EQ(depth(), 5u);
    // Taken after the rebuild, since the top plain screen is a new object in each round; rows with
    // a null top compare against it.
    const auto before = stack->topScreen();
    kit::Runtime::current().defaults().setString(kTWLShareKey, c.from);
    device.shareSheet().present(twlChatAppShareRequest({kit::ShareItem::ofText("红包")}, true), {});
    // The code is dereferenced unchecked, so each answer name in the table must be one
    // shareAnswerCode knows.
    ASSERT_TRUE(device.shareSheet().choose("chatapp.timeline", true, *kit::shareAnswerCode(c.answer)));
    app.runtime.advance(kit::seconds(1));
    EXPECT_EQ(stack->topScreen(), c.top ? c.top : before) << c.from << " " << c.answer;
    EXPECT_EQ(shareKept(), c.kept) << c.from << " " << c.answer;
    EXPECT_EQ(device.urlOpener().received().back().url,
              "chat://resp?type=0&errCode=" + std::to_string(*kit::shareAnswerCode(c.answer)));
    // Holds for each row, also those that move nothing: an answer counts as opened even when the
    // stack stays.
    EXPECT_TRUE(device.urlOpener().received().back().opened);
  }
}

}  // namespace
}  // namespace tarnwel
