// The request front follows the network for the whole run: an application started
// while the payment service's host cannot be reached refuses a request with the
// no-network alert, looks at the network again, and sends the next one once the host
// is back; a network lost later is noticed on the probe's interval.
#include "tarnwel/service/TWLBaseInterface.h"

#include "../../kit/net/Listener.h"
#include "../support/TestApp.h"
#include "FakeScreens.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLNetwork.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeStack;
using testing::ShownAlert;

testing::TestAppOptions probing(uint16_t port) {
  testing::TestAppOptions options;
  options.payment.host = "127.0.0.1";
  options.payment.port = port;
  options.probeNetwork = true;
  return options;
}

TEST(NetworkFollowingTest, StartedUnreachableTheLoginGoesOutOnceTheServiceIsReachable) {
  kit::test::Listener down;
  const uint16_t port = down.port();
  down.close();
  testing::TestApp app(probing(port));
  FakeStack stack;
  testing::FakeScreen& screen = stack.push("login");
  app.drain();  // the probe at start: nothing listens
  ASSERT_EQ(ServiceContext::current().reachability().status(), kit::ReachabilityStatus::None);

  EXPECT_FALSE(screen.interface().userLogin("13800138000", "123456", "13800138000"));
  EXPECT_EQ(app.alerts->shown, (std::vector<ShownAlert>{{"提示", "请检查您的网络是否可用，然后重试！", "确定"}}));
  EXPECT_TRUE(app.service->requests().empty());

  // The service is reachable again by the time the look the refusal asked for is
  // made: it finds the service, and the login goes out.
  kit::test::Listener back(port);
  ASSERT_EQ(back.port(), port);
  app.drain();
  app.service->answer("UserLogin", Answer::ok());
  EXPECT_TRUE(screen.interface().userLogin("13800138000", "123456", "13800138000"));
  app.drain();
  EXPECT_EQ(app.service->requestsFor("UserLogin").size(), 1u);
  EXPECT_EQ(screen.replies.size(), 1u);
  EXPECT_EQ(app.alerts->shown.size(), 1u);

  // Lost later: the next probe notices, and the request after it is refused.
  back.close();
  app.runtime.advance(5s);
  EXPECT_FALSE(TWLNetwork::isNetworkConnected());
  EXPECT_FALSE(screen.interface().userInfoQuery());
  EXPECT_EQ(app.alerts->shown.size(), 2u);

  // And back on the interval, without a request asking.
  kit::test::Listener again(port);
  app.runtime.advance(5s);
  EXPECT_TRUE(TWLNetwork::isNetworkConnected());
}

}  // namespace
}  // namespace tarnwel
