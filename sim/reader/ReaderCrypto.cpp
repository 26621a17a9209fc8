/*
 * Computes two independent things, single DES and SHA-1, reading and writing multi-byte values
 * high byte first. For DES, a block and a key are loaded into 64-bit integers, one table-driven
 * helper makes every bit rearrangement, and sixteen rounds mix the two halves; the command MAC
 * folds its input into one block and encrypts that once. SHA-1 pads a copy of its input and
 * absorbs it 64 bytes at a time. Nothing is kept between calls, so they may come in any order.
 */
#include "sim/reader/ReaderCrypto.h"

#include <vector>

namespace sim {

namespace {

// The tables of the DES standard, bit 1 being the most significant bit of the input.
constexpr uint8_t kInitial[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kInitial: that table moves bit 58 to place 1, and entry 58 here is 1, which moves
// it back. A change to one table needs the matching change to the other.
constexpr uint8_t kFinal[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// The multiples of 8 do not occur, which is how the key's parity bits drop out. The first 28
// entries fill the half c, the last 28 the half d.
constexpr uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kKeyChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                     26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                     51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so after the sixteenth round both key halves are back where they
// started.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 laid end to end, indexed by row * 16 + column.
constexpr uint8_t kBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11, 9,  5,  3,  8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,  15, 12, 8, 2,  4,  9,  1,  7,  5,  11, 3, 14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2, 8,  14, 12, 0, 1,  10, 6,  9,  11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6, 7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7, 0,  9,  3,  4, 6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0, 6,  9, 8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15, 0,  3,  4, 7,  2,  12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,  9, 4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8, 6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5, 3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3, 8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8, 13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9,  7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,  0,  5,  9, 2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9, 2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6, 11},
};

// Builds the output from its top bit down: entry i names the input bit that becomes output bit i +
// 1. With inBits 64, an entry of 58 reads the bit at shift 6. inBits must be the true width of the
// value, or every entry picks the wrong bit; a table may repeat entries, as kExpansion does to
// widen 32 bits to 48.
uint64_t permute(uint64_t in, int inBits, const uint8_t* table, int outBits) {
  uint64_t out = 0;
  for (int i = 0; i < outBits; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1);
  return out;
}

// The first byte ends up on top, so bit 1 of the tables is the high bit of b[0].
uint64_t load(const DesBlock& b) {
  uint64_t v = 0;
  for (uint8_t x : b) v = (v << 8) | x;
  return v;
}

// v must fit in 28 bits; the mask removes what the left shift pushes above them.
uint32_t rotate28(uint32_t v, int n) { return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFF; }

uint32_t roundFunction(uint32_t right, uint64_t subkey) {
  uint64_t mixed = permute(right, 32, kExpansion, 48) ^ subkey;
  uint32_t boxed = 0;
  for (int j = 0; j < 8; ++j) {
    // Box 0 takes the top six of the 48 bits, box 7 the lowest six.
    unsigned six = unsigned(mixed >> (42 - 6 * j)) & 0x3F;
    // The outer two bits choose the row and the middle four the column: 011011 gives row 1, column
    // 13, and box 0 holds 5 there.
    unsigned row = ((six >> 4) & 2) | (six & 1);
    unsigned column = (six >> 1) & 0x0F;
    boxed = (boxed << 4) | kBoxes[j][row * 16 + column];
  }
  return uint32_t(permute(boxed, 32, kRoundPermutation, 32));
}

}  // namespace

DesBlock desEncrypt(const DesBlock& block, const DesBlock& key) {
  uint64_t chosen = permute(load(key), 64, kKeyChoice1, 56);
  uint32_t c = uint32_t(chosen >> 28), d = uint32_t(chosen & 0x0FFFFFFF);
  uint64_t state = permute(load(block), 64, kInitial, 64);
  uint32_t left = uint32_t(state >> 32), right = uint32_t(state);
  for (int round = 0; round < 16; ++round) {
    // The halves rotate separately and keep their rotation from round to round, so the subkeys
    // depend on the rounds running in this order.
    c = rotate28(c, kShifts[round]);
    d = rotate28(d, kShifts[round]);
    uint64_t subkey = permute((uint64_t(c) << 28) | d, 56, kKeyChoice2, 48);
    uint32_t next = left ^ roundFunction(right, subkey);
    left = right;
    right = next;
  }
  // The loop swaps the halves in the last round too, so right goes in front here to undo that swap
  // before the final permutation.
  uint64_t out = permute((uint64_t(right) << 32) | left, 64, kFinal, 64);
  DesBlock result;
  for (int i = 7; i >= 0; --i, out >>= 8) result[size_t(i)] = uint8_t(out);
  return result;
}

std::array<uint8_t, 4> commandMac(std::span<const uint8_t> data, const DesBlock& key) {
  DesBlock fold{};
  // Bytes past the eighth are XORed back onto the start: with 10 bytes, bytes 8 and 9 land on
  // places 0 and 1. Places a short last block does not reach stay unchanged, the same as zero
  // padding, and empty data encrypts an all-zero block.
  for (size_t i = 0; i < data.size(); ++i) fold[i % 8] ^= data[i];
  DesBlock sealed = desEncrypt(fold, key);
  return {sealed[0], sealed[1], sealed[2], sealed[3]};
}

namespace {
// n must lie between 1 and 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
uint32_t rotl(uint32_t x, int n) { return x << n | x >> (32 - n); }
}  // namespace

std::array<uint8_t, 20> sha1(std::span<const uint8_t> data) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::vector<uint8_t> message(data.begin(), data.end());
  const uint64_t bits = uint64_t(data.size()) * 8;
  // The marker byte is added even when the data already fills a block. 55 bytes still fit in one
  // block with the 8-byte length, while 56 bytes need a second.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  for (int i = 7; i >= 0; --i) message.push_back(uint8_t(bits >> (8 * i)));
  for (size_t block = 0; block < message.size(); block += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = &message[block + size_t(4 * i)];
      w[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d), k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d, k = 0xCA62C1D6;
      }
      const uint32_t t = rotl(a, 5) + f + e + k + w[i];
      // Order matters: each variable takes its neighbour's old value before that neighbour is
      // overwritten, and t was computed from all five beforehand.
      e = d, d = c, c = rotl(b, 30), b = a, a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  std::array<uint8_t, 20> out{};
  // Each word gives four bytes, high byte first: byte 5 is h[1] shifted right by 16.
  for (int i = 0; i < 20; ++i) out[size_t(i)] = uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

}  // namespace sim
