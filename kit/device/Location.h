#pragma once
// The device position. The application asks for permission, starts and stops updates
// and hears fixes, errors and permission changes through its events; a test or the
// terminal front end answers the permission question and supplies the fixes and
// errors. Every event arrives on the main queue at a later turn of the run loop.
//
// Starting updates while the status is not determined asks the permission question
// itself, as older systems did; fixes reach the application only while it is updating
// and allowed, and an update that was on its way when updating stopped is dropped.
#include "kit/core/Time.h"
#include "kit/device/Presentation.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit {

enum class LocationAuthorisation { NotDetermined, Denied, Restricted, Authorised };
enum class LocationError { Denied, PositionUnknown, Network };

const char* toString(LocationAuthorisation status);

struct LocationFix {
  double latitude = 0;   // degrees, -90 .. 90
  double longitude = 0;  // degrees, -180 .. 180
  double accuracy = 0;   // horizontal, in metres, not negative
  TimePoint timestamp{};  // left at its zero value, the clock's time when supplied
};

class LocationService final : public Anchored {
public:
  LocationService() = default;
  LocationService(const LocationService&) = delete;
  LocationService& operator=(const LocationService&) = delete;

  // The application's side.
  LocationAuthorisation authorisation() const { return status_; }
  // Asks the user when the status is not determined; otherwise does nothing.
  void requestAuthorisation();
  // Denied or restricted: raises onError(Denied) instead of delivering fixes.
  void startUpdates();
  void stopUpdates() { updating_ = false; }
  bool isUpdating() const { return updating_; }
  // The last fix delivered to the application.
  const std::optional<LocationFix>& lastFix() const { return lastFix_; }

  std::function<void(const std::vector<LocationFix>&)> onUpdate;  // oldest first
  std::function<void(LocationError)> onError;
  std::function<void(LocationAuthorisation)> onAuthorisationChange;

  // The driver's side.
  std::vector<PendingPresentation> pending() const;
  bool isAsking() const { return asking_ != 0; }
  // Answers the waiting question. False when none waits.
  bool answerAuthorisation(bool allow);
  // The user changed the setting: a different status raises onAuthorisationChange,
  // and a status that forbids updates raises onError(Denied) while updating.
  void setAuthorisation(LocationAuthorisation status);
  // Delivers the fixes while the application is updating and allowed. False (nothing
  // delivered) otherwise, or when a fix is out of range (a clear error is logged).
  bool supply(std::vector<LocationFix> fixes);
  bool supply(LocationFix fix) { return supply(std::vector<LocationFix>{fix}); }
  // Delivers the error while the application is updating. False otherwise.
  bool fail(LocationError error);
  // The place the device stands at, if any: each start of updates while allowed, and an
  // allowing while updating, deliver it, as a device tells where it is when asked.
  void standAt(std::optional<LocationFix> fix) { standing_ = fix; }

private:
  void ask();
  void changeStatus(LocationAuthorisation status);
  bool allowed() const { return status_ == LocationAuthorisation::Authorised; }

  LocationAuthorisation status_ = LocationAuthorisation::NotDetermined;
  bool updating_ = false;
  PresentationId asking_ = 0;
  PresentationId nextQuestion_ = 1;
  std::optional<LocationFix> lastFix_;
  std::optional<LocationFix> standing_;
};

}  // namespace kit
