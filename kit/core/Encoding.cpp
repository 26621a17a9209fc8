/*
 * Turns bytes into hexadecimal, Base64 and percent-encoded text and back, and computes MD5 and
 * SHA-1 through OpenSSL. The hexadecimal functions are thin fronts over two templates, so the
 * string and byte-vector forms share one loop, and the digest texts pass the raw digest through
 * the same encoders. Percent-encoding first builds a table with an entry for each byte value, then
 * streams blocks to a sink; percentEncode is that path with a sink that appends to a string. Md5
 * works in steps: construct, update as often as needed, then take the digest once. Calls share the
 * two fetched algorithms and one spare digest context per thread.
 */
#include "kit/core/Encoding.h"

#include "kit/core/EncodingStream.h"
#include "kit/core/Text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kit {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two digits of every byte value, so that a byte takes one look-up and one copy.
using HexPairs = std::array<std::array<char, 2>, 256>;

// Evaluated at compile time for both tables: the high four bits pick the first digit and the low
// four the second, so 0x4A gives "4a" with the lower-case digits.
constexpr HexPairs hexPairs(const char* digits) {
  HexPairs pairs{};
  for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {digits[b >> 4], digits[b & 0x0F]};
  return pairs;
}

constexpr HexPairs kLowerPairs = hexPairs(kLowerDigits);
constexpr HexPairs kUpperPairs = hexPairs(kUpperDigits);

template <class Byte>
std::string hexWith(std::span<const Byte> bytes, const HexPairs& pairs) {
  std::string text(bytes.size() * 2, '0');
  char* out = text.data();
  for (const Byte byte : bytes) {
    // The cast keeps the index within 0-255: where char is signed, the byte 0xFF would otherwise
    // index at -1.
    std::memcpy(out, pairs[static_cast<unsigned char>(byte)].data(), 2);
    out += 2;
  }
  return text;
}

template <class Container>
std::optional<Container> hexInto(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  // The round brackets ask for that many zero bytes; braces would mean a list of elements.
  Container bytes(text.size() / 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = hexDigitValue(text[2 * i]);
    int low = hexDigitValue(text[2 * i + 1]);
    // One wrong character refuses the whole text: the bytes decoded so far are not handed out.
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<typename Container::value_type>(high << 4 | low);
  }
  return bytes;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The digest algorithm, fetched once: looking it up again for every digest costs more
// than digesting a short text.
const EVP_MD* md5Algorithm() {
  // A static local is set up once even when several threads arrive together. A failed fetch is
  // remembered as null, and later calls then take the fallback below.
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return fetched ? fetched : EVP_md5();
}

const EVP_MD* sha1Algorithm() {
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return fetched ? fetched : EVP_sha1();
}

// Returns raw digest bytes, as many as the algorithm reports. A failure gives the empty string,
// which the hexadecimal forms turn into empty text.
std::string digest(std::string_view bytes, const EVP_MD* algorithm) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &size, algorithm, nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace

std::string hexLower(std::string_view bytes) { return hexWith(std::span<const char>(bytes), kLowerPairs); }
std::string hexUpper(std::string_view bytes) { return hexWith(std::span<const char>(bytes), kUpperPairs); }
std::string hexLower(std::span<const std::uint8_t> bytes) { return hexWith(bytes, kLowerPairs); }
std::string hexUpper(std::span<const std::uint8_t> bytes) { return hexWith(bytes, kUpperPairs); }

std::string hexNumber(std::uint64_t value, std::size_t minDigits) {
  std::string digits;
  // Takes the lowest digit first and puts each next one in front: 0x1F5 grows as "5", "f5", "1f5".
  // Zero yields no digit here, so its text is all padding: "00" for two digits, empty for none.
  for (; value != 0; value >>= 4) digits.insert(digits.begin(), kLowerDigits[value & 0x0F]);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return digits;
}

std::string uuidHex(std::span<const std::uint8_t, 16> bytes) {
  const std::string digits = hexUpper(std::span<const std::uint8_t>(bytes));
  return digits.substr(0, 8) + '-' + digits.substr(8, 4) + '-' + digits.substr(12, 4) + '-' + digits.substr(16, 4) +
         '-' + digits.substr(20);
}

std::optional<std::string> hexDecode(std::string_view text) { return hexInto<std::string>(text); }

std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text) {
  return hexInto<std::vector<std::uint8_t>>(text);
}

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left; they go to the top of the 24 bits with zeros below. "A" (0x41)
    // gives the values 16 and 16, hence "QQ==".
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Padding counts only at the end of the last group; elsewhere "=" has no value and is refused.
    // "QQ==" has a pad of 2. "Q=Q=" has a pad of 1, so its first "=" is looked up as a digit and
    // fails.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = k >= 4 - pad ? 0 : base64Value(text[i + size_t(k)]);
      if (d < 0) return std::nullopt;
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // The pad drops bytes from the end. "QQ==" gives v = 0x410000 and the single byte "A"; "QR=="
    // gives 0x411000, where a bit is left below that byte, and is refused.
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
    // The bits under the padding must be zero in the canonical form.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

PercentEncoder::PercentEncoder(std::string_view unescaped, PercentSpace space) {
  // An entry holds up to three characters and, last, how many of them count. Every byte starts out
  // escaped; the steps below overwrite the exceptions.
  for (std::size_t b = 0; b < table_.size(); ++b)
    table_[b] = {'%', kUpperDigits[b >> 4], kUpperDigits[b & 0x0F], 3};
  // Set before the loop, so that a space listed in `unescaped` overrides it and stays a space.
  if (space == PercentSpace::Plus) table_[' '] = {'+', 0, 0, 1};
  for (char c : unescaped) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up stay escaped even when listed.
    if (b >= 0x80) continue;
    table_[b] = {c, 0, 0, 1};
    kept_[b] = 1;
  }
}

