// The reply parser: tables of replies and the record fields, results and reports that
// follow from them, malformed and truncated replies included.
#include "reader/replies/ReplyParser.h"

#include "ReplyHarness.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/PropertyList.h"
#include "kit/core/Runtime.h"
#include "reader/ReaderResult.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace reader {
namespace {

using namespace reader::testing;

using Calls = std::vector<std::string>;

// Runs reply frames through the parser and checks the result code, the record, the listener calls
// in order and the number of recording stops. Most tests are tables run here, with a new harness
// for each row. Tests of exchanges that span several replies, such as printing and key loading,
// keep one harness, because the session state left by one reply decides what the next one does.
// The queue has to be drained before the calls are compared, or late reports would be missed.
void runTable(kit::Runtime& runtime, const std::vector<ReplyCase>& cases) {
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParserHarness h;
    if (c.setup) c.setup(h);
    EXPECT_EQ(h.parse(c.reply), c.result);
    runtime.drain();  // reports that do not wait arrive on the main queue
    if (c.check) c.check(*h.res);
    EXPECT_EQ(h.listener.calls, c.calls);
    EXPECT_EQ(h.stops, c.stops);
  }
}

auto sendMode = [](int mode) { return [mode](ParserHarness& h) { h.modes.sendMode = mode; }; };
auto commMode = [](int mode) { return [mode](ParserHarness& h) { h.modes.communicationMode = mode; }; };

class ReplyParserTest : public ::testing::Test {
protected:
  // Each test gets its own runtime, which must be there before a harness is parsed, since reports
  // and page sends go through its queues.
  kit::Runtime runtime;
};

TEST_F(ReplyParserTest, CommonStepsAndMalformedFrames) {
  // 2030 digits are 1015 data bytes. With 9 bytes before them and the check byte the frame is 1025
  // bytes, one more than the record's copy can hold.
  std::vector<std::uint8_t> tooLong = reply(0x02, 0x87, 0x00, std::string(2030, 'a'));
  // Shows that a reply refused for its data length has its status recorded but none of its data
  // fields.
  auto onlyHeader = [](int status) {
    return [status](const ResultRecord& r) {
      EXPECT_EQ(r.status, status);
      EXPECT_EQ(r.inputLen, 0);
      EXPECT_EQ(r.cardnoLen, 0);
    };
  };
  // The order of the checks matters: a time-out status is answered before the command is looked
  // at, and a false data length is refused even when the status is unknown and nothing would be
  // parsed. The raw copy is made first, so rawLen is set for malformed frames too, cut to 1024 for
  // the long one.
  runTable(runtime, {
      {"5 bytes", {}, {'m', 0, 6, 0, 2}, kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.rawLen, 5); }, {}, 0},
      {"header cut before the data length", {}, {'m', 0, 6, 0, 2, 0x21, 0x00, 0x00}, kParseMalformed, {}, {}, 0},
      {"reader time-out before any dispatch", {}, reply(0x02, 0x21, 0x01, ""), kParseReaderTimeout, {}, {}, 0},
      {"unknown status: nothing parsed", {}, reply(0x03, 0x00, 0x55, "3132"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(r.status, 0x55);
         EXPECT_EQ(r.cmd[0], 0x03);
         EXPECT_EQ(r.cmd[1], 0x00);
         EXPECT_EQ(r.cardnoLen, 0);
         // 9 bytes up to the data, 2 data bytes and the check byte.
         EXPECT_EQ(r.rawLen, 12);
       },
       {}, 0},
      {"data length claims more than the reply holds", {}, lyingReply(0x03, 0x00, 0x00, "3132", 3), kParseMalformed,
       onlyHeader(0), {}, 0},
      {"data length lies even with an unknown status", {}, lyingReply(0x03, 0x00, 0x55, "", 1), kParseMalformed,
       {}, {}, 0},
      {"reply longer than the record's copy", {}, tooLong, kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.rawLen, 1024); }, {}, 0},
      {"unknown command", {}, reply(0x07, 0x07, 0x00, "01"), kParseDone, {}, {}, 0},
  });
}

