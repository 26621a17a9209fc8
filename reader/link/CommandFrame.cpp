/*
 * Builds outgoing command frames and checks incoming reply frames, both closed by the same XOR
 * fold. BuildCommandFrame fills in the payload first, then the header, the MAC and last the check
 * byte, which covers all the others. FindReplyFrame only locates the mark; CheckReplyFrame tests
 * length and check byte and returns a view into the caller's bytes, not a copy.
 */
#include "reader/link/CommandFrame.h"

#include "reader/link/CommandMac.h"
#include "reader/link/Hex.h"
#include "reader/link/LinkStatus.h"

#include <algorithm>

namespace reader {

std::uint8_t XorFold(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x ^= b;
  return x;
}

int BuildCommandFrame(CommandFrameKind kind, std::string_view payloadHex, std::span<std::uint8_t> out) {
  std::size_t n = payloadHex.size() / 2;
  // The padding counts in the length and the MAC: 248 payload bytes become 252, so an FSK frame
  // carries length 256 (bytes 01 00) and takes 260 bytes.
  if (kind != CommandFrameKind::Plain && n >= 248 && n <= 251) n += 4;
  std::size_t macSize = kind == CommandFrameKind::Fsk ? 4 : 0;
  std::size_t total = 3 + n + macSize + 1;
  if (total > out.size()) return kLinkTooLong;

  std::span<std::uint8_t> payload = out.subspan(3, n);
  int converted = HexToBin(payloadHex, payload);
  if (converted < 0) return converted;
  std::fill(payload.begin() + converted, payload.end(), std::uint8_t{0});

  std::size_t length = n + macSize;
  out[0] = kCommandMark;
  out[1] = static_cast<std::uint8_t>(length >> 8);
  out[2] = static_cast<std::uint8_t>(length & 0xFF);
  if (macSize != 0) {
    if (int status = js_calmac(payload, out.subspan(3 + n).first<4>(), f2f_mackey8); status != 0) return status;
  }
  out[total - 1] = XorFold(out.first(total - 1));
  return static_cast<int>(total);
}

std::span<const std::uint8_t> CheckReplyFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != kReplyMark) return {};
  std::size_t c = static_cast<std::size_t>(bytes[1]) << 8 | bytes[2];
  // The size test above keeps this subtraction from wrapping; bytes after the frame are ignored.
  if (bytes.size() - 4 < c) return {};
  std::span<const std::uint8_t> frame = bytes.first(c + 4);
  if (XorFold(frame.first(c + 3)) != frame[c + 3]) return {};
  return frame;
}

std::span<const std::uint8_t> FindReplyFrame(std::span<const std::uint8_t> bytes) {
  auto mark = std::find(bytes.begin(), bytes.end(), kReplyMark);
  if (mark == bytes.end()) return {};
  return CheckReplyFrame(bytes.subspan(static_cast<std::size_t>(mark - bytes.begin())));
}

}  // namespace reader
