#pragma once
// The layouts of the reader's commands, shared by the audio session's command set and
// the Bluetooth command builder. Each function lays out one record from its arguments
// and yields nothing when the arguments cannot be laid out (an LV field over 255 bytes,
// a byte string shorter than the layout needs, a record over kMaxRecordBytes).
// Integer arguments are written as their low 8 bits.
#include "reader/commands/CommandRecord.h"
#include "reader/commands/Transactioninfo.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace reader::layout {

using Record = std::optional<CommandRecord>;
using ExpectedMac = std::optional<std::array<std::uint8_t, 4>>;

// A command without data.
Record plain(int mainCode, int subCode, int timeout);
// A command whose data is the bytes unchanged.
Record withData(int mainCode, int subCode, int timeout, Bytes data);
// One byte per entry, each the entry's low 8 bits.
Record byteList(int mainCode, int subCode, int timeout, const std::vector<int>& entries);

Record display(std::string_view utf8Text, int seconds);
Record getDes(int mode, int keyIndex, Bytes random, int time);
Record getPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time);
Record getMac(int mode, int keyIndex, Bytes random, Bytes data);
Record getMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data, int timeout);
Record getMac2(bool raw, int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data);
// expectedMac receives the first 4 bytes of the MAC carried at the end of data (when
// the data is longer than 11 bytes); it is left alone otherwise.
Record checkMac(int mode, int keyIndex, Bytes random, Bytes data, ExpectedMac& expectedMac);
Record checkMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
Record checkMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
Record userInput(int mode, int timeout, int min, int max, int keyIndex, Bytes random, Bytes title);
Record extCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode, Bytes random,
                      Bytes cash, Bytes appendData, int time);
// 02 08 and 02 88.
Record conOper(int subCode, int mode, Bytes random, Bytes cash, Bytes appendData, int time);
// 02 03: mode, LV random, LV data.
Record swipe(int mode, Bytes random, Bytes data, int time);
// 02 A0. dateTimeDigits is yyyyMMddHHmmss (at least 14 digits; the first 14 are used).
Record emvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode, Bytes random,
                 Bytes cash, Bytes appendData, int time, const Transactioninfo& info,
                 std::string_view dateTimeDigits);
Record transPinEnc(Bytes pin, Bytes random, int timeout);
Record dataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data);
// 02 04 and 02 22.
Record desCipher(int subCode, int mode, int pinIndex, Bytes random, Bytes data, int timeout);
Record reNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey);
Record reNewVT(Bytes vendor, Bytes terid);
Record throughOrders(int mode, int ordersIndex, Bytes ordersData, int timeout);
Record updateTerminalParameters(int type, int pageNum, Bytes data, int time);
Record secondIssuance(Bytes responseCode, Bytes issuerData, int time);
Record reNewTMK(Bytes key, int time);
// packet and total are 1 to 15: they share one byte.
Record prtData(int packet, int totalPackage, int count, Bytes block);

}  // namespace reader::layout
