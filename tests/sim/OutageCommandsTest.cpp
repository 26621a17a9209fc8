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
  EXPECT_FALSE(service.run({"lose", "payment", "/x"}).ok) << "only the partner loses answers";
  EXPECT_FALSE(service.run({"lose", "partner", "trade"}).ok) << "a path starts with /";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sim
