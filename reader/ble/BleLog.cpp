#include "reader/ble/BleLog.h"

#include <cstdio>
#include <mutex>

namespace reader {

void bleLog(bool on, std::string_view line) {
  if (!on) return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

}  // namespace reader
