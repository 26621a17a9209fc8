// The console's "service" switch: each form does what it says and says what it did.
#include "sim/OutageCommands.h"
#include "sim/ServerFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

TEST(OutageCommands, EachFormSaysWhatItDid) {
  const fs::path dir = fs::temp_directory_path() / ("outage-commands-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string payment = (dir / "payment").string(), partner = (dir / "partner").string();
  const kit::ConsoleCommand service = outageConsoleCommands(payment, partner).at(0);
  struct Step {
    std::vector<std::string> arguments;
    std::string said;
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
  EXPECT_FALSE(takeHeldRequest(partner, "/charge")) << "another path goes on";
  EXPECT_TRUE(takeHeldRequest(partner, "/charge/advance"));
  EXPECT_FALSE(takeHeldRequest(partner, "/charge/advance")) << "one request is held";
  ASSERT_TRUE(service.run({"hold", "partner", "/charge/advance"}).ok);
  ASSERT_TRUE(service.run({"up", "partner"}).ok);
  EXPECT_FALSE(takeHeldRequest(partner, "/charge/advance")) << "up again: nothing more is held";
  ASSERT_TRUE(service.run({"release", "partner"}).ok);
  EXPECT_TRUE(takeRelease(partner));
  EXPECT_FALSE(takeRelease(partner)) << "released once";
  EXPECT_FALSE(service.run({"hold", "payment", "/x"}).ok) << "only the partner holds requests";
  EXPECT_FALSE(service.run({"release", "payment"}).ok);
  EXPECT_FALSE(service.run({"lose", "payment", "/x"}).ok) << "only the partner loses answers";
  EXPECT_FALSE(service.run({"lose", "partner", "trade"}).ok) << "a path starts with /";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sim
