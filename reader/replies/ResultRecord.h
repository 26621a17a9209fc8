#pragma once
// The fixed record that a reader session fills from one reply and hands to its adapter.
// Every array comes with the count of its valid bytes; a reply whose fields do not fit
// these widths is rejected whole, so a count never exceeds its array.
#include <array>
#include <cstdint>

namespace reader {

struct ResultRecord {
  std::array<std::uint8_t, 1024> raw{};  // the whole reply
  int rawLen = 0;
  int status = 0;  // the reply's status byte
  std::array<std::uint8_t, 2> cmd{};  // main code, sub code
  std::array<std::uint8_t, 100> psamno{};
  int psamnoLen = 0;
  std::array<std::uint8_t, 20> pan{};  // 8-byte PAN block
  int panLen = 0;
  std::array<std::uint8_t, 40> hardSerialNo{};
  int hardSerialNoLen = 0;
  std::array<std::uint8_t, 50> cardPlaintext{};
  std::int8_t cardPlaintextLen = 0;
  std::array<std::uint8_t, 50> cardEncryption{};
  std::int8_t cardEncryptionLen = 0;
  std::array<std::uint8_t, 200> trackEncryption{};
  int trackEncryptionLen = 0;
  std::array<std::uint8_t, 200> trackPlaintext{};
  int trackPlaintextLen = 0;
  std::array<std::uint8_t, 200> trackA{};
  int trackALen = 0;
  std::array<std::uint8_t, 200> trackB{};
  int trackBLen = 0;
  std::array<std::uint8_t, 50> pinEncryption{};
  int pinEncryptionLen = 0;
  std::array<std::uint8_t, 100> spare1{};
  int spare1Len = 0;
  bool macOk = false;
  std::array<std::uint8_t, 200> vendor{};
  int vendorLen = 0;
  std::array<std::uint8_t, 100> terid{};
  int teridLen = 0;
  std::array<std::uint8_t, 100> input{};
  int inputLen = 0;
  std::array<std::uint8_t, 100> spare2{};
  std::array<std::uint8_t, 200> spare3{};
  std::array<std::uint8_t, 200> spare4{};
  std::array<std::uint8_t, 20> rand{};
  std::array<std::uint8_t, 20> spare5{};
  std::array<std::uint8_t, 40> cardno{};
  std::array<std::uint8_t, 500> cdmw{};  // enciphered card data block
  int track1Length = 0;
  int track2Length = 0;
  int track3Length = 0;
  int randLen = 0;
  int spare6 = 0;
  int cardnoLen = 0;
  int cdmwLen = 0;
  std::array<std::uint8_t, 40> ksn{};
  int ksnLen = 0;
  std::array<std::uint8_t, 20> ver{};
  int verLen = 0;
  std::array<std::uint8_t, 50> mac{};
  int macLen = 0;
  int carddateLen = 0;
  std::array<std::uint8_t, 4> carddate{};  // expiry date, four ASCII digits
  int data55Len = 0;
  std::array<std::uint8_t, 300> data55{};  // chip-card EMV data
  int xulieDataLen = 0;
  std::array<std::uint8_t, 16> xulieData{};  // card sequence number
  int cvmDataLen = 0;
  std::array<std::uint8_t, 3> cvmData{};
  std::array<std::uint8_t, 100> encDecData{};
  int encDecDataLen = 0;
  int throughLen = 0;
  int throughIndex = 0;
  std::array<std::uint8_t, 500> throughData{};
  int icResult = 0;
  int scriptResultLen = 0;
  std::array<std::uint8_t, 20> scriptResult{};
  int icDataLen = 0;
  std::array<std::uint8_t, 255> icData{};
  int paramDataLen = 0;
  std::array<std::uint8_t, 500> paramData{};
  int deviceKindLen = 0;
  std::array<std::uint8_t, 2> deviceKind{};
  int cardTypeLen = 0;
  std::array<std::uint8_t, 2> cardType{};  // 00 magnetic stripe, 01 chip
  int bleNameLen = 0;
  std::array<std::uint8_t, 100> bleName{};
  int bleMacLen = 0;
  std::array<std::uint8_t, 100> bleMac{};
  int bleVerLen = 0;
  std::array<std::uint8_t, 100> bleVer{};
  int verDateLen = 0;
  std::array<std::uint8_t, 100> verDate{};
  int feature0 = 0;
  int feature3 = 0;
  int feature2 = 0;
  int feature1 = 0;
  int dateTimeLen = 0;
  std::array<std::uint8_t, 10> dateTime{};
  int savedDataLen = 0;
  std::array<std::uint8_t, 1024> savedData{};
  int flowNumberLen = 0;
  std::array<std::uint8_t, 100> flowNumber{};
  int storedDataLen = 0;
  std::array<std::uint8_t, 200> storedData{};
  int enPinLen = 0;
  std::array<std::uint8_t, 200> enPin{};
};

}  // namespace reader
