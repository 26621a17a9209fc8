// The command set: record layouts, what the builders leave for the parser, and refusals.
#include "reader/commands/CommandSet.h"

#include "../ReaderFakes.h"
#include "../ShippedKeys.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

#include <functional>

namespace reader {
namespace {

using testing::hexBytes;
using testing::RecordingListener;
using testing::RecordingSink;

// GoogleTest builds a new fixture for each test, so every test starts with no records and a fresh
// command state. The members are declared in the order they depend on each other: the command set
// comes last because it refers to the sink.
class CommandSetTest : public ::testing::Test {
protected:
  kit::Runtime runtime;
  RecordingSink sink;
  CommandSet commands{sink};
};

// One builder call and the whole record it must hand to the sink, in lower-case hex without the
// outer frame. A record is three command bytes, one time-out byte, a two-byte data length with the
// high byte first, then the data. GetRandom 16 shows it: 000202, time-out 04, length 0001, data
// 10.
struct BuilderCase {
  const char* name;
  std::function<int(CommandSet&)> build;
  const char* expectedHex;
};

TEST_F(CommandSetTest, KsnRequestIsTheKnownRecordAndFramesToTheKnownBytes) {
  // A leftover value, set so that the zero checked below proves the request clears it.
  commands.state().returnedDataLength = 9;
  ASSERT_EQ(commands.Request_GetKsn(), 0);
  ASSERT_EQ(sink.records.size(), 1u);
  const CommandRecord& record = sink.records[0];
  EXPECT_EQ(record.hexText(), "000200030000");
  EXPECT_EQ(record.timeout, 3);
  EXPECT_TRUE(commands.state().pendingKsn);
  EXPECT_EQ(commands.state().returnedDataLength, 0);

  // Cross-check with the plain frame: 'M', the payload length, the payload, the XOR check.
  std::vector<std::uint8_t> frame{0x4D, 0x00, static_cast<std::uint8_t>(record.bytes().size())};
  // The check byte covers the leading 4D and the length as well as the payload: 4D ^ 06 ^ 02 ^ 03
  // = 4A, the zero bytes changing nothing. The fixed zero before the size is enough for a payload
  // of 6 bytes.
  for (auto b : record.bytes()) frame.push_back(b);
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  EXPECT_EQ(frame, hexBytes("4D 00 06 00 02 00 03 00 00 4A"));
}

TEST_F(CommandSetTest, CommandsWithoutVariableLayout) {
  // Most of these records have no data and end in the length 0000. Numbers that go into one byte
  // lose their upper part without a refusal: 300 is 12C in hex and is sent as 2c, and a time-out
  // of 13C is sent as 3c, which is 60.
  const BuilderCase cases[] = {
      {"f2f_getksn", [](CommandSet& c) { return c.f2f_getksn(); }, "000200000000"},
      {"GetExtKsn", [](CommandSet& c) { return c.Request_GetExtKsn(); }, "000280040000"},
      {"GetRandom 16", [](CommandSet& c) { return c.Request_GetRandom(16); }, "00020204000110"},
      {"VT", [](CommandSet& c) { return c.Request_VT(); }, "000212040000"},
      {"InitApp", [](CommandSet& c) { return c.Request_InitApp(); }, "000221080000"},
      {"GetCardNo 60", [](CommandSet& c) { return c.Request_GetCardNo(60); }, "0003003c0000"},
      {"cardNo", [](CommandSet& c) { return c.request_cardNo(); }, "000300400000"},
      {"GetTrackPlaintext 9", [](CommandSet& c) { return c.Request_GetTrackPlaintext(9); }, "000301090000"},
      {"TrackExpress", [](CommandSet& c) { return c.request_TrackExpress(); }, "000301040000"},
      {"Exit", [](CommandSet& c) { return c.Request_Exit(); }, "000907040000"},
      {"BatLevel", [](CommandSet& c) { return c.Request_BatLevel(); }, "000908040000"},
      {"ReTrans", [](CommandSet& c) { return c.Request_ReTrans(); }, "000909040000"},
      {"getTerminalType", [](CommandSet& c) { return c.getTerminalType(); }, "00091b030000"},
      {"GetDateTime", [](CommandSet& c) { return c.Request_GetDateTime(); }, "000932050000"},
      {"GetDataFromDevice 7", [](CommandSet& c) { return c.Request_GetDataFromDevice(7); }, "00093410000107"},
      {"GetDataFromDevice1", [](CommandSet& c) { return c.Request_GetDataFromDevice1({1, 2, 300}); },
       "0009341000030102" "2c"},
      {"FlowNumber", [](CommandSet& c) { return c.Request_FlowNumber(); }, "000935050000"},
      {"PrtState", [](CommandSet& c) { return c.Request_PrtState(); }, "000b00040000"},
      {"time-out above 255 keeps its low byte", [](CommandSet& c) { return c.Request_GetCardNo(0x13C); },
       "0003003c0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case so that a builder that sends nothing cannot pass on the record of the
    // case before.
    sink.records.clear();
    EXPECT_EQ(c.build(commands), 0);
    EXPECT_EQ(sink.lastHex(), c.expectedHex);
  }
}

// Many fields here are LV fields: one length byte, then the bytes. 11223344 becomes 0411223344 and
// an empty field is the single byte 00. Other fields go out bare, such as the PAN of GetPin or the
// data of GetMac2 raw, so a reader of the record has to know the layout of each command.
TEST_F(CommandSetTest, CommandsWithVariableData) {
  const auto r4 = hexBytes("11223344");
  const auto cash = hexBytes("000000001234");
  const auto pan8 = hexBytes("0102030405060708");
  const auto pan7 = hexBytes("01020304050607");
  const auto ten = hexBytes("0102030405060708090A");
  const auto one = hexBytes("01"), two = hexBytes("0102"), three = hexBytes("010203"), four = hexBytes("01020304");
  const std::vector<std::uint8_t> none;
  // The arguments are not always laid out in call order: ExtCtrlConOper sends its fifth argument
  // second, and transPinEnc sends its second argument first. ReNewKey sends the number of keys
  // present, then a key number and an LV field for each, so a lone MAC key is 01, then 02 03
  // 010203. PrtData packs packet 2 of 3 into one byte, 23, followed by the copies. The lambdas
  // hold the vectors above by reference, which is sound because they run inside this test.
  const BuilderCase cases[] = {
      {"display OK", [](CommandSet& c) { return c.display("OK", 10); }, "000d000a00024f4b"},
      {"display in GB 18030", [](CommandSet& c) { return c.display("中", 5); }, "000d00050002d6d0"},
      {"GetDes", [&](CommandSet& c) { return c.Request_GetDes(1, 2, r4, 9); }, "000207090007" "0102" "0411223344"},
      {"GetPin with an 8-byte PAN",
       [&](CommandSet& c) { return c.Request_GetPin(1, 2, cash, r4, pan8, 30); },
       "0002051e0016" "0102" "06000000001234" "0411223344" "0102030405060708"},
      {"GetPin with a 7-byte PAN sends zeros",
       [&](CommandSet& c) { return c.Request_GetPin(1, 2, cash, r4, pan7, 30); },
       "0002051e0016" "0102" "06000000001234" "0411223344" "0000000000000000"},
      {"GetMac folds the data",
       [&](CommandSet& c) { return c.Request_GetMac(1, 3, r4, ten); },
       "000206040010" "010003" "0411223344" "0808030405060708"},
      {"GetMac without data", [&](CommandSet& c) { return c.Request_GetMac(1, 3, r4, none); },
       "000206040008" "010003" "0411223344"},
      {"GetMac1 with key index -1 has no key byte",
       [&](CommandSet& c) { return c.Request_GetMac1(1, -1, r4, two, ten); },
       "000206060012" "0100" "0411223344" "020102" "0808030405060708"},
      {"GetMac1 with a key index", [&](CommandSet& c) { return c.Request_GetMac1(1, 5, none, none, none); },
       "000206060005" "010005" "00" "00"},
      {"GetMac2 raw", [&](CommandSet& c) { return c.Request_GetMac2(true, 1, -1, none, none, three); },
       "000206200007" "0100" "00" "00" "010203"},
      {"GetMac2 folded", [&](CommandSet& c) { return c.Request_GetMac2(false, 1, 4, none, none, ten); },
       "00020620000d" "010004" "00" "00" "0808030405060708"},
      {"CheckMac2", [&](CommandSet& c) { return c.Request_CheckMac2(1, 4, none, ten, pan8); },
       "000206040014" "010104" "00" "0808030405060708" "0102030405060708"},
      {"CheckMacEx", [&](CommandSet& c) { return c.Request_CheckMacEx(1, 4, none, none, four); },
       "000206040008" "010104" "00" "01020304"},
      {"Get_Userinput",
       [&](CommandSet& c) { return c.get_Userinput(1, 60, 4, 6, 2, r4, hexBytes("4f4b")); },
       "0002873c000c" "01040602" "0411223344" "024f4b"},
      {"ExtCtrlConOper with nothing optional has 8 data bytes",
       [&](CommandSet& c) { return c.Request_ExtCtrlConOper(1, 2, 3, 4, 5, none, none, none, 60); },
       "0002933c0008" "0105020304" "000000"},
      {"ConOper", [&](CommandSet& c) { return c.Request_ConOper(2, r4, none, none, 20); },
       "000208140008" "02" "0411223344" "00" "00"},
      {"ExtConOper", [&](CommandSet& c) { return c.Request_ExtConOper(2, none, none, none, 20); },
       "000288140004" "02000000"},
      {"startDetector", [&](CommandSet& c) { return c.startDetector(0, r4, one, 30); },
       "0002031e0008" "00" "0411223344" "0101"},
      {"f2f_getMiWenCiKa", [&](CommandSet& c) { return c.f2f_getMiWenCiKa(0, 30, none, none); },
       "0002031e0003" "000000"},
      {"TransPinEnc", [&](CommandSet& c) { return c.transPinEnc(two, r4, 10); },
       "0002200a0008" "0411223344" "020102"},
      {"DataEnc", [&](CommandSet& c) { return c.Request_DataEnc(7, 10, 1, none, two); },
       "0002040a0005" "0107" "00" "0102"},
      {"DESEnc", [&](CommandSet& c) { return c.Request_DESEnc(1, 7, none, two, 10); },
       "0002040a0005" "0107" "00" "0102"},
      {"DESDec", [&](CommandSet& c) { return c.Request_DESDec(1, 7, none, two, 10); },
       "0002220a0005" "0107" "00" "0102"},
      {"ReNewKey with only a MAC key",
       [&](CommandSet& c) { return c.Request_ReNewKey(9, none, three, none); },
       "000210040007" "0901" "0203010203"},
      {"ReNewKey with all three keys",
       [&](CommandSet& c) { return c.Request_ReNewKey(9, one, two, one); },
       "00021004000c" "0903" "010101" "02020102" "030101"},
      {"ReNewVT", [&](CommandSet& c) { return c.Request_ReNewVT(one, none); },
       "000211040003" "0101" "00"},
      {"ThroughOrders", [&](CommandSet& c) { return c.Request_ThroughOrders(1, 2, two, 9); },
       "0002ff090004" "0102" "0102"},
      {"UpdateTerminalParameters",
       [&](CommandSet& c) { return c.updateTerminalParameters(1, 3, two, 10); },
       "0009220a0004" "0103" "0102"},
      {"secondIssuance counts the response code in the length",
       [&](CommandSet& c) { return c.secondIssuance(hexBytes("3030"), three, 30); },
       "0009231e0005" "3030" "010203"},
      {"ReNewTMK", [&](CommandSet& c) { return c.Request_ReNewTMK(two, 10); },
       "0009260a0005" "0100" "020102"},
      {"SetDateTime", [&](CommandSet& c) { return c.Request_SetDateTime(two, 5); },
       "000931050002" "0102"},
      {"SaveDataToDevice", [&](CommandSet& c) { return c.Request_SaveDataToDevice(two, 5); },
       "000933050002" "0102"},
      {"saveData", [&](CommandSet& c) { return c.saveData(two, 5); }, "000936050002" "0102"},
      {"PrtData packet 2 of 3, 2 copies", [&](CommandSet& c) { return c.Request_PrtData(2, 3, 2, one); },
       "000b01190003" "2302" "01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that sends nothing could be compared with an earlier record.
    sink.records.clear();
    EXPECT_EQ(c.build(commands), 0);
    EXPECT_EQ(sink.lastHex(), c.expectedHex);
  }
}

TEST_F(CommandSetTest, MacBuildersKeepTheExpectedMacForTheParser) {
  const auto data = hexBytes("0102030405060708090A0B0C" "AABBCCDD11223344");  // 12 bytes, then the MAC
  const std::vector<std::uint8_t> none;
  ASSERT_EQ(commands.Request_CheckMac(1, 2, none, data), 0);
  // The MAC is left out of the fold: 01..08 ^ 09 0A 0B 0C.
  EXPECT_EQ(sink.lastHex(), "00020604000c" "010002" "00" "080808080506" "0708");
  // Only the first four bytes of the MAC are kept. The last four, 11223344, are dropped and their
  // places stay zero.
  EXPECT_EQ(commands.state().expectedMac, (std::array<std::uint8_t, 8>{0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0}));

  // Eleven bytes carry no MAC: the whole data is folded, and its answer is checked
  // against no MAC, not against the earlier command's.
  ASSERT_EQ(commands.Request_CheckMac(1, 2, none, Bytes(data).first(11)), 0);
  EXPECT_EQ(commands.state().expectedMac, (std::array<std::uint8_t, 8>{}));

  // Every other MAC command expects none either.
  const std::vector<std::function<int(CommandSet&)>> others{
      [&](CommandSet& c) { return c.Request_GetMac(1, 2, none, none); },
      [&](CommandSet& c) { return c.Request_GetMac1(1, 2, none, none, none); },
      [&](CommandSet& c) { return c.Request_GetMac2(false, 1, 2, none, none, none); },
      [&](CommandSet& c) { return c.Request_CheckMac2(1, 2, none, none, none); },
      [&](CommandSet& c) { return c.Request_CheckMacEx(1, 2, none, none, hexBytes("0102030405060708")); },
  };
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(i);
    // Plants a MAC again before each command, so that the zeros afterwards can only come from the
    // command under test and not from the round before.
    ASSERT_EQ(commands.Request_CheckMac(1, 2, none, data), 0);
    ASSERT_EQ(commands.state().expectedMac[0], 0xAA);
    // CheckMacEx belongs in this list although it is given a MAC: that MAC travels in the record
    // and is not kept in the state.
    ASSERT_EQ(others[i](commands), 0);
    EXPECT_EQ(commands.state().expectedMac, (std::array<std::uint8_t, 8>{}));
  }
}

TEST_F(CommandSetTest, XorFoldKnownAnswer) {
  // Each byte is XORed into position i modulo 8 of a block that starts as zeros. The ninth and
  // tenth bytes wrap round to the first two places: 01 ^ 09 = 08 and 02 ^ 0A = 08, and the rest
  // pass through.
  EXPECT_EQ(xorFold(hexBytes("0102030405060708090A")),
            (std::array<std::uint8_t, 8>{0x08, 0x08, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
  // Folding nothing gives eight zeros here, yet GetMac without data leaves the block out of its
  // record altogether.
  EXPECT_EQ(xorFold({}), (std::array<std::uint8_t, 8>{}));
}

TEST_F(CommandSetTest, ArgumentsThatCannotBeLaidOutSendNothing) {
  // The sizes sit just past the limits: 256 does not fit the one length byte of an LV field, and
  // 2042 data bytes with the 6-byte record head make 2048.
  const std::vector<std::uint8_t> lv256(256, 0x11), lv255(255, 0x11), big(2042, 0x22), none;
  const auto short7 = hexBytes("01020304050607");
  const auto one = hexBytes("01"), three = hexBytes("010203");
  Transactioninfo info;
  // CheckMac2 refuses a MAC of 7 bytes, though an empty one is accepted elsewhere in these tests.
  // A card read needs four control bytes. The print packet number shares a byte with the packet
  // total, so it has half a byte, and 0 is refused as well.
  const BuilderCase cases[] = {
      {"LV field of 256 bytes", [&](CommandSet& c) { return c.Request_GetDes(1, 2, lv256, 9); }, ""},
      {"record over 2047 bytes", [&](CommandSet& c) { return c.saveData(big, 9); }, ""},
      {"CheckMac2 with a MAC of 7 bytes", [&](CommandSet& c) { return c.Request_CheckMac2(1, 2, none, short7, short7); }, ""},
      {"secondIssuance with a 1-byte code", [&](CommandSet& c) { return c.secondIssuance(one, none, 9); }, ""},
      {"display of invalid UTF-8", [](CommandSet& c) { return c.display("\xff\xfe", 9); }, ""},
      {"card read with 3 control bytes",
       [&](CommandSet& c) { return c.stat_EmvSwiper(1, 1, 2, 3, three, none, none, none, 60, info); }, ""},
      {"print packet 16", [&](CommandSet& c) { return c.Request_PrtData(16, 3, 1, none); }, ""},
      {"print packet 0", [&](CommandSet& c) { return c.Request_PrtData(0, 3, 1, none); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.build(commands), -1);
  }
  // Checked once after the loop, which does not empty the sink, so a record sent by any of the
  // cases would still be here.
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(commands.Request_GetDes(1, 2, lv255, 9), 0);  // 255 is the most an LV field holds
  EXPECT_EQ(commands.saveData(Bytes(big).first(2041), 9), 0);  // a record of 2047 bytes
}

TEST_F(CommandSetTest, CardReadTakesItsDateFromTheTransactionWhenAsked) {
  Transactioninfo info;
  info.setDate("20151209");
  info.setTime("123456");
  info.setDateTimeString("20151209123456");
  // The last control byte decides where the date and time come from: 2 takes them from the
  // transaction, 0 from the clock.
  const auto ctrl = hexBytes("08000002");
  const auto random = hexBytes("A1A2A3A4");
  const auto cash = hexBytes("000000000100");
  ASSERT_EQ(commands.stat_EmvSwiper(2, 1, 2, 3, ctrl, random, cash, {}, 60, info), 0);
  // The data runs: mode, control bytes, seven bytes of date and time, three single bytes, then
  // four LV fields. The third field holds the transaction's own objects and is 14 hex, or 20
  // bytes, long: 6 for 9A, 6 for 9F21, 3 for 9C and 5 for 5F2A. The last field is empty. In all
  // that is 1 + 4 + 7 + 3 + 5 + 7 + 21 + 1 = 49 bytes, the 0031 in the head.
  EXPECT_EQ(sink.lastHex(),
            "0002a03c0031"
            "02" "08000002" "20151209123456" "010203"
            "04a1a2a3a4" "06000000000100"
            "14" "9a0420151209" "9f2103123456" "9c0100" "5f2a020156"
            "00");
  // The mode, the control bytes and the length of the random number stay behind in the state,
  // where the parser finds them when the answer comes.
  EXPECT_EQ(commands.state().emvMode, 2);
  EXPECT_EQ(commands.state().emvCtrlMode, (std::array<std::uint8_t, 4>{0x08, 0, 0, 0x02}));
  EXPECT_EQ(commands.state().emvRandomLength, 4);
}

// What a command leaves for the parser belongs to that command: a swipe read is laid out
// without the control bytes an earlier chip-card read carried, only a KSN request's
// time-out is told as a KSN request's, and a KSN request (a reader being identified)
// starts the whole state over: no layout, MAC, print job or key load of the reader
// before is left.
TEST_F(CommandSetTest, EachCommandLeavesOnlyItsOwnStateAndAReaderBeingIdentifiedStartsOver) {
  // The first byte is not zero, so control bytes left over from this read can be told from cleared
  // ones.
  const auto chipCtrl = hexBytes("83010000");
  const auto random = hexBytes("A1A2A3A4");
  // Fills the state with a chip-card read and checks that it took. An ASSERT that fails in here
  // leaves only the lambda, not the test, which goes on with the failure recorded.
  auto chipRead = [&] {
    ASSERT_EQ(commands.stat_EmvSwiper(1, 1, 1, 1, chipCtrl, random, {}, {}, 30, Transactioninfo()), 0);
    ASSERT_EQ(commands.state().emvCtrlMode[0], 0x83);
  };
  const struct {
    const char* name;
    std::function<int(CommandSet&)> swipe;
  } swipes[] = {
      {"startDetector", [&](CommandSet& c) { return c.startDetector(7, random, {}, 28); }},
      {"f2f_getMiWenCiKa", [&](CommandSet& c) { return c.f2f_getMiWenCiKa(8, 30, random, {}); }},
  };
  for (const auto& c : swipes) {
    SCOPED_TRACE(c.name);
    // Repeated for each swipe command, since the one before has already cleared the control bytes.
    chipRead();
    ASSERT_EQ(c.swipe(commands), 0);
    EXPECT_EQ(commands.state().emvCtrlMode, (std::array<std::uint8_t, 4>{}));
  }

  ASSERT_EQ(commands.Request_GetKsn(), 0);
  EXPECT_TRUE(commands.state().pendingKsn);
  ASSERT_EQ(commands.Request_GetCardNo(10), 0);
  EXPECT_FALSE(commands.state().pendingKsn) << "the card-number read's time-out is its own";

  const struct {
    const char* name;
    std::function<int(CommandSet&)> identify;
    // True for Request_GetKsn alone. The other two identify a reader and reset the state just as
    // fully, but do not mark a KSN request as pending.
    bool pendingKsn;
  } identifications[] = {
      {"Request_GetKsn", [](CommandSet& c) { return c.Request_GetKsn(); }, true},
      {"Request_GetExtKsn", [](CommandSet& c) { return c.Request_GetExtKsn(); }, false},
      {"f2f_getksn", [](CommandSet& c) { return c.f2f_getksn(); }, false},
  };
  for (const auto& c : identifications) {
    SCOPED_TRACE(c.name);
    chipRead();
    // From here to the print job, each command dirties another part of the state, so that the
    // zeros checked after the identification mean something.
    ASSERT_EQ(commands.Request_ExtCtrlConOper(2, 1, 1, 1, 0x1F, random, {}, {}, 30), 0);
    ASSERT_EQ(commands.Request_CheckMac(1, 2, {}, hexBytes("0102030405060708090A0B0C" "AABBCCDD11223344")), 0);
    // The keys have to be set before the load: without them publickeyRepair returns -1 and no load
    // begins.
    commands.setCaPublicKeys(testing::shippedCaPublicKeys());
    ASSERT_EQ(commands.publickeyRepair(), 0);
    ASSERT_EQ(commands.rmPrint2({"11商户名称"}, 2), 0);
    ASSERT_EQ(c.identify(commands), 0);
    const CommandState& state = commands.state();
    EXPECT_EQ(state.pendingKsn, c.pendingKsn);
    EXPECT_EQ(state.emvMode, 0);
    EXPECT_EQ(state.emvCtrlMode, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(state.emvRandomLength, 0);
    EXPECT_EQ(state.extCtrlMode, 0);
    EXPECT_EQ(state.expectedMac, (std::array<std::uint8_t, 8>{}));
    EXPECT_TRUE(state.printPackets.empty());
    EXPECT_EQ(state.printCopies, 0);
    EXPECT_FALSE(state.icUpdate);
    // With the page back at 0, a key load for the next reader begins with the first key again.
    EXPECT_EQ(state.caKeyPage, 0);
  }
}

TEST_F(CommandSetTest, CardReadTakesItsDateFromTheClockOtherwise) {
  Transactioninfo info;  // today, from the runtime's clock
  // A date long past, so that the comparison below fails if the string is used although the
  // control bytes do not ask for it.
  info.setDateTimeString("20151209123456");
  const auto ctrl = hexBytes("00000000");
  ASSERT_EQ(commands.stat_EmvSwiper(1, 1, 2, 3, ctrl, {}, {}, {}, 60, info), 0);
  // The date starts at byte 5, after the mode and the four control bytes. Only its four bytes are
  // compared, because the time of day moves on while the test runs.
  const auto& data = sink.records.back().data;
  std::string today = info.date().substr(4);  // yyyyMMdd after "9A04"
  EXPECT_EQ(hexLower(Bytes(data).subspan(5, 4)), today);
}

// With the debug switch on, the card read says where its date and time came from, and
// the built-in key load which page it sends; every record goes out logged with its head
// only (its data masked); with it off, nothing is written.
TEST_F(CommandSetTest, DebugLinesOfTheCardReadAndTheKeyLoad) {
  std::vector<std::string> lines;
  // Log lines go to the vector while this object lives. It is declared after the vector, so it is
  // gone before the vector is.
  kit::LogSinkScope capture([&lines](std::string_view line) { lines.emplace_back(line); });
  Transactioninfo info;
  info.setDateTimeString("20151209123456");
  const auto fromInfo = hexBytes("00000002");
  // The same read runs first with the switch off, to show that the silence comes from the switch
  // and not from the arguments.
  ASSERT_EQ(commands.stat_EmvSwiper(1, 1, 1, 1, fromInfo, {}, {}, {}, 30, info), 0);
  EXPECT_TRUE(lines.empty());
  commands.setDebug(true);
  ASSERT_EQ(commands.stat_EmvSwiper(1, 1, 1, 1, fromInfo, {}, {}, {}, 30, info), 0);
  ASSERT_EQ(lines.size(), 5u);
  const std::string record = sink.records.back().hexText();
  // The first 12 hex digits are the 6-byte record head. Each digit after them is replaced by an
  // asterisk, so the length of the record can still be seen but none of its data.
  EXPECT_EQ(lines, (std::vector<std::string>{"transactioninfo.dateTimeString == 20151209123456, ctr4 == 2",
                                             "yihuo == 2", "myDataString1 = 20151209123456",
                                             "myDataString3 = 20151209123456",
                                             record.substr(0, 12) + std::string(record.size() - 12, '*')}));
  lines.clear();
  ASSERT_EQ(commands.stat_EmvSwiper(1, 1, 1, 1, hexBytes("00000000"), {}, {}, {}, 30, info), 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "yihuo == 0");
  // Only the label is compared, since the value after it comes from the clock.
  EXPECT_EQ(lines[2].rfind("myDataString2 = ", 0), 0u);
  lines.clear();
  commands.setCaPublicKeys(testing::shippedCaPublicKeys());
  ASSERT_EQ(commands.publickeyRepair(), 0);
  // One call sends one page: a line naming the page, then the masked record.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "默认更新公钥第0包数据");
}

TEST_F(CommandSetTest, CardReadRefusesAMalformedDateTime) {
  Transactioninfo info;
  // Ten digits where the record needs fourteen, yyyyMMddHHmmss. The control byte 2 below is what
  // brings this string into use.
  info.setDateTimeString("2015120912");
  const auto ctrl = hexBytes("00000002");
  EXPECT_EQ(commands.stat_EmvSwiper(1, 1, 2, 3, ctrl, {}, {}, {}, 60, info), -1);
  EXPECT_TRUE(sink.records.empty());
}

TEST_F(CommandSetTest, BuildersReturnTheSinksResult) {
  // The builder itself has nothing to refuse here, so the -1 can only be the sink's own answer
  // passed through.
  sink.result = -1;  // no reader plugged in
  EXPECT_EQ(commands.Request_GetKsn(), -1);
}

// The built-in CA keys: two pages, then nothing.
TEST_F(CommandSetTest, CaKeyLoadSendsTwoPagesThenStops) {
  CaPublicKey page0;
  page0.index = 0x03;
  page0.expiry = {0x20, 0x24, 0x12, 0x31};
  // A made-up modulus with no matching check value. The load sends it all the same: the check
  // value is tested when the key file is read, not for keys set directly.
  page0.modulus.assign(176, 0x5A);
  CaPublicKey page1 = page0;
  page1.index = 0x02;
  page1.expiry = {0x20, 0x21, 0x12, 0x31};
  page1.modulus.assign(144, 0x5A);
  commands.setCaPublicKeys({page0, page1});

  EXPECT_EQ(commands.publickeyRepair(), 0);
  EXPECT_TRUE(commands.state().icUpdate);
  EXPECT_EQ(commands.publickeyRepair(), 0);
  // Once both pages are out, a further call still returns 0 but sends nothing, so the return value
  // does not tell whether a page went out.
  EXPECT_EQ(commands.publickeyRepair(), 0);
  ASSERT_EQ(sink.records.size(), 2u);
  const std::string first = sink.records[0].hexText();
  // 56 hex digits are the first 28 bytes: the 6-byte head, two bytes of page number, the byte 31,
  // then the first three objects of 8, 4 and 7 bytes.
  EXPECT_EQ(first.substr(0, 56), "0009220a" "00ed" "0000" "31" "9f0605a000000333" "9f220103" "df050420241231");
  // A length above 127 is written as 81 and then the length byte, so the 176 bytes of modulus are
  // announced as 81 b0 and the 144 of the second key as 81 90.
  EXPECT_NE(first.find("df0281b05a5a"), std::string::npos);
  // The parts add up to 237, which is the 00ed in the record's head. The closing 23 is the check
  // value: 20 bytes behind a two-byte tag and a length byte.
  EXPECT_EQ(sink.records[0].data.size(), 2u + 1 + 8 + 4 + 7 + 4 + 4 + 4 + 176 + 4 + 23);
  EXPECT_EQ(sink.records[1].data[1], 1);  // page 1
  EXPECT_NE(sink.records[1].hexText().find("9f220102df050420211231"), std::string::npos);
  EXPECT_NE(sink.records[1].hexText().find("df028190"), std::string::npos);
}

TEST_F(CommandSetTest, CaKeyLoadWithoutKeysSendsNothing) {
  // Having no keys is a failure, -1, unlike a load that has already sent all its pages, which
  // returns 0.
  EXPECT_EQ(commands.publickeyRepair(), -1);
  EXPECT_TRUE(sink.records.empty());
}

}  // namespace
}  // namespace reader