TEST_F(ReplyParserTest, IdentificationAndKeyReplies) {
  // The same command is laid out by send mode. In mode 0 the version is the last 7 bytes and the
  // KSN is whatever comes before it; in mode 1 both parts have fixed sizes. The row with 82 digits
  // gives a KSN of 41 bytes, one over its field.
  runTable(runtime, {
      {"KSN and version in send mode 0",
       [](ParserHarness& h) { h.commands.state().pendingKsn = true; },
       reply(0x02, 0x00, 0x00, "0102030405" "56312e322e3320"), kParseIdentified,
       [](const ResultRecord& r) {
         // 12 data bytes less the 7 of the version leave a KSN of 5. Both reports are made because
         // the setup marks a KSN request as pending.
         EXPECT_EQ(field(r.ksn, r.ksnLen), "0102030405");
         EXPECT_EQ(field(r.ver, r.verLen), "56312e322e3320");
       },
       {"onGetKsnCompleted 0102030405", "onGetKsnAndVersionCompleted 0102030405 V1.2.3 "}, 1},
      {"KSN and version shorter than the version", {}, reply(0x02, 0x00, 0x00, "010203040506"), kParseMalformed,
       {}, {}, 0},
      {"KSN over 40 bytes", {}, reply(0x02, 0x00, 0x00, std::string(82, '1') + "56312e322e3320"), kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.ksnLen, 0); }, {}, 0},
      {"KSN request refused in send mode 0", {}, reply(0x02, 0x00, 0xFC, ""), kParseDone, {}, {}, 0},
      {"KSN and serial in send mode 1", sendMode(1),
       reply(0x02, 0x00, 0x00, "1111111111111111" "22222222222222222222"), kParseDone,
       [](const ResultRecord& r) {
         // The KSN takes 8 bytes and the serial number 10, so a reply with fewer than 18 is
         // malformed.
         EXPECT_EQ(field(r.ksn, r.ksnLen), "1111111111111111");
         EXPECT_EQ(field(r.hardSerialNo, r.hardSerialNoLen), "22222222222222222222");
       },
       {}, 1},
      {"KSN and serial cut short", sendMode(1), reply(0x02, 0x00, 0x00, "1111111111111111" "222222"),
       kParseMalformed, {}, {}, 0},
      {"PSAM and serial", {}, reply(0x02, 0x80, 0x00, "1111111111111111" "22222222222222222222"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.psamno, r.psamnoLen), "1111111111111111");
         EXPECT_EQ(r.hardSerialNoLen, 10);
       },
       {}, 0},
      {"PSAM refused without data", {}, reply(0x02, 0x80, 0xFC, ""), kParseDone, {}, {}, 0},
      {"vendor and terminal id", {}, reply(0x02, 0x12, 0x00, "03414243" "0431323334"), kParseDone,
       [](const ResultRecord& r) {
         // Both fields carry a length byte. When the second does not fit, the first is not stored
         // either, so the record never holds half of this answer.
         EXPECT_EQ(field(r.vendor, r.vendorLen), "414243");
         EXPECT_EQ(field(r.terid, r.teridLen), "31323334");
       },
       {}, 0},
      {"terminal id longer than the reply", {}, reply(0x02, 0x12, 0x00, "03414243" "0931"), kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.vendorLen, 0); }, {}, 0},
  });
}

