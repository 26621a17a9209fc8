// The stock module's foundation against the partner simulator on loopback, over real
// HTTP: the member logs in, the login survives a relaunch from the user defaults, and the
// market centre announces the simulator's moving prices. The simulator's clock is the
// virtual clock, so prices move only when the test moves time.
#if __has_include("sim/partner/PartnerSimulator.h")
#include "sim/partner/PartnerSimulator.h"
#define STOCK_HAS_PARTNER_SIMULATOR 1
#endif

#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQUser.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <set>

namespace stock {
namespace {

using namespace std::chrono_literals;

constexpr char kSessionKey[] = "Vx7m)kT3";

// One launch of the application: a Runtime over the given folder and configuration,
// and the stock module on the real HTTP transport.
struct Launch {
  explicit Launch(const std::filesystem::path& root, const std::filesystem::path& config, kit::TimePoint start)
      : runtime(options(root, config, start)) {
    JQApi::start();
    context.session().setKey(kSessionKey);
    JQApiRequestBuilder::setTransactionChannel("sdk_vx");
    JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  }
  static kit::RuntimeOptions options(const std::filesystem::path& root, const std::filesystem::path& config,
                                     kit::TimePoint start) {
    kit::RuntimeOptions o;
    o.root = root;
    o.configFile = config;
    o.start = start;
    return o;
  }
  // Turns the run loop (HTTP answers arrive on it) and drains the queues (where the API
  // client delivers) until done, within a bound.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      runtime.drain();
      if (done()) return true;
      runtime.runLoop().runUntil(done, 20ms);
    }
    return false;
  }

  kit::Runtime runtime;
  JQContext context;
};

TEST(PartnerEndToEnd, LoginSurvivesARelaunchAndPricesMove) {
#ifndef STOCK_HAS_PARTNER_SIMULATOR
  GTEST_SKIP() << "the partner simulator is not part of this build";
#else
  // Sketch: 09:59:50 China time on a trading day; the simulator shares the virtual clock.
  const kit::TimePoint start = testing::chinaMidnight() + 9h + 59min + 50s;
  sim::PartnerSimulatorOptions simOptions;
  simOptions.tradingDay = true;
  simOptions.clock = [start] {
    return kit::Runtime::exists() ? std::chrono::system_clock::time_point(kit::Runtime::current().now())
                                  : std::chrono::system_clock::time_point(start);
  };
  sim::PartnerSimulator partner(simOptions);
  ASSERT_TRUE(partner.start(0)) << partner.lastError();

  std::filesystem::path root = std::filesystem::temp_directory_path() / ("stock-e2e-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  std::filesystem::path config = root / "tarnwel.conf";
  std::ofstream(config) << "partner.host = 127.0.0.1\npartner.port = " << partner.port() << "\n";

  std::string token;
  {
    // 1. First launch: the member logs in with the host's token.
    Launch app(root, config, start);
    std::optional<JQApiResponse> login;
    JQSessionManager::sharedInstance().loginMember(1001, *sim::issuePartnerMemberToken(1001, sim::kDefaultPartnerMemberKey), "sdk_vx",
                                                   [&](const JQApiResponse& r) { login = r; });
    ASSERT_TRUE(app.waitFor([&] { return login.has_value(); }));
    ASSERT_TRUE(login->succeeded()) << login->code << " " << login->message;
    ASSERT_TRUE(JQSession::sharedInstance().currentToken());
    token = *JQSession::sharedInstance().currentToken();
    ASSERT_TRUE(JQUser::currentUser());
    EXPECT_EQ(JQUser::currentUser()->memberId, 1001);
    app.runtime.drain();
  }

  // 2. Relaunch over the same folder: token and profile come back from the user defaults,
  // and the partner accepts the stored token.
  Launch app(root, config, start);
  EXPECT_TRUE(JQSession::sharedInstance().hasUserLogined());
  EXPECT_EQ(JQSession::sharedInstance().currentToken(), token);
  ASSERT_TRUE(JQUser::currentUser());
  EXPECT_EQ(JQUser::currentUser()->memberId, 1001);
  std::optional<JQApiResponse> profile;
  JQSessionManager::sharedInstance().refreshUserProfile([&](const JQApiResponse& r) { profile = r; });
  ASSERT_TRUE(app.waitFor([&] { return profile.has_value(); }));
  EXPECT_TRUE(profile->succeeded()) << profile->code << " " << profile->message;

  // 3. The market centre polls the Shanghai index from 10:00 on; each announcement carries
  // the simulator's price, which walks as trading time passes.
  std::atomic<int> announced{0};
  std::mutex mutex;
  std::set<double> announcedPrices;
  JQStockMarketCenter::subscribe([&](const kit::Notification& n) {
    std::lock_guard lock(mutex);
    const auto& index = n.userInfo[NotificationKeyOfRealtimeStocksPrice]["0000001"];
    if (index.contains("price")) announcedPrices.insert(index["price"].get<double>());
    ++announced;
  });
  auto& centre = JQStockMarketCenter::shareInstance();
  centre.addStockWithMarket(0, "000001");
  app.runtime.advance(10s);
  centre.start();
  ASSERT_TRUE(app.waitFor([&] { return announced >= 1 && centre.isTradeDay(); }));
  EXPECT_TRUE(centre.isInTradingTime());
  std::set<double> seen;
  for (int tick = 0; tick < 10; ++tick) {
    auto latest = centre.latestPriceOfStockWithMarket(0, "000001");
    ASSERT_TRUE(latest) << "tick " << tick;
    EXPECT_GT(latest->initPrice, 0.0);
    seen.insert(latest->price);
    int before = announced;
    app.runtime.advance(3s);
    ASSERT_TRUE(app.waitFor([&] { return announced > before; })) << "tick " << tick;
  }
  EXPECT_GT(seen.size(), 1u) << "the price never moved";
  {
    std::lock_guard lock(mutex);
    EXPECT_GT(announcedPrices.size(), 1u) << "the announcements never carried a new price";
  }
  centre.stop();
  JQApi::shutdown();
  app.runtime.drain();
  partner.stop();
  std::filesystem::remove_all(root);
#endif
}

}  // namespace
}  // namespace stock
