#include "reader/commands/Transactioninfo.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"

#include <chrono>

namespace reader {

std::string localDateTimeDigits() {
  auto now = kit::Runtime::exists() ? kit::Runtime::current().now()
                                    : std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::now());
  return kit::formatDate(now, "yyyyMMddHHmmss", kit::TimeZone::device());
}

Transactioninfo::Transactioninfo() { inits(); }

void Transactioninfo::inits() {
  std::string now = localDateTimeDigits();
  setDate(now.substr(0, 8));
  setTime(now.substr(8, 6));
  setType("00");
  setCurrencyCode("0156");
}

void Transactioninfo::setDate(const std::string& digits) { date_ = "9A04" + digits; }
void Transactioninfo::setTime(const std::string& digits) { time_ = "9F2103" + digits; }
void Transactioninfo::setType(const std::string& digits) { type_ = "9C01" + digits; }

void Transactioninfo::setCurrencyCode(const std::string& digits) {
  currencyCode_ = "5F2A" + hexNumber(digits.size() / 2) + digits;
}

void Transactioninfo::setTransactionNum(const std::string& digits) {
  transactionNum_ = digits.size() / 2 == 0 ? std::string() : "9F41" + hexNumber(digits.size() / 2) + digits;
}

void Transactioninfo::setDateTimeString(const std::string& text) { dateTimeString_ = text; }

// The prefix is the joined objects' byte count, by the rule: with the defaults the date
// object is 6 bytes (its four-digit year), the time 6, the type 3 and the currency 5, so
// twenty bytes and the prefix "14". The rule is followed over a count of seventeen bytes
// ("11"), which holds only for a date object of a two-digit year.
std::string Transactioninfo::getString() const {
  std::string joined = date_ + time_ + type_ + currencyCode_;
  return hexNumber(joined.size() / 2) + joined;
}

}  // namespace reader