TEST_F(ReplyParserTest, CipherPinAndCardNumberReplies) {
  // The result code, the report and the stop are independent. Decryption is reported to the
  // listener yet returns kParseDone and stops nothing, a plain card number stops the recording
  // without a report, and a failed init stops it as a successful one does. The encryption row of
  // 202 digits is 101 bytes, too wide for the field.
  runTable(runtime, {
      {"init complete", {}, reply(0x02, 0x21, 0x00, ""), kParseReported, {}, {"initComplete"}, 1},
      {"init failed still ends the exchange", {}, reply(0x02, 0x21, 0xFC, ""), kParseReported, {}, {}, 1},
      {"encryption", {}, reply(0x02, 0x04, 0x00, "a1b2"), kParseReported,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.encDecData, r.encDecDataLen), "a1b2"); },
       {"desEncComplete a1b2"}, 1},
      {"encryption wider than its field", {}, reply(0x02, 0x04, 0x00, std::string(202, 'a')), kParseMalformed, {},
       {}, 0},
      {"decryption", {}, reply(0x02, 0x22, 0x00, "c3"), kParseDone, {}, {"desDecComplete c3"}, 0},
      {"PIN block from the keypad", {}, reply(0x02, 0x20, 0x00, "0102030405060708"), kParseReported,
       [](const ResultRecord& r) { EXPECT_EQ(r.enPinLen, 8); }, {"tranPinComplete 0102030405060708"}, 1},
      {"PIN entry failed", {}, reply(0x02, 0x20, 0xFC, ""), kParseDone, {}, {}, 0},
      {"enciphered PIN", {}, reply(0x02, 0x05, 0x00, "0102"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.pinEncryption, r.pinEncryptionLen), "0102"); }, {}, 0},
      {"card number", {}, reply(0x03, 0x00, 0x00, "36323235"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.cardno, r.cardnoLen), "36323235"); }, {}, 1},
      {"card number still awaited", {}, reply(0x03, 0x00, 0x80, ""), kParseReported, {}, {}, 0},
      {"user input", {}, reply(0x02, 0x87, 0x00, "313233"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.input, r.inputLen), "313233"); }, {}, 0},
      {"enciphered track and PAN", {}, reply(0x02, 0x07, 0x00, "aabb" "0102030405060708"), kParseDone,
       [](const ResultRecord& r) {
         // The PAN is the last 8 bytes and the track is the rest, so the 10-byte reply gives a
         // track of 2. Five bytes cannot hold the PAN.
         EXPECT_EQ(field(r.trackEncryption, r.trackEncryptionLen), "aabb");
         EXPECT_EQ(field(r.pan, r.panLen), "0102030405060708");
       },
       {}, 0},
      {"enciphered track shorter than its PAN", {}, reply(0x02, 0x07, 0x00, "0102030405"), kParseMalformed, {}, {},
       0},
      {"track plaintext", {}, reply(0x03, 0x01, 0x00, "3132ffff33ff00" "0102030405060708"), kParseDone,
       [](const ResultRecord& r) {
         // Runs of ff separate the tracks: 3132 ends at the first ff, the second ff is skipped,
         // and 33 ends at the next.
         EXPECT_EQ(field(r.trackA, r.trackALen), "3132");
         EXPECT_EQ(field(r.trackB, r.trackBLen), "33");
         EXPECT_EQ(field(r.pan, r.panLen), "0102030405060708");
         // The plaintext length covers the entire data, 7 track bytes and the 8 of the PAN.
         EXPECT_EQ(r.trackPlaintextLen, 15);
       },
       {}, 0},
      {"track plaintext without its PAN", {}, reply(0x03, 0x01, 0x00, "3132ffff33ff00" "010203"), kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.trackALen, 0); }, {}, 0},
      {"pass-through", {}, reply(0x02, 0xFF, 0x00, "07aabbcc"), kParseDone,
       [](const ResultRecord& r) {
         // The length counts the index byte as well, so 4 means an index and 3 bytes of data.
         EXPECT_EQ(r.throughLen, 4);
         EXPECT_EQ(r.throughIndex, 7);
         EXPECT_EQ(field(r.throughData, 3), "aabbcc");
       },
       {}, 0},
      {"pass-through without its index", {}, reply(0x02, 0xFF, 0x00, ""), kParseMalformed, {}, {}, 0},
  });
}

TEST_F(ReplyParserTest, StoredDataReplies) {
  // These answers are copied whole into their fields, apart from the stored data, which starts
  // after 8 header bytes. 22 digits are 11 bytes, one too many for the date field.
  runTable(runtime, {
      {"date and time", {}, reply(0x09, 0x32, 0x00, "20151209123456"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.dateTime, r.dateTimeLen), "20151209123456"); }, {}, 0},
      {"date and time over 10 bytes", {}, reply(0x09, 0x32, 0x00, std::string(22, '0')), kParseMalformed, {}, {}, 0},
      {"saved parameters", {}, reply(0x09, 0x34, 0x00, "0a0b"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.savedData, r.savedDataLen), "0a0b"); }, {}, 0},
      {"flow number", {}, reply(0x09, 0x35, 0x00, "000123"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.flowNumber, r.flowNumberLen), "000123"); }, {}, 0},
      {"stored data after its 8-byte header", {}, reply(0x09, 0x36, 0x00, "0000000000000000" "abcd"), kParseDone,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.storedData, r.storedDataLen), "abcd"); }, {}, 0},
      {"stored data shorter than its header", {}, reply(0x09, 0x36, 0x00, "0000000000"), kParseMalformed,
       [](const ResultRecord& r) { EXPECT_EQ(r.storedDataLen, 0); }, {}, 0},
      {"date set", {}, reply(0x09, 0x31, 0x00, ""), kParseDone, {}, {}, 0},
      {"display", {}, reply(0x0D, 0x00, 0x00, ""), kParseDone, {}, {}, 0},
  });
}

