// The requests of the home, settings and account screens, written by the application's
// own request layer (password blocks included) and answered by the payment simulator.
#include "tarnwel/service/TWLInterface.h"

#include "../support/TestApp.h"
#include "FakeScreens.h"
#include "tarnwel/tools/TWLTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>

#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

using namespace std::chrono_literals;

namespace tarnwel {
namespace {

using testing::FakeScreen;
using testing::FakeStack;
using testing::TestApp;
using testing::TestAppOptions;
using testing::testKeys;

// The simulator's demo account. The same number serves as user name and as telephone number in the
// requests below.
constexpr const char* kDemo = sim::payment::kDemoMobileNo;

class AccountCodesOverTlsTest : public ::testing::Test {
protected:
  // The simulator must be started first, because the application needs its port. The clock
  // therefore has to work while there is no application yet.
  void SetUp() override {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    options.keyFolder = testKeys();
    // The service keeps the application's clock, so the dates in the envelopes agree.
    options.clock = [this] {
      // Null until SetUp has built the application. Until then the clock gives the run loop's
      // default start time, afterwards the time of the application's own runtime.
      kit::Runtime* r = runtime.load();
      return std::chrono::system_clock::time_point((r ? r->now() : kit::RunLoop::defaultStart()).time_since_epoch());
    };
    simulator = std::make_unique<sim::PaymentSimulator>(options);
    // A failure here ends SetUp, and the test body is skipped, but TearDown still runs. It copes
    // with an application that was never made.
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    TestAppOptions appOptions;
    // Turns off the scripted answers, so that requests go out to the simulator on the port set
    // next.
    appOptions.scripted = false;
    appOptions.payment.port = simulator->port();
    app = std::make_unique<TestApp>(appOptions);
    runtime = &app->runtime;
  }
  void TearDown() override {
    // The screens go before the application whose requests they sent.
    stack.screens.clear();
    app.reset();
    runtime = nullptr;
    simulator->stop();
  }

  // Sends one request from the screen and returns its reply.
  XRURLResponse ask(FakeScreen& screen, const std::function<void(TWLInterface&)>& send) {
    // Counted before sending, so that a reply delivered while send is still running is noticed
    // too.
    const size_t before = screen.replies.size();
    send(screen.interface());
    EXPECT_TRUE(app->runtime.runLoop().runUntil([&] { return screen.replies.size() > before; }, 10s));
    // After ten seconds without a reply an empty response is returned. Taking the last element
    // instead could pass off the reply to an earlier request as this one.
    return screen.replies.size() > before ? screen.replies.back() : XRURLResponse{};
  }

  // Leaves the application signed in as the demo user. The login state and user data are stored by
  // hand here, because the fake screen merely records the reply.
  void signIn(const std::string& password) {
    FakeScreen& login = stack.push("login", true);
    XRURLResponse reply = ask(login, [&](TWLInterface& i) { i.userLogin(kDemo, password, kDemo); });
    ASSERT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    TWLTool::hasLogin(true);
    TWLTool::userInfo(reply.response);
    // The login reference must not be used after this. The reply has been copied out before, so
    // nothing from that screen is still needed.
    stack.remove(login);
  }

