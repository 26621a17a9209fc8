/*
 * Pins down the cipher and the MAC built on it by comparing them with fixed answers. jm_des
 * encrypts a buffer in place, jm_des_key and jm_des_enc do the same in two steps for a given
 * number of blocks, and js_calmac folds data into one 8-byte block, encrypts it and keeps the
 * first four bytes. macOf wraps js_calmac so that tests can compare MACs as values. Refusals are
 * checked by return code and by unchanged buffers.
 */
#include "reader/link/CommandMac.h"

#include "reader/link/LinkStatus.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace reader {
namespace {

using Key = std::array<std::uint8_t, 8>;
using Mac = std::array<std::uint8_t, 4>;

constexpr Key kKey0123{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

Mac macOf(const std::vector<std::uint8_t>& data, const Key& key = kKey0123) {
  Mac mac{};
  EXPECT_EQ(js_calmac(data, mac, key), 0);
  return mac;
}

TEST(CommandMac, DesMatchesPublishedKnownAnswers) {
  struct Vector {
    Key key;
    std::array<std::uint8_t, 8> plain;
    std::array<std::uint8_t, 8> cipher;
  };
  const Vector vectors[] = {
      // "Now is t" under 0123456789ABCDEF.
      {kKey0123, {0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74}, {0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15}},
      {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
       {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
       {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}},
      {kKey0123, {}, {0xD5, 0xD4, 0x4F, 0xF7, 0x20, 0x68, 0x3D, 0x0D}},
  };
  for (const Vector& v : vectors) {
    auto block = v.plain;
    ASSERT_EQ(jm_des(block, v.key), 0);
    EXPECT_EQ(block, v.cipher);
  }
  // Blocks are encrypted each on its own.
  std::array<std::uint8_t, 16> twice{0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74,
                                     0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74};
  ASSERT_EQ(jm_des(twice, kKey0123), 0);
  // Both ciphertext blocks begin alike because equal plaintext blocks encrypt equally; with
  // chaining the second would depend on the first.
  EXPECT_EQ(twice[0], 0x3F);
  EXPECT_EQ(twice[8], 0x3F);
  EXPECT_EQ(twice[15], 0x15);
}

TEST(CommandMac, APreparedKeyEncryptsTheBlocksAskedForAndNoMore) {
  jm_des_context context;
  std::array<std::uint8_t, 16> data{0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74, 9, 9, 9, 9, 9, 9, 9, 9};
  // The refused call must also leave the data as it was: had it changed the first block, the
  // encryption below would not give the expected ciphertext.
  EXPECT_EQ(jm_des_enc(context, data, 1), kLinkCipherFailed);  // no key prepared yet
  ASSERT_EQ(jm_des_key(context, kKey0123), 0);
  ASSERT_EQ(jm_des_enc(context, data, 1), 0);
  EXPECT_EQ(data, (std::array<std::uint8_t, 16>{0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15, 9, 9, 9, 9, 9, 9, 9, 9}));
  // More blocks than the data holds: refused, nothing changed.
  EXPECT_EQ(jm_des_enc(context, data, 3), kLinkBadLength);
  EXPECT_EQ(data[8], 9);
}

TEST(CommandMac, DesRefusesPartBlocksAndLeavesThemAlone) {
  std::array<std::uint8_t, 7> part{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(jm_des(part, kKey0123), kLinkBadLength);
  EXPECT_EQ(part, (std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(CommandMac, WorkedExample) {
  // 01..0A folds to 08 08 03 04 05 06 07 08 (the second block is 09 0A and six zeros),
  // which DES under 0123456789ABCDEF turns into B9 3C BD CF BE 2B 49 6F.
  EXPECT_EQ(macOf({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}), (Mac{0xB9, 0x3C, 0xBD, 0xCF}));
  // This is the folded block itself (01 ^ 09 = 08, 02 ^ 0A = 08), so it has the same MAC as the
  // ten bytes.
  EXPECT_EQ(macOf({0x08, 0x08, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}), (Mac{0xB9, 0x3C, 0xBD, 0xCF}));
  // No data: the encryption of the zero block.
  EXPECT_EQ(macOf({}), (Mac{0xD5, 0xD4, 0x4F, 0xF7}));
}

TEST(CommandMac, FoldsBlocksByXorWithZeroPadding) {
  const std::vector<std::uint8_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::uint8_t> other{9, 10, 11, 12, 13, 14, 15, 16};
  auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  EXPECT_EQ(macOf(join(eight, std::vector<std::uint8_t>(8, 0))), macOf(eight));
  // XOR does not depend on order, so swapping whole blocks gives the same MAC.
  EXPECT_EQ(macOf(join(eight, other)), macOf(join(other, eight)));
  // The ninth byte lands on the first byte of the block: 01 ^ 55 = 54, with the other seven
  // unchanged.
  EXPECT_EQ(macOf(join(eight, {0x55})), macOf({0x01 ^ 0x55, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_NE(macOf(eight, f2f_mackey8), macOf(eight));
}

TEST(CommandMac, RefusesMoreThanItsWorkingAreaHolds) {
  Mac mac{0xEE, 0xEE, 0xEE, 0xEE};
  // One byte over the capacity is refused and exactly the capacity is accepted. The marker bytes
  // have to be checked between the two calls, as the accepted one overwrites them.
  EXPECT_EQ(js_calmac(std::vector<std::uint8_t>(kMacDataCapacity + 1, 1), mac, f2f_mackey8), kLinkTooLong);
  EXPECT_EQ(mac, (Mac{0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(js_calmac(std::vector<std::uint8_t>(kMacDataCapacity, 1), mac, f2f_mackey8), 0);
}

}  // namespace
}  // namespace reader
