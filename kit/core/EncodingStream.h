#pragma once
// Encodings and digests taken piece by piece, for text too long to copy on the way: the
// percent-encoding handed on in pieces, and MD5 over pieces (kit/core/Encoding.h has
// the whole-text forms).
#include "kit/core/Encoding.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // the cipher library's digest context

namespace kit {

// The encoding of percentEncode handed on in blocks of up to 1 KB, so a digest can
// take it without an encoded copy of the whole text being built.
void percentEncodeTo(std::string_view text, std::string_view unescaped, PercentSpace space,
                     const std::function<void(std::string_view)>& sink);

// percentEncodeTo with its table made once: for a text encoded the same way again
// and again (a request's sign), where making the table would cost as much as using it.
class PercentEncoder final {
public:
  PercentEncoder(std::string_view unescaped, PercentSpace space);
  void encodeTo(std::string_view text, const std::function<void(std::string_view)>& sink) const;

private:
  // What each byte becomes: up to three characters, then their count (1 when kept).
  std::array<std::array<char, 4>, 256> table_{};
  // 1 for a byte that stays as it is.
  std::array<unsigned char, 256> kept_{};
};

// MD5 over bytes handed in piece by piece; the digest is taken once.
class Md5 final {
public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;
  void update(std::string_view bytes);
  // Upper-case hexadecimal; empty if the digest failed or was already taken.
  std::string hexUpperDigest();

private:
  void flush();

  ::evp_md_ctx_st* context_;
  bool ok_ = false;
  std::array<char, 256> buffer_{};
  std::size_t pending_ = 0;
};

}  // namespace kit
