#include "reader/ble/BleLog.h"

#include "reader/ReaderLog.h"

namespace reader {

std::string maskedBleLine(std::string_view line) { return maskedReaderLine(line); }

void bleLog(bool on, std::string_view line) { readerLog(on, line); }

}  // namespace reader
