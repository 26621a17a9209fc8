#include "reader/ble/BleLog.h"

#include "kit/core/Log.h"

namespace reader {

void bleLog(bool on, std::string_view line) {
  if (on) kit::logLine(line);
}

}  // namespace reader
