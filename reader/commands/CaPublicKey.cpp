#include "reader/commands/CaPublicKey.h"

namespace reader {

namespace {

void object(std::vector<std::uint8_t>& out, std::uint16_t tag, const std::uint8_t* value, std::size_t size) {
  out.push_back(static_cast<std::uint8_t>(tag >> 8));
  out.push_back(static_cast<std::uint8_t>(tag & 0xFF));
  if (size >= 0x80) out.push_back(0x81);
  out.push_back(static_cast<std::uint8_t>(size));
  out.insert(out.end(), value, value + size);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> caPublicKeyPage(const CaPublicKey& key) {
  if (key.modulus.size() > 255 || key.exponent.size() > 255) return std::nullopt;
  std::vector<std::uint8_t> page{0x31};
  object(page, 0x9F06, key.rid.data(), key.rid.size());
  object(page, 0x9F22, &key.index, 1);
  object(page, 0xDF05, key.expiry.data(), key.expiry.size());
  object(page, 0xDF06, &key.hashAlgorithm, 1);
  object(page, 0xDF07, &key.keyAlgorithm, 1);
  object(page, 0xDF02, key.modulus.data(), key.modulus.size());
  object(page, 0xDF04, key.exponent.data(), key.exponent.size());
  object(page, 0xDF03, key.checkValue.data(), key.checkValue.size());
  return page;
}

}  // namespace reader
