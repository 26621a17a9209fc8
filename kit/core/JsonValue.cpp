/*
 * Converts JSON values of uncertain type into plain C++ values without throwing. Lookups that find
 * nothing yield a shared null, which the readers then turn into their zero, false or empty result,
 * so lookups and readers can be chained without checks between them. The integer readers saturate
 * instead of wrapping.
 */
#include "kit/core/JsonValue.h"

#include "kit/core/Json.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kit::jsonvalue {
namespace {

// One static null, so that field and element can return a reference even when there is nothing to
// refer to.
const nlohmann::json& jvNull() {
  static const nlohmann::json null;
  return null;
}

bool jvIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The leading integer of a text, saturated to 64 bits.
int64_t jvLeadingInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && jvIsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Accumulate as a negative number, which reaches the 64-bit minimum without overflow.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int digit = s[i] - '0';
    // True when appending the digit would pass the minimum. With 922337203685477580 read so far, a
    // next digit 8 lands exactly on the minimum and is accepted, while 9 saturates.
    if (value < (kMin + digit) / 10) return negative ? kMin : std::numeric_limits<int64_t>::max();
    value = value * 10 - digit;
  }
  if (negative) return value;
  // Without a minus sign the minimum stands for 2^63, which has no positive 64-bit form; negating
  // it would overflow.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

// Casting a double outside the 64-bit range is undefined, so NaN and both ends are settled first.
// The bound is 2^63 as a double. The cast drops the fraction: -12.9 gives -12.
int64_t jvSaturate(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

}  // namespace

// The reference points into the object or to the shared null, so the object must outlive its use.
const nlohmann::json& field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return jvNull();
  auto it = object.find(key);
  return it == object.end() ? jvNull() : *it;
}

const nlohmann::json& element(const nlohmann::json& array, std::size_t index) {
  if (!array.is_array() || index >= array.size()) return jvNull();
  return array[index];
}

int64_t longValue(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // is_number_integer is also true for unsigned values, which may exceed the signed maximum and
    // need their own clamp.
    if (value.is_number_unsigned()) {
      auto u = value.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                             : static_cast<int64_t>(u);
    }
    return value.get<int64_t>();
  }
  if (value.is_number_float()) return jvSaturate(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return jvLeadingInteger(value.get_ref<const std::string&>());
  return 0;
}

// Clamps after the 64-bit read: 3000000000 gives 2147483647.
int32_t intValue(const nlohmann::json& value) {
  int64_t v = longValue(value);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

double doubleValue(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    char* end = nullptr;
    // Unlike longValue, this takes fractions and exponents: "1e3" gives 1000 here and 1 there.
    // Trailing text is ignored.
    double d = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? 0.0 : d;
  }
  return 0.0;
}

bool boolValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (!value.is_string()) return false;
  // The first character after spaces, one sign and zeros decides: "007" is true, "000" is false,
  // and so is the text "0.5", although the number 0.5 is true.
  const std::string& s = value.get_ref<const std::string&>();
  size_t i = 0;
  while (i < s.size() && jvIsSpace(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::optional<std::string> text(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    // Whole numbers without a fraction ("12"), others as the shortest exact text.
    double d = value.get<double>();
    // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    return value.dump();
  }
  return std::nullopt;
}

std::string string(const nlohmann::json& object, std::string_view key) { return text(field(object, key)).value_or(""); }

std::string anyText(const nlohmann::json& value) {
  // Null is handled first, since dumpJson would write it as the word null.
  if (value.is_null()) return {};
  if (std::optional<std::string> plain = text(value)) return *plain;
  return dumpJson(value);
}

}  // namespace kit::jsonvalue
