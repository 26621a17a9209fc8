/*
 * Builds command records by chaining calls on a RecordBuilder: the codes and time-out go to its
 * constructor, the fields are appended in the order they are sent, and finish() gives the record
 * or nothing. Parameter order often differs from the order sent, so the chain of calls is the
 * layout, not the signature. Fields written without a length byte have a fixed size, carry their
 * own count or end the record. No state is kept between calls.
 */
#include "reader/commands/CommandLayouts.h"

#include "reader/HexText.h"
#include "reader/commands/Gb18030.h"

#include <algorithm>

namespace reader::layout {

namespace {

// The low 8 bits of a key index of -1 are FF; -1 itself means "no key byte".
constexpr int kNoKey = -1;

// Common start of the 02 06 commands: mode, a second byte (00 or 01 from the callers here), key
// index and LV random. With keyOptional, an index of -1 leaves the key byte out and the later
// fields move up by one; without it, -1 is written as FF.
RecordBuilder macHead(int timeout, int mode, int second, int keyIndex, Bytes random, bool keyOptional) {
  RecordBuilder b(0x02, 0x06, timeout);
  b.byte(mode).byte(second);
  if (!(keyOptional && keyIndex == kNoKey)) b.byte(keyIndex);
  b.lv(random);
  return b;
}

}  // namespace

Record plain(int mainCode, int subCode, int timeout) { return RecordBuilder(mainCode, subCode, timeout).finish(); }

Record withData(int mainCode, int subCode, int timeout, Bytes data) {
  return RecordBuilder(mainCode, subCode, timeout).bytes(data).finish();
}

Record byteList(int mainCode, int subCode, int timeout, const std::vector<int>& entries) {
  RecordBuilder b(mainCode, subCode, timeout);
  for (int entry : entries) b.byte(entry);
  return b.finish();
}

Record display(std::string_view utf8Text, int seconds) {
  auto text = gb18030FromUtf8(utf8Text);
  RecordBuilder b(0x0D, 0x00, seconds);
  // Text that cannot be converted refuses the record, so a damaged text is not shown in its place.
  if (!text) return b.refuse().finish();
  return b.bytes(*text).finish();
}

Record getDes(int mode, int keyIndex, Bytes random, int time) {
  return RecordBuilder(0x02, 0x07, time).byte(mode).byte(keyIndex).lv(random).finish();
}

Record getPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time) {
  static constexpr std::array<std::uint8_t, 8> kNoPan{};
  RecordBuilder b(0x02, 0x05, time);
  b.byte(mode).byte(keyIndex).lv(cash).lv(random);
  // This field has no length byte and must fill exactly 8 bytes. Input of another size, empty
  // included, is replaced as a whole by eight zeros.
  b.bytes(panData.size() == 8 ? panData : Bytes(kNoPan));
  return b.finish();
}

Record getMac(int mode, int keyIndex, Bytes random, Bytes data) {
  RecordBuilder b = macHead(0x04, mode, 0x00, keyIndex, random, false);
  // Folding empty data would append eight zero bytes, which differs from a record that ends after
  // the random.
  if (!data.empty()) b.fold(data);
  return b.finish();
}

// Unlike getMac, this lets the key byte be left out and puts an LV field of other data before the
// folded block.
Record getMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data, int timeout) {
  RecordBuilder b = macHead(timeout, mode, 0x00, keyIndex, random, true);
  b.lv(otherData);
  if (!data.empty()) b.fold(data);
  return b.finish();
}

Record getMac2(bool raw, int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data) {
  RecordBuilder b = macHead(32, mode, 0x00, keyIndex, random, true);
  b.lv(otherData);
  // Without data there is nothing to fold: the record ends after the other data.
  if (raw)
    b.bytes(data);
  else if (!data.empty())
    b.fold(data);
  return b.finish();
}

// Splits a trailing 8-byte MAC off data before folding the rest. With 20 bytes, bytes 0 to 11 are
// folded and bytes 12 to 15 become the expected MAC; bytes 16 to 19 go neither into the record nor
// to the caller. With 11 bytes or fewer, everything is folded and no MAC is split off.
Record checkMac(int mode, int keyIndex, Bytes random, Bytes data, ExpectedMac& expectedMac) {
  RecordBuilder b = macHead(0x04, mode, 0x00, keyIndex, random, false);
  Bytes folded = data;
  ExpectedMac carried;
  if (data.size() > 11) {
    folded = data.first(data.size() - 8);
    carried.emplace();
    std::copy_n(data.end() - 8, 4, carried->begin());
  }
  if (!folded.empty()) b.fold(folded);
  Record record = b.finish();
  // The caller's value changes only when there is a record to go with it, so a refused command
  // leaves it as it was.
  if (record && carried) expectedMac = carried;
  return record;
}

// Sends the MAC to the reader behind the folded data, cut to its first 8 bytes. A shorter one
// refuses the record. Without data the MAC is not looked at and the record ends after the random.
Record checkMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  RecordBuilder b = macHead(0x04, mode, 0x01, keyIndex, random, false);
  if (!data.empty()) {
    if (mac.size() < 8) return b.refuse().finish();
    b.fold(data).bytes(mac.first(8));
  }
  return b.finish();
}

Record checkMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  RecordBuilder b = macHead(0x04, mode, 0x01, keyIndex, random, false);
  if (!data.empty()) b.fold(data);
  // The MAC goes in whole, whatever its length, and also when there is no data before it.
  return b.bytes(mac).finish();
}

