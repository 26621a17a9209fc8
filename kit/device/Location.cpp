/*
 * Keeps a permission status, an updating flag and at most one open question, and turns driver
 * input into queued events. Both ways of settling the question meet in changeStatus(), which also
 * starts the flow of fixes when permission comes after startUpdates(). Conditions are tested when
 * an event is queued and again when it runs, because the application may stop or the status change
 * in between.
 */
#include "kit/device/Location.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"

#include <cmath>

namespace kit {

const char* toString(LocationAuthorisation status) {
  switch (status) {
    case LocationAuthorisation::NotDetermined: return "not determined";
    case LocationAuthorisation::Denied: return "denied";
    case LocationAuthorisation::Restricted: return "restricted";
    case LocationAuthorisation::Authorised: return "authorised";
  }
  return "unknown";
}

void LocationService::requestAuthorisation() {
  if (status_ == LocationAuthorisation::NotDetermined) ask();
}

void LocationService::ask() {
  // A nonzero asking_ is both the question's id and the sign that one is open, so asking again
  // keeps the same id.
  if (!asking_) asking_ = nextQuestion_++;
}

void LocationService::startUpdates() {
  updating_ = true;
  if (status_ == LocationAuthorisation::NotDetermined) {
    ask();
  } else if (allowed()) {
    // Goes through supply(), so the standing fix gets the same range check and time stamp as a
    // driven one.
    if (standing_) supply(*standing_);
  } else {
    detail::deliverLater(*this, [this] {
      if (updating_ && !allowed() && onError) onError(LocationError::Denied);
    });
  }
}

std::vector<PendingPresentation> LocationService::pending() const {
  if (!asking_) return {};
  return {{PresentationKind::LocationPermission, asking_, "allow the application to use your location?"}};
}

bool LocationService::answerAuthorisation(bool allow) {
  if (!asking_) return false;
  asking_ = 0;
  changeStatus(allow ? LocationAuthorisation::Authorised : LocationAuthorisation::Denied);
  return true;
}

void LocationService::setAuthorisation(LocationAuthorisation status) {
  // A question still waiting is settled by the new status.
  if (status != LocationAuthorisation::NotDetermined) asking_ = 0;
  changeStatus(status);
}

void LocationService::changeStatus(LocationAuthorisation status) {
  if (status == status_) return;
  // Must be set before supply() below, which refuses fixes unless the new status allows them.
  status_ = status;
  if (updating_ && allowed() && standing_) supply(*standing_);
  detail::deliverLater(*this, [this, status] {
    if (onAuthorisationChange) onAuthorisationChange(status);
  });
  if (updating_ && (status == LocationAuthorisation::Denied || status == LocationAuthorisation::Restricted)) {
    detail::deliverLater(*this, [this] {
      if (updating_ && !allowed() && onError) onError(LocationError::Denied);
    });
  }
}

bool LocationService::supply(std::vector<LocationFix> fixes) {
  if (fixes.empty()) return false;
  // One bad fix refuses the whole batch: latitude 90 passes, 90.5 drops its neighbours too. The
  // finite test matters for accuracy, where infinity would pass >= 0.
  for (auto& fix : fixes) {
    bool valid = std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::isfinite(fix.accuracy) &&
                 std::abs(fix.latitude) <= 90 && std::abs(fix.longitude) <= 180 && fix.accuracy >= 0;
    if (!valid) {
      logError("location", "refused a fix out of range (latitude -90..90, longitude -180..180, accuracy >= 0)");
      return false;
    }
    if (fix.timestamp == TimePoint{}) fix.timestamp = Runtime::current().now();
  }
  if (!updating_ || !allowed()) return false;
  // True from here means queued, not yet delivered.
  detail::deliverLater(*this, [this, fixes = std::move(fixes)] {
    // Updating may have stopped, or permission gone, since the fixes were supplied.
    if (!updating_ || !allowed()) return;
    // Stored before the handler runs, so lastFix() read inside onUpdate already gives the newest
    // fix.
    lastFix_ = fixes.back();
    if (onUpdate) onUpdate(fixes);
  });
  return true;
}

bool LocationService::fail(LocationError error) {
  if (!updating_) return false;
  detail::deliverLater(*this, [this, error] {
    if (updating_ && onError) onError(error);
  });
  return true;
}

}  // namespace kit