TEST_F(ReplyParserTest, TerminalIdentification) {
  // After the kind byte come flags that say which fields follow, in a fixed order: in the third
  // byte 0x01 stands for the serial number and 0x40 for the PSAM block, and 0x7f brings all seven.
  // The capability byte comes last, so a field read with the wrong length would shift it.
  runTable(runtime, {
      {"serial number fills KSN too", {}, reply(0x09, 0x1B, 0x00, "03000100" "03a1a2a3" "00"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.hardSerialNo, r.hardSerialNoLen), "a1a2a3");
         // No KSN is sent in this reply; the serial number is copied into both fields.
         EXPECT_EQ(field(r.ksn, r.ksnLen), "a1a2a3");
         EXPECT_EQ(r.deviceKind[0], 3);
       },
       {"onDeviceKind 3"}, 0},
      {"every field",
       {},
       reply(0x09, 0x1B, 0x00,
             "06007f00" "0101" "023130" "0142" "0143" "0144" "0145" "02" "9000" "5051" "05"),
       kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.ver, r.verLen), "3130");
         EXPECT_EQ(field(r.bleName, r.bleNameLen), "42");
         EXPECT_EQ(field(r.bleVer, r.bleVerLen), "43");
         EXPECT_EQ(field(r.bleMac, r.bleMacLen), "44");
         EXPECT_EQ(field(r.verDate, r.verDateLen), "45");
         // The length 02 counts only 5051. The two status bytes 9000 stand between the length and
         // the number and are not included.
         EXPECT_EQ(field(r.psamno, r.psamnoLen), "5051");
         // The capability byte 05 is binary 0101, so features 0 and 2 are on.
         EXPECT_EQ(r.feature0, 1);
         EXPECT_EQ(r.feature1, 0);
         EXPECT_EQ(r.feature2, 1);
         EXPECT_EQ(r.feature3, 0);
       },
       {"onDeviceKind 6"}, 0},
      // The kind byte's hexadecimal text is read as a decimal number.
      {"kind byte 10 is kind 10", {}, reply(0x09, 0x1B, 0x00, "10000000" "00"), kParseDone, {}, {"onDeviceKind 10"}, 0},
      {"kind byte 0A reads 0", {}, reply(0x09, 0x1B, 0x00, "0a000000" "00"), kParseDone, {}, {"onDeviceKind 0"}, 0},
      {"kind byte 1A reads 1", {}, reply(0x09, 0x1B, 0x00, "1a000000" "00"), kParseDone, {}, {"onDeviceKind 1"}, 0},
      {"PSAM block without 90 00 is passed over", {}, reply(0x09, 0x1B, 0x00, "00004000" "02" "6a82" "5051" "08"),
       kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(r.psamnoLen, 0);
         // The length 02 is still used to step over the refused number, which is why the
         // capability byte 08 is found and sets feature 3.
         EXPECT_EQ(r.feature3, 1);
       },
       {"onDeviceKind 0"}, 0},
      // The kind is told before the fields after it are read: fields that do not fit
      // are dropped, and the reply counts as read.
      {"PSAM block longer than the reply", {}, reply(0x09, 0x1B, 0x00, "00004000" "09" "9000" "5051"),
       kParseDone, [](const ResultRecord& r) { EXPECT_EQ(r.psamnoLen, 0); }, {"onDeviceKind 0"}, 0},
      {"capability byte missing", {}, reply(0x09, 0x1B, 0x00, "03000100" "03a1a2a3"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.ksn, r.ksnLen), "a1a2a3");
         // Without the capability byte the features stay 0, while the serial number read before it
         // is kept.
         EXPECT_EQ(r.feature0 + r.feature1 + r.feature2 + r.feature3, 0);
       },
       {"onDeviceKind 3"}, 0},
      {"no kind byte", {}, reply(0x09, 0x1B, 0x00, ""), kParseMalformed, {}, {}, 0},
      {"unknown to the reader, mode 2", commMode(2), reply(0x09, 0x1B, 0xF2, ""), kParseDone, {},
       {"onDeviceKind -1"}, 0},
      {"unknown to the reader, mode 0", {}, reply(0x09, 0x1B, 0xF2, ""), kParseDone, {}, {}, 0},
      {"failed in mode 2", commMode(2), reply(0x09, 0x1B, 0xFC, ""), kParseCommandFailed, {}, {}, 1},
  });
}

