/*
 * Checks that a reachability object raises onChange only when its status differs from the last
 * one, whether that status is set by hand or found by connecting to a loopback port. The probe
 * tests open and close a Listener to play a host that is up or down. They turn the runtime
 * themselves: drain() carries out a probe asked for with check(), and advance() moves the clock on
 * to the periodic ones.
 */
#include "kit/net/Reachability.h"

#include "Listener.h"
#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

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
  // Six calls give four events: the second Wifi and the second None repeat the status already
  // held.
  for (Status s : {Status::Wifi, Status::Wifi, Status::Mobile, Status::None, Status::None, Status::Wifi})
    reach.setStatus(s);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Wifi, Status::Mobile, Status::None, Status::Wifi}));
  EXPECT_TRUE(reach.isReachable());
  reach.setStatus(Status::None);
  EXPECT_FALSE(reach.isReachable());
}

using test::Listener;

class ProbeReachabilityTest : public ::testing::Test {
protected:
  // The port stays readable after listener.close(), so options made then still name the port that
  // now refuses. Tests that pass no interval ask for their probes with check().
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
  // Reaches 10s, where the host still answers, so the status stays Wifi.
  runtime.advance(5s);
  EXPECT_EQ(seen.size(), 1u);  // unchanged: no event
  listener.close();
  runtime.advance(5s);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Wifi, Status::None}));
}

// Asked through the base, as the application asks: a probe started while the host is
// down finds it once it is back, on its interval or at once when asked, and a status
// set by hand stays as it was set.
TEST_F(ProbeReachabilityTest, StartedWhileTheHostIsDownItFollowsTheHostComingBack) {
  const uint16_t port = listener.port();
  listener.close();
  ProbeReachability probe(options(5s));
  Reachability& network = probe;
  network.onChange = [&](Status s) { seen.push_back(s); };
  network.check();
  runtime.drain();
  EXPECT_EQ(network.status(), Status::None);
  {
    // Listens only to the end of this block, so the host is down again for the check that follows.
    Listener back(port);
    ASSERT_EQ(back.port(), port);
    runtime.advance(5s);
    EXPECT_EQ(network.status(), Status::Wifi);
  }
  // Finds None between the two Wifi results; without it the last Wifi would be no change and raise
  // no event.
  network.check();
  runtime.drain();
  Listener again(port);
  network.check();
  runtime.drain();
  EXPECT_EQ(seen, (std::vector<Status>{Status::None, Status::Wifi, Status::None, Status::Wifi}));

  FixedReachability fixed(Status::None);
  Reachability& byHand = fixed;
  byHand.check();
  runtime.drain();
  EXPECT_EQ(byHand.status(), Status::None);
}

TEST_F(ProbeReachabilityTest, ProbeOutlivingItsOwnerReportsNothing) {
  int changes = 0;
  {
    ProbeReachability reach(options(1s));
    reach.onChange = [&](Status) { ++changes; };
    reach.check();
  }
  // Covers both the probe left pending by check() and three intervals of 1s. The counter outlives
  // the probe object, so a late report would still be counted.
  runtime.advance(3s);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace kit
