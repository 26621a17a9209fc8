// The card-read replies: the swipe answer and the card-read answers of communication
// modes 2 and 1, as tables of reply bytes and the record fields and card data they give.
#include "ReplyHarness.h"
#include "kit/core/Runtime.h"
#include "reader/ReaderResult.h"

#include <gtest/gtest.h>

#include <optional>

namespace reader {
namespace {

using namespace reader::testing;

// Drives the reply parser with hand-built card-read frames and checks the result code, the record
// fields, what the listener is told and how often recording is stopped. A table row carries the
// setup, the frame and the expected outcomes, and the fixture's run builds a new harness per row,
// so no state passes from one row to the next. Mode 2 and the swipe answer hand the card data to
// the listener, while mode 1 leaves it in the record. When a row sets decoded, its calls list is
// not looked at.
struct CardReadCase {
  const char* name;
  std::function<void(ParserHarness&)> setup;
  std::vector<std::uint8_t> reply;
  int result;
  std::optional<DecodeCall> decoded;  // the card data reported, if any
  std::function<void(const ResultRecord&)> check;
  std::vector<std::string> calls;  // when nothing is decoded
  int stops;
};

class CardReadRepliesTest : public ::testing::Test {
protected:
  // The communication mode is set before the row's setup, so a setup can still change it. The
  // queue is drained before the listener is read, because a report may arrive there after parse
  // has returned. readBuf is filled in here since it is the whole frame as lower-case text.
  // ASSERT_EQ returns from this function, so a missing or doubled report also skips the rows after
  // it.
  void run(const std::vector<CardReadCase>& cases) {
    for (const CardReadCase& c : cases) {
      SCOPED_TRACE(c.name);
      ParserHarness h;
      h.modes.communicationMode = mode;
      if (c.setup) c.setup(h);
      EXPECT_EQ(h.parse(c.reply), c.result);
      runtime.drain();
      if (c.decoded) {
        ASSERT_EQ(h.listener.decoded.size(), 1u);
        DecodeCall expected = *c.decoded;
        expected.readBuf = hexLower(c.reply);
        EXPECT_EQ(h.listener.decoded[0], expected);
      } else {
        EXPECT_EQ(h.listener.calls, c.calls);
      }
      if (c.check) c.check(*h.res);
      EXPECT_EQ(h.stops, c.stops);
    }
  }

