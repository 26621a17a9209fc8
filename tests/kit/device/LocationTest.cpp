/*
 * Checks a location service from the permission question to the delivery of fixes and errors. The
 * test plays both the application, which starts and stops updates, and the device, which answers
 * the question and supplies fixes or failures. What is accepted is queued and reaches the
 * callbacks when the runtime is drained, provided updates are still running then. The fixture
 * collects whatever the callbacks bring.
 */
#include "kit/device/Location.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

using Status = LocationAuthorisation;

class LocationTest : public ::testing::Test {
protected:
  LocationTest() {
    // Batches are joined into one list, so its size counts fixes and not calls of the callback.
    location.onUpdate = [this](const std::vector<LocationFix>& f) { fixes.insert(fixes.end(), f.begin(), f.end()); };
    location.onError = [this](LocationError e) { errors.push_back(e); };
    location.onAuthorisationChange = [this](Status s) { changes.push_back(s); };
  }

  // Declared before the service so that it is constructed first and destroyed after it.
  Runtime runtime;
  LocationService location;
  std::vector<LocationFix> fixes;
  std::vector<LocationError> errors;
  std::vector<Status> changes;
};

TEST_F(LocationTest, StartingAsksOnceAndFixesFlowAfterPermissionAtTheNextTurn) {
  location.startUpdates();
  location.requestAuthorisation();
  // Starting updates already asks for permission, so the explicit request adds no second question.
  ASSERT_EQ(location.pending().size(), 1u);
  EXPECT_EQ(location.pending()[0].kind, PresentationKind::LocationPermission);
  EXPECT_FALSE(location.supply({31.23, 121.47, 10}));  // not allowed yet

  ASSERT_TRUE(location.answerAuthorisation(true));
  EXPECT_EQ(location.authorisation(), Status::Authorised);
  EXPECT_FALSE(location.isAsking());
  EXPECT_TRUE(changes.empty());  // never inside the call
  runtime.advance(5s);
  EXPECT_EQ(changes, std::vector<Status>{Status::Authorised});

  ASSERT_TRUE(location.supply({{31.23, 121.47, 10}, {31.24, 121.48, 5}}));
  EXPECT_TRUE(fixes.empty());
  // The last known fix changes on delivery too, not when supply() accepts the batch.
  EXPECT_FALSE(location.lastFix());
  runtime.drain();
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_EQ(fixes[1].latitude, 31.24);
  // The clock moved 5 s before the supply, so a stamp taken when the fixture was made would not
  // match.
  EXPECT_EQ(fixes[1].timestamp, runtime.now());  // stamped with the clock when supplied
  ASSERT_TRUE(location.lastFix());
  EXPECT_EQ(location.lastFix()->longitude, 121.48);
  EXPECT_TRUE(errors.empty());
}

// A device standing somewhere tells it when allowed updates start, when updates that
// waited are allowed, and at each start again; nothing while not allowed.
TEST_F(LocationTest, AStandingDeviceTellsWhereItIsWhenAsked) {
  location.standAt(LocationFix{39.9, 116.4, 10});
  location.startUpdates();
  runtime.drain();
  EXPECT_TRUE(fixes.empty());  // asking, not allowed yet
  ASSERT_TRUE(location.answerAuthorisation(true));
  runtime.drain();
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0].latitude, 39.9);
  // Starting again without a stop still tells the position once more, giving the second fix.
  location.startUpdates();
  runtime.drain();
  EXPECT_EQ(fixes.size(), 2u);
  location.stopUpdates();
  location.setAuthorisation(Status::Denied);
  location.startUpdates();
  runtime.drain();
  EXPECT_EQ(fixes.size(), 2u);
}

TEST_F(LocationTest, DenialIsReportedAsAnErrorAndKeepsFixesAway) {
  location.startUpdates();
  ASSERT_TRUE(location.answerAuthorisation(false));
  EXPECT_FALSE(location.answerAuthorisation(true));  // no second question
  runtime.drain();
  EXPECT_EQ(changes, std::vector<Status>{Status::Denied});
  EXPECT_EQ(errors, std::vector<LocationError>{LocationError::Denied});
  EXPECT_FALSE(location.supply({31.23, 121.47, 10}));

  location.requestAuthorisation();  // already decided: no question
  EXPECT_TRUE(location.pending().empty());
  location.stopUpdates();
  location.startUpdates();
  // Each start while denied reports the error anew, but at the next turn, so the count is still 1
  // here.
  EXPECT_EQ(errors.size(), 1u);
  runtime.drain();
  EXPECT_EQ(errors.size(), 2u);

  // Allowed later in the settings: fixes flow to the application that is still updating.
  location.setAuthorisation(Status::Authorised);
  // No new start is needed: the one made while denied still counts as updating, and only the
  // permission was lacking.
  EXPECT_TRUE(location.supply({31.23, 121.47, 10}));
  runtime.drain();
  EXPECT_EQ(changes.back(), Status::Authorised);
  EXPECT_EQ(fixes.size(), 1u);
}

TEST_F(LocationTest, NothingArrivesAfterUpdatesStop) {
  location.setAuthorisation(Status::Authorised);
  location.startUpdates();
  ASSERT_TRUE(location.supply({31.23, 121.47, 10}));
  ASSERT_TRUE(location.fail(LocationError::Network));
  // The fix and the failure were both accepted and are waiting. Stopping before the drain discards
  // them, so an application hears nothing after its stop.
  location.stopUpdates();
  runtime.drain();
  EXPECT_TRUE(fixes.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(location.supply({31.23, 121.47, 10}));
  EXPECT_FALSE(location.fail(LocationError::PositionUnknown));

  location.startUpdates();
  ASSERT_TRUE(location.fail(LocationError::PositionUnknown));
  runtime.drain();
  // Just the new failure arrives; the Network one queued before the stop does not come back with
  // the new start.
  EXPECT_EQ(errors, std::vector<LocationError>{LocationError::PositionUnknown});
}

TEST_F(LocationTest, FixesOutOfRangeAreRefused) {
  location.setAuthorisation(Status::Authorised);
  location.startUpdates();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Latitude must lie within 90 degrees and longitude within 180 either way, NaN is refused, and
  // the third value may not be negative. Each row breaks one of these rules.
  const LocationFix bad[] = {{90.5, 0, 10}, {-91, 0, 10}, {0, 180.1, 10}, {0, -181, 10}, {nan, 0, 10}, {0, 0, -1}};
  for (const auto& fix : bad) EXPECT_FALSE(location.supply(fix)) << fix.latitude << "," << fix.longitude;
  EXPECT_FALSE(location.supply({{31, 121, 10}, bad[0]}));  // one bad fix refuses the batch
  runtime.drain();
  EXPECT_TRUE(fixes.empty());
}

TEST_F(LocationTest, RestrictedNeverAsks) {
  location.setAuthorisation(Status::Restricted);
  location.startUpdates();
  location.requestAuthorisation();
  EXPECT_FALSE(location.isAsking());
  runtime.drain();
  // The application hears Denied for a restricted service as well; the error does not tell the two
  // apart.
  EXPECT_EQ(errors, std::vector<LocationError>{LocationError::Denied});
}

}  // namespace
}  // namespace kit
