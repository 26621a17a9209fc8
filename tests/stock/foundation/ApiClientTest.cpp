#include "kit/core/NotificationCenter.h"
#include "stock/foundation/JQApi.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace stock {
namespace {

using testing::ScriptedTransport;
using testing::StockTest;

class ApiClient : public StockTest {
protected:
  void SetUp() override { JQApi::start(); }

  // Registers a module-wide and a per-path callback that log into `calls`.
  void registerLoggers(const std::string& method, const std::string& path) {
    JQApi::registerGlobalApiCallback([this](const JQApiResponse& r) { log("global", r); });
    JQApi::registerApiBlock([this](const JQApiResponse& r) { log("path", r); }, path, method);
  }
  JQApiCallback caller() {
    return [this](const JQApiResponse& r) { log("caller", r); };
  }
  void log(const std::string& who, const JQApiResponse& r) {
    std::lock_guard lock(mutex);
    calls.push_back(who + ":" + r.code);
    onGlobalQueue.push_back(kit::DispatchQueue::current() == &runtime.globalQueue());
    answers.push_back(&r);
  }

  static JQApiRequest request() { return JQApiRequest::newBuilder().defaultEnv().build(); }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<bool> onGlobalQueue;
  std::vector<const JQApiResponse*> answers;
};

TEST_F(ApiClient, AnAnswerReachesModuleWidePerPathAndCallerInThatOrderOnTheBackgroundQueue) {
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", {{"nickName", "老王"}}}}));
  registerLoggers("GET", "/user/profile");
  JQApiResponse seen;
  JQApi().get("/user/profile", request(), [&](const JQApiResponse& r) {
    seen = r;
    log("caller", r);
  });
  EXPECT_TRUE(calls.empty()) << "delivered before the background queue ran";
  runtime.drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"global:success", "path:success", "caller:success"}));
  EXPECT_EQ(onGlobalQueue, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(seen.statusCode, 200);
  EXPECT_EQ(seen.response["user"]["nickName"], "老王");
  EXPECT_TRUE(JQApi::networkReachable());
}

TEST_F(ApiClient, PerPathKeyIgnoresTheQueryAndTheOtherMethods) {
  transport->answer("GET", "/stock/detail", ScriptedTransport::ok());
  transport->answer("POST", "/stock/detail", ScriptedTransport::ok());
  EXPECT_EQ(JQApi::callbackKeyForURLString("/stock/detail", "GET"), "GET/stock/detail");
  registerLoggers("GET", "/stock/detail");
  JQApi api;
  api.get("/stock/detail", JQApiRequest::newBuilder().data({{"stockCode", "600000"}}).build());
  api.post("/stock/detail", request());
  runtime.drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"global:success", "path:success", "global:success"}));
}

TEST_F(ApiClient, KnownUnreachableNetworkAnswersAtOnceCallerFirst) {
  reachability->setStatus(kit::ReachabilityStatus::None);
  registerLoggers("GET", "/trading/day");
  JQApi().get("/trading/day", request(), caller());
  // Before the call returned, on the caller's thread, with the one shared error object.
  EXPECT_EQ(calls, (std::vector<std::string>{"caller:CLIENT_ERROR", "global:CLIENT_ERROR", "path:CLIENT_ERROR"}));
  // Kept back, not lost: a caller that moves money knows nothing was carried out.
  for (auto* answer : answers) {
    EXPECT_EQ(answer, &JQApiResponse::unreachableError());
    EXPECT_EQ(answer->message, "网络连接不稳定，请重试");
    EXPECT_TRUE(answer->notSent() && answer->isClientError());
    EXPECT_FALSE(answer->replyLost());
  }
  EXPECT_EQ(transport->requests().size(), 0u);
  EXPECT_FALSE(JQApi::networkReachable());
}

