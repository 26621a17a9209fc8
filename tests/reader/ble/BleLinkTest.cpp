/*
 * Runs the phone's side of the card reader's BLE link against a simulated reader on a simulated
 * clock, from search and opening through commands and replies to closing. A test hosts a reader,
 * scripts its answers, opens the session, sends a command and then advances the clock so that the
 * exchange can run. Results are read from two sides: the tap keeps what was written to the reader,
 * and the client keeps its callbacks as text lines until take() removes them. Whole lists of lines
 * are usually compared, so one report too many fails like a missing one.
 */
#include "BleFixture.h"

#include "kit/ble/CentralManager.h"
#include "reader/ReaderResult.h"

#include <numeric>

namespace reader::testing {
namespace {

using sim::ReaderReply;
using sim::ReplyFault;

// Data of the scripted 02 80 reply: the first eight bytes come back as psamno, the ten ASCII
// digits after them as hardSerialNo. The tests below rely on this 8 + 10 split.
const std::vector<std::uint8_t> kPsamAndSerial{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, '0', '1',
                                               '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9'};

class BleLinkTest : public BleFixture {
protected:
  std::shared_ptr<TransmitTap> tap;

  void SetUp() override {
    tap = host();
    // Every 02 80 command now gets status 00 and these 18 bytes. The client's line for it,
    // "dataArrive 0 0280 0", holds the result, the command's two codes in hex and the status in
    // decimal.
    reader().answer(0x02, 0x80, {{.status = 0x00, .data = kPsamAndSerial}});
  }
  sim::BleCardReader& reader() { return *tap->reader; }
};

TEST_F(BleLinkTest, CommandFramesGoOutInPiecesOfAtMost45BytesWithResponse) {
  openFirst();
  struct Case {
    std::size_t payload;
    std::vector<std::size_t> pieces;
  };
  // A frame is the payload plus 4 bytes, cut every 45. A payload of 41 just fills one piece, 42
  // makes 46 bytes and leaves a piece of 1, and 86 makes exactly 90, with no empty piece after it.
  for (const auto& c : std::vector<Case>{{6, {10}}, {41, {45}}, {42, {45, 1}}, {86, {45, 45}}, {100, {45, 45, 14}}}) {
    SCOPED_TRACE(c.payload);
    tap->pieces.clear();
    // The sixth header byte counts the data behind the header, 35 for a payload of 41. The largest
    // case needs 94, so the high byte before it can stay 0.
    std::vector<std::uint8_t> record{0x00, 0x09, 0x33, 0x05, 0x00, std::uint8_t(c.payload - 6)};
    record.resize(c.payload, 0xA5);
    session().mySendData(hexLower(record));
    runtime.advance(1s);
    std::vector<std::size_t> sizes;
    for (auto& [size, type] : tap->pieces) {
      sizes.push_back(size);
      EXPECT_EQ(type, kit::WriteType::WithResponse);
    }
    EXPECT_EQ(sizes, c.pieces);
    ASSERT_FALSE(reader().commands().empty());
    EXPECT_EQ(reader().commands().back().record.data.size(), c.payload - 6);
  }
  EXPECT_TRUE(reader().rejections().empty());
}

TEST_F(BleLinkTest, ACharacteristicThatTakesOnlyWritesWithoutResponseGetsThePiecesThroughThePacer) {
  // The reader from SetUp has to go first, or a search would find two and the link could open on
  // the one that takes writes with response.
  hosted.clear();
  radio->remove(radio->peripherals().front());
  tap = host({.transmitProperties = kit::CharacteristicProperty::WriteWithoutResponse});
  reader().answer(0x02, 0x80, {{.status = 0x00, .data = kPsamAndSerial}});
  openFirst();
  session().Request_GetExtKsn();
  runtime.advance(1s);
  ASSERT_FALSE(tap->pieces.empty());
  for (auto& piece : tap->pieces) EXPECT_EQ(piece.second, kit::WriteType::WithoutResponse);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0280 0"});
  EXPECT_EQ(client->last->psamnoLen, 8);
}

TEST_F(BleLinkTest, RepliesAreReassembledFromNotificationsOfEverySplit) {
  openFirst();
  // The sizes run from single bytes to more than the reply's 18 data bytes, so the frame is cut at
  // many different places. The end of a notification must not be taken for the end of a reply.
  const std::vector<std::vector<std::size_t>> splits{{1}, {2}, {1, 20}, {2, 20}, {1, 2, 3}, {20}, {27}, {3, 100}};
  for (const auto& split : splits) {
    SCOPED_TRACE(::testing::PrintToString(split));
    reader().setNotificationSizes(split);
    session().Request_GetExtKsn();
    runtime.advance(2s);
    EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0280 0"});
    ASSERT_TRUE(client->last);
    EXPECT_EQ(hexLower(valid(client->last->psamno, client->last->psamnoLen)), "1122334455667788");
    EXPECT_EQ(asText(valid(client->last->hardSerialNo, client->last->hardSerialNoLen)), "0123456789");
  }
  // No reply was taken for a time-out afterwards.
  runtime.advance(20s);
  EXPECT_TRUE(client->take().empty());
}

// The reply comes with no turnaround and in large notifications. The 30 seconds run far past the 9
// this command waits, so a timer still alive after the reply would add a "dataArrive -3" line.
TEST_F(BleLinkTest, AFastReplyIsNotFollowedByATimeOut) {
  openFirst();
  reader().setTurnaround(kit::Duration(0));
  reader().setNotificationSizes({100});
  session().Request_GetExtKsn();
  runtime.advance(30s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0280 0"});
}

TEST_F(BleLinkTest, NoReplyEndsAfterTheCommandsTimeOutPlusFiveSeconds) {
  openFirst();
  reader().answer(0x02, 0x80, {{.status = 0x00, .data = kPsamAndSerial, .fault = ReplyFault::NoAnswer}});
  session().Request_GetExtKsn();  // time-out byte 4: 9 seconds
  runtime.advance(8900ms);
  EXPECT_TRUE(client->take().empty());
  runtime.advance(200ms);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive -3"});

  // A kind-6 session reports it as onTimeout.
  session().setDeviceKind(6);
  session().Request_GetExtKsn();
  runtime.advance(10s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"onTimeout"});
}

// Each case hosts a fresh reader and spoils one exchange. A bad check byte or an overlong reply is
// told as an error, and the command still ends by its time-out, which makes two lines; a short
// frame brings the time-out alone. Noise ahead of a frame is skipped and the reply counts. When
// the link is lost, that report ends the command and no -3 follows.
TEST_F(BleLinkTest, EveryInjectionEndsInItsReport) {
  struct Case {
    const char* name;
    std::function<void(sim::BleCardReader&)> inject;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases{
      {"bad check byte", [](sim::BleCardReader& r) { r.misbehave(ReplyFault::BadCheckByte); },
       {"onError -1 数据校验失败", "dataArrive -3"}},
      {"overlong reply", [](sim::BleCardReader& r) { r.overrunNextReply({0x00, 0x01}); },
       {"onError -1 数据长度错误", "dataArrive -3"}},
      {"short frame", [](sim::BleCardReader& r) { r.misbehave(ReplyFault::ShortFrame); }, {"dataArrive -3"}},
      {"noise first", [](sim::BleCardReader& r) { r.misbehave(ReplyFault::NoiseBeforeFrame); },
       {"dataArrive 0 0280 0"}},
      {"disconnection mid-reply", [](sim::BleCardReader& r) { r.disconnectDuringNextReply(1); },
       {"onError 7 " + kit::BleError::of(kit::BleErrorCode::PeripheralDisconnected).description}},
      {"power off", [](sim::BleCardReader& r) { r.powerOff(); },
       {"onError 6 " + kit::BleError::of(kit::BleErrorCode::ConnectionTimeout).description}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the old reader may itself be reported, so time is given for it and take() drops
    // those lines before the case starts.
    radio->remove(radio->peripherals().front());
    hosted.clear();
    runtime.advance(3s);
    client->take();
    tap = host();
    reader().answer(0x02, 0x80, {{.status = 0x00, .data = kPsamAndSerial}});
    reader().setNotificationSizes({10});
    openFirst();
    c.inject(reader());
    session().Request_GetExtKsn();
    runtime.advance(30s);
    EXPECT_EQ(client->take(), c.heard);
  }
}

// The radio switched off is told in its own words; a radio that resets or is no longer
// allowed ends the command under way as a lost link, never leaving it waiting.
TEST_F(BleLinkTest, TheRadioGoneIsReportedAndEndsTheLink) {
  const std::string lost = "onError 7 " + kit::BleError::of(kit::BleErrorCode::PeripheralDisconnected).description;
  const std::pair<kit::CentralState, std::string> cases[] = {
      {kit::CentralState::PoweredOff, "onError 14 从控制中心关掉了蓝牙"},
      {kit::CentralState::Resetting, lost},
      {kit::CentralState::Unauthorised, lost},
  };
  for (const auto& [state, heard] : cases) {
    SCOPED_TRACE(kit::toText(state));
    // The case before left the radio in a state without a link, so it has to be switched on again
    // before opening.
    radio->setPoweredOn(true);
    runtime.advance(1s);
    openFirst();
    client->take();
    session().Request_GetExtKsn();
    // The clock has not moved since the command was sent, so it is still waiting here. The 30
    // seconds pass its 9-second limit, and the single expected line shows that no time-out is
    // added to the loss.
    radio->setState(state);
    runtime.advance(30s);
    EXPECT_EQ(client->take(), std::vector<std::string>{heard});
    EXPECT_FALSE(session().isConnected());
  }
}

TEST_F(BleLinkTest, ACommandSentDuringAReplyDiscardsTheHalfReply) {
  openFirst();
  // The first reply has 18 data bytes and needs at least two notifications of 10, sent 200 ms
  // apart. At 250 ms it is therefore incomplete, and its remains must not be joined to the second
  // reply, whose vendor text is led by its length: 02 'A' 'B'.
  reader().setNotificationSizes({10});
  reader().setPieceInterval(200ms);
  reader().answer(0x02, 0x12, {{.status = 0x00, .data = {0x02, 'A', 'B', 0x01, 'C'}}});
  session().Request_GetExtKsn();
  runtime.advance(250ms);  // the first piece is in
  session().Request_VT();
  runtime.advance(5s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0212 0"});
  EXPECT_EQ(asText(valid(client->last->vendor, client->last->vendorLen)), "AB");
}

TEST_F(BleLinkTest, OpeningEndsByItsTimeOutWhenTheReaderNeverConnects) {
  auto found = search();
  ASSERT_EQ(found.size(), 1u);
  reader().setConnectionDelay(10min);
  // -99 marks a callback that has not run yet; once it has, these tests expect 0 or -1.
  int result = -99;
  auto start = runtime.now();
  session().openDevice(found.front(), client, 15000, [&](int r) { result = r; });
  runtime.advance(47s);
  EXPECT_EQ(result, -99);
  runtime.advance(1s);  // three attempts of a second's pause and 15 seconds each
  EXPECT_EQ(result, -1);
  EXPECT_EQ(runtime.now() - start, kit::Duration(48s));
  EXPECT_FALSE(session().isConnected());
}

TEST_F(BleLinkTest, AConnectionThatCompletesAfterTheOpenTimeOutOpensOnTheNextAttempt) {
  auto found = search();
  reader().setConnectionDelay(20s);
  EXPECT_EQ(open(found.front()), 0);
  EXPECT_TRUE(session().isConnected());
  // An open link answers at once.
  int again = -99;
  session().openDevice(found.front(), client, 15000, [&](int r) { again = r; });
  runtime.drain();
  EXPECT_EQ(again, 0);
  session().Request_GetExtKsn();
  runtime.advance(2s);
  EXPECT_EQ(client->take().back(), "dataArrive 0 0280 0");
}

// The second open names the reader by its identifier: one the central has not found
// fails each attempt at once; one a search found opens as the first form does.
TEST_F(BleLinkTest, OpeningByIdentifierTakesAReaderTheCentralKnows) {
  int result = -99;
  session().openDevice(std::string("no-such-reader"), client, 15000, [&](int r) { result = r; });
  runtime.advance(2900ms);
  EXPECT_EQ(result, -99);
  runtime.advance(100ms);  // three attempts, each after its second's pause
  EXPECT_EQ(result, -1);

  auto found = search();
  ASSERT_EQ(found.size(), 1u);
  result = -99;
  session().openDevice(found.front()->identifier(), client, 15000, [&](int r) { result = r; });
  // Polls in steps of 100 ms for at most 10 seconds, so the test does not depend on how long
  // opening takes.
  for (int step = 0; step < 100 && result == -99; ++step) runtime.advance(100ms);
  EXPECT_EQ(result, 0);
  session().Request_GetExtKsn();
  runtime.advance(2s);
  EXPECT_EQ(client->take().back(), "dataArrive 0 0280 0");
}

// A module whose transparent service is configured as its own: the phone writes to the
// configured rx characteristic and hears replies on the configured tx one.
TEST_F(BleLinkTest, AConfiguredTransparentServiceCarriesTheCommands) {
  session().transport().configureTransparentServiceUUID("49535343-FE7D-4AE5-8FA9-9FAFD205E455",
                                                        "49535343-1E4D-4BD9-BA61-23C647249616",
                                                        "49535343-8841-43F4-A8D4-ECBE34729BB3");
  openFirst();
  session().Request_GetExtKsn();
  runtime.advance(2s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0280 0"});
  EXPECT_FALSE(tap->written.empty());
}

// Watching for a reply: none delivered in the time given tells the client onTimeout;
// once a reply has been delivered the watch ends at once.
TEST_F(BleLinkTest, TheReplyWatchTimesOutOnlyWithoutAnyReply) {
  // One context gives one controller, which is a different object from the session's transport. It
  // therefore needs its own setCommunication() before it can report to this client.
  auto controller = ITBluetoothController::getInstance(context);
  EXPECT_EQ(ITBluetoothController::getInstance(context), controller);
  EXPECT_NE(controller.get(), &session().transport());
  controller->setCommunication(client);
  controller->isOverTime(3000);
  runtime.advance(2900ms);
  EXPECT_TRUE(client->take().empty());
  runtime.advance(200ms);
  EXPECT_EQ(client->take(), std::vector<std::string>{"onTimeout"});

  openFirst();
  session().Request_GetExtKsn();
  runtime.advance(2s);
  client->take();
  session().transport().isOverTime(3000);
  runtime.advance(10s);
  EXPECT_TRUE(client->take().empty());
  // Only two bytes are left from index 1, so the count of 5 is cut to them.
  EXPECT_EQ(ITBluetoothController::BinToHex(std::vector<std::uint8_t>{0x01, 0xAB, 0xCD}, 1, 5), "abcd");
}

// Readers found can be connected, let go and forgotten one by one.
TEST_F(BleLinkTest, AFoundReaderIsConnectedLetGoAndForgotten) {
  auto found = search();
  ASSERT_EQ(found.size(), 1u);
  auto& transport = session().transport();
  auto wrapper = transport.devicesList().at(0);
  // The status goes from 0 to 2 on connecting and is 0 again at the end. The wrapper held here can
  // still be asked after the transport has dropped the reader from its list.
  EXPECT_EQ(wrapper->connectStaus(), 0);
  transport.connectDevice(wrapper);
  runtime.advance(2s);
  EXPECT_EQ(wrapper->connectStaus(), 2);
  EXPECT_TRUE(session().isConnected());
  client->take();
  transport.disconnectDevice(wrapper);
  runtime.advance(1s);
  EXPECT_EQ(client->take(), std::vector<std::string>{"onError 0"});
  EXPECT_FALSE(session().isConnected());
  transport.removeMyPeripheral(found.front());
  EXPECT_TRUE(transport.devicesList().empty());
  EXPECT_EQ(wrapper->connectStaus(), 0);
}

TEST_F(BleLinkTest, ClosingReportsTheDisconnectionThenCloseOk) {
  session().closeDevice();
  runtime.advance(1s);
  EXPECT_TRUE(client->take().empty());  // nothing was open

  openFirst();
  session().closeDevice();
  runtime.advance(1s);
  EXPECT_EQ(client->take(), (std::vector<std::string>{"onError 0", "closeOk"}));
  EXPECT_FALSE(session().isConnected());
}

TEST_F(BleLinkTest, SearchReportsNamedReadersAndEndsOnceAfterItsTime) {
  // These two join the reader from SetUp, and the one without a name must not be reported. The
  // order of discovery is left open, hence the sorting.
  host({.name = "AC0815"});
  host({.name = std::nullopt});
  session().searchDevices(client, 1500);
  runtime.advance(900ms);
  auto heard = client->take();
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"discoverOneDevice AC0815", "discoverOneDevice VEDO-SIM-0001"}));
  // The search given 1500 has completed when one full second is reached, and it says so a single
  // time.
  runtime.advance(100ms);
  EXPECT_EQ(client->take(), std::vector<std::string>{"discoverComplete"});
  runtime.advance(10s);
  EXPECT_TRUE(client->take().empty());
}

TEST_F(BleLinkTest, TheModuleCheckPatchesTheMemoryOfAKnownModuleOnly) {
  struct Case {
    std::string hardware, firmware;
    std::uint16_t address;
    bool patched;
  };
  // Hardware and firmware have to match as a pair: 2002010 is patched on "5050_BLETR" but not on
  // "5050_SPP". Further text, as in "5050_SPP 1.1" or "2023020 r2", does not prevent a match.
  for (const auto& c : std::vector<Case>{{"5050_SPP 1.1", "2023020 r2", 0xD97E, true},
                                         {"5050_BLETR", "2002010", 0x4833, true},
                                         {"5050_SPP", "2002010", 0x4833, false},
                                         {"SIM HW 1.0", "2023020", 0xD97E, false}}) {
    SCOPED_TRACE(c.hardware + " " + c.firmware);
    radio->remove(radio->peripherals().front());
    hosted.clear();
    runtime.advance(3s);
    sim::BleReaderOptions options;
    options.information.hardwareRevision = c.hardware;
    options.information.firmwareRevision = c.firmware;
    tap = host(options);
    openFirst();
    // memoryByte() has no value for an address that was not written, so has_value() tells whether
    // the patch arrived.
    EXPECT_EQ(reader().memoryByte(c.address).has_value(), c.patched);
    if (c.patched) {
      EXPECT_EQ(reader().memoryByte(std::uint16_t(c.address + 1)), 0x17);
    }
    // Replies still come through.
    reader().answer(0x02, 0x80, {{.status = 0x00, .data = kPsamAndSerial}});
    session().Request_GetExtKsn();
    runtime.advance(2s);
    EXPECT_EQ(client->take(), std::vector<std::string>{"dataArrive 0 0280 0"});
  }
}

}  // namespace
}  // namespace reader::testing