  kit::Runtime runtime;
  int mode = 2;
};

// The braces fill DecodeCall by position, so the order of the values matters: the plain card
// number comes before the PAN. Text expected from enciphered fields is upper case, unlike chip
// data and CVM, which are lower case. The readBuf value is left to run.
DecodeCall card(std::string ksn, std::string enc, int t1, int t2, int t3, std::string random, std::string number,
                std::string pan, std::string expiry, std::string mac, int type, std::string serial = "",
                std::string emv = "", std::string cvm = "") {
  return {"d", ksn, enc, t1, t2, t3, random, number, pan, expiry, "", mac, "", type, serial, emv, cvm};
}

auto customer = [](int code) { return [code](ParserHarness& h) { h.modes.customer = code; }; };
// The length set here is not the number of bytes cut from the block: a value of 4 goes with a
// random number of 3 bytes in the layouts below.
auto cardReadRandom = [](int length) {
  return [length](ParserHarness& h) { h.commands.state().emvRandomLength = length; };
};

// The data opens with four flag bytes, the card type and a one-byte block length. The flags decide
// which fields follow, so the same bytes mean different things under other flags. For example,
// 0x02 in the first flag byte adds an 8-byte MAC at the end, and 0x02 in the fourth moves the
// random number out of the block into a length-prefixed field.
TEST_F(CardReadRepliesTest, ModeTwoLayouts) {
  mode = 2;
  // The block is split from its end. Ten bytes normally give 2 enciphered and 8 random; with
  // customer 36 all 10 stay enciphered; after a 4-byte random they split into 7 and 3. In the last
  // row track lengths 1, 2, 3 are read first and then replaced by 4, 5, 6.
  run({
      {"stripe card with track lengths and a random number closing the block", {},
       reply(0x02, 0xA0, 0x00,
             "80000000" "00" "0a" "0102030405060708090a" "252627" "32353132" "0a36323235383830303031"
             "1111111111111111" "051122334455"),
       kParseCardDataDelivered,
       card("1122334455", "0102", 37, 38, 39, "030405060708090A", "6225880001", "1111111111111111", "2512", "", 0,
            "", "", "000000"),
       [](const ResultRecord& r) {
         // The block length 0x0a is 10, and its last 8 bytes are the random number, which leaves
         // 10 - 8 = 2.
         EXPECT_EQ(r.cdmwLen, 2);
         EXPECT_EQ(r.randLen, 8);
         EXPECT_EQ(r.cardType[0], 0);
         EXPECT_EQ(r.cardTypeLen, 1);
       },
       {}, 1},
      {"chip card with its random number as an LV field, MAC and no PAN", {},
       reply(0x02, 0xA0, 0x00,
             "22000002" "01" "04" "aabbccdd" "0411223344" "32363132" "00" "00" "01" "420300" "0003" "9f2701" "00"
             "0102030405060708"),
       kParseCardDataDelivered,
       card("", "AABBCCDD", 0, 0, 0, "11223344", "", "", "2612", "0102030405060708", 1, "01", "9f2701", "420300"),
       [](const ResultRecord& r) {
         // The first flag byte is 0x22, and its 0x20 bit means that no PAN bytes are present, so
         // the parser must not step over 8 bytes here.
         EXPECT_EQ(r.panLen, 0);
         // Chip data has a two-byte length, high byte first: 0003 covers 9f2701, and the 00 after
         // it is the empty KSN.
         EXPECT_EQ(r.data55Len, 3);
       },
       {}, 1},
      {"customer 36 has no random number in the block", customer(36),
       reply(0x02, 0xA0, 0x00, "00000000" "00" "0a" "0102030405060708090a" "32363132" "00" "1111111111111111" "00"),
       kParseCardDataDelivered,
       card("", "0102030405060708090A", 0, 0, 0, "", "", "1111111111111111", "2612", "", 0, "", "", "000000"), {},
       {}, 1},
      {"short random number after a 4-byte random", cardReadRandom(4),
       reply(0x02, 0xA0, 0x00, "01000000" "00" "0a" "0102030405060708090a" "32363132" "00" "1111111111111111" "00"),
       kParseCardDataDelivered,
       card("", "01020304050607", 0, 0, 0, "08090A", "", "1111111111111111", "2612", "", 0, "", "", "000000"), {},
       {}, 1},
      {"enciphered card number before the plain one, later track lengths win", {},
       reply(0x02, 0xA0, 0x00,
             "b8004000" "00" "00" "010203" "040506" "32363132" "ff" "02eeee" "023132" "02a1a2"),
       kParseCardDataDelivered,
       card("A1A2", "", 4, 5, 6, "", "12", "", "2612", "", 0, "", "", "000000"),
       [](const ResultRecord& r) { EXPECT_EQ(field(r.cardEncryption, r.cardEncryptionLen), "eeee"); }, {}, 1},
  });
}

// Every row must end without a report and without stopping the recording. Some rows claim more
// bytes than the reply holds; the card number row holds all of its 0x3c = 60 bytes and fails
// because the record field is narrower.
TEST_F(CardReadRepliesTest, ModeTwoMalformedAndTruncated) {
  mode = 2;
  // Date, empty card number, PAN and empty KSN: a valid rest, so that the 4-byte block, too short
  // for an 8-byte random number, is the only reason for the failure.
  const char* goodTail = "32363132" "00" "1111111111111111" "00";
  run({
      {"no data", {}, reply(0x02, 0xA0, 0x00, ""), kParseMalformed, {}, {}, {}, 0},
      {"block claims 20 bytes and holds 5", {}, reply(0x02, 0xA0, 0x00, "10000000" "00" "14" "0102030405"),
       kParseMalformed, {},
       [](const ResultRecord& r) {
         // The claimed length 0x14 must not be left in the record when only 5 bytes are there.
         EXPECT_EQ(r.cdmwLen, 0);
         EXPECT_EQ(r.status, 0);
       },
       {}, 0},
      {"block shorter than its random number", {},
       reply(0x02, 0xA0, 0x00, std::string("00000000" "00" "04" "01020304") + goodTail), kParseMalformed, {}, {},
       {}, 0},
      {"random field longer than the reply", {},
       reply(0x02, 0xA0, 0x00, "00000002" "00" "00" "0911"), kParseMalformed, {}, {}, {}, 0},
      {"card number wider than its field", {},
       reply(0x02, 0xA0, 0x00, "10000000" "00" "00" "32363132" "3c" + std::string(120, '3') + "1111111111111111" "00"),
       kParseMalformed, {}, {}, {}, 0},
      {"EMV data claims 256 bytes and holds 3", {},
       reply(0x02, 0xA0, 0x00, "30000000" "01" "00" "32363132" "00" "00" "01" "420300" "0100" "9f2701" "00"),
       kParseMalformed, {}, {}, {}, 0},
      {"MAC cut short", {}, reply(0x02, 0xA0, 0x00, "32000000" "00" "00" "32363132" "00" "00" "01020304"),
       kParseMalformed, {}, {}, {}, 0},
  });
}

// Only the status byte differs between these rows. Waiting and failure leave the recording
// running; a sub code the reader does not know stops it. The misspelt call name is the text the
// listener records, so it has to match as it stands.
TEST_F(CardReadRepliesTest, ModeTwoStatuses) {
  mode = 2;
  run({
      {"waiting for the card", {}, reply(0x02, 0xA0, 0x80, ""), kParseWaitingForCard, {}, {}, {}, 0},
      {"chip operation waiting", {}, reply(0x02, 0xA0, 0x84, ""), kParseReported, {}, {}, {"EmvOperationWaitiing"},
       0},
      {"chip operation failed", {}, reply(0x02, 0xA0, 0x86, ""), kParseIcFailed, {}, {}, {}, 0},
      {"track unreadable", {}, reply(0x02, 0xA0, 0x81, ""), kParseTrackUnreadable, {}, {}, {}, 0},
      {"unknown sub code", {}, reply(0x02, 0xA0, 0xF2, ""), kParseUnknownSubCode, {}, {}, {}, 1},
      {"command failed", {}, reply(0x02, 0xA0, 0xFC, ""), kParseDone, {}, {}, {}, 0},
      {"accepted", {}, reply(0x02, 0xA0, 0x87, ""), kParseDone, {}, {}, {}, 0},
  });
}

// One harness takes all three replies, as in a real exchange, to show that the waiting answers do
// not end it and that the card data does.
TEST_F(CardReadRepliesTest, StatusSequenceWaitingThenCardData) {
  ParserHarness h;
  h.modes.communicationMode = 2;
  EXPECT_EQ(h.parse(reply(0x02, 0xA0, 0x80, "")), kParseWaitingForCard);
  EXPECT_EQ(h.res->status, 0x80);
  EXPECT_EQ(h.parse(reply(0x02, 0xA0, 0x84, "")), kParseReported);
  // The block is 8 bytes long, exactly the random number, so the enciphered part is empty and the
  // reply is still valid.
  EXPECT_EQ(h.parse(reply(0x02, 0xA0, 0x00, "00000000" "00" "08" "0102030405060708" "32363132" "00" "1111111111111111" "00")),
            kParseCardDataDelivered);
  // The 0x80 of the first reply must not survive into the record of the last.
  EXPECT_EQ(h.res->status, 0);
  EXPECT_EQ(h.res->randLen, 8);
  // There is no drain in this test, so both reports have to reach the listener before parse
  // returns.
  EXPECT_EQ(h.listener.calls, (std::vector<std::string>{"EmvOperationWaitiing", "onDecodeCompleted"}));
  EXPECT_EQ(h.stops, 1);
}

TEST_F(CardReadRepliesTest, ModeOneLayouts) {
  mode = 1;
  // The layout depends on the mode recorded when the request was made, not only on the flags in
  // the reply.
  auto recordedMode = [](int m) { return [m](ParserHarness& h) { h.commands.state().emvMode = m; }; };
  // 36 hexadecimal digits are 18 bytes. The block length 0x1e is 30 = 18 track + 8 PAN + 4 date,
  // so the track gets what is left after the fixed fields at the end.
  const std::string track18(36, 'e');
  // Successful rows return kParseDone with no listener call and no stop, unlike mode 2. The
  // sequence number row carries all of its 0x11 = 17 bytes and is refused for the field's width,
  // not for a short reply.
  run({
      {"enciphered track, PAN and date in a block of 30", recordedMode(1),
       reply(0x02, 0xA0, 0x00,
             "00000400" "00" "1e" + track18 + "1111111111111111" "32363132" "080102030405060708"),
       kParseDone, {},
       [&](const ResultRecord& r) {
         EXPECT_EQ(field(r.trackEncryption, r.trackEncryptionLen), track18);
         EXPECT_EQ(field(r.pan, r.panLen), "1111111111111111");
         EXPECT_EQ(field(r.carddate, r.carddateLen), "32363132");
         EXPECT_EQ(field(r.pinEncryption, r.pinEncryptionLen), "0102030405060708");
         EXPECT_EQ(r.trackPlaintextLen, 0);
       },
       {}, 0},
      {"chip card with every optional field", recordedMode(2),
       reply(0x02, 0xA0, 0x00,
             "32380000" "01" "03363232" "023132" "03414243" "5f34" "0101" "420300" "0002" "9f27" "025051"
             "03a1a2a3" "00" "0102030405060708"),
       kParseDone, {},
       [](const ResultRecord& r) {
         EXPECT_EQ(field(r.cardno, r.cardnoLen), "363232");
         EXPECT_EQ(field(r.cardPlaintext, r.cardPlaintextLen), "3132");
         EXPECT_EQ(field(r.trackPlaintext, r.trackPlaintextLen), "414243");
         // With 0x20 in the first flag byte there is no track block, so PAN and date stay empty.
         EXPECT_EQ(r.panLen, 0);
         EXPECT_EQ(r.carddateLen, 0);
         EXPECT_EQ(field(r.xulieData, r.xulieDataLen), "01");
         EXPECT_EQ(field(r.cvmData, r.cvmDataLen), "420300");
         EXPECT_EQ(field(r.data55, r.data55Len), "9f27");
         EXPECT_EQ(field(r.psamno, r.psamnoLen), "5051");
         EXPECT_EQ(field(r.hardSerialNo, r.hardSerialNoLen), "a1a2a3");
         EXPECT_EQ(field(r.mac, r.macLen), "0102030405060708");
         EXPECT_EQ(r.cardType[0], 1);
       },
       {}, 0},
      {"track block shorter than its PAN", recordedMode(0),
       reply(0x02, 0xA0, 0x00, "00000000" "00" "05" "1111111111111111"), kParseMalformed, {},
       [](const ResultRecord& r) { EXPECT_EQ(r.panLen, 0); }, {}, 0},
      {"PIN block cut short", recordedMode(1),
       reply(0x02, 0xA0, 0x00, "00000000" "00" "08" "1111111111111111" "08010203"), kParseMalformed, {}, {}, {}, 0},
      {"sequence number longer than its field", recordedMode(0),
       reply(0x02, 0xA0, 0x00, "20000000" "01" "00" "5f34" "11" + std::string(34, '0') + "420300" "0000"),
       kParseMalformed, {}, {}, {}, 0},
      {"waiting for the card", {}, reply(0x02, 0xA0, 0x80, ""), kParseWaitingForCard, {}, {}, {}, 0},
      {"chip operation waiting", {}, reply(0x02, 0xA0, 0x84, ""), kParseIcWaiting, {}, {}, {}, 0},
      {"chip operation failed", {}, reply(0x02, 0xA0, 0x86, ""), kParseIcFailed, {}, {}, {}, 0},
      {"accepted", {}, reply(0x02, 0xA0, 0x87, ""), kParseDone, {}, {}, {}, 0},
      {"unknown sub code", {}, reply(0x02, 0xA0, 0xF2, ""), kParseDone, {}, {}, {}, 0},
  });
}

// A lone ff is too short for the flag bytes. The result kParseDone rather than kParseMalformed
// shows that the data is not read in mode 3.
TEST_F(CardReadRepliesTest, OtherModesDoNotReadTheCardReply) {
  mode = 3;
  run({{"mode 3", {}, reply(0x02, 0xA0, 0x00, "ff"), kParseDone, {}, {}, {}, 0}});
}

TEST_F(CardReadRepliesTest, SwipeAnswers) {
  mode = 0;  // send mode 0
  // The control byte belongs to the session, so the parser needs it from the request to know the
  // layout of the answer.
  auto control = [](int byte) { return [byte](ParserHarness& h) { h.commands.state().emvCtrlMode[0] = byte; }; };
  // The first three bytes are track lengths whose sum is the enciphered size: 2 + 1 + 0 = 3, and
  // 0xff three times claims 765. The next three give the random number, KSN and card number sizes,
  // here 3, 2 and 4, followed by a 4-byte date. Control 0x0A is 0x08 + 0x02, so 0a141e is reported
  // as lengths 10, 20, 30 while the size still comes from 010000. A date of four zero bytes counts
  // as no date.
  run({
      {"lengths first, fields from data offset 6", {},
       reply(0x02, 0x03, 0x00, "020100" "03" "02" "04" "aabbcc" "112233" "4455" "31323334" "32363132"),
       kParseReported, card("4455", "AABBCC", 2, 1, 0, "112233", "1234", "", "2612", "", -1), {}, {}, 1},
      {"control bit 0x08: track lengths of their own, block from data offset 9; 0x02: MAC", control(0x0A),
       reply(0x02, 0x03, 0x00, "010000" "00" "00" "00" "0a141e" "aa" "00000000" "0102030405060708"),
       kParseReported, card("", "AA", 10, 20, 30, "", "", "", "", "0102030405060708", -1),
       [](const ResultRecord& r) { EXPECT_EQ(r.carddateLen, 0); }, {}, 1},
      {"enciphered data claims 765 bytes", {}, reply(0x02, 0x03, 0x00, "ffffff000000" "0102"), kParseMalformed, {},
       {}, {}, 0},
      {"lengths cut short", {}, reply(0x02, 0x03, 0x00, "0201"), kParseMalformed, {}, {}, {}, 0},
      {"expiry date cut short", {}, reply(0x02, 0x03, 0x00, "000000" "00" "00" "02" "3132" "3236"), kParseMalformed,
       {}, {}, {}, 0},
      {"waiting for the card", {}, reply(0x02, 0x03, 0x80, ""), kParseWaitingForCard, {}, {}, {}, 0},
      {"track unreadable", {}, reply(0x02, 0x03, 0x81, ""), kParseTrackUnreadable, {}, {}, {}, 0},
      {"unknown sub code", {}, reply(0x02, 0x03, 0xF2, ""), kParseUnknownSubCode, {}, {}, {}, 1},
      {"chip failure is no swipe answer", {}, reply(0x02, 0x03, 0x86, ""), kParseDone, {}, {}, {}, 0},
      {"send mode 1 reads no swipe", [](ParserHarness& h) { h.modes.sendMode = 1; },
       reply(0x02, 0x03, 0x00, "020100"), kParseDone, {}, {}, {}, 0},
  });
}

}  // namespace
}  // namespace reader