void PercentEncoder::encodeTo(std::string_view text, const std::function<void(std::string_view)>& sink) const {
  // The output gathers in a block handed on when full: one call of the sink for many
  // bytes. Eight bytes that all stay go over in one copy (digits, letters, hexadecimal
  // blocks). Any other byte writes all four bytes of its entry and moves on by its
  // count: no branch on whether a single byte is kept, which markup and text would
  // make the processor guess wrong again and again.
  char block[1024];
  std::size_t used = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  auto one = [&](unsigned char b) {
    const std::array<char, 4>& entry = table_[b];
    std::memcpy(block + used, entry.data(), entry.size());
    used += static_cast<std::size_t>(entry[3]);
  };
  while (i < size) {
    // Leaves room for the largest step: eight bytes of three characters each, plus one because the
    // last entry is copied together with its count. A block is therefore handed on once it holds
    // 1000 bytes or more.
    if (used + 8 * 3 + 1 > sizeof block) {
      // The view points into the local block, which is refilled next: the sink must use or copy
      // the bytes before it returns.
      sink(std::string_view(block, used));
      used = 0;
    }
    if (i + 8 <= size) {
      const unsigned char* p = bytes + i;
      if (kept_[p[0]] & kept_[p[1]] & kept_[p[2]] & kept_[p[3]] & kept_[p[4]] & kept_[p[5]] & kept_[p[6]] &
          kept_[p[7]]) {
        std::memcpy(block + used, p, 8);
        used += 8;
      } else {
        for (int k = 0; k < 8; ++k) one(p[k]);
      }
      i += 8;
    } else {
      // The last one to seven bytes go singly, since the eight-byte step would read past the end.
      one(bytes[i++]);
    }
  }
  if (used > 0) sink(std::string_view(block, used));
}

void percentEncodeTo(std::string_view text, std::string_view unescaped, PercentSpace space,
                     const std::function<void(std::string_view)>& sink) {
  // Builds the whole table on each call; a caller with many texts can keep one PercentEncoder
  // instead.
  PercentEncoder(unescaped, space).encodeTo(text, sink);
}

std::string percentEncode(std::string_view text, std::string_view unescaped, PercentSpace space) {
  std::string out;
  out.reserve(text.size() * 3);
  percentEncodeTo(text, unescaped, space, [&out](std::string_view piece) { out += piece; });
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%41" passes with i = 0 and size 3, "%4" is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexDigitValue(text[i + 1]);
    int low = hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked on the finished text, since one character may span several escapes, as in "%C3%A9".
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

namespace {

// The digest context of the last Md5 a thread finished, kept for its next one: a
// digest then allocates no context of its own.
struct SpareDigestContext {
  EVP_MD_CTX* context = nullptr;
  // Runs when the thread ends; freeing a null context does nothing.
  ~SpareDigestContext() { EVP_MD_CTX_free(context); }
};
thread_local SpareDigestContext spareDigestContext;

}  // namespace

// Taking the spare leaves the slot empty, so a second Md5 alive on the same thread gets a context
// of its own. If allocation or set-up fails, ok_ stays false and the digest comes out empty.
Md5::Md5()
    : context_(spareDigestContext.context ? std::exchange(spareDigestContext.context, nullptr) : EVP_MD_CTX_new()) {
  ok_ = context_ != nullptr && EVP_DigestInit_ex(context_, md5Algorithm(), nullptr) == 1;
}

// The context goes to the slot of the thread that destroys the object; when that slot is taken, it
// is freed.
Md5::~Md5() {
  if (spareDigestContext.context == nullptr) {
    spareDigestContext.context = context_;
  } else {
    EVP_MD_CTX_free(context_);
  }
}

void Md5::update(std::string_view bytes) {
  // Small pieces gather in the buffer: one digest call for many of them.
  if (pending_ + bytes.size() <= buffer_.size()) {
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(pending_));
    pending_ += bytes.size();
    return;
  }
  // What is buffered came earlier, so it must reach the digest before the new bytes.
  flush();
  if (bytes.size() < buffer_.size()) {
    // The buffer is empty now and the piece is smaller than it, so this call ends in the copy
    // above and does not recurse again.
    update(bytes);
  } else if (ok_) {
    ok_ = EVP_DigestUpdate(context_, bytes.data(), bytes.size()) == 1;
  }
}

void Md5::flush() {
  if (ok_ && pending_ > 0) ok_ = EVP_DigestUpdate(context_, buffer_.data(), pending_) == 1;
  // Reset even after a failure, so that update always finds an empty buffer after a flush.
  pending_ = 0;
}

std::string Md5::hexUpperDigest() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  flush();
  if (!ok_ || EVP_DigestFinal_ex(context_, out, &size) != 1) return {};
  // The context is finished: a second call returns empty text, and later updates no longer reach
  // the digest.
  ok_ = false;
  return hexUpper(std::span<const std::uint8_t>(out, size));
}

std::string md5(std::string_view bytes) { return digest(bytes, md5Algorithm()); }
std::string sha1(std::string_view bytes) { return digest(bytes, sha1Algorithm()); }
std::string md5Hex(std::string_view bytes) { return hexLower(md5(bytes)); }
std::string md5HexUpper(std::string_view bytes) { return hexUpper(md5(bytes)); }
std::string sha1Hex(std::string_view bytes) { return hexLower(sha1(bytes)); }

}  // namespace kit
