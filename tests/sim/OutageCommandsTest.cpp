// The console's "service" switch: each form does what it says and says what it did.
#include "sim/OutageCommands.h"
#include "sim/ServerFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Runs the service command that outageConsoleCommands builds for two services, and checks both the
// sentence it returns and the state it leaves. The command is given one file path per service, and
// the checks find the state through that same path, with helpers such as lostReplyFile,
// takeHeldRequest and clockShift. The take helpers use up what they find, so a second call in a
// row shows that a hold or a release works once. Steps build on the state left by those before
// them, so their order matters.
TEST(OutageCommands, EachFormSaysWhatItDid) {
  // The process id keeps two runs at the same time out of one another's folder.
  const fs::path dir = fs::temp_directory_path() / ("outage-commands-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string payment = (dir / "payment").string(), partner = (dir / "partner").string();
  const kit::ConsoleCommand service = outageConsoleCommands(payment, partner).at(0);
  struct Step {
    std::vector<std::string> arguments;
    std::string said;
    // Down and losing answers are separate switches: the first shows as a file at the partner's
    // own path, the second as the file lostReplyFile names.
    bool partnerDown, partnerLoses;
  };
  const std::vector<Step> steps = {
      {{"down", "partner"}, "the partner service is down: its requests go unanswered", true, false},
      {{"up", "partner"}, "the partner service is up again", false, false},
      {{"lose", "partner", "/trade/buy"},
       "the partner service carries out the requests of /trade/buy but loses their answers, until service up partner",
       false, true},
      {{"up", "partner"}, "the partner service is up again", false, false},
  };
  // Nothing is reset between rows: the two up rows are what undo the down and the lose before
  // them.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.arguments.front());
    const kit::ActionResult result = service.run(step.arguments);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.reason, step.said);
    EXPECT_EQ(fs::exists(partner), step.partnerDown);
    EXPECT_EQ(fs::exists(lostReplyFile(partner)), step.partnerLoses);
  }
  EXPECT_EQ(lostReplyPath(partner), "");
  // Hold: the partner takes the next request of the path once; release lets it through.
  kit::ActionResult held = service.run({"hold", "partner", "/charge/advance"});
  ASSERT_TRUE(held.ok) << held.reason;
  EXPECT_EQ(held.reason, "the partner service's next request of /charge/advance is held up on its way, until service "
                         "release partner");
  // Asking with the shorter path must neither match as a prefix nor use up the hold, since the
  // next line still takes it.
  EXPECT_FALSE(takeHeldRequest(partner, "/charge")) << "another path goes on";
  EXPECT_TRUE(takeHeldRequest(partner, "/charge/advance"));
  EXPECT_FALSE(takeHeldRequest(partner, "/charge/advance")) << "one request is held";
  // Held afresh because the hold above was used up; otherwise up would have nothing to clear.
  ASSERT_TRUE(service.run({"hold", "partner", "/charge/advance"}).ok);
  ASSERT_TRUE(service.run({"up", "partner"}).ok);
  EXPECT_FALSE(takeHeldRequest(partner, "/charge/advance")) << "up again: nothing more is held";
  // Nothing is held at this point, yet release still succeeds and leaves its one signal for
  // takeRelease.
  ASSERT_TRUE(service.run({"release", "partner"}).ok);
  EXPECT_TRUE(takeRelease(partner));
  EXPECT_FALSE(takeRelease(partner)) << "released once";
  EXPECT_FALSE(service.run({"hold", "payment", "/x"}).ok) << "the payment service's requests go by code";
  EXPECT_FALSE(service.run({"lose", "payment", "/x"}).ok) << "the payment service's requests go by code";
  EXPECT_FALSE(service.run({"lose", "partner", "trade"}).ok) << "a path starts with /";
  fs::remove_all(dir);
}

