#include "kit/net/HttpClient.h"

#include "TestServer.h"
#include "kit/core/Runtime.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

using test::TestServer;
using test::testKeys;

// Everything a completion saw.
struct Outcome {
  std::vector<HttpResponse> calls;
  bool onMainThread = true;
  bool done() const { return !calls.empty(); }
  const HttpResponse& response() const { return calls.front(); }
};

// A TCP socket bound to a free loopback port, which port is set to.
int hcbLoopbackSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  port = ntohs(a.sin_port);
  return fd;
}

// A port that refuses connections: bound, never listening, held for the test.
class RefusingPort final {
public:
  RefusingPort() { fd_ = hcbLoopbackSocket(port_); }
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

constexpr size_t kHcbReadBeforeReset = 1024 * 1024;

// A plain-HTTP server on loopback that answers each request with keep-alive, except the
// one numbered breakAt (from 0). Of that one it reads the head and a part of the body,
// then resets the connection, as a server does that drops a kept-alive connection just
// as a request comes in on it (MidBody); or it reads the whole request, counts it as
// arrived and closes the connection before any reply byte, as a server that fails
// after taking a request (AfterRequest).
class HcbBreakingServer final {
public:
  enum class Break { MidBody, AfterRequest };
  explicit HcbBreakingServer(int breakAt, Break how = Break::MidBody) : breakAt_(breakAt), how_(how) {
    listener_ = hcbLoopbackSocket(port_);
    ::listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~HcbBreakingServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    // Connections the client keeps open end too.
    std::vector<std::thread> serving;
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
      serving.swap(serving_);
    }
    for (std::thread& t : serving) t.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int connections() const { return connections_; }
  // The sizes of the bodies that arrived whole, in order.
  std::vector<size_t> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

private:
  // Each connection is served on its own thread, so one the client keeps open holds up
  // no other.
  void serve() {
    for (;;) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      ++connections_;
      std::lock_guard lock(mutex_);
      if (stopping_) ::shutdown(fd, SHUT_RDWR);
      open_.push_back(fd);
      serving_.emplace_back([this, fd] { serveConnection(fd); });
    }
  }
  void serveConnection(int fd) {
    std::string buffer;
    for (;;) {
      size_t headEnd;
      while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, buffer)) break;
      if (headEnd == std::string::npos) break;
      const int number = number_++;
      if (number == breakAt_ && how_ == Break::MidBody) {
        // Well into the body first, past what a client sends along with the head.
        while (buffer.size() < headEnd + 4 + kHcbReadBeforeReset)
          if (!readMore(fd, buffer)) break;
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        break;
      }
      size_t length = 0;
      const std::string head = buffer.substr(0, headEnd);
      if (size_t at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
      buffer.erase(0, headEnd + 4);
      while (buffer.size() < length)
        if (!readMore(fd, buffer)) break;
      if (buffer.size() < length) break;
      buffer.erase(0, length);
      {
        std::lock_guard lock(mutex_);
        bodies_.push_back(length);
      }
      if (number == breakAt_) break;  // AfterRequest: no reply byte
      const std::string body = "reply " + std::to_string(number);
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
      if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) break;
    }
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
    ::close(fd);
  }
  static bool readMore(int fd, std::string& buffer) {
    char chunk[65536];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  const int breakAt_;
  const Break how_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> number_{0};  // of the next request, over all connections
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<size_t> bodies_;
  std::vector<int> open_;             // connections being served
  std::vector<std::thread> serving_;  // their threads
  std::thread thread_;
};

class HttpClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.valid());
    auto& http = server.http();
    http.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Reply", "yes");
      res.set_content("hello " + req.get_header_value("X-Token") + " " + req.get_header_value("User-Agent"),
                      "text/plain; charset=utf-8");
    });
    http.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      // The raw body, then the fields as the server decoded them, one per line.
      std::string out = req.body;
      for (const auto& [key, value] : req.params) out += "\n" + key + "=" + value;
      res.set_content(out, "text/plain");
    });
    auto echoMethod = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + " [" + req.get_header_value("Content-Type") + "] " + req.body, "text/plain");
    };
    http.Post("/method", echoMethod);
    http.Put("/method", echoMethod);
    http.Delete("/method", echoMethod);
    http.Get("/json", [](const httplib::Request& req, httplib::Response& res) {
      // Long enough for the server to compress it when the request allows.
      res.set_content("{\"accepted\":\"" + req.get_header_value("Accept-Encoding") + "\",\"pad\":\"" +
                          std::string(2000, 'x') + "\"}",
                      "application/json");
    });
    http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    http.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      server.hold();
      res.set_content("held", "text/plain");
    });
    http.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    http.Get(R"(/gather/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      bool together = server.gather(3);
      res.set_content(std::string(together ? "together " : "alone ") + req.matches[1].str(), "text/plain");
    });
  }

  HttpClient::Completion record(Outcome& outcome) {
    return [&outcome, main = std::this_thread::get_id()](HttpResponse r) {
      if (std::this_thread::get_id() != main) outcome.onMainThread = false;
      outcome.calls.push_back(std::move(r));
    };
  }
  bool waitFor(const std::function<bool()>& done) { return runtime.runLoop().runUntil(done, 10s); }
  // Runs everything already posted to the main loop.
  void settle() {
    bool marker = false;
    runtime.runLoop().post([&] { marker = true; });
    waitFor([&] { return marker; });
  }
  Outcome fetch(HttpClient& c, HttpRequest request) {
    Outcome outcome;
    c.send(std::move(request), record(outcome));
    EXPECT_TRUE(waitFor([&] { return outcome.done(); }));
    return outcome;
  }
  Outcome fetch(HttpRequest request) { return fetch(client, std::move(request)); }

  static HttpClient::Options trusting(std::filesystem::path caBundle) {
    HttpClient::Options options;
    options.caBundle = std::move(caBundle);
    options.userAgent = "kit-test/1";
    return options;
  }

  Runtime runtime;
  TestServer server{"server.pem", "server.key"};
  HttpClient client{trusting(testKeys() / "ca.pem")};
};

TEST_F(HttpClientTest, GetDeliversStatusHeadersAndBody) {
  auto outcome = fetch(HttpRequest::get(server.url("/hello")).header("X-Token", "t-42"));
  ASSERT_EQ(outcome.calls.size(), 1u);
  const auto& r = outcome.response();
  EXPECT_EQ(r.error, HttpError::None) << r.message;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello t-42 kit-test/1");
  EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(r.headerValue("x-reply"), "yes");
  EXPECT_TRUE(outcome.onMainThread);
}

