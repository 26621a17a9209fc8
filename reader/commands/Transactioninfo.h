#pragma once
// The transaction data a card read starts with: date, time, type and currency as EMV
// data objects (tag, one-byte length, value) in hexadecimal text, plus the sequence
// counter and an optional date and time for the card-read command itself.
#include <string>

namespace reader {

class Transactioninfo final {
public:
  // Today's date and time, type 00 and currency 0156.
  Transactioninfo();

  // Resets date, time, type and currency to their defaults from the current local time.
  void inits();

  void setDate(const std::string& digits);            // "9A04" + digits
  void setTime(const std::string& digits);            // "9F2103" + digits
  void setType(const std::string& digits);            // "9C01" + digits
  void setCurrencyCode(const std::string& digits);    // "5F2A", length, digits
  void setTransactionNum(const std::string& digits);  // "9F41", length, digits; empty for ""
  void setDateTimeString(const std::string& text);    // yyyyMMddHHmmss, kept as given

  const std::string& date() const { return date_; }
  const std::string& time() const { return time_; }
  const std::string& type() const { return type_; }
  const std::string& currencyCode() const { return currencyCode_; }
  const std::string& transactionNum() const { return transactionNum_; }
  const std::string& dateTimeString() const { return dateTimeString_; }

  // Date, time, type and currency joined, preceded by their byte count as two digits.
  std::string getString() const;

private:
  std::string date_;
  std::string time_;
  std::string type_;
  std::string currencyCode_;
  std::string transactionNum_;
  std::string dateTimeString_;
};

// The current date and time on the phone's own zone (kit::TimeZone::device(), China time,
// whatever the host's zone) as 14 digits, yyyyMMddHHmmss: the kit's clock when a runtime
// exists (virtual in tests), the system clock otherwise.
std::string localDateTimeDigits();

}  // namespace reader
