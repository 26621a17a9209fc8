/*
 * Converts Bluetooth UUIDs between text and bytes, and gives radio states and error codes their
 * wording. Text comes in through parse(), which lays the short forms over the base UUID with
 * fromShort() and reads the long form pair by pair; text() goes the other way and prefers the
 * short form.
 */
#include "kit/ble/BleTypes.h"

#include "kit/core/Encoding.h"

#include <algorithm>

namespace kit {

namespace {
// 00000000-0000-1000-8000-00805F9B34FB
constexpr std::array<uint8_t, 16> kBase{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
}  // namespace

BleUuid::BleUuid(std::string_view text) {
  if (auto parsed = parse(text)) *this = *parsed;
}

BleUuid BleUuid::fromShort(uint32_t value) {
  BleUuid u;
  u.bytes_ = kBase;
  // The highest byte goes first: 0x180A, shifted by 24, 16, 8 and 0, gives 00 00 18 0A in place of
  // the first four base bytes.
  for (int i = 0; i < 4; ++i) u.bytes_[size_t(i)] = uint8_t(value >> (24 - 8 * i));
  return u;
}

std::optional<BleUuid> BleUuid::parse(std::string_view text) {
  if (text.size() == 4 || text.size() == 8) {
    uint32_t value = 0;
    for (char c : text) {
      int v = hexDigitValue(c);
      if (v < 0) return std::nullopt;
      // Eight digits fill the 32 bits exactly, so no digit is shifted out.
      value = value << 4 | uint32_t(v);
    }
    return fromShort(value);
  }
  if (text.size() != 36) return std::nullopt;
  BleUuid u;
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    // Hyphens belong at these offsets. The groups between them have even lengths, so a pair never
    // straddles a hyphen and text[i + 1] stays within the 36 characters.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = hexDigitValue(text[i]), lo = hexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    u.bytes_[out++] = uint8_t(hi << 4 | lo);
    i += 2;
  }
  return u;
}

std::string BleUuid::text() const {
  // The top two bytes must be zero as well: 0x180A prints as "180A", but 0x12345678 on the base
  // needs the long form, since four digits would drop its upper half.
  bool onBase = std::equal(bytes_.begin() + 4, bytes_.end(), kBase.begin() + 4) && bytes_[0] == 0 && bytes_[1] == 0;
  if (onBase) return hexUpper(std::span<const uint8_t>(bytes_).subspan(2, 2));
  return uuidHex(bytes_);
}

const char* toText(CentralState state) {
  switch (state) {
    case CentralState::Unknown: return "unknown";
    case CentralState::Resetting: return "resetting";
    case CentralState::Unsupported: return "unsupported";
    case CentralState::Unauthorised: return "unauthorised";
    case CentralState::PoweredOff: return "powered off";
    case CentralState::PoweredOn: return "powered on";
  }
  return "unknown";
}

BleError BleError::of(BleErrorCode code) {
  // A number outside the enumeration matches no case and keeps this text.
  const char* text = "Unknown error.";
  switch (code) {
    case BleErrorCode::Unknown: break;
    case BleErrorCode::InvalidParameters: text = "The parameters are not valid."; break;
    case BleErrorCode::NotConnected: text = "The peripheral is not connected."; break;
    case BleErrorCode::ConnectionTimeout: text = "The link to the peripheral was lost."; break;
    case BleErrorCode::PeripheralDisconnected: text = "The peripheral ended the connection."; break;
    case BleErrorCode::ConnectionFailed: text = "The peripheral could not be connected."; break;
    case BleErrorCode::ReadNotPermitted: text = "The characteristic cannot be read."; break;
    case BleErrorCode::WriteNotPermitted: text = "The characteristic cannot be written."; break;
    case BleErrorCode::RequestNotSupported: text = "The peripheral does not support the request."; break;
    case BleErrorCode::InvalidAttributeLength: text = "The value has a length the characteristic does not take."; break;
    case BleErrorCode::UnlikelyError: text = "The peripheral could not carry out the request."; break;
  }
  return {code, text};
}

}  // namespace kit