  // Atomic because the clock given to the simulator reads it while the fixture changes it.
  std::atomic<kit::Runtime*> runtime{nullptr};
  std::unique_ptr<sim::PaymentSimulator> simulator;
  std::unique_ptr<TestApp> app;
  FakeStack stack;
};

TEST_F(AccountCodesOverTlsTest, HomeSettingsAndAccountRequestsAreAnswered) {
  signIn(sim::payment::kDemoPassword);
  // A new screen with no replies: the login reply went to a screen of its own. The replies here
  // therefore line up with the table, entry 0 with reply 0.
  FakeScreen& screen = stack.push("account");
  // The name in each pair only labels a failure; the function decides what is sent. The order
  // matters, since the notices are later read from reply 2, the third entry. A request put in
  // before it would shift that index.
  const std::pair<const char*, std::function<void(TWLInterface&)>> requests[] = {
      {"ClientUpdate2", [](TWLInterface& i) { i.clientUpdate(); }},
      {"GetUserNote", [](TWLInterface& i) { i.getUserNote(); }},
      {"GetPublicNotice", [](TWLInterface& i) { i.fetchPublicNoticeWithCode(); }},
      {"GetActivePictures",
       [](TWLInterface& i) { i.getActivePictures({{"application", "GetActivePictures"}, {"flag", "activePic"}}); }},
      {"SelectPublicPic", [](TWLInterface& i) { i.selectPublicPic("1"); }},
      {"GetPowerMessage", [](TWLInterface& i) { i.getPowerMessage(); }},
      {"WhetherCertification", [](TWLInterface& i) { i.whetherCertification(); }},
      {"QueryBindTerminalAndCard",
       [](TWLInterface& i) { i.querySwiper({{"application", "QueryBindTerminalAndCard"}, {"mobileNo", kDemo}}); }},
      {"GetReceivAddress", [](TWLInterface& i) { i.getReceivAddress({{"application", "GetReceivAddress"}}); }},
      {"SaveReceivAddress",
       [](TWLInterface& i) {
         // The address is one string with four parts divided by bars, the last being the street,
         // house number and floor.
         i.saveReceivAddress({{"contactPhone", "13700001111"},
                              {"contactName", "李小明"},
                              {"address", "上海市|上海市|黄浦区|南京东路100号5楼"},
                              {"postalCode", "200000"},
                              {"status", "0"},
                              {"application", "SaveReceivAddress"}});
       }},
  };
  // Requests go out one at a time, since ask waits for a reply before the next is sent.
  for (const auto& [code, send] : requests) {
    XRURLResponse reply = ask(screen, send);
    EXPECT_EQ(reply.value("respCode"), "0000") << code << ": " << reply.value("respDesc");
  }
  // The home screen's first notice request stores and sends "0": every notice comes back.
  auto notices = nlohmann::json::parse(screen.replies[2].value("data"), nullptr, false);
  EXPECT_EQ(notices["resultBean"].size(), 3u);
}

TEST_F(AccountCodesOverTlsTest, PasswordChangeAndRetrievalWithTheApplicationsPasswordBlocks) {
  signIn(sim::payment::kDemoPassword);
  FakeScreen& screen = stack.push("password");
  ASSERT_EQ(ask(screen, [](TWLInterface& i) { i.getMobileMacWithType("UserUpdatePwd", kDemo); }).value("respCode"),
            "0000");
  // The code is read straight from the simulator, under the same purpose it was requested for. No
  // message has to be received.
  const std::string changeCode = simulator->smsCode(kDemo, "UserUpdatePwd").value_or("");
  // The passwords are handed over as plain text; turning them into password blocks is left to the
  // request layer, which is what this test exercises.
  XRURLResponse changed = ask(screen, [&](TWLInterface& i) {
    i.updateUserPassword({{"application", "UserUpdatePwd"},
                          {"password", sim::payment::kDemoPassword},
                          {"newPassword", "changed9"},
                          {"mobileMac", changeCode},
                          {"encodetype", "userpassword"}});
  });
  ASSERT_EQ(changed.value("respCode"), "0000") << changed.value("respDesc");

  // The user has signed out; the forgotten password is set again with name, card and code.
  TWLTool::hasLogin(false);
  // The stored user data goes as well, so that the retrieval cannot lean on what signIn left
  // behind.
  TWLTool::userInfo(std::nullopt);
  ASSERT_EQ(ask(screen, [](TWLInterface& i) { i.getMobileMacWithType("RetrievePassword", kDemo); }).value("respCode"),
            "0000");
  // A second code, asked for under its own purpose; the one used for the change is not used again.
  const std::string retrieveCode = simulator->smsCode(kDemo, "RetrievePassword").value_or("");
  XRURLResponse retrieved = ask(screen, [&](TWLInterface& i) {
    i.retrievePassword({{"application", "RetrievePassword"},
                        {"realName", "演示用户"},
                        {"newPassword", "found123"},
                        {"mobileNo", kDemo},
                        {"phone", kDemo},
                        {"mobileMac", retrieveCode},
                        {"certType", "01"},
                        {"certPid", "110101199003070011"},
                        {"encodetype", "userpassword"}});
  });
  ASSERT_EQ(retrieved.value("respCode"), "0000") << retrieved.value("respDesc");
  // Signing in with the new password proves that the retrieval really took effect on the account,
  // which a reply of "0000" alone would not show.
  signIn("found123");
}

}  // namespace
}  // namespace tarnwel