TEST_F(ReplyParserTest, IssuerDataAnswer) {
  // The data is a result byte, script results with a length byte, and chip data up to the end. An
  // empty answer is still reported, with result 0, and a failed chip operation is reported as -1.
  // The row with length 0x15 holds all 21 bytes and is refused because the field is narrower. The
  // failure status ends the exchange in mode 2 but not in mode 1.
  runTable(runtime, {
      {"result, script results and chip data", commMode(2), reply(0x09, 0x23, 0x00, "01" "02aabb" "ccdd"),
       kParseIcStepHandled,
       [](const ResultRecord& r) {
         EXPECT_EQ(r.icResult, 1);
         EXPECT_EQ(field(r.scriptResult, r.scriptResultLen), "aabb");
         EXPECT_EQ(field(r.icData, r.icDataLen), "ccdd");
       },
       {"onICResponse 1 aabb ccdd"}, 1},
      {"script results longer than the reply", commMode(2), reply(0x09, 0x23, 0x00, "01" "05aabb"), kParseMalformed,
       {}, {}, 0},
      {"script results wider than their field", commMode(2),
       reply(0x09, 0x23, 0x00, "01" "15" + std::string(42, 'a')), kParseMalformed, {}, {}, 0},
      {"no data", commMode(2), reply(0x09, 0x23, 0x00, ""), kParseIcStepHandled, {}, {"onICResponse 0  "}, 1},
      {"chip operation failed", commMode(2), reply(0x09, 0x23, 0x86, ""), kParseIcStepHandled, {},
       {"onICResponse -1  "}, 1},
      {"unknown sub code", {}, reply(0x09, 0x23, 0xF2, ""), kParseUnknownSubCode, {}, {}, 1},
      {"failed in mode 2", commMode(2), reply(0x09, 0x23, 0xFC, ""), kParseCommandFailed, {}, {}, 1},
      {"failed in mode 1", commMode(1), reply(0x09, 0x23, 0xFC, ""), kParseDone, {}, {}, 0},
  });
}

TEST_F(ReplyParserTest, ControlOperationAnswer) {
  // The reply does not name its own layout; the parser takes it from the mode stored in the
  // session by the request.
  auto extMode = [](int mode) { return [mode](ParserHarness& h) { h.commands.state().extCtrlMode = mode; }; };
  // The first data byte holds flags and the fields after it have length bytes. The flags 28 bring
  // the enciphered card number and the track plaintext; with 00 the first field is the enciphered
  // track instead. This command also has its own status results: an unreadable track gives
  // kParseReaderTimeout, not kParseTrackUnreadable as the card reads do.
  runTable(runtime, {
      {"mode 2, every field", extMode(2),
       reply(0x02, 0x93, 0x00, "28" "02aaaa" "03313233" "080102030405060708" "045a5a5a5a" "02bbbb" "04cccccccc"),
       kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.cardEncryption, r.cardEncryptionLen), "aaaa");
         EXPECT_EQ(field(r.trackPlaintext, r.trackPlaintextLen), "313233");
         // Plain and enciphered track are alternatives, so the one that was not sent has to stay
         // empty.
         EXPECT_EQ(r.trackEncryptionLen, 0);
         EXPECT_EQ(r.pinEncryptionLen, 8);
         EXPECT_EQ(field(r.psamno, r.psamnoLen), "5a5a5a5a");
         EXPECT_EQ(field(r.hardSerialNo, r.hardSerialNoLen), "bbbb");
         EXPECT_EQ(field(r.mac, r.macLen), "cccccccc");
       },
       {}, 0},
      {"mode 1 ending after the PSAM number", extMode(1), reply(0x02, 0x93, 0x00, "00" "0299aa" "00" "00" "ff"),
       kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.trackEncryption, r.trackEncryptionLen), "99aa");
         EXPECT_EQ(r.hardSerialNoLen, 0);  // one byte left is no serial number and MAC
         EXPECT_EQ(r.macLen, 0);
       },
       {}, 0},
      {"mode 3", extMode(3), reply(0x02, 0x93, 0x00, "08" "02363201" "33"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.cardno, r.cardnoLen), "3632");
         EXPECT_EQ(field(r.trackPlaintext, r.trackPlaintextLen), "33");
       },
       {}, 0},
      {"mode 0 parses nothing", extMode(0), reply(0x02, 0x93, 0x00, "08"), kParseDone, {}, {}, 0},
      {"PIN block longer than the reply", extMode(2), reply(0x02, 0x93, 0x00, "00" "00" "09010203"),
       kParseMalformed, {}, {}, 0},
      {"waiting for the card", extMode(2), reply(0x02, 0x93, 0x80, ""), kParseWaitingForCard,
       [](const ResultRecord& r) { EXPECT_EQ(r.status, 0); }, {}, 0},
      {"track unreadable counts as a time-out", extMode(2), reply(0x02, 0x93, 0x81, ""), kParseReaderTimeout, {},
       {}, 0},
  });
}

