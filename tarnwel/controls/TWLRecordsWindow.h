#pragma once
// The payment service stamps its records by its own clock, which may stand minutes
// before or after the phone's: it takes requests dated up to ten minutes from its own.
// A records request pages backwards from a cursor (the records strictly before it), so
// a cursor of the phone's "now" leaves out whatever the service stamped later by its
// clock, such as the withdrawal it has just carried out.
//
// TWLRecordsWindow is the one place that knows this: the newest-first cursor reaches
// past anything the service can have stamped by now, and a request sent at a moment of
// the phone's is looked for among the records stamped within the slack either way of
// it. Whatever the two clocks say, a look-up sees what was sent; only a record older
// than the window ends the search.
#include "kit/core/Time.h"

#include <optional>
#include <string>
#include <utility>

namespace tarnwel {

class TWLRecordsWindow final {
public:
  // How far the service's clock may stand from the phone's either way: its own limit on
  // a request's date (ten minutes) and room for a reply that takes its time.
  static constexpr std::chrono::minutes kClockSlack{15};

  // The cursor ("yyyyMMdd", "HHmmss" on the service's time zone) of a first records
  // page, newest first, that holds everything the service may have stamped by now.
  static std::pair<std::string, std::string> newestCursor();

  TWLRecordsWindow() = default;
  // The window of a request sent at that moment (none: not known).
  explicit TWLRecordsWindow(std::optional<kit::TimePoint> sentAt) : sentAt_(sentAt) {}

  // Notes that the request looked for is being sent now, by the phone's clock.
  void sending();
  // When the request looked for was sent, once noted.
  std::optional<kit::TimePoint> sentAt() const { return sentAt_; }
  // Whether a record stamped so ("yyyyMMddHHmmss", the service's clock) is older than
  // the request noted could be, slack included: the records from it on are older still.
  // False for a stamp that cannot be read, and while nothing was noted.
  bool olderThanSent(const std::string& stamp) const;

private:
  std::optional<kit::TimePoint> sentAt_;
};

}  // namespace tarnwel