// The payment service loses the answers of a request code until it is up again, and its
// clock runs as far from the phone's as the command says, until it is put back.
TEST(OutageCommands, ThePaymentServiceLosesByCodeAndRunsItsClockApart) {
  const fs::path dir = fs::temp_directory_path() / ("outage-commands-pay-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string payment = (dir / "payment").string();
  const kit::ConsoleCommand service = outageConsoleCommands(payment, "").at(0);
  kit::ActionResult result = service.run({"lose", "payment", "KalvoCash"});
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.reason, "the payment service carries out the requests of KalvoCash but loses their answers, "
                           "until service up payment");
  // With one code lost, lostReplyPath gives that code itself; with two, the test reads the list
  // from lostReplyCodes.
  EXPECT_EQ(lostReplyPath(payment), "KalvoCash");
  // A second code is lost beside the first (a payment's answer and its look-up's).
  result = service.run({"lose", "payment", "GetSignSalesSlipInfo"});
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.reason, "the payment service carries out the requests of KalvoCash and GetSignSalesSlipInfo but "
                           "loses their answers, until service up payment");
  // Losing a code already on the list changes nothing: it is not added twice and keeps its place
  // before the second.
  ASSERT_TRUE(service.run({"lose", "payment", "KalvoCash"}).ok);
  EXPECT_EQ(lostReplyCodes(payment), (std::vector<std::string>{"KalvoCash", "GetSignSalesSlipInfo"}));
  ASSERT_TRUE(service.run({"up", "payment"}).ok);
  EXPECT_EQ(lostReplyPath(payment), "");
  EXPECT_TRUE(lostReplyCodes(payment).empty());

  // Hold: every request of each code named, until release, which the service takes
  // once; up again holds nothing more either.
  result = service.run({"hold", "payment", "KalvoCash"});
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.reason, "the payment service's requests of KalvoCash are held up on their way, until service "
                           "release payment");
  result = service.run({"hold", "payment", "KalvoAcctPay"});
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.reason, "the payment service's requests of KalvoCash and KalvoAcctPay are held up on their way, "
                           "until service release payment");
  EXPECT_EQ(heldRequestCodes(payment), (std::vector<std::string>{"KalvoCash", "KalvoAcctPay"}));
  result = service.run({"release", "payment"});
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.reason, "the held requests reach the payment service before its next request, each with its own "
                           "date; their answers are dropped");
  // Release clears the held codes at once, while its signal stays until takeRelease collects it.
  EXPECT_TRUE(heldRequestCodes(payment).empty());
  EXPECT_TRUE(takeRelease(payment));
  EXPECT_FALSE(takeRelease(payment)) << "released once";
  ASSERT_TRUE(service.run({"hold", "payment", "KalvoCash"}).ok);
  // Here up has to empty the held list by itself, with no release in between.
  ASSERT_TRUE(service.run({"up", "payment"}).ok);
  EXPECT_TRUE(heldRequestCodes(payment).empty());

  struct Step {
    const char* offset;
    std::string said;
    // The shift in seconds, positive when the service runs ahead: +5m is 5 * 60 = 300, and -90
    // without a unit is taken as seconds.
    long long seconds;
  };
  const std::vector<Step> steps = {
      {"+3s", "the payment service's clock runs 3 seconds ahead of the phone's", 3},
      {"+5m", "the payment service's clock runs 5 minutes ahead of the phone's", 300},
      {"-90", "the payment service's clock runs 90 seconds behind the phone's", -90},
      {"+1h", "the payment service's clock runs 1 hour ahead of the phone's", 3600},
      {"0", "the payment service's clock keeps the phone's again", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offset);
    result = service.run({"clock", "payment", step.offset});
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.reason, step.said);
    EXPECT_EQ(clockShift(payment).count(), step.seconds);
  }
  // Refused in turn: no number, a unit other than the s, m and h used above, a shift too large
  // (8000000 seconds is about 92 days), a sign alone, and an empty argument.
  for (const char* bad : {"soon", "+3d", "+8000000s", "+", ""})
    EXPECT_FALSE(service.run({"clock", "payment", bad}).ok) << bad;
  EXPECT_FALSE(service.run({"clock", "partner", "+3s"}).ok) << "the partner keeps its clock";
  // The last good step set the shift to 0, so a refused command that still stored something would
  // show here.
  EXPECT_EQ(clockShift(payment).count(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sim
