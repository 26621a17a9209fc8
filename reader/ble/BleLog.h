#pragma once
// Diagnostic lines of the Bluetooth reader link, written to the process's log when the
// session's debug switch is on.
#include <string_view>

namespace reader {

void bleLog(bool on, std::string_view line);

}  // namespace reader
