// A request that hashes a password (slow on purpose) holds up no other request: while
// it hashes, another user's balance is answered. The hashing request is held at its
// hash until the balance has come back; if the hash were made under the service's lock,
// the balance would wait for it and the test ends it after a bound.
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <semaphore>

namespace {

using testenv::Reply;
using testenv::Request;

constexpr const char* kPayee = "13900139000";

class PasswordHashingTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    whileHashing = [this] {
      if (!holding) return;
      hashing.release();
      released.acquire();
    };
    SimulatorFixture::SetUp();
  }

  std::atomic<bool> holding{false};
  std::binary_semaphore hashing{0};
  std::binary_semaphore released{0};
};

TEST_F(PasswordHashingTest, ARequestHashingAPasswordHoldsUpNoOtherRequest) {
  const Reply demo = loginDemo();
  Request balance = asUser(demo, "KalvoAcctEnquiry");
  balance.field("acctType", "00");
  struct Case {
    const char* what;
    std::function<Request()> hashingRequest;
    const char* respCode;
  };
  const Case cases[] = {
      {"a login", [&] { return loginRequest(kPayee, "123456"); }, "0000"},
      {"a wrong password", [&] { return loginRequest(kPayee, "654321"); }, "1001"},
      {"a withdrawal's password",
       [&] {
         Request r = asUser(demo, "KalvoCash");
         r.field("password", r.passwordBlock("654321")).field("cashAmt", "100").field("cashType", "0");
         r.field("cardIdx", "1").field("cardTag", "0018").field("mobileMac", "0000");
         return r;
       },
       "2009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holding = true;
    const std::string envelope = testenv::signedEnvelope(c.hashingRequest(), testenv::kKey);
    const int port = simulator->port();
    std::future<Reply> hashed = std::async(std::launch::async, [envelope, port] {
      testenv::Client other(port);
      return other.postXml(envelope);
    });
    hashing.acquire();  // the request is hashing now
    holding = false;
    std::future<Reply> answered = std::async(std::launch::async, [&] { return send(balance); });
    const bool inTime = answered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    released.release();
    EXPECT_TRUE(inTime) << "the balance waited for the hash";
    EXPECT_EQ(answered.get()["respCode"], "0000");
    EXPECT_EQ(hashed.get()["respCode"], c.respCode);
  }
}

}  // namespace