Record userInput(int mode, int timeout, int min, int max, int keyIndex, Bytes random, Bytes title) {
  return RecordBuilder(0x02, 0x87, timeout).byte(mode).byte(min).byte(max).byte(keyIndex).lv(random).lv(title).finish();
}

// ctrlMode is sent directly after mode, ahead of the three key indexes, although it comes after
// them in the parameters.
Record extCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode, Bytes random,
                      Bytes cash, Bytes appendData, int time) {
  return RecordBuilder(0x02, 0x93, time)
      .byte(mode)
      .byte(ctrlMode)
      .byte(pinKeyIndex)
      .byte(desKeyIndex)
      .byte(macKeyIndex)
      .lv(random)
      .lv(cash)
      .lv(appendData)
      .finish();
}

Record conOper(int subCode, int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return RecordBuilder(0x02, subCode, time).byte(mode).lv(random).lv(cash).lv(appendData).finish();
}

Record swipe(int mode, Bytes random, Bytes data, int time) {
  return RecordBuilder(0x02, 0x03, time).byte(mode).lv(random).lv(data).finish();
}

Record emvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode, Bytes random,
                 Bytes cash, Bytes appendData, int time, const Transactioninfo& info,
                 std::string_view dateTimeDigits) {
  RecordBuilder b(0x02, 0xA0, time);
  // The length is tested first, then 14 digits become 7 bytes: 20240131235959 is sent as 20 24 01
  // 31 23 59 59.
  auto dateTime = dateTimeDigits.size() >= 14 ? bytesFromHex(dateTimeDigits.substr(0, 14)) : std::nullopt;
  // The transaction block is its own byte count followed by that many bytes.
  auto block = bytesFromHex(info.getString());
  // A block of 6 bytes must start with 05. The empty test has to come before the read of the first
  // byte.
  bool blockOk = block && !block->empty() && (*block)[0] == block->size() - 1;
  if (ctrlMode.size() != 4 || !dateTime || !blockOk) return b.refuse().finish();
  b.byte(mode).bytes(ctrlMode).bytes(*dateTime);
  b.byte(pinKeyIndex).byte(desKeyIndex).byte(macKeyIndex);
  // The block already starts with its count, so it is added with bytes(); lv() would put a second
  // length in front.
  b.lv(random).lv(cash).bytes(*block).lv(appendData);
  return b.finish();
}

// The random is sent before the PIN, the reverse of the parameter order.
Record transPinEnc(Bytes pin, Bytes random, int timeout) {
  return RecordBuilder(0x02, 0x20, timeout).lv(random).lv(pin).finish();
}

Record dataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data) {
  return RecordBuilder(0x02, 0x04, timeout).byte(mode).byte(keyIndex).lv(random).bytes(data).finish();
}

Record desCipher(int subCode, int mode, int pinIndex, Bytes random, Bytes data, int timeout) {
  return RecordBuilder(0x02, subCode, timeout).byte(mode).byte(pinIndex).lv(random).bytes(data).finish();
}

// Sends only the keys that are not empty, preceded by how many there are. The type number follows
// the key's position, not its place in the record: with a PIN key and a DES key but no MAC key,
// the count is 2 and the types are 1 and 3.
Record reNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey) {
  RecordBuilder b(0x02, 0x10, 0x04);
  const Bytes keys[] = {pinKey, macKey, desKey};
  int given = 0;
  for (Bytes key : keys) given += key.empty() ? 0 : 1;
  b.byte(mode).byte(given);
  for (int type = 1; type <= 3; ++type) {
    Bytes key = keys[type - 1];
    if (!key.empty()) b.byte(type).lv(key);
  }
  return b.finish();
}

Record reNewVT(Bytes vendor, Bytes terid) { return RecordBuilder(0x02, 0x11, 0x04).lv(vendor).lv(terid).finish(); }

Record throughOrders(int mode, int ordersIndex, Bytes ordersData, int timeout) {
  return RecordBuilder(0x02, 0xFF, timeout).byte(mode).byte(ordersIndex).bytes(ordersData).finish();
}

Record updateTerminalParameters(int type, int pageNum, Bytes data, int time) {
  return RecordBuilder(0x09, 0x22, time).byte(type).byte(pageNum).bytes(data).finish();
}

Record secondIssuance(Bytes responseCode, Bytes issuerData, int time) {
  RecordBuilder b(0x09, 0x23, time);
  // The response code is written without a length byte, so two bytes exactly are needed to keep
  // the issuer data in place.
  if (responseCode.size() != 2) return b.refuse().finish();
  return b.bytes(responseCode).bytes(issuerData).finish();
}

Record reNewTMK(Bytes key, int time) { return RecordBuilder(0x09, 0x26, time).byte(0x01).byte(0x00).lv(key).finish(); }

Record prtData(int packet, int totalPackage, int count, Bytes block) {
  RecordBuilder b(0x0B, 0x01, 25);
  if (packet < 1 || packet > 15 || totalPackage < 1 || totalPackage > 15) return b.refuse().finish();
  // The packet number takes the high four bits and the total the low four: packet 2 of 3 is sent
  // as 23. The range check above keeps one from spilling into the other.
  return b.byte(packet << 4 | totalPackage).byte(count).bytes(block).finish();
}

}  // namespace reader::layout
