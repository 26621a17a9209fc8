#include "../support/TestApp.h"
#include "kit/ui/Alert.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/common/SCViewController.h"
#include "tarnwel/tools/ToolContext.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace tarnwel {
namespace {

// The number-location service on loopback: answers every query with the reply set.
class MobileCodeServer final {
public:
  MobileCodeServer() {
    server_.Post("/WebServices/MobileCodeWS.asmx", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      contentType_ = req.get_header_value("Content-Type");
      contentLength_ = req.get_header_value("Content-Length");
      body_ = req.body;
      res.status = status_;
      res.set_content(reply_, "application/soap+xml; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~MobileCodeServer() {
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  void setReply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  void setStatus(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  std::string body() {
    std::lock_guard lock(mutex_);
    return body_;
  }
  std::string contentType() {
    std::lock_guard lock(mutex_);
    return contentType_;
  }
  std::string contentLength() {
    std::lock_guard lock(mutex_);
    return contentLength_;
  }

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int status_ = 200;
  std::mutex mutex_;
  std::string reply_, body_, contentType_, contentLength_;
};

std::string reply(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
         "<getMobileCodeInfoResponse xmlns=\"http://127.0.0.1/\">" +
         inner + "</getMobileCodeInfoResponse></soap:Body></soap:Envelope>";
}

class MobileCodeDemoTest : public ::testing::Test {
protected:
  MobileCodeDemoTest() { ui.window()->setRootScreen(screen); }
  ~MobileCodeDemoTest() override {
    ui.window()->setRootScreen(nullptr);
    screen.reset();
  }

  // Until every request sent has been answered and its client let go (its connection
  // closes with it, before the server stops, which would otherwise wait it out).
  void waitForReplies() {
    ASSERT_TRUE(app.runtime.runLoop().runUntil([&] { return ToolContext::current().soapClientsOnTheirWay() == 0; },
                                               std::chrono::seconds(10)));
  }
  // Types the number, presses the button and waits for the reply to be read.
  void ask(const std::string& number) {
    ASSERT_TRUE(screen->phoneNumber()->type(number));
    ASSERT_TRUE(ui.window()->tap(*screen->queryButton()));
    EXPECT_EQ(ToolContext::current().soapClientsOnTheirWay(), 1u);
    waitForReplies();
  }
  bool logged(const std::string& line) { return std::find(app.log.begin(), app.log.end(), line) != app.log.end(); }

  testing::TestApp app;
  kit::UiContext ui;
  MobileCodeServer server;
  std::shared_ptr<SCViewController> screen =
      std::make_shared<SCViewController>(SCMobileCodeService{"127.0.0.1", server.port()});
};

TEST_F(MobileCodeDemoTest, ShowsTheServicesAnswerInAnAlert) {
  const std::string result = "13800138000：北京 北京 北京移动全球通卡";
  server.setReply(reply("<getMobileCodeInfoResult>" + result + "</getMobileCodeInfoResult>"));
  ask("13800138000");

  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "手机号码信息");
  EXPECT_EQ(alert->message(), result);
  ASSERT_EQ(alert->buttonCount(), 1);
  EXPECT_EQ(alert->buttonTitle(0), "确定");

  const std::string sent = SCHttpClient::soapMessage("13800138000", "http://127.0.0.1/");
  EXPECT_EQ(server.body(), sent);
  EXPECT_NE(sent.find("<mobileCode>13800138000</mobileCode><userID></userID>"), std::string::npos);
  EXPECT_EQ(server.contentType(), "application/soap+xml; charset=utf-8");
  EXPECT_EQ(server.contentLength(), std::to_string(sent.size()));
  EXPECT_TRUE(logged("SOAPMsg==" + sent));
  EXPECT_TRUE(logged("parserXML==" + result));
  EXPECT_TRUE(logged("得到的XML=" + reply("<getMobileCodeInfoResult>" + result + "</getMobileCodeInfoResult>")));
}

TEST_F(MobileCodeDemoTest, RepliesWithoutAWholeResultShowNothing) {
  const std::string whole = reply("<getMobileCodeInfoResult>北京 北京</getMobileCodeInfoResult>");
  const std::pair<const char*, std::string> cases[] = {
      {"no result element", reply("<other>x</other>")},
      {"cut off inside the result", whole.substr(0, whole.find("北京") + 6)},
      {"not XML at all", "<<<"},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    app.log.clear();
    server.setReply(body);
    screen->phoneNumber()->setText("");
    ask("13800138000");
    EXPECT_FALSE(kit::Alert::shown());
    EXPECT_TRUE(logged("得到的XML=" + body));
    EXPECT_EQ(app.log.size(), 2u);  // the message sent and the reply: nothing read from it
  }
}

// A reply is read whatever its status: an error page is logged as it came, and one that
// holds a result still shows it.
TEST_F(MobileCodeDemoTest, AReplyOfAnErrorStatusIsReadAsItCame) {
  server.setStatus(500);
  const std::string page = "<html><body>Server Error</body></html>";
  server.setReply(page);
  ask("13800138000");
  EXPECT_TRUE(logged("得到的XML=" + page));
  EXPECT_FALSE(kit::Alert::shown());

  server.setReply(reply("<getMobileCodeInfoResult>上海 上海</getMobileCodeInfoResult>"));
  screen->phoneNumber()->setText("");
  ask("13900139000");
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "上海 上海");
}

// Each press makes a client that lives as long as its request: a second press leaves
// the first request to be answered, and a reply that comes after the screen has gone is
// still read and shown. Every client reads with the one shared reader, which the
// application keeps.
TEST_F(MobileCodeDemoTest, EachRequestIsAnsweredWhateverBecameOfItsScreen) {
  server.setReply(reply("<getMobileCodeInfoResult>北京 北京</getMobileCodeInfoResult>"));
  const std::shared_ptr<SoapNAL> reader = SoapNAL::shareInstance();
  ASSERT_TRUE(screen->phoneNumber()->type("13800138000"));
  ASSERT_TRUE(ui.window()->tap(*screen->queryButton()));
  ASSERT_TRUE(ui.window()->tap(*screen->queryButton()));
  EXPECT_EQ(ToolContext::current().soapClientsOnTheirWay(), 2u);

  // The screen goes before either reply has been read.
  std::weak_ptr<SCViewController> gone = screen;
  ui.window()->setRootScreen(nullptr);
  screen.reset();
  EXPECT_TRUE(gone.expired());
  waitForReplies();
  EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "parserXML==北京 北京"), 2);
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "北京 北京");
  EXPECT_EQ(SoapNAL::shareInstance(), reader) << "one reader, made once";

  // A client made and sent by itself reads with the same reader.
  auto client = std::make_shared<SCHttpClient>(SCMobileCodeService{"127.0.0.1", server.port()});
  EXPECT_EQ(&client->reader(), reader.get());
}

TEST_F(MobileCodeDemoTest, TheTypedNumberIsEscapedInTheEnvelope) {
  server.setReply(reply("<getMobileCodeInfoResult>无</getMobileCodeInfoResult>"));
  ask("138</mobileCode><x>&");
  EXPECT_NE(server.body().find("<mobileCode>138&lt;/mobileCode&gt;&lt;x&gt;&amp;</mobileCode>"), std::string::npos);
}

}  // namespace
}  // namespace tarnwel
