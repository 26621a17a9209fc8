#pragma once
// Frames of the reader link. A command frame is 'M', a 16-bit big-endian length, the
// payload and a check byte (the XOR of every byte before it); the FSK link adds a
// 4-byte command MAC after the payload and counts it in the length. A reply frame is
// 'm', the length of its content, the content and the check byte, on every link.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace reader {

inline constexpr std::uint8_t kCommandMark = 0x4D;  // 'M'
inline constexpr std::uint8_t kReplyMark = 0x6D;    // 'm'
// Each transmitter keeps its frame in a buffer of this size.
inline constexpr std::size_t kFrameBufferSize = 1000;

enum class CommandFrameKind {
  Fsk,     // 1200-baud FSK: padded, with the command MAC
  Padded,  // 1000 bit/s: padded, no MAC
  Plain,   // 4000 bit/s: neither
};

// The XOR of all the bytes, starting from 0.
std::uint8_t XorFold(std::span<const std::uint8_t> bytes);

// Builds the command frame of a payload given as hexadecimal text into `out`. Payloads
// of 248 to 251 bytes get four zero bytes appended on the padded kinds. Returns the
// frame's length, or kLinkTooLong when the frame would not fit `out` (nothing is cut;
// the caller sizes `out` to what its link can send).
int BuildCommandFrame(CommandFrameKind kind, std::string_view payloadHex, std::span<std::uint8_t> out);

// The reply frame at the start of `bytes` (which must begin with 'm'): its c + 4 bytes
// when at least that many were received and the check byte matches; empty otherwise.
std::span<const std::uint8_t> CheckReplyFrame(std::span<const std::uint8_t> bytes);

// The reply frame that begins at the first 'm' in `bytes`, checked as above. Only the
// first 'm' is tried: if it does not begin a sound frame, nothing is found.
std::span<const std::uint8_t> FindReplyFrame(std::span<const std::uint8_t> bytes);

}  // namespace reader
