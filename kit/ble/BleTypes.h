#pragma once
// The vocabulary of Bluetooth LE in the kit: attribute UUIDs, characteristic
// properties, write types, the radio's states, errors and advertisement data.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

using BleBytes = std::vector<uint8_t>;

// A 128-bit attribute UUID. The 16-bit and 32-bit short forms ("180A") stand for
// UUIDs on the Bluetooth base UUID 00000000-0000-1000-8000-00805F9B34FB.
class BleUuid final {
public:
  BleUuid() = default;  // the nil UUID
  // "180A", "0000180A" or the 36-character form, either case. Bad text: the nil UUID.
  explicit BleUuid(std::string_view text);
  static std::optional<BleUuid> parse(std::string_view text);
  static BleUuid fromShort(uint32_t value);

  bool isNil() const { return bytes_ == std::array<uint8_t, 16>{}; }
  // The 16-bit short form for base UUIDs ("180A"), else the 36-character form, upper case.
  std::string text() const;
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }
  auto operator<=>(const BleUuid&) const = default;

private:
  std::array<uint8_t, 16> bytes_{};
};

// What a characteristic allows, as bits of the attribute's properties byte.
enum class CharacteristicProperty : uint8_t {
  Read = 0x02,
  WriteWithoutResponse = 0x04,
  Write = 0x08,
  Notify = 0x10,
  Indicate = 0x20,
};

class CharacteristicProperties final {
public:
  constexpr CharacteristicProperties() = default;
  // Implicit: a single property reads as a set of one.
  constexpr CharacteristicProperties(CharacteristicProperty p) : bits_(uint8_t(p)) {}  // NOLINT
  constexpr bool has(CharacteristicProperty p) const { return (bits_ & uint8_t(p)) != 0; }
  constexpr uint8_t bits() const { return bits_; }
  constexpr CharacteristicProperties operator|(CharacteristicProperties o) const { return fromBits(bits_ | o.bits_); }
  constexpr bool operator==(const CharacteristicProperties&) const = default;
  static constexpr CharacteristicProperties fromBits(uint8_t bits) {
    CharacteristicProperties p;
    p.bits_ = bits;
    return p;
  }

private:
  uint8_t bits_ = 0;
};

constexpr CharacteristicProperties operator|(CharacteristicProperty a, CharacteristicProperty b) {
  return CharacteristicProperties(a) | CharacteristicProperties(b);
}

enum class WriteType {
  WithResponse,     // the peripheral confirms (or refuses) each write
  WithoutResponse,  // fire and forget: no confirmation, no error
};

// The state of the phone's Bluetooth radio as a central sees it.
enum class CentralState { Unknown, Resetting, Unsupported, Unauthorised, PoweredOff, PoweredOn };
const char* toText(CentralState state);

// Errors of the link (the low numbers) and of the peripheral's attribute answers
// (0x100 plus the attribute protocol's error code).
enum class BleErrorCode : int {
  Unknown = 0,
  InvalidParameters = 1,
  NotConnected = 3,
  ConnectionTimeout = 6,       // the link was lost: out of range or switched off
  PeripheralDisconnected = 7,  // the peripheral ended the link
  ConnectionFailed = 10,       // the peripheral refused the connection
  ReadNotPermitted = 0x102,
  WriteNotPermitted = 0x103,
  RequestNotSupported = 0x106,
  InvalidAttributeLength = 0x10D,
  UnlikelyError = 0x10E,
};

struct BleError {
  BleErrorCode code = BleErrorCode::Unknown;
  std::string description;

  static BleError of(BleErrorCode code);  // with the standard description
  int number() const { return int(code); }
  bool operator==(const BleError&) const = default;
};

// What a peripheral advertises.
struct AdvertisementData {
  std::optional<std::string> localName{};  // none: the advertisement carries no name
  std::vector<BleUuid> serviceUuids{};
  BleBytes manufacturerData{};
  bool operator==(const AdvertisementData&) const = default;
};

}  // namespace kit