TEST_F(ApiClient, AShutDownClientDropsEveryRequestAndForgetsItsCallbacks) {
  transport->answer("GET", "/trading/day", ScriptedTransport::ok());
  registerLoggers("GET", "/trading/day");
  JQApi::shutdown();
  JQApi().get("/trading/day", request(), caller());
  runtime.drain();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(transport->requests().empty());

  // Started again: requests go out, but the callbacks registered before are gone.
  JQApi::start();
  JQApi().get("/trading/day", request(), caller());
  runtime.drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"caller:success"}));
}

TEST_F(ApiClient, AnswerInFlightAtShutdownStillReachesItsCaller) {
  JQApi().get("/trading/day", request(), caller());
  JQApi::shutdown();
  ASSERT_TRUE(transport->replyPending("GET", "/trading/day", ScriptedTransport::ok()));
  runtime.drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"caller:success"}));
}

struct FailureCase {
  const char* name;
  kit::HttpResponse reply;
  const char* code;
  const char* message;
};

TEST_F(ApiClient, RepliesThatCannotBeAcceptedBecomeTheSharedErrors) {
  const FailureCase cases[] = {
      {"status 500", ScriptedTransport::reply(500, R"({"code":"success","success":1})"), "SERVER_ERROR", "服务暂时不可用"},
      {"HTML page", ScriptedTransport::reply(200, "<html></html>", "text/html"), "SERVER_ERROR", "服务暂时不可用"},
      {"broken JSON", ScriptedTransport::reply(200, "{\"code\":"), "SERVER_ERROR", "服务暂时不可用"},
      {"no content type", ScriptedTransport::reply(200, "{}", ""), "SERVER_ERROR", "服务暂时不可用"},
      {"time-out", ScriptedTransport::timedOut(), "CLIENT_ERROR", "网络连接不稳定，请重试"},
      {"refused", kit::HttpResponse::failure(kit::HttpError::CouldNotConnect, "refused"), "CLIENT_ERROR",
       "网络连接不稳定，请重试"},
      {"business failure", ScriptedTransport::failure("NO_MONEY", "余额不足"), "NO_MONEY", "余额不足"},
  };
  for (const auto& c : cases) {
    transport->answer("GET", "/stocks", c.reply);
    JQApiResponse seen;
    bool called = false;
    JQApi().get("/stocks", request(), [&](const JQApiResponse& r) {
      seen = r;
      called = true;
    });
    runtime.drain();
    ASSERT_TRUE(called) << c.name;
    EXPECT_EQ(seen.code, c.code) << c.name;
    EXPECT_EQ(seen.message, c.message) << c.name;
    EXPECT_FALSE(seen.succeeded()) << c.name;
  }
}

// A change made for the member (a write with the member's token) whose answer is lost
// (a gateway's 5xx, a reply that cannot be read, none at all) may have been carried out:
// it is a lost reply, never a refusal, and its words say the outcome is not known. A
// login's lost answer (no token) keeps the words of the failed request.
TEST_F(ApiClient, AWritesLostAnswerSaysItsOutcomeIsNotKnown) {
  const FailureCase cases[] = {
      {"status 502", ScriptedTransport::reply(502, "bad gateway", "text/plain"), "SERVER_ERROR",
       "服务暂时无应答，操作结果未知"},
      {"status 504 with a body", ScriptedTransport::reply(504, R"({"code":"GATEWAY","success":0})"), "SERVER_ERROR",
       "服务暂时无应答，操作结果未知"},
      {"broken JSON", ScriptedTransport::reply(200, "{\"code\":"), "SERVER_ERROR", "服务暂时无应答，操作结果未知"},
      {"time-out", ScriptedTransport::timedOut(), "CLIENT_ERROR", "网络连接不稳定，操作结果未知"},
  };
  for (const char* method : {"POST", "PUT", "DELETE"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.name);
      transport->answer(method, "/stock/favourite", c.reply);
      std::optional<bool> lost;
      JQApiResponse seen;
      auto callback = [&](const JQApiResponse& r) {
        lost = r.replyLost();
        seen = r;
      };
      const std::string verb = method;
      const JQApiRequest write = JQApiRequest::newBuilder().defaultEnv().tokenEnv("member-token").build();
      if (verb == "POST") JQApi().post("/stock/favourite", write, callback);
      if (verb == "PUT") JQApi().put("/stock/favourite", write, callback);
      if (verb == "DELETE") JQApi().del("/stock/favourite", write, callback);
      runtime.drain();
      ASSERT_TRUE(lost.has_value());
      EXPECT_TRUE(*lost);
      EXPECT_EQ(seen.code, c.code);
      EXPECT_EQ(seen.message, c.message);
      EXPECT_EQ(seen.message.find("不可用"), std::string::npos);
    }
  }
  transport->answer("POST", "/refresh/session", ScriptedTransport::reply(502, "bad gateway", "text/plain"));
  std::string login;
  JQApi().post("/refresh/session", request(), [&](const JQApiResponse& r) { login = r.message; });
  runtime.drain();
  EXPECT_EQ(login, "服务暂时不可用");
}

