// The module end to end, headless, against both simulators on loopback: the host logs
// its user in at the payment service, opens the partner account ("AuthorizeOpenAccount")
// and configures the module with the member id and token it gets; the module logs the
// member in at the partner simulator, is presented, builds its tabs, takes a nickname,
// follows the settlement counts with its red dot, and closes through its dialogue, after
// which the API client and the market centre have stopped and the host hears
// "jqsdk.didClose".
#include "sim/partner/PartnerSimulator.h"
#include "sim/payment/PaymentSimulator.h"
#include "tests/sim/payment/TestEnvelope.h"

#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQTransport.h"
#include "stock/foundation/JQUser.h"
#include "stock/shell/JQMainSlotController.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQInformation.h"
#include "stock/trade/JQTrade.h"
#include "stock/views/JQWaitView.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace stock {
namespace {

using namespace std::chrono_literals;

// The host's side at the payment service: log the demo user in, open the partner account.
struct PartnerAccount {
  int32_t memberId = 0;
  std::string token;
};
std::optional<PartnerAccount> authorizeOpenAccount(int paymentPort) {
  testenv::Client client(paymentPort);
  testenv::Request login{.code = "UserLogin", .phone = "13800138000", .mobileNo = "13800138000"};
  login.field("userName", "13800138000").field("password", login.passwordBlock("123456"));
  auto user = client.postXml(testenv::signedEnvelope(login, sim::kDefaultPaymentSignKey));
  if (user["respCode"] != "0000") return std::nullopt;
  testenv::Request open{.code = "AuthorizeOpenAccount",
                        .phone = user["mobileNo"],
                        .token = user["token"],
                        .customerId = user["customerId"],
                        .mobileNo = user["mobileNo"]};
  auto reply = client.postXml(testenv::signedEnvelope(open, sim::kDefaultPaymentSignKey));
  if (reply["respCode"] != "0000") return std::nullopt;
  return PartnerAccount{static_cast<int32_t>(std::stol(reply["memberId"])), reply["token"]};
}

// The module's requests over HTTP, counted as they go and as their answers reach the
// main thread, so that the test waits for the requests themselves, never for a time.
class CountingTransport final : public JQTransport {
public:
  void send(kit::HttpRequest request, Completion completion) override {
    ++sent;
    client_.send(std::move(request), [this, completion = std::move(completion)](kit::HttpResponse response) {
      ++answered;
      if (completion) completion(std::move(response));
    });
  }
  int inFlight() const { return sent - answered; }

  std::atomic<int> sent{0};
  std::atomic<int> answered{0};

private:
  JQHttpTransport client_;
};

class ModuleEndToEnd : public ::testing::Test {
protected:
  ModuleEndToEnd() {
    std::filesystem::create_directories(root);
    partnerOptions.tradingDay = true;
    partnerOptions.stockCount = 200;
    partnerOptions.clock = [] {
      return kit::Runtime::exists() ? std::chrono::system_clock::time_point(kit::Runtime::current().now())
                                    : std::chrono::system_clock::time_point(kStart);
    };
    paymentOptions.keyFolder = testenv::keyFolder();
    // The host's requests are dated by the test envelopes' clock.
    paymentOptions.clock = testenv::simulatorClock();
  }
  ~ModuleEndToEnd() override { std::filesystem::remove_all(root); }

  // Turns the run loop (HTTP answers arrive there) and drains the queues until done.
  // The bound only ends a run that hangs: every request has its own time-out, well
  // within it.
  bool waitFor(kit::Runtime& runtime, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      runtime.drain();
      if (done()) return true;
      runtime.runLoop().runUntil(done, 20ms);
    }
    return false;
  }

  static inline const kit::TimePoint kStart = testing::chinaMidnight() + 10h;  // Monday, trading
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("stock-module-e2e-" + std::to_string(::getpid()));
  sim::PartnerSimulatorOptions partnerOptions;
  sim::PaymentSimulatorOptions paymentOptions = sim::PaymentSimulatorOptions::withFastPasswords();
};

