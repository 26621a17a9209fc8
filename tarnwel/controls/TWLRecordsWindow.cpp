#include "tarnwel/controls/TWLRecordsWindow.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

namespace {

constexpr const char* kStampPattern = "yyyyMMddHHmmss";

}  // namespace

std::pair<std::string, std::string> TWLRecordsWindow::newestCursor() {
  // The service answers the records strictly before the cursor: past the slack, so that
  // a record of a service whose clock runs ahead is on the first page too.
  const kit::TimePoint past = kit::Runtime::current().now() + kClockSlack;
  const std::string moment = kit::formatDate(past, kStampPattern, ServiceContext::current().timeZone());
  return {moment.substr(0, 8), moment.substr(8)};
}

void TWLRecordsWindow::sending() { sentAt_ = kit::Runtime::current().now(); }

bool TWLRecordsWindow::olderThanSent(const std::string& stamp) const {
  if (!sentAt_ || stamp.size() != 14) return false;
  std::optional<kit::TimePoint> at = kit::parseDate(stamp, kStampPattern, ServiceContext::current().timeZone());
  return at && *at < *sentAt_ - kClockSlack;
}

}  // namespace tarnwel
