// The real transport: HTTPS on loopback, the peer verified against the test CA.
#include "tarnwel/service/TWLInterface.h"

#include "../support/TestApp.h"
#include "FakeScreens.h"
#include "tarnwel/service/HttpPaymentTransport.h"
#include "tarnwel/tools/TWLTool.h"

#include <gtest/gtest.h>
#include <map>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

using namespace std::chrono_literals;

namespace tarnwel {
namespace {

using testing::FakeScreen;
using testing::FakeStack;
using testing::ReceivedRequest;
using testing::TestApp;
using testing::TestAppOptions;
using testing::testKeys;
using testing::testPayment;

constexpr const char* kReply =
    "<VxPay application=\"UserInfoQuery.Rsp\" respCode=\"0000\" respDesc=\"查询成功\">"
    "<realName>张三</realName><data>[1,2]</data></VxPay>";

// A loopback HTTPS server that answers the payment endpoint with a fixed reply when
// the request is a form with exactly one field, requestXml, holding an envelope.
class FixedReplyServer final {
public:
  FixedReplyServer(const char* cert, const char* key)
      : server_((testKeys() / cert).c_str(), (testKeys() / key).c_str()) {
    server_.Post("/unifiedAction.do", [this](const httplib::Request& req, httplib::Response& res) {
      bool form = req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
      bool oneField = req.params.size() == 1 && req.has_param("requestXml");
      auto envelope = oneField ? ReceivedRequest::read(req.get_param_value("requestXml")) : std::nullopt;
      {
        std::lock_guard lock(mutex_);
        accept_ = req.get_header_value("Accept");
        if (envelope) code_ = envelope->code;
      }
      if (form && envelope && envelope->code == "UserInfoQuery") {
        res.set_content(status_ == 200 ? kReply : "server error", "text/xml; charset=utf-8");
        res.status = status_;
      } else {
        res.status = 400;
      }
    });
    server_.Get("/unifiedAction.do/info", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        if (req.has_param("q")) query_ = req.get_param_value("q");
      }
      res.set_content(R"({"a":"1","n":2})", "application/json");
    });
    // Answers only once released, so that a request to it can be cancelled in flight.
    server_.Get("/unifiedAction.do/held", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++held_;
      released_.wait(lock, [this] { return release_; });
      res.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet, so the
    // constructor returns only once it listens (bounded, should the thread never run).
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~FixedReplyServer() {
    release();
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  void failWith(int status) { status_ = status; }
  std::string accept() {
    std::lock_guard lock(mutex_);
    return accept_;
  }
  std::string code() {
    std::lock_guard lock(mutex_);
    return code_;
  }
  std::string query() {
    std::lock_guard lock(mutex_);
    return query_;
  }
  int held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> status_{200};
  std::mutex mutex_;
  std::string accept_;
  std::string code_;
  std::string query_;
  int held_ = 0;
  bool release_ = false;
  std::condition_variable released_;
};

TestAppOptions overHttps(int port) {
  TestAppOptions options;
  options.scripted = false;
  options.payment.port = port;
  return options;
}

class Recorder final : public TWLInterfaceDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
  std::vector<XRURLResponse> replies;
};

bool waitFor(TestApp& app, const std::function<bool()>& done) { return app.runtime.runLoop().runUntil(done, 10s); }

TEST(PaymentOverTlsTest, PostsOneFormFieldAndReadsTheReply) {
  FixedReplyServer server("server.pem", "server.key");
  ASSERT_GT(server.port(), 0);
  TestApp app(overHttps(server.port()));
  Recorder screen;
  TWLInterface interface(&screen);
  interface.userInfoQuery();
  ASSERT_TRUE(waitFor(app, [&] { return !screen.replies.empty(); }));
  const XRURLResponse& reply = screen.replies[0];
  EXPECT_TRUE(reply.status);
  EXPECT_EQ(reply.text, kReply);
  EXPECT_EQ(reply.response,
            (Dictionary{{"application", "UserInfoQuery"}, {"respCode", "0000"}, {"respDesc", "查询成功"},
                        {"realName", "张三"}, {"data", "[1,2]"}}));
  EXPECT_EQ(server.code(), "UserInfoQuery");
  EXPECT_EQ(server.accept(), "application/json");
}

TEST(PaymentOverTlsTest, FailuresOfTheWireReachTheScreenAsFailures) {
  // An HTTP error status.
  {
    FixedReplyServer server("server.pem", "server.key");
    server.failWith(500);
    TestApp app(overHttps(server.port()));
    Recorder screen;
    TWLInterface interface(&screen);
    interface.userInfoQuery();
    ASSERT_TRUE(waitFor(app, [&] { return !screen.replies.empty(); }));
    EXPECT_FALSE(screen.replies[0].status);
    EXPECT_EQ(screen.replies[0].text, "");
  }
  // A server the configured CA never signed.
  {
    FixedReplyServer server("rogue.pem", "rogue.key");
    TestApp app(overHttps(server.port()));
    Recorder screen;
    TWLInterface interface(&screen);
    interface.userInfoQuery();
    ASSERT_TRUE(waitFor(app, [&] { return !screen.replies.empty(); }));
    EXPECT_FALSE(screen.replies[0].status);
    EXPECT_EQ(server.code(), "");  // nothing was read by the server
  }
}

class NetworkRecorder final : public TWLNetWorkDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.emplace_back(purpose, reply);
  }
  std::vector<std::pair<std::string, XRURLResponse>> replies;
};