// A write whose screen looks its outcome up tells a lost reply itself: the module-wide
// callbacks (the module's toast) do not hear it, so a write the screen then finds done is
// not also told as a failure. Every other answer still reaches them, and a lost reply
// of any other request too.
TEST_F(ApiClient, ALostReplyTheCallerTellsSkipsOnlyTheModuleWideCallbacks) {
  struct Case {
    const char* name;
    kit::HttpResponse reply;
    JQLostReply lost;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"time-out, caller tells", ScriptedTransport::timedOut(), JQLostReply::CallerTells,
       {"path:CLIENT_ERROR", "caller:CLIENT_ERROR"}},
      {"broken reply, caller tells", ScriptedTransport::reply(200, "{\"code\":"), JQLostReply::CallerTells,
       {"path:SERVER_ERROR", "caller:SERVER_ERROR"}},
      {"status 502, caller tells", ScriptedTransport::reply(502, "bad gateway", "text/plain"), JQLostReply::CallerTells,
       {"path:SERVER_ERROR", "caller:SERVER_ERROR"}},
      {"refusal, caller tells", ScriptedTransport::failure("NOT_ALLOWED", "不可提交"), JQLostReply::CallerTells,
       {"global:NOT_ALLOWED", "path:NOT_ALLOWED", "caller:NOT_ALLOWED"}},
      {"success, caller tells", ScriptedTransport::ok(), JQLostReply::CallerTells,
       {"global:success", "path:success", "caller:success"}},
      {"time-out, module-wide", ScriptedTransport::timedOut(), JQLostReply::ModuleWide,
       {"global:CLIENT_ERROR", "path:CLIENT_ERROR", "caller:CLIENT_ERROR"}},
      {"broken reply, module-wide", ScriptedTransport::reply(200, "{\"code\":"), JQLostReply::ModuleWide,
       {"global:SERVER_ERROR", "path:SERVER_ERROR", "caller:SERVER_ERROR"}},
  };
  registerLoggers("POST", "/objection");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    transport->answer("POST", "/objection", c.reply);
    JQApi().post("/objection", request(), caller(), c.lost);
    runtime.drain();
    EXPECT_EQ(calls, c.calls);
  }
  // Kept back (the network known down): nothing went out, nothing is lost; the
  // module-wide callbacks tell it as before.
  reachability->setStatus(kit::ReachabilityStatus::None);
  calls.clear();
  JQApi().post("/objection", request(), caller(), JQLostReply::CallerTells);
  EXPECT_EQ(calls, (std::vector<std::string>{"caller:CLIENT_ERROR", "global:CLIENT_ERROR", "path:CLIENT_ERROR"}));
}