TEST_F(ReplyParserTest, MacAnswer) {
  // 20 bytes: 12 of data and then 8 that begin with the expected MAC. The reader's answer has 4
  // bytes, and aabbccdd matches although zeros follow it here.
  const auto withMac = hexBytes("0102030405060708090a0b0c" "aabbccdd00000000");
  // Building the request leaves the expected MAC in the session, where the parser finds it when
  // the answer comes.
  auto expecting = [withMac](ParserHarness& h) { h.commands.Request_CheckMac(1, 2, {}, withMac); };
  // Without an expected MAC a successful status is enough for macOk. With one, the bytes must
  // agree as well: aabbcc00 differs in its last byte and gives false although the status is 0. The
  // last row is 51 bytes and must not be taken as accepted.
  runTable(runtime, {
      {"accepted without an expected MAC", {}, reply(0x02, 0x06, 0x00, "11223344"), kParseDone,
       [](const ResultRecord& r) {
         EXPECT_TRUE(r.macOk);
         EXPECT_EQ(field(r.mac, r.macLen), "11223344");
       },
       {}, 0},
      {"refused by the reader", {}, reply(0x02, 0x06, 0xFC, ""), kParseDone,
       [](const ResultRecord& r) { EXPECT_FALSE(r.macOk); }, {}, 0},
      {"equal to the expected MAC", expecting, reply(0x02, 0x06, 0x00, "aabbccdd"), kParseDone,
       [](const ResultRecord& r) { EXPECT_TRUE(r.macOk); }, {}, 0},
      {"different from the expected MAC", expecting, reply(0x02, 0x06, 0x00, "aabbcc00"), kParseDone,
       [](const ResultRecord& r) { EXPECT_FALSE(r.macOk); }, {}, 0},
      {"MAC wider than its field", {}, reply(0x02, 0x06, 0x00, std::string(102, 'a')), kParseMalformed,
       [](const ResultRecord& r) { EXPECT_FALSE(r.macOk); }, {}, 0},
  });
}

// With the session's debug switch on, the last MAC answer is kept in "mac.plist" in the
// documents folder, under mac_Value.
TEST_F(ReplyParserTest, MacAnswerIsKeptInTheDocumentsWhileDebugging) {
  const auto file = runtime.directories().documents() / "mac.plist";
  ParserHarness h;
  EXPECT_EQ(h.parse(reply(0x02, 0x06, 0x00, "11223344")), kParseDone);
  // The first answer arrives with debugging off and must leave nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(file));
  h.commands.setDebug(true);
  EXPECT_EQ(h.parse(reply(0x02, 0x06, 0x00, "aabbccdd")), kParseDone);
  auto text = kit::readFile(file);
  ASSERT_TRUE(text);
  auto values = kit::parsePropertyList(*text);
  ASSERT_TRUE(values);
  // The value is stored as lower-case hexadecimal text, not as binary data.
  EXPECT_EQ(values->value("mac_Value", ""), "aabbccdd");
}

