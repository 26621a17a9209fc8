#include "kit/net/Reachability.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

using Status = ReachabilityStatus;

TEST(FixedReachability, RaisesOnChangeOnlyWhenTheStatusChanges) {
  Runtime runtime;
  FixedReachability reach;
  EXPECT_EQ(reach.status(), Status::Unknown);
  std::vector<Status> seen;
  reach.onChange = [&](Status s) { seen.push_back(s); };
  for (Status s : {Status::Wifi, Status::Wifi, Status::Mobile, Status::None, Status::None, Status::Wifi})
    reach.setStatus(s);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Wifi, Status::Mobile, Status::None, Status::Wifi}));
  EXPECT_TRUE(reach.isReachable());
  reach.setStatus(Status::None);
  EXPECT_FALSE(reach.isReachable());
}

// A loopback TCP port that accepts connections until closed; then it refuses them.
class Listener final {
public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  uint16_t port() const { return port_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

class ProbeReachabilityTest : public ::testing::Test {
protected:
  ProbeReachability::Options options(Duration interval = {}) {
    return {.host = "127.0.0.1", .port = listener.port(), .interval = interval, .connectTimeout = 2s};
  }
  Runtime runtime;
  Listener listener;
  std::vector<Status> seen;
};

TEST_F(ProbeReachabilityTest, OnDemandProbeRunsInTheBackgroundAndReportsOnMain) {
  ProbeReachability reach(options());
  reach.onChange = [&](Status s) { seen.push_back(s); };
  reach.check();
  EXPECT_TRUE(reach.isProbing());
  EXPECT_EQ(reach.status(), Status::Unknown);  // nothing until the queues run
  runtime.drain();
  EXPECT_EQ(reach.status(), Status::Wifi);
  EXPECT_FALSE(reach.isProbing());

  listener.close();
  reach.check();
  reach.check();  // one probe at a time
  runtime.drain();
  EXPECT_EQ(reach.status(), Status::None);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Wifi, Status::None}));
}

TEST_F(ProbeReachabilityTest, PeriodicProbeFollowsTheClock) {
  ProbeReachability reach(options(5s));
  reach.onChange = [&](Status s) { seen.push_back(s); };
  runtime.advance(4s);
  EXPECT_EQ(reach.status(), Status::Unknown);
  runtime.advance(1s);
  EXPECT_EQ(reach.status(), Status::Wifi);
  runtime.advance(5s);
  EXPECT_EQ(seen.size(), 1u);  // unchanged: no event
  listener.close();
  runtime.advance(5s);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Wifi, Status::None}));
}

TEST_F(ProbeReachabilityTest, ProbeOutlivingItsOwnerReportsNothing) {
  int changes = 0;
  {
    ProbeReachability reach(options(1s));
    reach.onChange = [&](Status) { ++changes; };
    reach.check();
  }
  runtime.advance(3s);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace kit
