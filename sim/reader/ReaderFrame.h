#pragma once
// The frames on the wire, as the reader sees them. A command frame is 'M', a 16-bit
// big-endian length, the payload (and, on the FSK link, a 4-byte MAC counted in the
// length) and an XOR check byte over everything before it. The payload is a command
// record: 00, main code, sub code, time-out in seconds, 16-bit big-endian data
// length, data. A reply frame is 'm', a 16-bit length, the reply (00, main, sub,
// status, 16-bit data length, data) and the check byte.
#include "sim/reader/ReaderCrypto.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

struct CommandRecord {
  uint8_t main = 0;
  uint8_t sub = 0;
  uint8_t timeout = 0;
  std::vector<uint8_t> data;
};

// Takes the command frame from the start of `bytes` (bytes after it are ignored).
// With a MAC key the frame must carry a MAC over its payload that matches. Nothing,
// with the reason in `why`, when the frame or the record inside it is not sound.
std::optional<CommandRecord> parseCommandFrame(std::span<const uint8_t> bytes, const DesBlock* macKey,
                                               std::string* why = nullptr);

uint8_t xorOf(std::span<const uint8_t> bytes);

// The reply frame carrying status and data for a command.
std::vector<uint8_t> replyFrame(uint8_t main, uint8_t sub, uint8_t status, std::span<const uint8_t> data);

}  // namespace sim
