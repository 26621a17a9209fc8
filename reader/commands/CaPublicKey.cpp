/*
 * Converts CA public keys between a CaPublicKey and the tagged objects that carry it, and picks
 * the built-in pair out of a key file. The bundle overload reads the file and hands its text to
 * the text overload, which takes each line through hex decoding, caPublicKeyFromObjects and
 * checkValueHolds before looking for the wanted indexes. Loading is all or nothing: one bad line
 * empties the result, even if the wanted keys were read before it. caPublicKeyPage goes the other
 * way and does not test the check value itself.
 */
#include "reader/commands/CaPublicKey.h"

#include "kit/core/Bundle.h"
#include "kit/core/Encoding.h"
#include "kit/core/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace reader {

namespace {

// Appends tag, length and value. Sizes from 128 up get an 81 in front of the length byte, so a
// 248-byte modulus starts DF 02 81 F8. There is one length byte at most, so the caller must keep
// size at 255 or less.
void object(std::vector<std::uint8_t>& out, std::uint16_t tag, const std::uint8_t* value, std::size_t size) {
  out.push_back(static_cast<std::uint8_t>(tag >> 8));
  out.push_back(static_cast<std::uint8_t>(tag & 0xFF));
  if (size >= 0x80) out.push_back(0x81);
  out.push_back(static_cast<std::uint8_t>(size));
  out.insert(out.end(), value, value + size);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> caPublicKeyPage(const CaPublicKey& key) {
  // Only these two fields vary in size. At 256 bytes the single length byte would wrap to 00 and
  // the page would no longer parse.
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

namespace {

constexpr std::uint8_t kBuiltInRid[5] = {0xA0, 0x00, 0x00, 0x03, 0x33};
// Page 0 carries the key of index 03, page 1 that of index 02.
constexpr std::uint8_t kBuiltInIndexes[2] = {0x03, 0x02};

void refuse(std::string_view why) { kit::logError("reader", "built-in CA public keys refused: " + std::string(why)); }

// Copies a fixed-size value; false when the size differs.
template <std::size_t N>
bool fixed(std::array<std::uint8_t, N>& out, std::span<const std::uint8_t> value) {
  if (value.size() != N) return false;
  std::copy(value.begin(), value.end(), out.begin());
  return true;
}

bool single(std::uint8_t& out, std::span<const std::uint8_t> value) {
  if (value.size() != 1) return false;
  out = value[0];
  return true;
}

}  // namespace

// Walks the objects once, with at as the read position, and fills key as it goes. Any doubt about
// an object ends the parse with nothing, so a half-filled key is never returned.
std::optional<CaPublicKey> caPublicKeyFromObjects(std::span<const std::uint8_t> objects) {
  std::size_t at = 0;
  // A leading 31 cannot be mistaken for an object, since the accepted tags begin with 9F or DF.
  if (!objects.empty() && objects[0] == 0x31) at = 1;
  CaPublicKey key;
  unsigned seen = 0;
  while (at < objects.size()) {
    // Two tag bytes and a length byte are the least an object can have; this check covers the
    // three reads that follow.
    if (objects.size() - at < 3) return std::nullopt;
    const auto tag = static_cast<std::uint16_t>(objects[at] << 8 | objects[at + 1]);
    at += 2;
    std::size_t length = objects[at++];
    // 81 means the real length is in the next byte. Other values from 80 up are refused, so no
    // value is longer than 255 bytes.
    if (length == 0x81) {
      if (at >= objects.size()) return std::nullopt;
      length = objects[at++];
    } else if (length >= 0x80) {
      return std::nullopt;
    }
    // Compares with what is left instead of adding length to at; at is never past the end here, so
    // the subtraction cannot wrap.
    if (objects.size() - at < length) return std::nullopt;
    const auto value = objects.subspan(at, length);
    at += length;
    // Each accepted tag owns one bit of seen, by its slot number.
    int slot = -1;
    bool ok = false;
    switch (tag) {
      case 0x9F06: slot = 0; ok = fixed(key.rid, value); break;
      case 0x9F22: slot = 1; ok = single(key.index, value); break;
      case 0xDF05: slot = 2; ok = fixed(key.expiry, value); break;
      case 0xDF06: slot = 3; ok = single(key.hashAlgorithm, value); break;
      case 0xDF07: slot = 4; ok = single(key.keyAlgorithm, value); break;
      // Modulus and exponent may have any size but zero. assign() replaces what was there,
      // including the exponent's default of 03.
      case 0xDF02: slot = 5; ok = !value.empty(); key.modulus.assign(value.begin(), value.end()); break;
      case 0xDF04: slot = 6; ok = !value.empty(); key.exponent.assign(value.begin(), value.end()); break;
      case 0xDF03: slot = 7; ok = fixed(key.checkValue, value); break;
      default: return std::nullopt;
    }
    // A bit already set means the object came twice. For example, a second 9F22 finds bit 1 set
    // and the key is refused.
    if (!ok || (seen & (1u << slot))) return std::nullopt;
    seen |= 1u << slot;
  }
  // FF is all eight bits, so the defaults in CaPublicKey never stand in for an object that was
  // left out.
  if (seen != 0xFF) return std::nullopt;
  return key;
}

// Joins the covered fields in the order the digest needs and compares the result byte by byte.
// Expiry and the two algorithm bytes are not covered, so a change in them goes unnoticed here. The
// size test comes first because std::equal reads as many digest characters as checkValue has
// bytes.
bool checkValueHolds(const CaPublicKey& key) {
  std::vector<std::uint8_t> covered(key.rid.begin(), key.rid.end());
  covered.push_back(key.index);
  covered.insert(covered.end(), key.modulus.begin(), key.modulus.end());
  covered.insert(covered.end(), key.exponent.begin(), key.exponent.end());
  const std::string digest = kit::sha1(kit::asChars(covered));
  return digest.size() == key.checkValue.size() &&
         std::equal(key.checkValue.begin(), key.checkValue.end(), digest.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

std::vector<CaPublicKey> builtInCaPublicKeys(std::string_view text) {
  std::vector<CaPublicKey> all;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this lands one past the end of the text, which ends the
    // loop.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto bytes = kit::bytesFromHex(line);
    // Text that is not hexadecimal is treated like a line that does not parse.
    auto key = bytes ? caPublicKeyFromObjects(*bytes) : std::nullopt;
    if (!key) {
      refuse("a line is not a key");
      return {};
    }
    if (!checkValueHolds(*key)) {
      refuse("the check value of index " + std::to_string(key->index) + " does not hold");
      return {};
    }
    all.push_back(std::move(*key));
  }
  std::vector<CaPublicKey> pages;
  // The order of kBuiltInIndexes decides the order of the result, whatever the order in the file.
  // If two lines hold the same RID and index, the first one is used.
  for (std::uint8_t index : kBuiltInIndexes) {
    auto found = std::find_if(all.begin(), all.end(), [&](const CaPublicKey& k) {
      return k.index == index && std::equal(k.rid.begin(), k.rid.end(), std::begin(kBuiltInRid));
    });
    if (found == all.end()) {
      refuse("the key of index " + std::to_string(index) + " is missing");
      return {};
    }
    pages.push_back(*found);
  }
  return pages;
}

std::vector<CaPublicKey> builtInCaPublicKeys(const kit::Bundle& bundle) {
  auto path = bundle.path("ca-public-keys", "txt");
  // An absent file gives an empty list without a log line, while one that exists but cannot be
  // read is logged.
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  std::stringstream text;
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    refuse("the key file cannot be read");
    return {};
  }
  return builtInCaPublicKeys(text.str());
}

}  // namespace reader
