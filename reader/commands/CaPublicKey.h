#pragma once
// A chip-card CA public key as the reader loads it: one parameter page of EMV data
// objects. The key values themselves come from the card scheme's published list: the
// application ships them in its resources ("ca-public-keys.txt") and loads them at start.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kit {
class Bundle;
}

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

// One key from its data objects as terminals load them (9F06, 9F22, DF05, DF06, DF07,
// DF02, DF04, DF03 in any order, each once, a leading 31 allowed). Nothing when an object
// is missing, repeated, of the wrong size or cut short, or when bytes are left over.
std::optional<CaPublicKey> caPublicKeyFromObjects(std::span<const std::uint8_t> objects);

// Whether the key's check value is the SHA-1 of its RID, index, modulus and exponent.
bool checkValueHolds(const CaPublicKey& key);

// The reader's built-in keys from the text of a key file (one key's data objects in
// hexadecimal a line; lines starting with "#" and blank lines are passed over): the key
// of index 03 for page 0, then the key of index 02 for page 1, both of RID A000000333.
// Nothing at all (and a logged error) when a line does not parse, either key is missing
// or a check value does not hold: a refused key is never sent to the reader.
std::vector<CaPublicKey> builtInCaPublicKeys(std::string_view text);

// The built-in keys from the bundle's "ca-public-keys.txt"; none when it is absent.
std::vector<CaPublicKey> builtInCaPublicKeys(const kit::Bundle& bundle);

}  // namespace reader
