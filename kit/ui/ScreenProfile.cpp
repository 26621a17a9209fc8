/*
 * Ranks dotted system versions by splitting each into a list of numbers and letting the first
 * differing pair decide, so "7.10" is above "7.9".
 */
#include "kit/ui/ScreenProfile.h"

#include <vector>

namespace kit {

namespace {
std::vector<long> parts(std::string_view v) {
  std::vector<long> out;
  long n = 0;
  bool any = false;
  for (char c : v) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
      // The cap keeps the next multiplication by ten from overflowing on a long run of digits.
      if (n > 1000000) n = 1000000;
    } else if (c == '.') {
      out.push_back(n);
      n = 0;
      any = false;
    } else {
      break;
    }
  }
  if (any || !out.empty()) out.push_back(n);
  return out;
}
}  // namespace

bool ScreenProfile::systemVersionAtLeast(std::string_view version) const {
  auto have = parts(systemVersion), want = parts(version);
  size_t n = std::max(have.size(), want.size());
  for (size_t i = 0; i < n; ++i) {
    // The shorter list is padded with zeros.
    long a = i < have.size() ? have[i] : 0, b = i < want.size() ? want[i] : 0;
    if (a != b) return a > b;
  }
  return true;
}

}  // namespace kit
