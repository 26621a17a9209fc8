#include "sim/reader/ReaderKinds.h"

#include "kit/core/Text.h"
#include "sim/reader/ReaderCrypto.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sim {

namespace {

using ByteList = std::vector<uint8_t>;

// The reader's own keys (made up; the phone never needs them). Its track and PIN keys
// are the test terminals' (sim/TestCards.h), which the payment service knows too.
constexpr DesBlock kMacKey{0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
constexpr DesBlock kCardKey{0x7A, 0x6B, 0x5C, 0x4D, 0x3E, 0x2F, 0x10, 0x01};

const char kVersion[] = "V2.1.07";

ByteList bytesOf(const std::string& text) { return ByteList(text.begin(), text.end()); }

void append(ByteList& out, const ByteList& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void appendLv(ByteList& out, const ByteList& bytes) {
  out.push_back(uint8_t(std::min<size_t>(bytes.size(), 255)));
  out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), 255)));
}

void appendTlv(ByteList& out, std::initializer_list<uint8_t> tag, const ByteList& value) {
  out.insert(out.end(), tag);
  out.push_back(uint8_t(value.size()));
  append(out, value);
}

// DES in ECB over zero-padded blocks.
ByteList encipher(const ByteList& data, const DesBlock& key) {
  ByteList out;
  for (size_t at = 0; at < data.size(); at += 8) {
    DesBlock block{};
    std::copy_n(data.begin() + long(at), std::min<size_t>(8, data.size() - at), block.begin());
    auto c = desEncrypt(block, key);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Digits packed two per byte, padded on the left with 0 to `bytes` bytes.
ByteList bcd(std::string digits, size_t bytes) {
  if (digits.size() < bytes * 2) digits.insert(0, bytes * 2 - digits.size(), '0');
  digits = digits.substr(digits.size() - bytes * 2);
  ByteList out;
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(uint8_t((digits[i] - '0') << 4 | ((digits[i + 1] - '0') & 0x0F)));
  return out;
}

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
std::string hexOf(const ByteList& bytes) {
  std::string text;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

// A bounded reader of a command's data.
struct Cursor {
  const ByteList& data;
  size_t at = 0;
  bool ok = true;
  uint8_t u8() {
    if (at >= data.size()) {
      ok = false;
      return 0;
    }
    return data[at++];
  }
  ByteList take(size_t n) {
    if (data.size() - std::min(at, data.size()) < n) {
      ok = false;
      at = data.size();
      return {};
    }
    ByteList out(data.begin() + long(at), data.begin() + long(at + n));
    at += n;
    return out;
  }
  ByteList lv() { return take(u8()); }
};

// The 8-byte PAN block: 0000 and the 12 digits before the check digit.
ByteList panBlock(const std::string& pan) {
  std::string digits = pan.size() > 13 ? pan.substr(pan.size() - 13, 12) : pan;
  return bcd(digits, 8);
}

}  // namespace

std::shared_ptr<ReaderKind> ReaderKind::make(int kind) {
  if (kind < 0 || kind > 12) return nullptr;
  return std::shared_ptr<ReaderKind>(new ReaderKind(kind));
}

ReaderKind::ReaderKind(int kind) : kind_(kind), card_(readsChips() ? chipTestCard() : magneticTestCard()) {}

bool ReaderKind::isBluetooth() const {
  return kind_ == 3 || kind_ == 4 || kind_ == 8 || kind_ == 9 || kind_ == 12;
}

std::optional<ReaderLink> ReaderKind::audioLink() const {
  if (isBluetooth()) return std::nullopt;
  return kind_ == 1 || kind_ == 2 ? ReaderLink::Fsk : ReaderLink::FourK;
}

bool ReaderKind::hasKeypad() const { return kind_ != 0 && kind_ != 7 && kind_ != 12; }
bool ReaderKind::readsChips() const { return kind_ >= 7; }
bool ReaderKind::hasPrinter() const { return kind_ == 2 || kind_ == 4 || kind_ == 9 || kind_ == 11; }

std::vector<uint8_t> ReaderKind::ksn() const {
  const auto k = uint8_t(kind_);
  switch (kind_) {
    case 0: return {0xD0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
    case 7: return {0xAC, 0x01, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01};
    case 5:
    case 6:
    case 10:
    case 11: return {0x12, 0x34, 0x56, 0x78, 0x90, 0x00, 0x00, k};
    default: return {0x20, 0x26, 0x00, 0x00, 0x00, 0x00, 0x00, k};
  }
}

std::vector<uint8_t> ReaderKind::psamNumber() const { return {0x88, 0x60, 0x00, 0x00, 0x00, 0x10, 0x00, uint8_t(kind_)}; }

std::vector<uint8_t> ReaderKind::hardwareSerial() const {
  uint8_t marker = 'Y';
  switch (kind_) {
    case 1: marker = 0x11; break;
    case 2: marker = 0x41; break;
    case 4:
    case 11: marker = ')'; break;
    case 6: marker = '0'; break;
    default: break;
  }
  return {'S', 'N', marker, '0', '0', '0', '0', '0', uint8_t('0' + kind_ / 10), uint8_t('0' + kind_ % 10)};
}

std::optional<uint8_t> ReaderKind::terminalType() const {
  switch (kind_) {
    case 8:
    case 10: return 0x00;
    case 9:
    case 11: return 0x03;
    case 12: return 0x06;
    default: return std::nullopt;
  }
}

std::vector<uint8_t> ReaderKind::encipheredPinBlock() const {
  if (!hasKeypad()) return {};
  return readerPinBlock(card_.pan, pin_);
}

// --- Scripting ---------------------------------------------------------------------

std::vector<ReaderKind::Answer> ReaderKind::standingAnswers() const {
  std::vector<Answer> answers;
  // KSN: on the 4000 bit/s link (and for kind 12 on Bluetooth) the KSN and a 7-byte
  // version; elsewhere 8 bytes of KSN and 10 of serial number.
  ByteList ksnData = ksn();
  if (audioLink() == ReaderLink::FourK || kind_ == 12) {
    append(ksnData, bytesOf(kVersion));
  } else {
    ksnData.resize(8);
    append(ksnData, hardwareSerial());
  }
  answers.push_back({0x02, 0x00, {{.data = ksnData}}});
  ByteList extKsn = psamNumber();
  append(extKsn, hardwareSerial());
  answers.push_back({0x02, 0x80, {{.data = extKsn}}});
  if (auto type = terminalType()) {
    // Kind, a spare byte, the field flags, a spare byte, the fields, the features.
    ByteList data{*type, 0x00, uint8_t(kind_ == 12 ? 0x01 : 0x00), 0x00};
    if (kind_ == 12) appendLv(data, hardwareSerial());
    data.push_back(0x00);
    answers.push_back({0x09, 0x1B, {{.data = data}}});
  } else {
    answers.push_back({0x09, 0x1B, {{.status = 0xF2}}});
  }
  answers.push_back({0x03, 0x00, cardNumberAnswer()});
  return answers;
}

std::vector<ReaderReply> ReaderKind::cardNumberAnswer() const { return {{.data = bytesOf(card_.pan)}}; }

std::optional<std::vector<ReaderReply>> ReaderKind::answerTo(const CommandRecord& command) {
  auto is = [&](uint8_t main, uint8_t sub) { return command.main == main && command.sub == sub; };
  const bool cardRead = is(0x02, 0x03) || is(0x02, 0x93) || is(0x02, 0xA0);
  if (cardRead && failNextRead_) {
    auto status = std::exchange(failNextRead_, std::nullopt)->status;
    if (!status) return std::vector<ReaderReply>{};
    return std::vector<ReaderReply>{{.status = *status}};
  }
  if (is(0x03, 0x00)) return cardNumberAnswer();  // the card presented may have changed
  if (is(0x02, 0x03)) return swipeAnswer(command);
  if (is(0x02, 0x93)) return controlAnswer(command);
  if (is(0x02, 0xA0)) return emvAnswer(command);
  if (is(0x09, 0x23)) return issuerAnswer(command);
  if (is(0x09, 0x22)) return parameterAnswer(command);
  if (is(0x0B, 0x01)) return printAnswer(command);
  return std::nullopt;
}

template <class Reader>
void ReaderKind::follow(Reader& reader) {
  for (auto& answer : standingAnswers()) reader.answer(answer.main, answer.sub, std::move(answer.replies));
  auto before = std::move(reader.onCommand);
  reader.onCommand = [self = shared_from_this(), before = std::move(before), &reader](const ReaderCommand& command) {
    if (before) before(command);
    if (auto replies = self->answerTo(command.record))
      reader.answerOnce(command.record.main, command.record.sub, std::move(*replies));
  };
}

bool ReaderKind::attach(AudioCardReader& reader) {
  if (audioLink() != reader.link()) return false;
  follow(reader);
  return true;
}

bool ReaderKind::attach(BleCardReader& reader) {
  if (!isBluetooth()) return false;
  follow(reader);
  return true;
}

// --- Card reads --------------------------------------------------------------------

std::vector<uint8_t> ReaderKind::encipheredTracks() const { return encipheredTrack2(card_); }

std::vector<uint8_t> ReaderKind::mac(const std::vector<uint8_t>& data) const {
  DesBlock folded{};
  for (size_t i = 0; i < data.size(); ++i) folded[i % 8] ^= data[i];
  auto m = desEncrypt(folded, kMacKey);
  return ByteList(m.begin(), m.end());
}

// The swipe read of the 4000 bit/s magnetic-stripe reader (02 03): mode, LV random,
// LV data. Answer: six lengths (three track parts, random, KSN, card number), the
// enciphered tracks, the random, the KSN, the card number and its expiry date.
std::vector<ReaderReply> ReaderKind::swipeAnswer(const CommandRecord& command) {
  if (kind_ != 0) return {{.status = 0xF2}};
  Cursor in{command.data};
  SimCardRead read;
  read.main = 0x02;
  read.sub = 0x03;
  read.mode = in.u8();
  read.random = in.lv();
  read.appendData = in.lv();
  if (!in.ok) return {{.status = 0xF0}};
  cardReads_.push_back(read);

  ByteList track2 = encipheredTrack2(card_);
  ByteList track3 = card_.track3.empty() ? ByteList{} : encipher(bytesOf(card_.track3), kTestTrackKey);
  ByteList random = read.random.empty() ? ByteList{0x11, 0x22, 0x33, 0x44} : read.random;
  ByteList k = ksn();
  ByteList data{0x00, uint8_t(track2.size()), uint8_t(track3.size()), uint8_t(random.size()), uint8_t(k.size()),
                uint8_t(card_.pan.size())};
  append(data, track2);
  append(data, track3);
  append(data, random);
  append(data, k);
  append(data, bytesOf(card_.pan));
  append(data, bytesOf(card_.expiry));
  return {{.data = data}};
}

// The control operation of the keypad readers (02 93): mode, control, three key
// indexes, LV random, LV amount, LV order data. Answer: flags, the enciphered card
// number, the enciphered tracks, the PIN block, the PSAM number, the serial number and
// the MAC, each a length and its bytes.
std::vector<ReaderReply> ReaderKind::controlAnswer(const CommandRecord& command) {
  if (!hasKeypad()) return {{.status = 0xF2}};
  Cursor in{command.data};
  SimCardRead read;
  read.main = 0x02;
  read.sub = 0x93;
  read.mode = in.u8();
  in.take(4);
  read.random = in.lv();
  ByteList cash = in.lv();
  read.cash.assign(cash.begin(), cash.end());
  read.appendData = in.lv();
  if (!in.ok) return {{.status = 0xF0}};
  read.chipCard = false;
  cardReads_.push_back(read);

  ByteList data{0x08};
  appendLv(data, encipher(bytesOf(card_.pan), kCardKey));
  appendLv(data, encipheredTracks());
  appendLv(data, encipheredPinBlock());
  appendLv(data, psamNumber());
  appendLv(data, hardwareSerial());
  appendLv(data, mac(data));
  return {{.data = data}};
}

// The chip reader's card read (02 A0): mode, four control bytes, 7 bytes of date and
// time, three key indexes, LV random, LV amount, the transaction block (its length,
// then EMV objects), LV order data.
std::vector<ReaderReply> ReaderKind::emvAnswer(const CommandRecord& command) {
  if (!readsChips()) return {{.status = 0xF2}};
  Cursor in{command.data};
  SimCardRead read;
  read.main = 0x02;
  read.sub = 0xA0;
  read.mode = in.u8();
  in.take(4 + 7 + 3);
  read.random = in.lv();
  ByteList cash = in.lv();
  read.cash.assign(cash.begin(), cash.end());
  ByteList block = in.lv();
  read.appendData = in.lv();
  if (!in.ok) return {{.status = 0xF0}};
  // The transaction block: date 9A, time 9F21, type 9C (and the currency).
  for (size_t at = 0; at < block.size();) {
    size_t tagLength = (block[at] & 0x1F) == 0x1F ? 2 : 1;
    if (at + tagLength >= block.size()) break;
    unsigned tag = tagLength == 2 ? unsigned(block[at] << 8 | block[at + 1]) : block[at];
    size_t length = block[at + tagLength];
    size_t value = at + tagLength + 1;
    if (value + length > block.size()) break;
    std::string digits = hexOf(ByteList(block.begin() + long(value), block.begin() + long(value + length)));
    if (tag == 0x9A) read.date = digits;
    if (tag == 0x9F21) read.time = digits;
    if (tag == 0x9C) read.type = digits;
    at = value + length;
  }
  read.chipCard = card_.chip;
  cardReads_.push_back(read);

  const uint8_t cardType = card_.chip ? 0x01 : 0x00;
  ByteList tracks = encipheredTracks();
  ByteList pan = panBlock(card_.pan);
  ByteList emv = card_.chip ? emvData(read) : ByteList{};
  ByteList data;
  if (kind_ == 7 || kind_ == 12) {
    // The layout of the readers without keypad: flags (track lengths and MAC follow,
    // the random is a field of its own), the track block, the random, the three track
    // lengths, the expiry date, the card number, the PAN block, the chip data, the KSN
    // and the MAC.
    data = {0x82, 0x00, 0x00, 0x02, cardType};
    appendLv(data, tracks);
    appendLv(data, ByteList{0x5A, 0xA5, 0x3C, 0xC3, 0x69, 0x96, 0x0F, 0xF0});
    data.insert(data.end(), {0x00, uint8_t(tracks.size()), 0x00});
    append(data, bytesOf(card_.expiry));
    appendLv(data, bytesOf(card_.pan));
    append(data, pan);
    if (card_.chip) {
      data.push_back(0x00);
      data.push_back(card_.sequenceNumber);
      data.insert(data.end(), {0x5E, 0x03, 0x00});
      data.push_back(uint8_t(emv.size() >> 8));
      data.push_back(uint8_t(emv.size()));
      append(data, emv);
    }
    appendLv(data, ksn());
    append(data, mac(data));
  } else {
    // The layout of the keypad chip readers: flags (MAC; card number, PSAM number and
    // serial number present; expiry date in the block), the card number, the block of
    // tracks, PAN and date, the PIN block, the chip data, PSAM and serial numbers, MAC.
    data = {0x02, 0x38, 0x04, 0x00, cardType};
    if (read.mode == 2 || read.mode == 3) appendLv(data, bytesOf(card_.pan));
    appendLv(data, bytesOf(card_.pan));
    data.push_back(uint8_t(tracks.size() + pan.size() + 4));
    append(data, tracks);
    append(data, pan);
    append(data, bytesOf(card_.expiry));
    if (read.mode == 1) appendLv(data, encipheredPinBlock());
    if (card_.chip) {
      data.insert(data.end(), {0x5F, 0x34});
      appendLv(data, ByteList{card_.sequenceNumber});
      data.insert(data.end(), {0x42, 0x03, 0x00});
      data.push_back(uint8_t(emv.size() >> 8));
      data.push_back(uint8_t(emv.size()));
      append(data, emv);
    }
    appendLv(data, psamNumber());
    appendLv(data, hardwareSerial());
    data.push_back(0x00);
    append(data, mac(data));
  }
  return {{.data = data}};
}

// The chip card's data for the transaction: the application cryptogram and the
// objects it covers, ending with the transaction sequence counter (9F41) and the
// card's product data after it.
std::vector<uint8_t> ReaderKind::emvData(const SimCardRead& read) {
  ++transactionCounter_;
  const std::string counter = std::to_string(transactionCounter_);
  const std::string amount(read.cash.begin(), read.cash.end());
  const std::string date = read.date.size() == 8 ? read.date.substr(2) : "000000";
  ByteList covered;
  append(covered, bcd(amount.empty() ? "0" : amount, 6));
  append(covered, bcd(date, 3));
  append(covered, bcd(counter, 2));
  append(covered, read.random);
  ByteList cryptogram = encipher(covered, kCardKey);
  cryptogram.resize(8);
  for (;;) {
    ByteList data;
    appendTlv(data, {0x9F, 0x26}, cryptogram);
    appendTlv(data, {0x9F, 0x27}, {0x80});
    appendTlv(data, {0x9F, 0x10}, {0x07, 0x01, 0x01, 0x03, 0xA0, 0x00, 0x00});
    appendTlv(data, {0x9F, 0x37}, {0x5A, 0xA5, 0x3C, 0xC3});
    appendTlv(data, {0x9F, 0x36}, bcd(counter, 2));
    appendTlv(data, {0x95}, {0x00, 0x00, 0x00, 0x00, 0x00});
    appendTlv(data, {0x9A}, bcd(date, 3));
    appendTlv(data, {0x9C}, bcd(read.type.empty() ? "00" : read.type, 1));
    appendTlv(data, {0x9F, 0x02}, bcd(amount.empty() ? "0" : amount, 6));
    appendTlv(data, {0x5F, 0x2A}, {0x01, 0x56});
    appendTlv(data, {0x82}, {0x7C, 0x00});
    appendTlv(data, {0x9F, 0x1A}, {0x01, 0x56});
    appendTlv(data, {0x9F, 0x03}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    appendTlv(data, {0x9F, 0x33}, {0xE0, 0xE1, 0xC8});
    appendTlv(data, {0x9F, 0x34}, {0x42, 0x03, 0x00});
    appendTlv(data, {0x84}, {0xA0, 0x00, 0x00, 0x03, 0x33, 0x01, 0x01, 0x01});
    const size_t counterAt = data.size() * 2;
    appendTlv(data, {0x9F, 0x41}, bcd(counter, 4));
    appendTlv(data, {0x9F, 0x63}, bytesOf("SIMCARD-PRODUCT1"));
    // The counter's tag must be the first "9f41" in the text the phone searches.
    if (hexOf(data).find("9f41") == counterAt) return data;
    cryptogram[0] ^= 0x01;
  }
}

// The issuer's data for the chip card (09 23): two response-code bytes, then the data.
std::vector<ReaderReply> ReaderKind::issuerAnswer(const CommandRecord& command) {
  if (!readsChips()) return {{.status = 0xF2}};
  SimIssuerData seen;
  seen.responseCode.assign(command.data.begin(), command.data.begin() + long(std::min<size_t>(2, command.data.size())));
  if (command.data.size() > 2) seen.data.assign(command.data.begin() + 2, command.data.end());
  // The card takes an answer whose response code is two printable characters.
  bool printable = seen.responseCode.size() == 2 &&
                   std::all_of(seen.responseCode.begin(), seen.responseCode.end(),
                               [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
  seen.accepted = printable && !refuseIssuer_;
  issuerData_.push_back(seen);
  if (!seen.accepted) return {{.status = 0x86}};
  // The card's result, the script results (none), the card's final data.
  ByteList data{0x00, 0x00};
  appendTlv(data, {0x9F, 0x26}, mac(seen.data));
  appendTlv(data, {0x9F, 0x27}, {0x40});
  appendTlv(data, {0x95}, {0x00, 0x00, 0x00, 0x00, 0x00});
  return {{.data = data}};
}

namespace {

// The RID, index, modulus, exponent and check value of a CA public key page (31, then
// its data objects); nothing when the page is not a whole key.
struct SimCaKey {
  ByteList rid, index, modulus, exponent, checkValue;
};

std::optional<SimCaKey> caKeyOf(const ByteList& page) {
  if (page.empty() || page[0] != 0x31) return std::nullopt;
  SimCaKey key;
  Cursor in{page, 1};
  while (in.ok && in.at < page.size()) {
    const uint8_t high = in.u8();
    const uint16_t tag = uint16_t(high << 8 | in.u8());
    size_t length = in.u8();
    if (length == 0x81) length = in.u8();
    ByteList value = in.take(length);
    if (tag == 0x9F06) key.rid = value;
    if (tag == 0x9F22) key.index = value;
    if (tag == 0xDF02) key.modulus = value;
    if (tag == 0xDF04) key.exponent = value;
    if (tag == 0xDF03) key.checkValue = value;
  }
  if (!in.ok || key.rid.size() != 5 || key.index.size() != 1 || key.modulus.empty() || key.exponent.empty() ||
      key.checkValue.size() != 20)
    return std::nullopt;
  return key;
}

}  // namespace

// A parameter page (09 22): its type, its number, its data. A page carrying a CA public
// key is taken only when its check value is the SHA-1 of the RID, index, modulus and
// exponent; the reader then answers the number of key pages of the load it holds (the
// page number plus one), 02 ending a built-in key load. Other pages are answered 00.
std::vector<ReaderReply> ReaderKind::parameterAnswer(const CommandRecord& command) {
  if (!readsChips()) return {{.status = 0xF2}};
  if (command.data.size() < 2) return {{.status = 0xF0}};
  ByteList data(command.data.begin() + 2, command.data.end());
  ByteList answer{0x00};
  if (command.data[0] == 0) {
    if (auto key = caKeyOf(data)) {
      ByteList covered = key->rid;
      covered.insert(covered.end(), key->index.begin(), key->index.end());
      covered.insert(covered.end(), key->modulus.begin(), key->modulus.end());
      covered.insert(covered.end(), key->exponent.begin(), key->exponent.end());
      const auto digest = sha1(covered);
      if (!std::equal(digest.begin(), digest.end(), key->checkValue.begin())) return {{.status = 0xF0}};
      answer = {uint8_t(command.data[1] + 1)};
    }
  }
  parameterPages_.push_back({command.data[0], command.data[1], std::move(data)});
  return {{.data = answer}};
}

// A print packet (0B 01): its number and the packet count in one byte, the copies,
// then lines (their count, then for each the line code in two digits, the text
// length and the GB 18030 text). The reader acknowledges a packet by asking for the
// next one; the last packet it asked for gets no answer: the job is whole. A job of one
// packet has asked for nothing, so its packet is answered by an ask past the total.
std::vector<ReaderReply> ReaderKind::printAnswer(const CommandRecord& command) {
  if (!hasPrinter()) return {{.status = 0x42}};
  Cursor in{command.data};
  uint8_t numbers = in.u8();
  in.u8();
  uint8_t count = in.u8();
  const int packet = numbers >> 4;
  const int total = numbers & 0x0F;
  if (!in.ok || packet < 1 || packet > total) return {{.status = 0xF0}};
  if (packet == 1) printing_.clear();
  for (int i = 0; i < count && in.ok; ++i) {
    uint8_t code = in.u8();
    ByteList text = in.lv();
    std::string line{char('0' + (code >> 4)), char('0' + (code & 0x0F))};
    line += kit::gb18030ToUtf8(std::string(text.begin(), text.end())).value_or("?");
    if (in.ok) printing_.push_back(line);
  }
  if (!in.ok) return {{.status = 0xF0}};
  if (packet == total) slips_.push_back(std::move(printing_));
  if (packet == total && total > 1) return {};
  return {{.data = {uint8_t((packet + 1) << 4 | total)}}};
}

}  // namespace sim
