#pragma once
// A bank card as a reader hands it up after a payment read, as the phone sends it on:
// the card record, the chip data and the PIN the phone enciphers.
#include "sim/TestCards.h"
#include "sim/payment/MoneyRules.h"
#include "tests/sim/payment/TestEnvelope.h"

#include <string>
#include <string_view>
#include <vector>

namespace testenv {

inline std::string hex(std::string_view bytes) { return sim::payment::hexUpper(bytes); }
inline std::string hex(const std::vector<uint8_t>& bytes) { return hex(std::string(bytes.begin(), bytes.end())); }
inline std::string byteHex(size_t value) { return hex(std::string(1, static_cast<char>(value))); }
inline std::string lv(const std::string& hexText) { return byteHex(hexText.size() / 2) + hexText; }

// What a reader hands up after a payment read, as the phone sends it on.
struct CardRead {
  std::string cardInfo;
  std::string icData;
  std::string cardType;
  std::string serialNum;
  std::string phonePin;  // what goes into the card-PIN block
};

// A read on a chip reader: with its own keypad (the typed PIN's block in the record and
// six zeros from the phone) or without one (the PIN typed on the phone's PIN pad).
inline CardRead readCard(const sim::TestCard& card, const std::string& typedPin, bool keypad) {
  const std::string track = hex(sim::encipheredTrack2(card));
  CardRead read;
  if (keypad) {
    std::string body = "1F" + lv(hex(card.pan)) + lv(track + "5AA53CC369960FF0") +
                       lv(hex(sim::readerPinBlock(card.pan, typedPin))) + lv("8860000000100008") +
                       lv(hex(std::string("SNY0000008"))) + lv("A1B2C3D4");
    read.cardInfo = "FE0000" + byteHex(body.size() / 2) + body;
    read.phonePin = "000000";
  } else {
    std::string body = "00" + byteHex(track.size() / 2) + "00" + "08" + "0A" + byteHex(card.pan.size()) + track +
                       "5AA53CC369960FF0" + "AC016200000000000701" + hex(card.pan) + hex(card.expiry) + "A1B2C3D4";
    read.cardInfo = "FF0000" + byteHex(body.size() / 2) + body;
    read.phonePin = typedPin;
  }
  read.icData = card.chip ? "9f2608a1b2c3d4e5f607189f270180950500000000009f3602000a" : "";
  read.cardType = card.chip ? "11" : "10";
  read.serialNum = card.chip ? "001" : "";
  return read;
}

// A card payment of the order the reply made, with the read: `r` is the signed-in
// user's "KalvoCardPay" request.
inline Request cardPayRequest(Request r, const Reply& made, const CardRead& read) {
  r.field("cardInfo", read.cardInfo).field("cardPassword", r.pinBlock(made.at("orderId"), read.phonePin));
  r.field("icData", read.icData).field("provname", "").field("cityname", "").field("cardType", read.cardType);
  r.field("serialNum", read.serialNum).field("merchantId", made.at("merchantId"));
  r.field("productId", made.at("productId")).field("partnerId", made.at("partnerId"));
  r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
  r.field("transLogNo", nextTraceNumber());
  return r;
}

// The bank balance enquiry of a stripe read of the card with its PIN: `r` is the
// signed-in user's "BankCardBalance" request.
inline Request cardBalanceRequest(Request r, const sim::TestCard& card) {
  const CardRead read = readCard(card, card.pin, false);
  r.field("cardInfo", read.cardInfo).field("cardPassword", r.pinBlock("0000000000000000", card.pin));
  r.field("transLogNo", nextTraceNumber()).field("orderId", "0000000000000000").field("icData", "");
  r.field("cardType", read.cardType).field("serialNum", read.serialNum);
  return r;
}

}  // namespace testenv