// A print job of three packets: the reader asks for each packet after the first.
struct PrintJob {
  // Checks the packet count while setting up, since the acknowledgement bytes used below, such as
  // 23, are written for a total of 3. The records sent so far are cleared so that the tests count
  // only what an acknowledgement causes.
  PrintJob() {
    // Two lines that fill a block each, and the empty last block.
    std::string line = "00" + std::string(198, 'x');
    EXPECT_EQ(h.commands.rmPrint2({line, line}, 2), 0);
    EXPECT_EQ(h.commands.state().printPackets.size(), 3u);
    h.sink.records.clear();
  }
  // The one data byte holds two numbers: the high half is the packet asked for, counted from 1,
  // and the low half is the total. 23 asks for packet 2 of 3.
  int ack(const char* dataHex) { return h.parse(reply(0x0B, 0x01, 0x00, dataHex)); }

  ParserHarness h;
};

TEST_F(ReplyParserTest, PrintAcknowledgementSendsEachAskedPacket) {
  PrintJob job;
  auto& h = job.h;
  int unanswered = 0;
  // Counts how often the parser says that no further answer is to be expected, which has to happen
  // once, with the last packet.
  h.parser.onNoAnswerExpected = [&] { ++unanswered; };
  EXPECT_EQ(job.ack("23"), kParsePrintMore);
  ASSERT_EQ(h.sink.records.size(), 1u);
  // This refers into the sink's records, so it must not be used after the next acknowledgement
  // adds one.
  const auto& second = h.sink.records[0].data;
  EXPECT_EQ(second[0], 0x23);
  EXPECT_EQ(second[1], 2);  // copies
  // The packet follows the two leading bytes. Packet 2 is at index 1, as the request counts from
  // 1.
  EXPECT_EQ(std::vector<std::uint8_t>(second.begin() + 2, second.end()), h.commands.state().printPackets[1]);

  EXPECT_EQ(unanswered, 0);

  // The last packet ends the job as it goes out: the reader asks for nothing after it.
  EXPECT_EQ(job.ack("33"), kParseDone);
  ASSERT_EQ(h.sink.records.size(), 2u);
  // The 6-byte head ends in the data length 0003; the data is 33 for packet 3 of 3, 02 copies and
  // the single 00 of the empty last block.
  EXPECT_EQ(h.sink.records[1].hexText(), "000b01190003" "3302" "00");
  EXPECT_EQ(unanswered, 1);

  EXPECT_EQ(job.ack("43"), kParseDone);  // a reader that still asks past the total
  // The late request must neither send a packet nor announce the end a second time.
  EXPECT_EQ(h.sink.records.size(), 2u);
  EXPECT_EQ(unanswered, 1);
  EXPECT_EQ(h.stops, 0);
}

TEST_F(ReplyParserTest, PrintAcknowledgementOutsideTheJobEndsIt) {
  // Both are refused before any packet is looked up: number 0 would fall before the first packet
  // and 5 beyond the last.
  const char* outside[] = {"03", "55"};  // packet 0 of 3, packet 5 of a 3-packet job
  for (const char* data : outside) {
    SCOPED_TRACE(data);
    PrintJob job;
    EXPECT_EQ(job.ack(data), kParseCommandFailed);
    EXPECT_TRUE(job.h.sink.records.empty());
    // The packets are dropped with the job, which is why a valid request such as 23 fails
    // afterwards.
    EXPECT_TRUE(job.h.commands.state().printPackets.empty());
    EXPECT_EQ(job.h.stops, 1);
    EXPECT_EQ(job.ack("23"), kParseCommandFailed);  // the job is gone
    EXPECT_TRUE(job.h.sink.records.empty());
  }
}

TEST_F(ReplyParserTest, PrintAcknowledgementOtherAnswers) {
  {
    // Packet 0 of 0 asks for nothing: nothing is sent and the reply is reported.
    PrintJob zero;
    EXPECT_EQ(zero.ack("00"), kParseDone);
    EXPECT_TRUE(zero.h.sink.records.empty());
    EXPECT_EQ(zero.h.stops, 0);
  }
  PrintJob job;
  EXPECT_EQ(job.ack(""), kParseMalformed);
  // The data would be a valid request for packet 2, but the failure status keeps the parser from
  // sending it.
  EXPECT_EQ(job.h.parse(reply(0x0B, 0x01, 0xFC, "23")), kParseDone);
  EXPECT_TRUE(job.h.sink.records.empty());
}