TEST_F(HttpClientTest, FormPostReachesTheServerFieldByField) {
  HttpFields fields = {{"amount", "100"},       {"memo", "a+b&c=d e%"}, {"name", "张三"},
                       {"empty", ""},           {"sign", "ab/+=="},     {"k y", "~-._"}};
  auto outcome = fetch(HttpRequest::form(server.url("/form"), fields));
  ASSERT_TRUE(outcome.response().ok()) << outcome.response().message;
  std::string body = outcome.response().body;
  auto firstLine = body.substr(0, body.find('\n'));
  EXPECT_EQ(firstLine, formEncode(fields));
  std::map<std::string, std::string> decoded;
  for (size_t at = body.find('\n'); at != std::string::npos;) {
    size_t next = body.find('\n', at + 1);
    auto line = body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    decoded[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    at = next;
  }
  EXPECT_EQ(decoded, (std::map<std::string, std::string>(fields.begin(), fields.end())));
}

TEST(FormEncoding, EncodesAllButUnreservedBytes) {
  struct Case {
    HttpFields fields;
    std::string encoded;
  } cases[] = {
      {{}, ""},
      {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
      {{{"q", "a b+c&d=e"}}, "q=a%20b%2Bc%26d%3De"},
      {{{"k", "~-._AZaz09"}}, "k=~-._AZaz09"},
      {{{"名", "值/?#%"}}, "%E5%90%8D=%E5%80%BC%2F%3F%23%25"},
      {{{"", ""}, {"x", ""}}, "=&x="},
      {{{"nul", std::string("a\0b\n", 4)}}, "nul=a%00b%0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(formEncode(c.fields), c.encoded);
}

TEST_F(HttpClientTest, MethodsSendTheirBodiesAndTypes) {
  struct Case {
    HttpMethod method;
    std::string body;
    std::optional<std::string> type;
    std::string echoed;
  } cases[] = {
      {HttpMethod::Post, "{\"a\":1}", "application/json", "POST [application/json] {\"a\":1}"},
      {HttpMethod::Post, "raw", std::nullopt, "POST [] raw"},
      {HttpMethod::Put, "data", "text/plain", "PUT [text/plain] data"},
      {HttpMethod::Put, "", std::nullopt, "PUT [] "},
      {HttpMethod::Delete, "", std::nullopt, "DELETE [] "},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = c.method;
    request.url = server.url("/method");
    request.body = c.body;
    if (c.type) request.header("Content-Type", *c.type);
    auto outcome = fetch(request);
    EXPECT_EQ(outcome.response().status, 200) << toString(c.method) << " " << outcome.response().message;
    EXPECT_EQ(outcome.response().body, c.echoed);
  }
}

TEST_F(HttpClientTest, AcceptedEncodingIsSentAsGivenAndTheReplyArrivesDecoded) {
  auto outcome = fetch(HttpRequest::get(server.url("/json")).header("Accept-Encoding", "gzip;q=1.0,compress;q=0.5"));
  const auto& r = outcome.response();
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.headerValue("Content-Encoding"), "gzip");
  EXPECT_EQ(r.body, "{\"accepted\":\"gzip;q=1.0,compress;q=0.5\",\"pad\":\"" + std::string(2000, 'x') + "\"}");
}

TEST_F(HttpClientTest, ErrorStatusIsAResponseNotATransportFailure) {
  auto outcome = fetch(HttpRequest::get(server.url("/fail")));
  const auto& r = outcome.response();
  EXPECT_EQ(r.error, HttpError::None);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "broken");
}

TEST_F(HttpClientTest, SlowServerTimesOut) {
  auto request = HttpRequest::get(server.url("/hold"));
  request.timeout = 300ms;
  auto outcome = fetch(request);
  EXPECT_EQ(outcome.response().error, HttpError::TimedOut);
  EXPECT_EQ(outcome.response().status, 0);
  EXPECT_FALSE(outcome.response().message.empty());
}

TEST_F(HttpClientTest, RefusedConnectionCouldNotConnect) {
  RefusingPort port;
  auto outcome = fetch(HttpRequest::get("https://127.0.0.1:" + std::to_string(port.port()) + "/"));
  EXPECT_EQ(outcome.response().error, HttpError::CouldNotConnect) << outcome.response().message;
  EXPECT_TRUE(outcome.onMainThread);
}

TEST_F(HttpClientTest, UntrustedServersFailWithTls) {
  TestServer rogue{"rogue.pem", "rogue.key"};
  rogue.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  // The good certificate names 127.0.0.1 and localhost, not 127.0.0.2.
  TestServer misnamed{"server.pem", "server.key", "127.0.0.2"};
  ASSERT_TRUE(rogue.valid());
  ASSERT_TRUE(misnamed.valid());
  HttpClient noBundle{trusting(testKeys() / "absent.pem")};
  HttpClient systemStore;
  struct Case {
    const char* what;
    HttpClient& client;
    std::string url;
  } cases[] = {
      {"certificate the CA did not sign", client, rogue.url("/hello")},
      {"certificate for another host", client, misnamed.url("/hello")},
      {"CA bundle missing", noBundle, server.url("/hello")},
      {"system store, test CA unknown", systemStore, server.url("/hello")},
  };
  for (auto& c : cases) {
    auto outcome = fetch(c.client, HttpRequest::get(c.url));
    EXPECT_EQ(outcome.response().error, HttpError::TlsFailure) << c.what << ": " << outcome.response().message;
    EXPECT_TRUE(outcome.response().body.empty());
  }
}

TEST_F(HttpClientTest, ClientsShareOneConnectionPoolButNeverAcrossTrustSettings) {
  // The fixture's client leaves a verified connection in the pool.
  const std::string firstPort = fetch(HttpRequest::get(server.url("/port"))).response().body;
  ASSERT_FALSE(firstPort.empty());

  // Another client with the same trust takes that connection: the server sees the
  // same client port, so no new connection (and no new handshake) was made.
  HttpClient sameTrust{trusting(testKeys() / "ca.pem")};
  EXPECT_EQ(fetch(sameTrust, HttpRequest::get(server.url("/port"))).response().body, firstPort);
  EXPECT_EQ(fetch(HttpRequest::get(server.url("/port"))).response().body, firstPort);

  // Clients that do not trust the server's CA never get the verified connection.
  HttpClient noBundle{trusting(testKeys() / "absent.pem")};
  HttpClient systemStore;
  for (HttpClient* other : {&noBundle, &systemStore}) {
    auto outcome = fetch(*other, HttpRequest::get(server.url("/port")));
    EXPECT_EQ(outcome.response().error, HttpError::TlsFailure) << outcome.response().message;
    EXPECT_TRUE(outcome.response().body.empty());
  }
}

TEST_F(HttpClientTest, CompletionRunsOnTheMainThreadOnlyWhenTheLoopTurns) {
  Outcome outcome;
  client.send(HttpRequest::get(server.url("/hello")), record(outcome));
  EXPECT_FALSE(outcome.done());
  // The exchange is over on the server side, but the main loop has not turned.
  ASSERT_TRUE(server.waitServed(1));
  EXPECT_FALSE(outcome.done());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  EXPECT_TRUE(outcome.onMainThread);
  EXPECT_EQ(outcome.response().status, 200);
}

TEST_F(HttpClientTest, InvalidHeaderFailsLaterWithoutReachingTheServer) {
  Outcome outcome;
  client.send(HttpRequest::get(server.url("/hello")).header("X-Token", "a\r\nX-Admin: 1"), record(outcome));
  EXPECT_FALSE(outcome.done());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
  // A request that went out would have come back 200 from this handler.
  EXPECT_EQ(outcome.response().error, HttpError::Other);
  EXPECT_EQ(outcome.response().status, 0);
  EXPECT_NE(outcome.response().message.find("header"), std::string::npos);
}

TEST_F(HttpClientTest, SeveralRequestsRunAtOnceAndCompleteIndependently) {
  // Each handler answers "together" only once all three are inside the server at once.
  Outcome outcomes[3];
  std::vector<HttpClient::RequestId> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(client.send(HttpRequest::get(server.url("/gather/" + std::to_string(i))), record(outcomes[i])));
  ASSERT_TRUE(waitFor([&] { return outcomes[0].done() && outcomes[1].done() && outcomes[2].done(); }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(outcomes[i].calls.size(), 1u);
    EXPECT_EQ(outcomes[i].response().body, "together " + std::to_string(i));
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
}

TEST_F(HttpClientTest, CancelInFlightDeliversCancelledOnceWhileOthersComplete) {
  Outcome held, quick;
  auto id = client.send(HttpRequest::get(server.url("/hold")), record(held));
  ASSERT_TRUE(waitFor([&] { return server.entered == 1; }));
  client.send(HttpRequest::get(server.url("/hello")), record(quick));
  ASSERT_TRUE(waitFor([&] { return quick.done(); }));
  EXPECT_FALSE(held.done());

  client.cancel(id);
  EXPECT_FALSE(held.done());  // delivered when the loop turns, not inside cancel()
  ASSERT_TRUE(waitFor([&] { return held.done(); }));
  EXPECT_EQ(held.response().error, HttpError::Cancelled);
  EXPECT_TRUE(held.onMainThread);

  server.release();
  client.cancel(id);  // already completed: nothing more
  EXPECT_EQ(fetch(HttpRequest::get(server.url("/hello"))).response().status, 200);
  settle();
  EXPECT_EQ(held.calls.size(), 1u);
}

TEST_F(HttpClientTest, CancelRacingTheReplyStillDeliversOnlyCancelled) {
  Outcome outcome;
  auto id = client.send(HttpRequest::get(server.url("/hello")), record(outcome));
  ASSERT_TRUE(server.waitServed(1));  // the reply is on its way, perhaps already posted
  client.cancel(id);
  EXPECT_EQ(fetch(HttpRequest::get(server.url("/hello"))).response().status, 200);
  settle();
  ASSERT_EQ(outcome.calls.size(), 1u);
  EXPECT_EQ(outcome.response().error, HttpError::Cancelled);
}

TEST_F(HttpClientTest, CancelAllCancelsEachPendingRequestAndLeavesTheClientUsable) {
  Outcome first, second;
  client.send(HttpRequest::get(server.url("/hold")), record(first));
  client.send(HttpRequest::get(server.url("/hold")), record(second));
  ASSERT_TRUE(waitFor([&] { return server.entered == 2; }));
  client.cancelAll();
  ASSERT_TRUE(waitFor([&] { return first.done() && second.done(); }));
  EXPECT_EQ(first.response().error, HttpError::Cancelled);
  EXPECT_EQ(second.response().error, HttpError::Cancelled);
  EXPECT_EQ(fetch(HttpRequest::get(server.url("/hello"))).response().status, 200);
  server.release();
  settle();
  EXPECT_EQ(first.calls.size() + second.calls.size(), 2u);
}

// A request with a body that breaks while going out fails and is not sent again, after
// a request before it as on its own: the server may have begun to act on it. The body is
// larger than the socket buffers hold, so the reset comes while it is still being sent.
TEST_F(HttpClientTest, RequestBrokenWhileGoingOutFailsAndIsNotSentAgain) {
  const std::string large(32 * 1024 * 1024, 'x');
  {
    HcbBreakingServer dropping(1);
    auto first = fetch(HttpRequest::form(dropping.url(), {{"n", "1"}}));
    ASSERT_TRUE(first.response().ok()) << first.response().message;
    auto second = fetch(HttpRequest::form(dropping.url(), {{"big", large}}));
    EXPECT_FALSE(second.response().ok());
    EXPECT_EQ(dropping.bodies().size(), 1u);
  }
  {
    HcbBreakingServer refusing(0);
    auto only = fetch(HttpRequest::form(refusing.url(), {{"big", large}}));
    EXPECT_FALSE(only.response().ok());
    EXPECT_EQ(refusing.connections(), 1);
    EXPECT_TRUE(refusing.bodies().empty());
  }
}

// A server that received a request whole and closed the connection before any reply
// byte may have acted on it: a request that changes something fails then and reaches the
// server exactly once, also on a connection kept alive from the request before it. Only
// a GET, which changes nothing, is asked again.
TEST_F(HttpClientTest, ARequestLeftWithoutAReplyIsSentAgainOnlyWhenItIsAGet) {
  struct Case {
    HttpMethod method;
    bool answered;
    size_t arrivals;  // of the request left without a reply
  };
  for (const Case& c : {Case{HttpMethod::Post, false, 1}, Case{HttpMethod::Put, false, 1},
                        Case{HttpMethod::Delete, false, 1}, Case{HttpMethod::Get, true, 2}}) {
    SCOPED_TRACE(toString(c.method));
    HcbBreakingServer closing(1, HcbBreakingServer::Break::AfterRequest);
    auto first = fetch(HttpRequest::form(closing.url(), {{"n", "1"}}));
    ASSERT_TRUE(first.response().ok()) << first.response().message;
    HttpRequest request = HttpRequest::form(closing.url(), {{"pay", "100"}});
    request.method = c.method;
    if (c.method == HttpMethod::Get) request.body.clear();
    auto second = fetch(request);
    EXPECT_EQ(second.response().ok(), c.answered) << second.response().message;
    EXPECT_EQ(closing.bodies().size(), 1 + c.arrivals);
  }
}

TEST_F(HttpClientTest, DestroyedClientDeliversNothingMore) {
  Outcome held, quick, cancelled;
  {
    HttpClient local{trusting(testKeys() / "ca.pem")};
    local.send(HttpRequest::get(server.url("/hold")), record(held));
    local.send(HttpRequest::get(server.url("/hello")), record(quick));
    auto id = local.send(HttpRequest::get(server.url("/hold")), record(cancelled));
    ASSERT_TRUE(server.waitServed(1));  // the quick reply is written, perhaps already posted
    local.cancel(id);                   // its cancellation is posted, not yet run
  }
  settle();
  EXPECT_FALSE(held.done());
  EXPECT_FALSE(quick.done());
  EXPECT_FALSE(cancelled.done());
}

}  // namespace
}  // namespace kit