TEST_F(ApiClient, ATimeOutMakesTheNetworkUnreachableUntilTheNextResponse) {
  transport->answer("GET", "/stocks", ScriptedTransport::timedOut());
  EXPECT_TRUE(JQApi::networkReachable());
  JQApi().get("/stocks", request());
  runtime.drain();
  EXPECT_FALSE(JQApi::networkReachable());
  // Still sent (only the monitor stops requests); any HTTP response, even an error, ends it.
  transport->answer("GET", "/stocks", ScriptedTransport::reply(503, "busy", "text/plain"));
  JQApi().get("/stocks", request());
  runtime.drain();
  EXPECT_EQ(transport->count("GET", "/stocks"), 2u);
  EXPECT_TRUE(JQApi::networkReachable());
}

TEST_F(ApiClient, ParametersThatCannotBeWrittenFailLocallyAndSendNothing) {
  registerLoggers("POST", "/member/nickName/modification");
  auto broken = JQApiRequest::newBuilder().defaultEnv().data({{"newNickName", std::string("\xff\xfe")}}).build();
  JQApi().post("/member/nickName/modification", broken, caller());
  runtime.drain();
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"caller:CLIENT_ERROR", "global:CLIENT_ERROR", "path:CLIENT_ERROR"}));
  // Told as not sent, in words that do not blame the network, and never as a lost reply.
  for (auto* answer : answers) {
    EXPECT_EQ(answer, &JQApiResponse::unwritableError());
    EXPECT_EQ(answer->message, "请求内容有误，未能发出");
    EXPECT_TRUE(answer->notSent());
    EXPECT_FALSE(answer->replyLost());
  }
  // A request that went out and got no response is the one that counts as lost.
  answers.clear();
  transport->answer("GET", "/stocks", ScriptedTransport::timedOut());
  JQApi().get("/stocks", request(), caller());
  runtime.drain();
  ASSERT_FALSE(answers.empty());
  for (auto* answer : answers) {
    EXPECT_TRUE(answer->replyLost());
    EXPECT_FALSE(answer->notSent());
  }
}

TEST_F(ApiClient, ReachabilityChangesArePublished) {
  std::vector<nlohmann::json> published;
  runtime.notifications().addObserver("jqsdk.networkChanged", nullptr,
                                      [&](const kit::Notification& n) { published.push_back(n.userInfo); });
  const std::pair<kit::ReachabilityStatus, nlohmann::json> cases[] = {
      {kit::ReachabilityStatus::Mobile, {{"networkReached", true}, {"network", "wwan"}}},
      {kit::ReachabilityStatus::None, {{"networkReached", false}, {"network", ""}}},
      {kit::ReachabilityStatus::Wifi, {{"networkReached", true}, {"network", "wifi"}}},
      {kit::ReachabilityStatus::Unknown, {{"networkReached", false}, {"network", ""}}},
  };
  for (const auto& [status, info] : cases) {
    published.clear();
    reachability->setStatus(status);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], info);
  }
  // A shut-down client publishes nothing.
  JQApi::shutdown();
  published.clear();
  reachability->setStatus(kit::ReachabilityStatus::Wifi);
  EXPECT_TRUE(published.empty());
}

// Deliveries walk their own copies of the callback lists, so registering and shutting
// down on the main thread while answers are delivered on another is safe.
TEST_F(ApiClient, DeliveryRacesRegistrationAndShutdownSafely) {
  transport->answer("GET", "/stocks", ScriptedTransport::ok());
  std::atomic<int> delivered{0};
  for (int i = 0; i < 300; ++i) JQApi().get("/stocks", request(), [&](const JQApiResponse&) { ++delivered; });
  runtime.mainQueue().drain();  // the transport's answers, handed to the delivering queue
  std::thread worker([&] { runtime.globalQueue().drain(); });
  for (int i = 0; i < 300; ++i) {
    JQApi::registerGlobalApiCallback([](const JQApiResponse&) {});
    JQApi::registerApiBlock([](const JQApiResponse&) {}, "/stocks", "GET");
    if (i % 50 == 0) {
      JQApi::shutdown();
      JQApi::start();
    }
  }
  worker.join();
  EXPECT_EQ(delivered, 300);
}

}  // namespace
}  // namespace stock
