#pragma once
// A chip-card CA public key as the reader loads it: one parameter page of EMV data
// objects. The key values themselves come from the card scheme's published list and
// are supplied by the caller.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace reader {

struct CaPublicKey {
  std::array<std::uint8_t, 5> rid{0xA0, 0x00, 0x00, 0x03, 0x33};
  std::uint8_t index = 0;
  std::array<std::uint8_t, 4> expiry{};  // yyyymmdd in BCD
  std::uint8_t hashAlgorithm = 0x01;
  std::uint8_t keyAlgorithm = 0x01;
  std::vector<std::uint8_t> modulus;
  std::vector<std::uint8_t> exponent{0x03};
  std::array<std::uint8_t, 20> checkValue{};
};

// The page: 31, then 9F06 RID, 9F22 index, DF05 expiry, DF06 hash algorithm, DF07 key
// algorithm, DF02 modulus, DF04 exponent, DF03 check value. Lengths of 128 and more are
// written 81 nn. Nothing for a modulus or exponent over 255 bytes.
std::optional<std::vector<std::uint8_t>> caPublicKeyPage(const CaPublicKey& key);

}  // namespace reader
