#pragma once
// The made-up bank cards of the simulations, shared by the simulated card readers
// (which present them) and the simulated payment service (which recognises them in a
// card record, checks their PIN and keeps their balance at the bank), and the test
// terminals' keys both sides know.
//
//  card                 kind    PIN     bank balance   expiry
//  6225880123456789012  stripe  123456  5000.00        2812
//  6217000987654321098  chip    123456  10000.00       3006
//  6228480011223344556  stripe  654321  10.00          2709
//  6216610200016587010  chip    888888  0.50           2911
//  6258091234567893     stripe  123456  20000.00       2907   credit card of 演示用户
#include "sim/reader/ReaderCrypto.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct TestCard {
  std::string pan;     // the card number
  std::string expiry;  // YYMM
  std::string track2;
  std::string track3;  // may be empty
  bool chip = false;
  uint8_t sequenceNumber = 0;  // chip cards only
  std::string pin{};           // the cardholder's PIN
  int64_t bankBalanceFen = 0;  // the balance at the bank when a simulation starts
  std::string bankName{};      // the issuing bank
  bool credit = false;         // a credit card (its bank balance is the credit line)
  std::string holder{};        // the cardholder's name, known for credit cards
  std::string holderCertPid{}; // and the cardholder's identity number, as the bank knows it
};

// Every test card, in the order of the table above.
std::span<const TestCard> testCards();
// The card with this number; none for a number not in the table.
const TestCard* testCardByPan(std::string_view pan);

// The first stripe card and the first chip card; the readers present them by default.
const TestCard& magneticTestCard();
const TestCard& chipTestCard();
// The credit card (of the demo user).
const TestCard& creditTestCard();

// The test terminals' track key and PIN key (single DES).
inline constexpr DesBlock kTestTrackKey{0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
inline constexpr DesBlock kTestPinKey{0x31, 0x75, 0xB9, 0xFD, 0x20, 0x64, 0xA8, 0xEC};

// DES in ECB over the bytes, the last block padded with zero bytes.
std::vector<uint8_t> desEcbZeroPadded(const std::vector<uint8_t>& data, const DesBlock& key);
// Track 2 of the card as a reader sends it: enciphered under the track key.
std::vector<uint8_t> encipheredTrack2(const TestCard& card);
// The PIN block a keypad reader sends for a PIN typed with the card: format 0 (0, the
// PIN length, the PIN, F padding, XOR 0000 and the 12 digits before the check digit),
// enciphered under the PIN key.
std::vector<uint8_t> readerPinBlock(const std::string& pan, const std::string& pin);

}  // namespace sim
