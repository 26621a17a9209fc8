#include "tarnwel/service/LogLine.h"

namespace tarnwel {

std::string maskedCardNumbers(std::string_view line) {
  constexpr size_t kShortest = 15, kLongest = 19, kKeptFirst = 6, kKeptLast = 4;
  std::string masked(line);
  const auto digit = [&](size_t i) { return masked[i] >= '0' && masked[i] <= '9'; };
  size_t i = 0;
  while (i < masked.size()) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < masked.size() && digit(end)) ++end;
    if (end - i >= kShortest && end - i <= kLongest)
      for (size_t at = i + kKeptFirst; at < end - kKeptLast; ++at) masked[at] = '*';
    i = end;
  }
  return masked;
}

}  // namespace tarnwel