// The request variants: a post under a code given apart, a GET read as JSON, the two
// purposes that keep the reply unread, and cancelling what is in flight to one path.
TEST(PaymentOverTlsTest, RequestVariantsReadRepliesByPurposeAndCancelByPath) {
  FixedReplyServer server("server.pem", "server.key");
  TestApp app(overHttps(server.port()));
  NetworkRecorder screen;
  TWLNetwork network;
  network.setDelegate(&screen);

  network.responseFromURL("UserInfoQuery", Fields{}, "query");
  network.responseFromGetURL("/info", Fields{{"q", "是 1"}}, "info");
  network.responseFromGetURL("/info", Fields{}, kTWLPurposeContent);
  network.responseFromGetURL("/info", Fields{}, kTWLPurposeList);
  ASSERT_TRUE(waitFor(app, [&] { return screen.replies.size() == 4; }));
  std::map<std::string, XRURLResponse> by;
  for (auto& [purpose, reply] : screen.replies) by.emplace(purpose, reply);
  EXPECT_EQ(server.code(), "UserInfoQuery");
  EXPECT_EQ(by.at("query").value("realName"), "张三");
  EXPECT_EQ(by.at("query").request.value("application"), "UserInfoQuery");
  EXPECT_TRUE(by.at("info").status);
  EXPECT_EQ(by.at("info").response, (Dictionary{{"a", "1"}, {"n", "2"}}));
  EXPECT_EQ(server.query(), "是 1");
  EXPECT_EQ(by.at(kTWLPurposeContent).response, (Dictionary{{"text", R"({"a":"1","n":2})"}}));
  EXPECT_TRUE(by.at(kTWLPurposeList).status);
  EXPECT_TRUE(by.at(kTWLPurposeList).response.empty());

  screen.replies.clear();
  network.responseFromGetURL("/held", Fields{}, "held");
  // The transfer runs on the client's own thread: the main loop has nothing to turn on
  // until the server holds the request.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (server.held() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_EQ(server.held(), 1);
  TWLNetwork::cancelAllHTTPResponse("/unifiedAction.do/other");
  TWLNetwork::cancelAllHTTPResponse("/unifiedAction.do/held");
  ASSERT_TRUE(waitFor(app, [&] { return !screen.replies.empty(); }));
  EXPECT_FALSE(screen.replies[0].second.status);
  EXPECT_EQ(screen.replies[0].second.text, "");
  server.release();

  TWLNetwork::setAppParameter("https://example.invalid/");
  EXPECT_EQ(TWLNetwork::appBaseURL(), "https://example.invalid/");
  EXPECT_EQ(XRURLResponse::responseWithStatus(true, {{"k", "v"}}).value("k"), "v");
}

// The delivery rule of every payment transport, kept by the HTTPS one: exactly one
// completion, on the main thread, never inside post().
TEST(PaymentOverTlsTest, TheTransportCompletesOnceOnTheMainThreadNeverInsidePost) {
  FixedReplyServer server("server.pem", "server.key");
  TestApp app(overHttps(server.port()));
  PaymentSettings settings = testPayment();
  settings.port = server.port();
  HttpPaymentTransport transport(settings.endpoint(), settings.caBundle);
  std::vector<TransportReply> replies;
  bool offMain = false;
  transport.post("not an envelope", [&](TransportReply reply) {
    offMain = offMain || !app.runtime.runLoop().isMainThread();
    replies.push_back(std::move(reply));
  });
  EXPECT_TRUE(replies.empty()) << "nothing inside post()";
  ASSERT_TRUE(waitFor(app, [&] { return !replies.empty(); }));
  app.drain();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 400) << "the server's answer to what is no envelope";
  EXPECT_FALSE(offMain);
}

// Against the payment simulator: login, a query with the new session, then a session
// the service ended, the re-login and the replay.
TEST(PaymentOverTlsTest, UserLoginAgainstSimulator) {
  // The service keeps the application's clock, so the dates in the envelopes agree.
  std::atomic<kit::Runtime*> runtime{nullptr};
  sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
  options.keyFolder = testKeys();
  options.clock = [&runtime] {
    kit::Runtime* r = runtime.load();
    return std::chrono::system_clock::time_point((r ? r->now() : kit::RunLoop::defaultStart()).time_since_epoch());
  };
  sim::PaymentSimulator simulator(options);
  ASSERT_TRUE(simulator.start()) << simulator.lastError();
  TestApp app(overHttps(simulator.port()));
  runtime = &app.runtime;

  FakeStack stack;
  FakeScreen& login = stack.push("login", true);
  login.interface().userLogin(sim::payment::kDemoMobileNo, sim::payment::kDemoPassword, sim::payment::kDemoMobileNo);
  ASSERT_TRUE(waitFor(app, [&] { return !login.replies.empty(); }));
  ASSERT_EQ(login.respCode(), "0000") << login.respDesc();
  TWLTool::hasLogin(true);
  TWLTool::userInfo(login.replies[0].response);
  EXPECT_FALSE(TWLTool::fetchUserInfo()->at("token").empty());
  stack.remove(login);

  FakeScreen& home = stack.push("home");
  home.interface().userInfoQuery();
  ASSERT_TRUE(waitFor(app, [&] { return home.replies.size() == 1; }));
  EXPECT_EQ(home.respCode(), "0000") << home.respDesc();

  simulator.expireAllSessions();
  home.interface().fetchKalvoAcct("00");
  ASSERT_TRUE(waitFor(app, [&] { return stack.screens.size() == 2; }));
  stack.top()->interface().userLogin(sim::payment::kDemoMobileNo, sim::payment::kDemoPassword,
                                     sim::payment::kDemoMobileNo);
  ASSERT_TRUE(waitFor(app, [&] { return home.replies.size() == 2; }));
  EXPECT_EQ(stack.screens.size(), 1u);
  EXPECT_EQ(home.respCode(), "0000") << home.respDesc();
  simulator.stop();
}

}  // namespace
}  // namespace tarnwel
