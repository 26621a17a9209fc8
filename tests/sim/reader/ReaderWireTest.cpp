/*
 * Checks the reader's byte-level protocol without any audio: the DES primitive, the four-byte
 * command MAC built on it, the parsing of command frames and the building of reply frames. The
 * tests build on each other in that order, since the MAC expectations use desEncrypt and the frame
 * cases use commandMac. Command frames come mostly from the testing helpers, with some written out
 * byte by byte so that the layout is also pinned independently of those helpers.
 */
#include "PhoneWire.h"
#include "sim/reader/ReaderCrypto.h"
#include "sim/reader/ReaderFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sim {
namespace {

using testing::Bytes;

// Big-endian: the lowest byte goes to index 7 first, so 0x0123456789ABCDEF gives b[0] = 0x01 and
// b[7] = 0xEF.
DesBlock block(uint64_t v) {
  DesBlock b;
  for (int i = 7; i >= 0; --i, v >>= 8) b[size_t(i)] = uint8_t(v);
  return b;
}

TEST(ReaderCrypto, DesMatchesPublishedAnswers) {
  struct Case {
    uint64_t key, plain, cipher;
  };
  const Case cases[] = {
      {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
      {0x0E329232EA6D0D73, 0x8787878787878787, 0x0000000000000000},
      {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},
      {0x0101010101010101, 0x95F8A5E5DD31D900, 0x8000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(desEncrypt(block(c.plain), block(c.key)), block(c.cipher)) << std::hex << c.key;
}

TEST(ReaderCrypto, MacFoldsZeroPaddedBlocksBeforeEncrypting) {
  const DesBlock key = block(0x133457799BBCDFF1);
  // With no input the folded block stays all zero, so the MAC is the first four bytes of that
  // block encrypted.
  auto sealed = desEncrypt(DesBlock{}, key);
  EXPECT_EQ(commandMac({}, key), (std::array<uint8_t, 4>{sealed[0], sealed[1], sealed[2], sealed[3]}));

  Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
  Bytes withZeros = eight;
  withZeros.resize(16, 0);
  EXPECT_EQ(commandMac(eight, key), commandMac(withZeros, key));

  Bytes nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The ninth byte starts a second, zero-padded block; XORed onto the first it changes only byte
  // 0, giving 1 ^ 9 = 8.
  Bytes folded{1 ^ 9, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(commandMac(nine, key), commandMac(folded, key));

  Bytes ab{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes ba(ab.begin() + 8, ab.end());
  ba.insert(ba.end(), ab.begin(), ab.begin() + 8);
  // XOR ignores the order of the blocks, so swapping the two halves keeps the MAC.
  EXPECT_EQ(commandMac(ab, key), commandMac(ba, key));
  // Guards against a fold that drops the second block: ab folds to seven bytes of 8 and a final
  // 24, not to 1 through 8.
  EXPECT_NE(commandMac(ab, key), commandMac(eight, key));
}

TEST(ReaderFrame, CommandFramesAreTakenOnlyWhenSound) {
  const DesBlock key = block(0x1122334455667788);
  const Bytes getKsn{0x00, 0x02, 0x00, 0x03, 0x00, 0x00};
  auto mac = [&](const Bytes& p) {
    auto m = commandMac(p, key);
    return Bytes(m.begin(), m.end());
  };
  // A 248-byte record padded with four zero bytes, as the FSK link sends it.
  Bytes big{0x00, 0x0D, 0x00, 0x05, 0x00, 242};
  big.resize(248, 0x41);
  Bytes padded = big;
  padded.resize(252, 0);

  // Each refused frame is meant to fail for one reason, and the exact text in why is compared. In
  // "cut short" the length says 7 but only 6 record bytes precede the check byte, which itself
  // fits: 0x4D ^ 0x07 ^ 0x02 ^ 0x03 = 0x4B. "no marker" likewise has a matching check byte and
  // differs in starting with 0x6D, the marker of replies.
  struct Case {
    const char* what;
    Bytes frame;
    bool withMac;
    const char* why;  // nullptr: taken
  };
  Bytes tail = testing::commandFrame(getKsn);
  tail.insert(tail.end(), {0x12, 0x34});
  const Case cases[] = {
      {"plain", {0x4D, 0x00, 0x06, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4A}, false, nullptr},
      {"bytes after the frame", tail, false, nullptr},
      {"with MAC", testing::commandFrame(getKsn, mac(getKsn)), true, nullptr},
      {"padded with MAC", testing::commandFrame(padded, mac(padded)), true, nullptr},
      {"bad check", {0x4D, 0x00, 0x06, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4B}, false, "bad check byte"},
      {"cut short", {0x4D, 0x00, 0x07, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4B}, false, "frame shorter than its length"},
      {"no marker", {0x6D, 0x00, 0x00, 0x6D}, false, "no command frame marker"},
      {"bad MAC", testing::commandFrame(getKsn, {1, 2, 3, 4}), true, "bad MAC"},
      {"MAC missing", testing::commandFrame(getKsn), true, "bad MAC"},
      {"empty", testing::commandFrame({}), false, "command record shorter than its header"},
      {"data missing", testing::commandFrame({0x00, 0x02, 0x02, 0x04, 0x00, 0x01}), false,
       "command data shorter than its length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    // A null key makes the parser skip the MAC, so withMac decides whether one is demanded.
    auto record = parseCommandFrame(c.frame, c.withMac ? &key : nullptr, &why);
    if (!c.why) {
      ASSERT_TRUE(record) << why;
    } else {
      EXPECT_FALSE(record);
      EXPECT_EQ(why, c.why);
    }
  }
  auto ksn = parseCommandFrame(cases[0].frame, nullptr);
  EXPECT_EQ(ksn->main, 0x02);
  EXPECT_EQ(ksn->sub, 0x00);
  EXPECT_EQ(ksn->timeout, 3);
  EXPECT_TRUE(ksn->data.empty());
  auto longOne = parseCommandFrame(testing::commandFrame(padded, mac(padded)), &key);
  // The record's own length field, 242, bounds the data, so the four padding bytes are left out
  // although the MAC covers them.
  EXPECT_EQ(longOne->data.size(), 242u);
}

TEST(ReaderFrame, ReplyFrameCarriesStatusAndData) {
  // The length 8 is six header bytes plus two of data. The check byte XORs everything before it,
  // marker included, and comes to 0x03.
  EXPECT_EQ(replyFrame(0x02, 0x00, 0x00, Bytes{0xAB, 0xCD}),
            (Bytes{0x6D, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0xAB, 0xCD, 0x6D ^ 0x08 ^ 0x02 ^ 0x02 ^ 0xAB ^ 0xCD}));
  // Ties the reader's builder to the test helper of the same name, here with a nonzero status and
  // no data.
  EXPECT_EQ(replyFrame(0x02, 0x00, 0x80, {}), testing::replyFrame(0x02, 0x00, 0x80, {}));
}

}  // namespace
}  // namespace sim
