/*
 * Checks the session's commands over an open BLE link: how they are laid out, how long a reply is
 * waited for and how replies become client reports. SetUp opens the link, so a test starts by
 * scripting the simulated reader's answers and sending a command, then advances the clock and
 * compares the recorded command with the client's lines. Commands of several steps, such as
 * printing and key loading, send their next part only on the reader's answer, so the scripted
 * answers have to stand in that order before the first part goes out.
 */
#include "BleFixture.h"

#include "reader/ReaderResult.h"

namespace reader::testing {
namespace {

using sim::ReaderReply;

class BleSessionTest : public BleFixture {
protected:
  std::shared_ptr<TransmitTap> tap;

  void SetUp() override {
    tap = host();
    openFirst();
    // Drops what opening wrote, so that offsets into written count from the test's own first
    // frame.
    tap->written.clear();
  }
  sim::BleCardReader& reader() { return *tap->reader; }
  const sim::CommandRecord& lastCommand() { return reader().commands().back().record; }
};

TEST_F(BleSessionTest, TheReplyTimeOutIsTheCommandsOwnPlusFiveSeconds) {
  reader().setUnscriptedReply({.fault = sim::ReplyFault::NoAnswer});
  struct Case {
    std::function<void(ZidizCommunicationManagerBase&)> send;
    int timeoutByte;
    kit::Duration replyTime;
  };
  const std::vector<Case> cases{
      {[](auto& s) { s.Request_GetKsn(); }, 4, 9s},
      {[](auto& s) { s.Request_GetCardNo(60); }, 60, 65s},
      {[](auto& s) { s.getTerminalType(); }, 3, 8s},
  };
  // The wait is fixed to the millisecond: a command with time-out byte 60 is still silent at
  // 64.999 seconds and ends with -3 at 65.
  for (const auto& c : cases) {
    c.send(session());
    runtime.advance(c.replyTime - 1ms);
    EXPECT_EQ(lastCommand().timeout, c.timeoutByte);
    EXPECT_TRUE(client->take().empty());
    runtime.advance(1ms);
    EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive -3"});
  }
}

TEST_F(BleSessionTest, RepliesThatThisLinkReadsItsOwnWay) {
  struct Case {
    const char* name;
    int kind;
    std::uint8_t main, sub, status;
    std::vector<std::uint8_t> data;
    std::vector<std::string> heard;
  };
  const std::vector<std::uint8_t> cardNumber{'6', '2', '2', '8', '4', '8', '0', '1'};
  // A type byte of hex 12 is told as 12, not 18, and hex 0A as 0, because the decimal reading
  // stops at the letter. In the issuer data, 00 01 is the length of the first part, so 99 goes
  // there and 9F 26 is the rest. Statuses 86, F2 and FC become -1, -2 and -3 with both texts
  // empty.
  const std::vector<Case> cases{
      {"card number", 3, 0x03, 0x00, 0x00, cardNumber, {"dataArrive 0 0300 0"}},
      {"card number waiting", 3, 0x03, 0x00, 0x80, {}, {"dataArrive 0 0300 128"}},
      // The kind byte's hexadecimal text read as a decimal number.
      {"terminal type 12", 3, 0x09, 0x1B, 0x00, {0x12, 0x00, 0x00, 0x00, 0x00}, {"onDeviceKind 12", "dataArrive 0 091b 0"}},
      {"terminal type 0A", 3, 0x09, 0x1B, 0x00, {0x0A, 0x00, 0x00, 0x00, 0x00}, {"onDeviceKind 0", "dataArrive 0 091b 0"}},
      {"terminal type 06 with status F2", 3, 0x09, 0x1B, 0xF2, {0x06, 0x00, 0x00, 0x00, 0x00},
       {"onDeviceKind 6", "dataArrive 0 091b 242"}},
      {"terminal type unknown", 3, 0x09, 0x1B, 0xF2, {}, {"dataArrive 0 091b 242"}},
      {"card read waiting for the chip", 3, 0x02, 0xA0, 0x84, {}, {"emvOperationWaitiing"}},
      {"card read failed", 3, 0x02, 0xA0, 0x86, {}, {"dataArrive 0 02a0 134"}},
      {"card read waiting for a card", 3, 0x02, 0xA0, 0x80, {}, {"onWaitingForCardSwipe"}},
      {"reader time-out", 3, 0x02, 0x80, 0x01, {}, {"onTimeout"}},
      {"encryption", 3, 0x02, 0x04, 0x00, {0xAB, 0xCD}, {"dataArrive 0 0204 0"}},
      {"parameter load", 8, 0x09, 0x22, 0x00, {0x01}, {"onLoadParam 01"}},
      {"parameter load unknown", 8, 0x09, 0x22, 0xF2, {}, {"onLoadParam -2"}},
      {"issuer data", 8, 0x09, 0x23, 0x00, {0x00, 0x01, 0x99, 0x9F, 0x26}, {"onICResponse 0 99 9f26"}},
      {"issuer data refused", 8, 0x09, 0x23, 0x86, {}, {"onICResponse -1  "}},
      {"issuer data unknown", 8, 0x09, 0x23, 0xF2, {}, {"onICResponse -2  "}},
      {"issuer data failed", 8, 0x09, 0x23, 0xFC, {}, {"onICResponse -3  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session().setDeviceKind(c.kind);
    reader().answer(c.main, c.sub, {{.status = c.status, .data = c.data}});
    // The record holds 00, the two codes, a time-out of 5 and a data length of 0. One second is
    // too short for that time-out, so the lines heard come from the reply.
    session().mySendData(hexLower(std::vector<std::uint8_t>{0x00, c.main, c.sub, 0x05, 0x00, 0x00}));
    runtime.advance(1s);
    EXPECT_EQ(client->take(), c.heard);
  }
  // The card number of the last 03 00 reply went to the plain card number only.
  reader().answer(0x03, 0x00, {{.status = 0x00, .data = cardNumber}});
  session().Request_GetCardNo(60);
  runtime.advance(1s);
  ASSERT_TRUE(client->last);
  EXPECT_EQ(client->last->cardPlaintextLen, 8);
  EXPECT_EQ(client->last->cardnoLen, 0);
}

TEST_F(BleSessionTest, AnUnreadableReplyLeavesTheTimeOutToEndTheExchange) {
  // A terminal-type reply with status 00 whose data ends before its fields.
  reader().answer(0x09, 0x1B, {{.status = 0x00, .data = {0x12}}});
  // This command waits 3 + 5 seconds. At 7 only the kind has been told, and at 9 the time-out has
  // followed, because the unreadable reply did not stop it.
  session().getTerminalType();
  runtime.advance(7s);
  // The kind is told as soon as its byte is read; the fields after it never come.
  EXPECT_EQ(client->take(), std::vector<std::string>{"onDeviceKind 12"});
  runtime.advance(2s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive -3"});
}

TEST_F(BleSessionTest, ExitSendsACountedTestBlockFirst) {
  session().Request_Exit();
  runtime.advance(1s);
  session().Request_Exit();
  runtime.advance(1s);
  // Two test blocks (135-byte payloads) and two exit commands, framed back to back.
  const auto& w = tap->written;
  // Each frame adds 4 bytes to its payload: 135 + 4 for the test block and 6 + 4 for the exit
  // command, so the second exit starts at 149.
  ASSERT_EQ(w.size(), 2u * (139 + 10));
  for (int n : {0, 1}) {
    std::size_t at = std::size_t(n) * 149;
    EXPECT_EQ(hexLower(Bytes(w).subspan(at, 10)), std::string("4d00870009070a0301") + (n == 0 ? "01" : "02"));
    EXPECT_EQ(w[at + 10], 0x00);
    EXPECT_EQ(w[at + 10 + 0x35], 0x35);
    // The block's pattern starts at byte 10 with 54 values, 00 to 35. The 65 bytes after them are
    // not compared, and the last nine, F7 to FF, stand at 129 to 137, right before the frame's
    // final byte.
    EXPECT_EQ(hexLower(Bytes(w).subspan(at + 10 + 54 + 65, 9)), "f7f8f9fafbfcfdfeff");
    EXPECT_EQ(hexLower(Bytes(w).subspan(at + 139, 9)), "4d0006000907040000");
  }
  EXPECT_EQ(session().tCount(), 2);
}

TEST_F(BleSessionTest, MasterKeysOnlyOnThisLink) {
  EXPECT_EQ(session().Request_ReNewTMK2({"1", "2"}, {"0011", "aabbcc"}, 10), 0);
  runtime.advance(1s);
  EXPECT_EQ(lastCommand().main, 0x09);
  EXPECT_EQ(lastCommand().sub, 0x26);
  // The data is the number of keys, then an index, a length and the bytes for each: 01 02 0011,
  // then 02 03 aabbcc. An index list shorter than the key list is refused with -1.
  EXPECT_EQ(hexLower(lastCommand().data), "02010200110203aabbcc");
  EXPECT_EQ(session().Request_ReNewTMK2({"1"}, {"0011", "22"}, 10), -1);
  client->take();

  reader().answer(0x09, 0x37, {{.status = 0x00, .data = {0x01, 0x02, 0x03}}});
  const std::uint8_t keys[] = {0xDE, 0xAD};
  // This form sends the key bytes as they are, without count or lengths, and the reply's three
  // bytes arrive as rand.
  session().Request_ReNewTMK3(keys, 10);
  runtime.advance(1s);
  EXPECT_EQ(hexLower(lastCommand().data), "dead");
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0937 0"});
  EXPECT_EQ(hexLower(valid(client->last->rand, client->last->randLen)), "010203");
}

TEST_F(BleSessionTest, ACardReadTakesTheRecordsDateAndTimeOnlyForControlModesTwoAndFour) {
  Transactioninfo info;
  info.setDateTimeString("20250102030405");
  struct Case {
    std::uint8_t fourth;
    bool fromRecord;
  };
  // 06 contains the bits of both 02 and 04 and still does not take the record's time, so the
  // fourth byte counts as a whole value. The date and time are bytes 5 to 11 of the command data,
  // two digits to a byte.
  for (auto c : {Case{0x02, true}, Case{0x04, true}, Case{0x06, false}, Case{0x00, false}}) {
    const std::uint8_t ctrl[] = {0x22, 0x3B, 0x00, c.fourth};
    session().stat_EmvSwiper(1, 1, 1, 1, ctrl, {}, {}, {}, 30, info);
    runtime.advance(1s);
    auto dateTime = hexLower(Bytes(lastCommand().data).subspan(5, 7));
    EXPECT_EQ(dateTime == "20250102030405", c.fromRecord) << dateTime;
  }
}

// A card read is laid out by its own random number: a read without one (the chip
// reader's card-number read) is not read with the random length of the payment read
// before it, on either form of the command. A reader being identified starts from
// nothing: no kind tag, read layout or expected MAC of the reader before.
TEST_F(BleSessionTest, EachReadHasItsOwnRandomLengthAndIdentificationStartsOver) {
  const std::uint8_t ctrl[] = {0x83, 0x01, 0x00, 0x00};
  const std::uint8_t random[] = {0x01, 0x00, 0x17};
  for (bool titled : {false, true}) {
    SCOPED_TRACE(titled ? "with prompt titles" : "plain");
    session().stat_EmvSwiper(1, 1, 1, 1, ctrl, random, {}, {}, 30, Transactioninfo());
    // The first read has to leave a length of 3 behind; otherwise the 0 expected after the second
    // read would prove nothing.
    ASSERT_EQ(session().commandState().emvRandomLength, 3);
    if (titled)
      session().stat_EmvSwiper(0, 1, 1, 1, ctrl, {}, {}, {}, {}, {}, 30, Transactioninfo());
    else
      session().stat_EmvSwiper(0, 1, 1, 1, ctrl, {}, {}, {}, 30, Transactioninfo());
    EXPECT_EQ(session().commandState().emvRandomLength, 0);
    EXPECT_EQ(session().commandState().emvMode, 0);
  }

  session().setDeviceKind(6);
  session().stat_EmvSwiper(1, 1, 1, 1, ctrl, random, {}, {}, 30, Transactioninfo());
  session().Request_ExtCtrlConOper(2, 1, 1, 1, 0x1F, random, {}, {}, 30);
  // The last 8 of these 20 bytes become the expected MAC, which is why it starts with AA. This
  // call and the two before it fill the fields that startIdentification() has to clear.
  session().Request_CheckMac(1, 2, {}, *bytesFromHex("0102030405060708090A0B0C" "AABBCCDD11223344"));
  ASSERT_EQ(session().handleData().expectedMac()[0], 0xAA);
  session().startIdentification();
  EXPECT_EQ(session().getDeviceKind(), -1);
  const CommandState& state = session().commandState();
  EXPECT_EQ(state.emvMode, 0);
  EXPECT_EQ(state.emvCtrlMode, (std::array<std::uint8_t, 4>{}));
  EXPECT_EQ(state.emvRandomLength, 0);
  EXPECT_EQ(state.extCtrlMode, 0);
  EXPECT_EQ(session().handleData().expectedMac(), (std::array<std::uint8_t, 8>{}));
  // Lets the 30 + 5 seconds of the commands sent above run out before the test ends.
  runtime.advance(40s);
}

TEST_F(BleSessionTest, PrintingTwoCopiesFollowsTheReadersAcknowledgements) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("01abcdefgh");
  // 23 asks for packet 2 of 3, and the next answer, 33, for packet 3. The packets begin the same
  // way, 13, 23 and 33, followed by the number of copies.
  reader().answerOnce(0x0B, 0x01, {{.status = 0x00, .data = {0x23}}});
  reader().answerOnce(0x0B, 0x01, {{.status = 0x00, .data = {0x33}}});
  // The reader asks for nothing after the last packet.
  reader().answerOnce(0x0B, 0x01, {});
  EXPECT_EQ(session().rmPrint3(lines, 2, 1000), 0);
  runtime.advance(5s);
  std::vector<std::string> packets;
  for (auto& c : reader().commands())
    if (c.record.main == 0x0B) packets.push_back(hexLower(Bytes(c.record.data).first(2)));
  EXPECT_EQ(packets, (std::vector<std::string>{"1302", "2302", "3302"}));
  // One report, as the last packet goes out; no time-out of it follows.
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0b01 0"});
  runtime.advance(60s);
  EXPECT_EQ(client->take(), std::vector<std::string>{});

  // A slip too long for the reader is refused before anything is sent.
  std::vector<std::string> long_(80, "01" + std::string(30, 'x'));
  // These 80 lines hold 2560 characters, against 400 in the slip printed above. The refusal is
  // both returned as -1 and reported to the client as -4.
  EXPECT_EQ(session().rmPrint3(long_, 2, 1000), -1);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive -4"});
}

TEST_F(BleSessionTest, TheBuiltInKeyLoadSendsTwoPagesAndEnds) {
  CaPublicKey first, second;
  first.index = 0x03;
  first.modulus.assign(64, 0x11);
  second.index = 0x02;
  second.modulus.assign(64, 0x22);
  session().setCaPublicKeys({first, second});
  // Each key has its own page, and the answer to page 0 lets page 1 go out. The answer to the last
  // page ends the load, which the client hears as "didfinishICUpdate".
  reader().answerOnce(0x09, 0x22, {{.status = 0x00, .data = {0x01}}});
  reader().answerOnce(0x09, 0x22, {{.status = 0x00, .data = {0x02}}});
  session().publickeyRepair();
  runtime.advance(5s);
  std::vector<int> pages;
  for (auto& c : reader().commands())
    if (c.record.main == 0x09 && c.record.sub == 0x22) pages.push_back(c.record.data[1]);
  EXPECT_EQ(pages, (std::vector<int>{0, 1}));
  EXPECT_EQ(client->take(), std::vector<std::string>{"didfinishICUpdate"});
  EXPECT_FALSE(session().commandState().icUpdate);
}

TEST_F(BleSessionTest, ABuiltInKeyTheReaderRefusesEndsTheLoadWithTheRefusal) {
  CaPublicKey key;
  key.index = 0x03;
  key.modulus.assign(64, 0x11);
  // The second key gives the load something to go on with: if a refusal did not stop it, a page 1
  // would appear in the list at the end.
  session().setCaPublicKeys({key, key});
  for (std::uint8_t status : {0xFC, 0xF2, 0x86}) {
    SCOPED_TRACE(int(status));
    reader().answerOnce(0x09, 0x22, {{.status = status}});
    session().publickeyRepair();
    runtime.advance(5s);
    // The refusal reaches the client, which ends what waits for the load; nothing more
    // goes out, and no time-out follows.
    EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0922 " + std::to_string(status)});
    EXPECT_FALSE(session().commandState().icUpdate);
    EXPECT_EQ(session().commandState().caKeyPage, 0);
    runtime.advance(60s);
    EXPECT_EQ(client->take(), std::vector<std::string>{});
  }
  std::vector<int> pages;
  for (auto& c : reader().commands())
    if (c.record.main == 0x09 && c.record.sub == 0x22) pages.push_back(c.record.data[1]);
  // One page 0 for each of the three loads shows that every load stopped at its refusal and that
  // the next began again at the first key.
  EXPECT_EQ(pages, (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace reader::testing
