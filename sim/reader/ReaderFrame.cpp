/*
 * Takes command frames apart and builds reply frames. Both directions use one envelope: a marker
 * letter ('M' for commands, 'm' for replies), a two-byte length, high byte first, the content, and
 * a check byte that is the XOR of everything before it. Parsing works from the outside in, so each
 * length is checked before the bytes it covers are read.
 */
#include "sim/reader/ReaderFrame.h"

#include <algorithm>
#include <iterator>

namespace sim {

namespace {
std::optional<CommandRecord> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}
}  // namespace

uint8_t xorOf(std::span<const uint8_t> bytes) {
  uint8_t x = 0;
  for (uint8_t b : bytes) x ^= b;
  return x;
}

// Without macKey no MAC is looked for. A record 00 09 1B 05 00 00 arrives as 4D 00 06, those six
// bytes and check byte 5C: length is 6 and the frame 10 bytes. Bytes after the check byte are
// ignored.
std::optional<CommandRecord> parseCommandFrame(std::span<const uint8_t> bytes, const DesBlock* macKey,
                                               std::string* why) {
  if (bytes.empty()) return refuse(why, "nothing decoded");
  if (bytes[0] != 'M') return refuse(why, "no command frame marker");
  if (bytes.size() < 4) return refuse(why, "frame shorter than its header");
  size_t length = size_t(bytes[1]) << 8 | bytes[2];
  if (bytes.size() < length + 4) return refuse(why, "frame shorter than its length");
  if (xorOf(bytes.first(length + 3)) != bytes[length + 3]) return refuse(why, "bad check byte");
  auto payload = bytes.subspan(3, length);
  if (macKey) {
    if (length < 4) return refuse(why, "no room for the MAC");
    // The MAC is the payload's last 4 bytes and covers the payload before them, not the marker or
    // length.
    auto mac = payload.last(4);
    payload = payload.first(length - 4);
    auto expected = commandMac(payload, *macKey);
    if (!std::equal(expected.begin(), expected.end(), mac.begin())) return refuse(why, "bad MAC");
  }
  if (payload.size() < 6) return refuse(why, "command record shorter than its header");
  if (payload[0] != 0x00) return refuse(why, "not a command record");
  size_t dataLength = size_t(payload[4]) << 8 | payload[5];
  // Bytes past the record are padding.
  if (payload.size() < 6 + dataLength) return refuse(why, "command data shorter than its length");
  CommandRecord record;
  record.main = payload[1];
  record.sub = payload[2];
  record.timeout = payload[3];
  record.data.assign(payload.begin() + 6, payload.begin() + 6 + long(dataLength));
  return record;
}

std::vector<uint8_t> replyFrame(uint8_t main, uint8_t sub, uint8_t status, std::span<const uint8_t> data) {
  // Longer data could not be described by the length fields; the reader never has any.
  size_t dataLength = std::min<size_t>(data.size(), 0xFFFF - 6);
  size_t content = 6 + dataLength;
  // The 4 extra bytes are the marker, two length bytes and the check byte. Status F2 to command 09
  // 1B without data gives 6D 00 06 00 09 1B F2 00 00 8B.
  std::vector<uint8_t> frame(content + 4);
  const uint8_t header[9] = {'m', uint8_t(content >> 8), uint8_t(content), 0x00, main, sub, status,
                             uint8_t(dataLength >> 8), uint8_t(dataLength)};
  std::copy(std::begin(header), std::end(header), frame.begin());
  std::copy_n(data.begin(), dataLength, frame.begin() + 9);
  frame.back() = xorOf(std::span(frame).first(content + 3));
  return frame;
}

}  // namespace sim
