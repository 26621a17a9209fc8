// The withdrawal screen against the partner simulator on loopback, over real HTTP, when
// the member asks for the same withdrawal twice: at once, the partner refuses the copy
// and the screen shows the refusal's words (the balance moved once); a few seconds
// later, the same amount is a withdrawal of its own and is carried out.
#include "sim/partner/PartnerSimulator.h"

#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/shell/JQMyViewController.h"
#include "stock/shell/JQNavigationController.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace stock {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kRepeatMember = 5301;
constexpr const char* kSmsCode = "246810";

class RepeatRefusalEndToEnd : public ::testing::Test {
protected:
  RepeatRefusalEndToEnd() {
    std::filesystem::create_directories(root);
    sim::PartnerSimulatorOptions options;
    options.smsCode = kSmsCode;
    options.stockCount = 50;
    // The partner's clock moves only when the test moves it.
    options.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(partnerSeconds.load())); };
    partner = std::make_unique<sim::PartnerSimulator>(options);
  }
  ~RepeatRefusalEndToEnd() override {
    if (runtime) {
      JQApi::shutdown();
      runtime->drain();
    }
    std::filesystem::remove_all(root);
  }

  // The member's card, bound beforehand through the partner's own API.
  void bindCard() {
    partnertest::Client client(partner->port(), sim::kDefaultPartnerSalt);
    partnertest::Reply login = client.send(
        "POST", "/refresh/session",
        partnertest::json{{"memberId", kRepeatMember}, {"token", partnertest::memberToken(kRepeatMember)}, {"channel", "sdk_vx"}});
    ASSERT_TRUE(login.succeeded());
    const std::string token = login.response()["token"];
    partnertest::json card = {{"cardNo", "6222021234567890123"}, {"bankCode", "ICBC"}, {"bankName", "中国工商银行"},
                              {"province", "北京市"}, {"city", "北京市"}, {"mobile", "13912345678"}};
    partnertest::Reply ticket = client.send("POST", "/bankcard", card, token);
    ASSERT_TRUE(ticket.succeeded());
    ASSERT_TRUE(client
                    .send("POST", "/bankcard/advance",
                          partnertest::json{{"ticket", ticket.response()["ticket"]}, {"vCode", kSmsCode}}, token)
                    .succeeded());
  }

  // The application's runtime on the partner, the member signed in, the account screen
  // at the root of the screens' stack.
  void signIn() {
    std::ofstream(root / "tarnwel.conf") << "partner.host = 127.0.0.1\npartner.port = " << partner->port() << "\n";
    kit::RuntimeOptions runtimeOptions;
    runtimeOptions.root = root;
    runtimeOptions.configFile = root / "tarnwel.conf";
    runtimeOptions.start = testing::chinaMidnight() + 10h;
    runtimeOptions.resources = TARNWEL_SOURCE_DIR "/resources";
    runtime = std::make_unique<kit::Runtime>(runtimeOptions);
    context = std::make_unique<JQContext>();
    ui = std::make_unique<kit::UiContext>();
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    std::optional<JQApiResponse> login;
    JQSessionManager::sharedInstance().loginMember(
        kRepeatMember, partnertest::memberToken(kRepeatMember), "sdk_vx", [&](const JQApiResponse& r) { login = r; });
    ASSERT_TRUE(waitFor([&] { return login.has_value(); }));
    ASSERT_TRUE(login->succeeded()) << login->message;
    stack->setScreens({host}, false);
    ui->window()->setRootScreen(stack);
  }

  // Turns the run loop (HTTP answers arrive there) and drains the queues until done.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      runtime->drain();
      if (done()) return true;
      runtime->runLoop().runUntil(done, 10ms);
      runtime->advance(100ms);
    }
    return false;
  }

  // Opens the withdrawal screen over the account and asks for the amount.
  std::shared_ptr<JQWithdrawController> withdraw(const std::string& amount) {
    stack->popToRoot(false);
    entry->presnterWithdrawInterfaceFormViewController(*host);
    std::shared_ptr<JQWithdrawController> screen;
    if (!waitFor([&] { return (screen = std::dynamic_pointer_cast<JQWithdrawController>(stack->topScreen())) != nullptr; }))
      return nullptr;
    screen->amountTextfiled()->setText(amount);
    screen->confirmWithdraw();
    return screen;
  }
  bool madeShown() { return kit::Alert::shown() && kit::Alert::shown()->title() == "订单提交成功"; }

  std::atomic<int64_t> partnerSeconds{1772416800};  // 2026-03-02 10:00 in China
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("stock-repeat-e2e-" + std::to_string(::getpid()));
  std::unique_ptr<sim::PartnerSimulator> partner;
  std::unique_ptr<kit::Runtime> runtime;
  std::unique_ptr<JQContext> context;
  std::unique_ptr<kit::UiContext> ui;
  std::shared_ptr<JQMyViewController> host = std::make_shared<JQMyViewController>();
  std::shared_ptr<JQNavigationController> stack = std::make_shared<JQNavigationController>();
  std::shared_ptr<JQChargeWithdrwaDependences> entry = std::make_shared<JQChargeWithdrwaDependences>();
};

TEST_F(RepeatRefusalEndToEnd, DISABLED_TheSameWithdrawalAtOnceIsRefusedInWordsAndALittleLaterIsCarriedOut) {
  ASSERT_TRUE(partner->start(0)) << partner->lastError();
  bindCard();
  signIn();
  const int64_t opening = partner->balancesOf(kRepeatMember).first;

  auto first = withdraw("100");
  ASSERT_TRUE(first);
  ASSERT_TRUE(waitFor([&] { return madeShown(); })) << first->errorMessage()->message();
  kit::Alert::shown()->press("返回账户");
  EXPECT_EQ(partner->balancesOf(kRepeatMember).first, opening - 10000);

  // Asked for again two seconds later: the partner refuses the copy and the screen says
  // so in the partner's words, with when to try again; nothing more moved.
  partnerSeconds += 2;
  auto again = withdraw("100");
  ASSERT_TRUE(again);
  ASSERT_TRUE(waitFor([&] { return !again->errorMessage()->message().empty(); }));
  EXPECT_EQ(again->errorMessage()->message(), "重复的请求，本次未执行；如需再做一次，请5秒后再试");
  EXPECT_FALSE(madeShown());
  EXPECT_EQ(partner->balancesOf(kRepeatMember).first, opening - 10000);

  // Five seconds on, the person's second withdrawal of the same amount is carried out.
  partnerSeconds += 5;
  again->confirmWithdraw();
  ASSERT_TRUE(waitFor([&] { return madeShown(); })) << again->errorMessage()->message();
  kit::Alert::shown()->press("返回账户");
  EXPECT_EQ(partner->balancesOf(kRepeatMember).first, opening - 20000);
}

}  // namespace
}  // namespace stock
