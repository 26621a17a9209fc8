/*
 * Collects a command's fields and turns them into the bytes or hexadecimal text to be sent.
 * RecordBuilder appends to one record and remembers a refusal, so a chain can run on after a bad
 * field and only finish() has to be checked.
 */
#include "reader/commands/CommandRecord.h"

#include "reader/HexText.h"

namespace reader {

std::vector<std::uint8_t> CommandRecord::bytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(6 + data.size());
  out.push_back(0x00);
  out.push_back(mainCode);
  out.push_back(subCode);
  out.push_back(timeout);
  out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::string CommandRecord::hexText() const { return hexLower(bytes()); }

// Byte i goes into position i % 8, so bytes 0, 8 and 16 meet in the first one. Empty data gives
// eight zeros.
std::array<std::uint8_t, 8> xorFold(Bytes data) {
  std::array<std::uint8_t, 8> folded{};
  for (std::size_t i = 0; i < data.size(); ++i) folded[i % 8] ^= data[i];
  return folded;
}

RecordBuilder::RecordBuilder(int mainCode, int subCode, int timeout) {
  record_.mainCode = static_cast<std::uint8_t>(mainCode);
  record_.subCode = static_cast<std::uint8_t>(subCode);
  record_.timeout = static_cast<std::uint8_t>(timeout);
}

RecordBuilder& RecordBuilder::byte(int value) {
  record_.data.push_back(static_cast<std::uint8_t>(value));
  return *this;
}

RecordBuilder& RecordBuilder::bytes(Bytes value) {
  record_.data.insert(record_.data.end(), value.begin(), value.end());
  return *this;
}

RecordBuilder& RecordBuilder::lv(Bytes value) {
  if (value.size() > kMaxLvBytes) return refuse();
  byte(static_cast<int>(value.size()));
  return bytes(value);
}

RecordBuilder& RecordBuilder::fold(Bytes value) {
  auto folded = xorFold(value);
  return bytes(folded);
}

RecordBuilder& RecordBuilder::refuse() {
  ok_ = false;
  return *this;
}

// The 6 is the header that bytes() writes, which leaves 2041 bytes for data. The record is moved
// out, so call this once, as the last step.
std::optional<CommandRecord> RecordBuilder::finish() {
  if (!ok_ || 6 + record_.data.size() > kMaxRecordBytes) return std::nullopt;
  return std::move(record_);
}

}  // namespace reader
