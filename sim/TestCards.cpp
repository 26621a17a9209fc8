/*
 * Keeps one constant table of cards and turns a card's details into the bytes a reader would send.
 * The lookups return a view, pointer or references into that table, which lasts as long as the
 * program, so callers have nothing to free. Both reader helpers first build plain bytes, from the
 * track text or from the PIN and card number, and then pass them to the same DES routine with
 * their own key.
 */
#include "sim/TestCards.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

// The order is part of the contract: magneticTestCard, chipTestCard and creditTestCard pick
// entries 0, 1 and 4 by position.
const std::array<TestCard, 5> kCards{{
    {.pan = "6225880123456789012",
     .expiry = "2812",
     .track2 = "6225880123456789012=28121010000012300000",
     .track3 = "996225880123456789012=1561560500050001000000000000000000000=000000000000=000000000000000000",
     .chip = false,
     .pin = "123456",
     .bankBalanceFen = 500000,
     .bankName = "招商银行"},
    {.pan = "6217000987654321098",
     .expiry = "3006",
     .track2 = "6217000987654321098=30062200000045600000",
     .track3 = "",
     .chip = true,
     .sequenceNumber = 1,
     .pin = "123456",
     .bankBalanceFen = 1000000,
     .bankName = "中国建设银行"},
    {.pan = "6228480011223344556",
     .expiry = "2709",
     .track2 = "6228480011223344556=27091010000078900000",
     .track3 = "",
     .chip = false,
     .pin = "654321",
     .bankBalanceFen = 1000,
     .bankName = "中国农业银行"},
    {.pan = "6216610200016587010",
     .expiry = "2911",
     .track2 = "6216610200016587010=29112200000012300000",
     .track3 = "",
     .chip = true,
     .sequenceNumber = 2,
     .pin = "888888",
     .bankBalanceFen = 50,
     .bankName = "中国银行"},
    {.pan = "6258091234567893",
     .expiry = "2907",
     .track2 = "6258091234567893=29071010000045600000",
     .track3 = "",
     .chip = false,
     .pin = "123456",
     .bankBalanceFen = 2000000,
     .bankName = "招商银行",
     .credit = true,
     .holder = "演示用户",
     .holderCertPid = "110101199003070011"},
}};

// Digits packed two per byte, padded on the left with 0 to `bytes` bytes.
std::vector<uint8_t> bcd(std::string digits, size_t bytes) {
  if (digits.size() < bytes * 2) digits.insert(0, bytes * 2 - digits.size(), '0');
  // Longer input keeps its rightmost digits. The length is now exactly twice the byte count, so
  // reading digits in pairs stays in range: "123" in 2 bytes becomes "0123", then 01 23.
  digits = digits.substr(digits.size() - bytes * 2);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(uint8_t((digits[i] - '0') << 4 | ((digits[i + 1] - '0') & 0x0F)));
  return out;
}

}  // namespace

std::span<const TestCard> testCards() { return kCards; }

const TestCard* testCardByPan(std::string_view pan) {
  for (const TestCard& card : kCards)
    if (card.pan == pan) return &card;
  return nullptr;
}

const TestCard& magneticTestCard() { return kCards[0]; }
const TestCard& chipTestCard() { return kCards[1]; }
const TestCard& creditTestCard() { return kCards[4]; }

std::vector<uint8_t> desEcbZeroPadded(const std::vector<uint8_t>& data, const DesBlock& key) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += 8) {
    // Zeroed afresh for each block, which supplies the padding: 37 bytes give five blocks, the
    // last with 5 data bytes and 3 zeros. A length divisible by 8 gains no extra block, and empty
    // data gives empty output.
    DesBlock block{};
    std::copy_n(data.begin() + long(at), std::min<size_t>(8, data.size() - at), block.begin());
    auto c = desEncrypt(block, key);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

std::vector<uint8_t> encipheredTrack2(const TestCard& card) {
  return desEcbZeroPadded(std::vector<uint8_t>(card.track2.begin(), card.track2.end()), kTestTrackKey);
}

std::vector<uint8_t> readerPinBlock(const std::string& pan, const std::string& pin) {
  std::string field = "0" + std::to_string(pin.size()) + pin;
  // A six-digit PIN gives "06", its digits and eight F, 16 nibbles in all.
  field.resize(16, 'F');
  std::vector<uint8_t> block;
  for (size_t i = 0; i < 16; i += 2) {
    auto nibble = [](char c) { return uint8_t(c >= 'A' ? c - 'A' + 10 : c - '0'); };
    block.push_back(uint8_t(nibble(field[i]) << 4 | nibble(field[i + 1])));
  }
  // For a 19-digit number this takes positions 6 to 17, leaving out the last digit.
  const std::string digits = pan.size() > 13 ? pan.substr(pan.size() - 13, 12) : pan;
  std::vector<uint8_t> panBlock = bcd(digits, 8);
  // Twelve digits in eight bytes leave the first two bytes zero, so the length and the first two
  // PIN digits pass through this XOR unchanged.
  for (size_t i = 0; i < 8; ++i) block[i] ^= panBlock[i];
  return desEcbZeroPadded(block, kTestPinKey);
}

}  // namespace sim
