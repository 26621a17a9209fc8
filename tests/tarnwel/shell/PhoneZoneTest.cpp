// The phone keeps China time whatever zone the host machine is set to: at 17:00 UTC
// (01:00 the next day in China) the chip read's date, the order's transDate and the
// objection's same-day check all go by the China date.
#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "reader/commands/Transactioninfo.h"
#include "stock/trade/JQOrderDetail.h"
#include "tarnwel/service/ServiceContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tarnwel {
namespace {

// The host's zone for one scope, as TZ sets it; the earlier one comes back after.
class HostZone final {
public:
  explicit HostZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) before_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~HostZone() {
    if (before_) setenv("TZ", before_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> before_;
};

TEST(PhoneZoneTest, DatesOfNowAreChinaDatesOnAnyHost) {
  namespace ch = std::chrono;
  const kit::TimePoint evening = ch::sys_days(ch::year(2026) / 3 / 1) + ch::hours(17);
  for (const char* host : {"UTC", "America/Los_Angeles", "Asia/Shanghai"}) {
    SCOPED_TRACE(host);
    HostZone zone(host);
    kit::Runtime runtime(kit::RuntimeOptions{.start = evening});

    // The order's date: requests carry the service context's zone, the phone's own.
    const std::string orderDate = kit::formatDate(runtime.now(), "yyyyMMdd", ServiceContextOptions{}.timeZone);
    EXPECT_EQ(orderDate, "20260302");
    // The chip read's date and time of now.
    reader::Transactioninfo info;
    EXPECT_EQ(info.date(), "9A04" + orderDate);
    EXPECT_EQ(info.time(), "9F2103010000");
    EXPECT_EQ(reader::localDateTimeDigits(), orderDate + "010000");
    // A trade made minutes before, on the same China day, may still be objected to; one
    // of the day before may not.
    EXPECT_TRUE(stock::JQOrderDetailPresenter::checObjectionAvailableWithTradeTime("03-02 00:55:10"));
    EXPECT_FALSE(stock::JQOrderDetailPresenter::checObjectionAvailableWithTradeTime("03-01 23:55:10"));
    EXPECT_EQ(kit::TimeZone::device().offsetAt(evening), 8 * 3600);
  }
}

}  // namespace
}  // namespace tarnwel
