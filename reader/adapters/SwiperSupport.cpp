/*
 * Converts order numbers, trace numbers, amounts, reply codes and clock time into the forms the
 * reader commands take. The functions keep no state of their own; chipTransactionInfo combines
 * several of them and also reads the clock.
 */
#include "reader/adapters/SwiperSupport.h"

#include "reader/HexText.h"

#include <algorithm>
#include <cctype>

namespace reader {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Filters the digits first, then fits the length: "1234567" gives "234567", and "A12-3" gives
// "000123".
std::string readerTraceNumber(std::string_view transLogNo) {
  std::string digits;
  for (char c : transLogNo)
    if (isDigit(c)) digits.push_back(c);
  if (digits.size() > 6) return digits.substr(digits.size() - 6);
  return zeroPadded(digits, 6);
}

std::vector<std::uint8_t> traceNumberBytes(std::string_view trace) {
  // Rejects the letters a to f here, because they would pass as hexadecimal digits in the
  // conversion below.
  if (!std::all_of(trace.begin(), trace.end(), isDigit)) return {};
  return bytesFromHex(trace).value_or(std::vector<std::uint8_t>{});
}

// Each character of the order number as two decimal digits of (code − 18) in one byte;
// a character outside that range would not fit two digits and goes as 0 rather than as
// a byte that is no digit pair.
std::vector<std::uint8_t> orderNumberBytes(std::string_view orderNo) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(orderNo.size());
  for (char c : orderNo) {
    // '0' is 48, so n is 30 and the byte 0x30; 'A' is 65, giving 47 and 0x47; 'z' is 122, giving
    // 104, which is out of range and becomes 0.
    int n = static_cast<unsigned char>(c) - 18;
    bytes.push_back(n >= 10 && n <= 99 ? static_cast<std::uint8_t>((n / 10) << 4 | (n % 10)) : 0);
  }
  return bytes;
}

std::vector<std::uint8_t> orderNumberBytes(std::string_view orderNo, std::size_t size) {
  auto bytes = orderNumberBytes(orderNo);
  bytes.resize(size, 0);
  return bytes;
}

bool isZeroAmount(std::string_view cash) {
  if (cash.empty()) return true;
  return intValue(cash) == 0;
}

std::string cutAfterTransactionCounter(std::string_view emvData) {
  auto tag = emvData.find("9f41");
  if (tag == std::string_view::npos) return std::string(emvData);
  std::size_t lengthAt = tag + 4;
  if (lengthAt + 2 > emvData.size() || !isDigit(emvData[lengthAt]) || !isDigit(emvData[lengthAt + 1]))
    return std::string(emvData);
  std::size_t n = static_cast<std::size_t>((emvData[lengthAt] - '0') * 10 + (emvData[lengthAt + 1] - '0'));
  // The end counts from the length characters: "9f41" at 0 followed by "04" has lengthAt 4 and n
  // 4, so 4 + 8 + 2 keeps 14 characters, which are tag, length and four bytes of value.
  return std::string(emvData.substr(0, std::min(emvData.size(), lengthAt + 2 * n + 2)));
}

std::string zeroPadded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::array<std::uint8_t, 2> responseCodeBytes(std::string_view replyCode) {
  std::array<std::uint8_t, 2> code{'0', '0'};
  // Each position is checked by itself, so "0051" gives '5' and '1', while "005" gives '5' and the
  // default '0'.
  for (std::size_t i = 0; i < 2; ++i)
    if (replyCode.size() > 2 + i) code[i] = static_cast<std::uint8_t>(replyCode[2 + i]);
  return code;
}

Transactioninfo chipTransactionInfo(const std::string& trace, std::string_view cash) {
  const std::string now = localDateTimeDigits();  // yyyyMMddHHmmss
  // The reader takes the hour on the 12-hour clock, 01 to 12, with no day-half marker.
  int hour = (now[8] - '0') * 10 + (now[9] - '0');
  // Hours 0 and 12 both leave remainder 0 and become 12; 23 becomes 11.
  hour = hour % 12 == 0 ? 12 : hour % 12;
  const std::string time = std::string{char('0' + hour / 10), char('0' + hour % 10)} + now.substr(10, 4);
  Transactioninfo info;
  info.setDate(now.substr(0, 8));
  info.setTime(time);
  info.setTransactionNum(trace);
  info.setType(isZeroAmount(cash) ? "31" : "00");
  return info;
}

std::string textOf(Bytes bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace reader
