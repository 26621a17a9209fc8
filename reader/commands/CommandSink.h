#pragma once
// Where the command set hands its records: the reader session frames and plays them.
#include "reader/commands/CommandRecord.h"

namespace reader {

class CommandSink {
public:
  virtual ~CommandSink() = default;
  // Sends one record; returns 0, or a negative code when it could not be sent
  // (-1: no reader plugged in).
  virtual int send(const CommandRecord& record) = 0;
};

}  // namespace reader
