// The simulated reader's own SHA-1, against known answers (FIPS 180 examples, a message
// on the padding boundary and one of zero bytes).
#include "sim/reader/ReaderCrypto.h"

#include "kit/core/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

struct Sha1Case {
  std::vector<uint8_t> message;
  const char* digest;
};

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ReaderCrypto, Sha1KnownAnswers) {
  const Sha1Case cases[] = {
      {{}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {bytesOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::vector<uint8_t>(64, 0x00), "c8d7d0ef0eedfa82d2ea1aa592845b9a6d4b02b7"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::hexLower(sha1(c.message)), c.digest) << c.message.size() << " bytes";
}

}  // namespace
}  // namespace sim