TEST_F(ReplyParserTest, ParameterLoadOfTheBuiltInKeys) {
  ParserHarness h;
  CaPublicKey key;
  key.modulus.assign(144, 0x11);
  // Each page carries one key, so two keys make pages 0 and 1 and the load is complete when the
  // reader answers 02.
  h.commands.setCaPublicKeys({key, key});
  ASSERT_EQ(h.commands.publickeyRepair(), 0);

  // Page 0 taken: page 1 goes out from the background queue.
  EXPECT_EQ(h.parse(reply(0x09, 0x22, 0x00, "01")), kParseIcStepHandled);
  // Only page 0 is there so far; the parser does not send the next page itself, so the queue has
  // to be drained first.
  EXPECT_EQ(h.sink.records.size(), 1u);
  runtime.drain();
  ASSERT_EQ(h.sink.records.size(), 2u);
  // The second data byte is the page number.
  EXPECT_EQ(h.sink.records[1].data[1], 1);

  EXPECT_EQ(h.parse(reply(0x09, 0x22, 0x00, "02")), kParseIcStepHandled);
  EXPECT_EQ(h.listener.calls, Calls{"didfinishICUpdate"});
  EXPECT_EQ(h.stops, 1);
  // The load's state must be cleared at the end. The same command also answers the loading of
  // stored lists, and this flag tells the two apart.
  EXPECT_FALSE(h.commands.state().icUpdate);
  EXPECT_EQ(h.commands.state().caKeyPage, 0);

  // A refused page ends the load: the record carries the refusal to the listener, and
  // the next load starts again from page 0.
  ASSERT_EQ(h.commands.publickeyRepair(), 0);
  EXPECT_EQ(h.parse(reply(0x09, 0x22, 0xFC, "")), kParseDone);
  // The count runs on from the first load: one stop for its end and one for the refusal.
  EXPECT_EQ(h.stops, 2);
  EXPECT_FALSE(h.commands.state().icUpdate);
  EXPECT_EQ(h.commands.state().caKeyPage, 0);
}

TEST_F(ReplyParserTest, ParameterLoadOfTheStoredLists) {
  // No key load is under way in these rows, so the same command code is reported through
  // onLoadParam with the data it carries. The statuses F2 and FC end the exchange in mode 2, while
  // mode 0 takes F2 as done.
  runTable(runtime, {
      {"loaded", {}, reply(0x09, 0x22, 0x00, "0102"), kParseReported,
       [](const ResultRecord& r) { EXPECT_EQ(field(r.paramData, r.paramDataLen), "0102"); },
       {"onLoadParam 0102"}, 1},
      {"unknown sub code in mode 2", commMode(2), reply(0x09, 0x22, 0xF2, ""), kParseUnknownSubCode, {}, {}, 1},
      {"unknown sub code in mode 0", {}, reply(0x09, 0x22, 0xF2, ""), kParseDone, {}, {}, 0},
      {"failed in mode 2", commMode(2), reply(0x09, 0x22, 0xFC, ""), kParseCommandFailed, {}, {}, 1},
  });
}

// Parses two replies into one record. The second has no PAN or track, so anything found there
// would be left over from the first.
TEST_F(ReplyParserTest, EachParseStartsFromAnEmptyRecord) {
  ParserHarness h;
  EXPECT_EQ(h.parse(reply(0x02, 0x07, 0x00, "aabb" "0102030405060708")), kParseDone);
  EXPECT_EQ(h.res->panLen, 8);
  EXPECT_EQ(h.parse(reply(0x02, 0x87, 0x00, "31")), kParseDone);
  EXPECT_EQ(h.res->panLen, 0);
  EXPECT_EQ(h.res->trackEncryptionLen, 0);
  // The bytes are cleared too, not just the lengths, so old card data does not stay in memory
  // behind a zero length.
  EXPECT_EQ(h.res->pan[0], 0);
  EXPECT_EQ(h.res->inputLen, 1);
}

}  // namespace
}  // namespace reader