TEST_F(ModuleEndToEnd, HostConfiguresPresentsAndClosesTheModule) {
  sim::PaymentSimulator payment(paymentOptions);
  ASSERT_TRUE(payment.start()) << payment.lastError();
  sim::PartnerSimulator partner(partnerOptions);
  std::atomic<int> partnerRequests{0};
  std::mutex partnerLogMutex;
  std::vector<std::string> partnerLog;
  partner.onLog = [&](const std::string& line) {
    ++partnerRequests;
    std::lock_guard lock(partnerLogMutex);
    partnerLog.push_back(line);
  };
  ASSERT_TRUE(partner.start()) << partner.lastError();

  // 1. The host gets its member id and token from the payment service.
  auto account = authorizeOpenAccount(payment.port());
  ASSERT_TRUE(account);
  EXPECT_EQ(account->memberId, 1001);

  std::filesystem::path config = root / "tarnwel.conf";
  std::ofstream(config) << "partner.host = 127.0.0.1\npartner.port = " << partner.port() << "\n";
  kit::RuntimeOptions options;
  options.root = root;
  options.configFile = config;
  options.start = kStart;
  options.resources = TARNWEL_SOURCE_DIR "/resources";
  kit::Runtime runtime(options);
  kit::UiContext ui;
  auto transport = std::make_shared<CountingTransport>();
  JQContext context(JQContextOptions{.transport = transport});
  JQSdkFacade facade;
  // The stock selection tab's one-time guide was seen already.
  runtime.defaults().setBool(JQSelectStockPresenter::guideKey(account->memberId), true);
  auto host = std::make_shared<kit::Screen>();
  ui.window()->setRootScreen(host);
  runtime.drain();
  std::vector<std::string> hostHeard;
  runtime.notifications().addObserver(JQNoti_SdkDidClose, nullptr, [&](const kit::Notification&) {
    hostHeard.push_back(host->presentedScreen() ? "didClose while shown" : "didClose");
  });

  // 2. The hand-over: the module's wait overlay over the window, configuration, and on
  // success the presentation.
  auto wait = JQWaitView::showInView(*ui.window(), true);
  std::optional<bool> configured;
  std::weak_ptr<kit::Screen> weakHost = host;
  facade.configSdkWithMemberId(account->memberId, account->token, {},
                               [&, weakHost](bool succeeded, const std::string& code, const std::string& message) {
                                 kit::dispatchToMain([&, weakHost, succeeded, code, message] {
                                   wait->close();
                                   configured = succeeded;
                                   EXPECT_TRUE(succeeded) << code << " " << message;
                                   if (auto screen = weakHost.lock(); screen && succeeded)
                                     JQSdkFacade::sharedInstance().presentInViewController(screen, true);
                                 });
                               });
  ASSERT_TRUE(waitFor(runtime, [&] { return configured.has_value(); }));
  ASSERT_TRUE(*configured);
  ASSERT_TRUE(JQUser::currentUser());
  EXPECT_EQ(JQUser::currentUser()->memberId, account->memberId);
  runtime.advance(1s);
  auto slot = std::dynamic_pointer_cast<JQMainSlotController>(host->presentedScreen());
  ASSERT_TRUE(slot) << "the module is presented";
  EXPECT_FALSE(wait->superview());
  auto selection = std::dynamic_pointer_cast<JQSelectStockViewController>(slot->topScreen());
  ASSERT_TRUE(selection) << "it opens on stock selection";
  EXPECT_EQ(selection->title(), "沛立炒股");

  // 3. The partner's new member has no nickname: the prompt asks for one.
  auto prompt = selection->setNickNameView();
  ASSERT_TRUE(prompt);
  prompt->nickName()->type("股海行舟");
  ASSERT_TRUE(ui.window()->tap(*prompt->okButton()));
  ASSERT_TRUE(waitFor(runtime, [&] { return !selection->setNickNameView(); }));
  EXPECT_EQ(JQUser::currentUser()->nickName, "股海行舟");

  // 4. The tabs build on their first visit.
  auto tapTab = [&](const kit::View& button) {
    ASSERT_TRUE(ui.window()->tap(button));
    runtime.advance(1s);
  };
  tapTab(*selection->tradeBtn());
  auto trade = std::dynamic_pointer_cast<JQTradeViewController>(slot->topScreen());
  ASSERT_TRUE(trade);
  tapTab(*trade->informationBtn());
  auto information = std::dynamic_pointer_cast<JQInformationViewController>(slot->topScreen());
  ASSERT_TRUE(information);
  // The feed's first page comes from the simulator's seeded trades.
  ASSERT_TRUE(waitFor(runtime, [&] { return !information->eventHandler()->informations().empty(); }));
  EXPECT_EQ(information->eventHandler()->informations().size(), 15u);
  tapTab(*slot->informationController()->selectStockBtn());
  EXPECT_EQ(slot->topScreen(), selection);

  // 5. The settlement dot follows the counts: four settled orders, none seen yet.
  jqCountSettledOrders(JQPage{1, 15, 1, 4});
  runtime.drain();
  for (auto& screen : {std::static_pointer_cast<JQMainViewController>(selection),
                       std::static_pointer_cast<JQMainViewController>(trade)}) {
    ASSERT_TRUE(screen->settlementBtn()->circle());
    EXPECT_FALSE(screen->settlementBtn()->circle()->isHidden());
  }
  tapTab(*selection->settlementBtn());
  auto settlement = std::dynamic_pointer_cast<JQSettlementViewController>(slot->topScreen());
  ASSERT_TRUE(settlement);
  EXPECT_TRUE(settlement->settlementBtn()->circle()->isHidden());
  EXPECT_TRUE(trade->settlementBtn()->circle()->isHidden());
  EXPECT_EQ(runtime.defaults().integer(kJQSettlementCount), 4);

  // The market centre polls while the module is open.
  EXPECT_TRUE(JQStockMarketCenter::shareInstance().isTradeDay());

  // 6. Closing: the dialogue, then the module goes and the services stop.
  tapTab(*settlement->closeButton());
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "确认退出");
  EXPECT_EQ(alert->message(), "是否退出沛立炒股？");
  ASSERT_TRUE(alert->press("确定"));
  EXPECT_TRUE(hostHeard.empty()) << "didClose comes after the dismissal";
  runtime.advance(1s);
  EXPECT_EQ(hostHeard, std::vector<std::string>{"didClose"});
  EXPECT_FALSE(host->presentedScreen());
  {
    std::lock_guard lock(context.apiShared()->mutex);
    EXPECT_FALSE(context.apiShared()->working) << "the API client has been shut down";
  }
  EXPECT_FALSE(JQStockMarketCenter::shareInstance().loadingEnabled()) << "the market centre has stopped";
  // A request already on the wire at the close lands first; nothing may follow it once
  // the module's screens are gone (the test's own hold on them is let go too).
  std::weak_ptr<kit::Screen> closedSlot = slot;
  prompt.reset();
  selection.reset();
  trade.reset();
  information.reset();
  settlement.reset();
  slot.reset();
  runtime.drain();
  EXPECT_TRUE(closedSlot.expired()) << "the closed module's screens are freed";
  ASSERT_TRUE(waitFor(runtime, [&] { return transport->inFlight() == 0; })) << "a request never came back";
  const int sentAtClose = transport->sent;
  const int requestsAtClose = partnerRequests;
  runtime.advance(10s);
  runtime.drain();
  EXPECT_EQ(transport->sent, sentAtClose) << "no request after closing";
  EXPECT_EQ(partnerRequests, requestsAtClose) << "no request after closing: " << partnerLog.back();

  partner.stop();
  payment.stop();
}

}  // namespace
}  // namespace stock
