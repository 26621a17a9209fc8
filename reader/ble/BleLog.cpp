#include "reader/ble/BleLog.h"

#include "kit/core/Log.h"

namespace reader {

namespace {

constexpr std::size_t kLongRun = 16;     // shorter runs are counts, codes and statuses
constexpr std::size_t kFrameHeader = 14;  // 'M'/'m', length, 00, main code, sub code, status

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool startsFrame(std::string_view run) {
  return run.size() >= 2 && (run[0] == '4' || run[0] == '6') && (run[1] == 'd' || run[1] == 'D');
}

}  // namespace

std::string maskedBleLine(std::string_view line) {
  std::string out(line);
  std::size_t i = 0;
  while (i < out.size()) {
    if (!isHexDigit(out[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && isHexDigit(out[end])) ++end;
    if (end - i >= kLongRun) {
      const std::size_t keep = startsFrame(std::string_view(out).substr(i, end - i)) ? kFrameHeader : 0;
      for (std::size_t k = i + keep; k < end; ++k) out[k] = '*';
    }
    i = end;
  }
  return out;
}

void bleLog(bool on, std::string_view line) {
  if (on) kit::logLine(maskedBleLine(line));
}

}  // namespace reader
