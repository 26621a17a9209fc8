#pragma once
// One reader command: 00, main code, sub code, time-out in seconds, the 16-bit
// big-endian length of the data, then the data. The link frames these bytes.
#include "reader/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reader {

struct CommandRecord {
  std::uint8_t mainCode = 0;
  std::uint8_t subCode = 0;
  std::uint8_t timeout = 0;  // whole seconds; the link's one-shot command timer
  std::vector<std::uint8_t> data;

  // The record as sent: header, length and data.
  std::vector<std::uint8_t> bytes() const;
  // The same bytes as lower-case hexadecimal text.
  std::string hexText() const;
};

// The largest record a builder makes: its hexadecimal text fits the links' 4096-character
// conversion buffers.
inline constexpr std::size_t kMaxRecordBytes = 2047;
// An LV field holds at most this many bytes after its length byte.
inline constexpr std::size_t kMaxLvBytes = 255;

// The data padded with zeros to whole 8-byte blocks, the blocks combined by exclusive or.
std::array<std::uint8_t, 8> xorFold(Bytes data);

// Lays out one record. Integer arguments are written as their low 8 bits. A field that
// cannot be laid out (an LV field over 255 bytes, a record over kMaxRecordBytes) makes
// finish() yield nothing, so no corrupted command ever reaches the reader.
class RecordBuilder final {
public:
  RecordBuilder(int mainCode, int subCode, int timeout);

  RecordBuilder& byte(int value);
  RecordBuilder& bytes(Bytes value);
  // One length byte, then the bytes; an empty field is the single byte 00.
  RecordBuilder& lv(Bytes value);
  RecordBuilder& fold(Bytes value);
  // Marks the record as not buildable from the caller's arguments.
  RecordBuilder& refuse();

  std::optional<CommandRecord> finish();

private:
  CommandRecord record_;
  bool ok_ = true;
};

}  // namespace reader
