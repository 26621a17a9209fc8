// The delivery rule every transport keeps: each request gets exactly one completion, on
// the main thread, never inside send() or receive(); the body's arrival is reported
// before it, on the main thread too. The HTTP transport talks to a server on loopback.
#include "stock/foundation/JQTransport.h"

#include "../support/ScriptedTransport.h"
#include "kit/core/Runtime.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace stock {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedTransport;

constexpr char kPage[] = "<p>page</p>";

// A plain HTTP server on loopback answering GET /page.
class PageServer final {
public:
  PageServer() {
    server_.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet (bounded wait).
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~PageServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

TEST(Transport, EachCompletesOnceOnTheMainThreadAndNeverInsideTheCall) {
  kit::Runtime runtime;
  PageServer server;
  ASSERT_GT(server.port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";

  auto http = std::make_shared<JQHttpTransport>();
  auto scripted = std::make_shared<ScriptedTransport>();
  scripted->answer("GET", "/page", ScriptedTransport::reply(200, kPage, "text/html"));
  const struct {
    const char* name;
    std::shared_ptr<JQTransport> transport;
    bool receive;
  } cases[] = {
      {"HTTP, send", http, false},
      {"HTTP, receive", http, true},
      {"scripted, send", scripted, false},
      {"scripted, receive", scripted, true},
  };
  const std::string size = std::to_string(sizeof kPage - 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    bool offMain = false;
    auto note = [&](std::string event) {
      if (!runtime.runLoop().isMainThread()) offMain = true;
      events.push_back(std::move(event));
    };
    auto completion = [&](kit::HttpResponse response) {
      note("done " + std::to_string(response.status) + " " + response.body);
    };
    if (c.receive) {
      c.transport->receive(
          kit::HttpRequest::get(url),
          [&](int64_t chunk, int64_t soFar, int64_t) { note("progress " + std::to_string(chunk) + "/" + std::to_string(soFar)); },
          completion);
    } else {
      c.transport->send(kit::HttpRequest::get(url), completion);
    }
    EXPECT_TRUE(events.empty()) << "nothing inside the call";

    ASSERT_TRUE(runtime.runLoop().runUntil([&] { return !events.empty() && events.back().starts_with("done"); }, 10s));
    runtime.drain();
    std::vector<std::string> expected;
    if (c.receive) expected.push_back("progress " + size + "/" + size);
    expected.push_back("done 200 " + std::string(kPage));
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(offMain);
  }
}

}  // namespace
}  // namespace stock
