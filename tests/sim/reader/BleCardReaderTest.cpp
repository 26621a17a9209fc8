/*
 * Drives a simulated Bluetooth card reader from the phone's end, over a virtual radio, and checks
 * both the bytes that come back and when they arrive. The fixture hosts one reader, and its
 * handlers append notifications to pieces or airEvents, and link changes and refused writes to
 * events. A test that exchanges commands first calls open(), then queues a framed command with
 * send(). Nothing moves until runtime.advance() runs the simulated clock, so results are compared
 * after that call. The collected vectors keep growing, so a test that makes several exchanges
 * clears them in between.
 */
#include "PhoneWire.h"
#include "kit/ble/CentralManager.h"
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"
#include "sim/reader/BleCardReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

using namespace std::chrono_literals;

namespace sim {
namespace {

using testing::Bytes;
using Lines = std::vector<std::string>;
using kit::CharacteristicProperty;

// The payload is six header bytes and the data, with the data length high byte first. commandFrame
// adds the marker, two length bytes and the check byte, so 40 data bytes give a payload of 46 and
// a frame of 50.
Bytes command(uint8_t main, uint8_t sub, uint8_t timeout, const Bytes& data = {}) {
  Bytes payload{0x00, main, sub, timeout, uint8_t(data.size() >> 8), uint8_t(data.size())};
  payload.insert(payload.end(), data.begin(), data.end());
  return testing::commandFrame(payload);
}

// Bytes that count up from the given start and wrap after 0xFF: counting(3, 0xA0) is A0 A1 A2. Up
// to 256 bytes they all differ, so a lost or swapped piece shows in a comparison.
Bytes counting(size_t n, uint8_t from = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(from + i);
  return b;
}

// The phone's side: a central that finds the reader, opens its services and keeps
// what the reader notifies.
class BleReaderTest : public ::testing::Test {
protected:
  // Declared before central, whose initialiser takes a queue from it. Members are built in
  // declaration order and destroyed in reverse, so the runtime also outlives the central.
  kit::Runtime runtime;
  std::shared_ptr<kit::VirtualRadio> radio = kit::VirtualRadio::create();
  std::shared_ptr<BleCardReader> reader = std::make_shared<BleCardReader>();
  std::shared_ptr<kit::CentralManager> central = kit::CentralManager::create(runtime.serialQueue("phone"));
  std::shared_ptr<kit::RemotePeripheral> peripheral;
  std::vector<Bytes> pieces;     // notifications of the receive characteristic
  std::vector<Bytes> airEvents;  // notifications of the air-patch characteristic
  // Error numbers are part of the text, so a test checks the cause of a lost link along with the
  // loss.
  Lines events;                  // link events and write errors

  void SetUp() override {
    radio->host(reader);
    central->onConnect = [this](auto&) { events.push_back("connected"); };
    // A disconnection without an error is recorded as number 0.
    central->onDisconnect = [this](auto&, const std::optional<kit::BleError>& e) {
      events.push_back("disconnected " + std::to_string(e ? e->number() : 0));
    };
    runtime.drain();
  }

  // The names heard in a scan of one second.
  std::set<std::string> scan() {
    std::set<std::string> names;
    // The handler refers to the local set, so it is removed again before the function returns. A
    // set also folds repeated advertisements of one reader into a single name.
    central->onDiscover = [&](auto&, const kit::AdvertisementData& ad, int) {
      names.insert(ad.localName.value_or("(no name)"));
      // Checked for each advertisement heard, so a reader hosted by a test must also announce
      // exactly the transparent service.
      EXPECT_EQ(ad.serviceUuids, std::vector<kit::BleUuid>{BleCardReader::kTransparentService});
    };
    central->scan();
    runtime.advance(1s);
    central->stopScan();
    central->onDiscover = nullptr;
    return names;
  }

  void connect() {
    central->scan();
    runtime.advance(1s);
    central->stopScan();
    ASSERT_FALSE(central->peripherals().empty());
    peripheral = central->peripherals().front();
    // One handler receives the values of all characteristics, so they are sorted by UUID here. A
    // test that assigns its own onValueUpdate stops pieces and airEvents from filling.
    peripheral->onValueUpdate = [this](auto&, const std::shared_ptr<kit::GattCharacteristic>& c, const kit::BleBytes& v,
                                       const std::optional<kit::BleError>&) {
      if (c->uuid() == BleCardReader::kReceive) pieces.push_back(v);
      if (c->uuid() == BleCardReader::kAirPatch) airEvents.push_back(v);
    };
    peripheral->onWrite = [this](auto&, auto&, const std::optional<kit::BleError>& e) {
      if (e) events.push_back("write refused " + std::to_string(e->number()));
    };
    ASSERT_TRUE(central->connect(peripheral));
    runtime.advance(1s);
  }

  // Connected, both services and their characteristics discovered, replies and
  // air-patch events notifying.
  void open() {
    connect();
    ASSERT_TRUE(peripheral->discoverServices());
    runtime.advance(1s);
    // Characteristics are looked up per service, so the services must have arrived first. The
    // clock is run after each step because results come in only while it advances.
    for (auto& s : peripheral->services()) peripheral->discoverCharacteristics(s);
    runtime.advance(1s);
    ASSERT_TRUE(characteristic(BleCardReader::kReceive));
    peripheral->setNotify(true, characteristic(BleCardReader::kReceive));
    peripheral->setNotify(true, characteristic(BleCardReader::kAirPatch));
    runtime.advance(1s);
    // Drops the "connected" entry, so that tests can compare events with just what happens after
    // the set-up.
    events.clear();
  }

  // Gives null when the service has not been discovered. The peripheral must already have been
  // chosen by connect().
  std::shared_ptr<kit::GattCharacteristic> characteristic(const kit::BleUuid& uuid,
                                                          const kit::BleUuid& service = BleCardReader::kTransparentService) {
    auto s = peripheral->service(service);
    return s ? s->characteristic(uuid) : nullptr;
  }

  // Writes the frame in pieces of at most 45 bytes, back to back, each with response.
  void send(const Bytes& frame, size_t piece = 45) {
    // The last piece takes what is left: a 50-byte frame goes out as 45 and 5. The writes are
    // merely queued here, and the caller has to advance the runtime for them to reach the reader.
    for (size_t at = 0; at < frame.size(); at += piece) {
      Bytes part(frame.begin() + long(at), frame.begin() + long(std::min(frame.size(), at + piece)));
      ASSERT_TRUE(peripheral->writeValue(part, characteristic(BleCardReader::kTransmit), kit::WriteType::WithResponse));
    }
  }

  std::vector<size_t> sizes() const {
    std::vector<size_t> out;
    for (auto& p : pieces) out.push_back(p.size());
    return out;
  }
  Bytes joined() const {
    Bytes out;
    for (auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

TEST_F(BleReaderTest, AdvertisesTheConfiguredNameWithOrWithoutTheProductPrefixes) {
  // These readers join the fixture's own, which keeps its default name, so one scan must hear
  // four.
  for (auto name : {"AC0815", "POS-12"}) radio->host(std::make_shared<BleCardReader>(BleReaderOptions{.name = name}));
  radio->host(std::make_shared<BleCardReader>(BleReaderOptions{.name = std::nullopt}));
  EXPECT_EQ(scan(), (std::set<std::string>{"VEDO-SIM-0001", "AC0815", "POS-12", "(no name)"}));

  // Renaming takes effect on a reader that is already hosted, and the old name must be gone from
  // the next scan.
  reader->setName("AC-RENAMED");
  EXPECT_EQ(scan(), (std::set<std::string>{"AC-RENAMED", "AC0815", "POS-12", "(no name)"}));
}

TEST_F(BleReaderTest, OffersTheTransparentUartAndDeviceInformationServices) {
  open();
  struct Case {
    kit::BleUuid service, characteristic;
    kit::CharacteristicProperties properties;
  };
  const Case cases[] = {
      {BleCardReader::kTransparentService, kit::BleUuid("49535343-8841-43F4-A8D4-ECBE34729BB3"),
       CharacteristicProperty::Write | CharacteristicProperty::WriteWithoutResponse},
      {BleCardReader::kTransparentService, kit::BleUuid("49535343-1E4D-4BD9-BA61-23C647249616"),
       CharacteristicProperty::Notify},
      {BleCardReader::kTransparentService, kit::BleUuid("49535343-6DAA-4D02-ABF6-19569ACA69FE"),
       CharacteristicProperty::Read | CharacteristicProperty::Write},
      {BleCardReader::kTransparentService, kit::BleUuid("49535343-ACA3-481C-91EC-D85E28A60318"),
       CharacteristicProperty::Write | CharacteristicProperty::Notify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characteristic.text());
    auto ch = characteristic(c.characteristic, c.service);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->properties(), c.properties);
  }
  EXPECT_EQ(BleCardReader::kTransparentService.text(), "49535343-FE7D-4AE5-8FA9-9FAFD205E455");
  auto information = peripheral->service(kit::BleUuid("180A"));
  ASSERT_TRUE(information);
  EXPECT_EQ(information->characteristics().size(), 8u);

  // Texts read as UTF-8, the others as bytes.
  std::vector<std::pair<std::string, Bytes>> reads;
  // Takes over from the handler set in connect() and keeps the UUID with each value, so the order
  // of the answers can be checked too.
  peripheral->onValueUpdate = [&](auto&, const std::shared_ptr<kit::GattCharacteristic>& c, const kit::BleBytes& v,
                                  auto&) { reads.emplace_back(c->uuid().text(), v); };
  for (auto uuid : {"2A29", "2A24", "2A25", "2A27", "2A26", "2A28", "2A23", "2A2A"}) {
    auto ch = information->characteristic(kit::BleUuid(uuid));
    ASSERT_TRUE(ch) << uuid;
    EXPECT_TRUE(ch->has(CharacteristicProperty::Read)) << uuid;
    peripheral->readValue(ch);
  }
  runtime.advance(1s);
  ASSERT_EQ(reads.size(), 8u);
  const BleReaderInformation info;
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // The indexes follow the order of the read requests above: 0 is 2A29, 3 is 2A27, 4 is 2A26 and 6
  // is 2A23.
  EXPECT_EQ(reads[0], std::make_pair(std::string("2A29"), text(info.manufacturerName)));
  EXPECT_EQ(reads[3], std::make_pair(std::string("2A27"), text(info.hardwareRevision)));
  EXPECT_EQ(reads[4], std::make_pair(std::string("2A26"), text(info.firmwareRevision)));
  EXPECT_EQ(reads[6], std::make_pair(std::string("2A23"), info.systemId));
}

TEST_F(BleReaderTest, CommandWrittenInPiecesIsAnsweredInNotificationsOfTheConfiguredSizes) {
  struct Case {
    const char* what;
    size_t commandData;  // the frame is 10 bytes longer
    // The last size repeats until the reply is used up: {1, 20} splits 40 bytes into 1, 20 and 19.
    std::vector<size_t> notificationSizes;
    std::vector<size_t> heard;  // of a 40-byte reply frame
  };
  // With the 10 bytes of framing, the frames are 10, 90, 46 and 130 bytes long, sent as one piece,
  // 45 + 45, 45 + 1 and 45 + 45 + 40.
  const Case cases[] = {
      {"one short piece, pieces of 20", 0, {20}, {20, 20}},
      {"two full pieces, a first piece of one byte", 80, {1, 20}, {1, 20, 19}},
      {"a full piece and a last byte, a first piece of two bytes", 36, {2, 18}, {2, 18, 18, 2}},
      {"three pieces, one notification", 120, {45}, {40}},
  };
  const Bytes replyData = counting(30, 0xA0);
  // The list holds the replies to one command and is used afresh for each command, so a single
  // entry serves all four cases.
  reader->answer(0x02, 0x00, {{.status = 0x00, .data = replyData}});
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pieces.clear();
    reader->setNotificationSizes(c.notificationSizes);
    auto data = counting(c.commandData);
    send(command(0x02, 0x00, 0x04, data));
    runtime.advance(1s);
    ASSERT_FALSE(reader->commands().empty()) << (reader->rejections().empty() ? "" : reader->rejections().back());
    // Commands pile up over the cases, so the newest is taken. Each case sends a different amount
    // of data, so a record left from the case before would fail the comparison.
    const auto& record = reader->commands().back().record;
    EXPECT_EQ(record.main, 0x02);
    EXPECT_EQ(record.sub, 0x00);
    EXPECT_EQ(record.timeout, 0x04);
    EXPECT_EQ(record.data, data);
    EXPECT_EQ(sizes(), c.heard);
    EXPECT_EQ(joined(), testing::replyFrame(0x02, 0x00, 0x00, replyData));
  }
  EXPECT_TRUE(reader->rejections().empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(BleReaderTest, RepliesFollowTheScriptInOrderAndInTime) {
  const Bytes card = counting(8, 0x30);
  // Two replies to a single command: the first at once, the second held back by a further 300 ms.
  reader->answer(0x03, 0x00, {{.status = 0x80}, {.status = 0x00, .data = card, .delay = 300ms}});
  open();
  send(command(0x03, 0x00, 0x3C));
  // The last piece reaches the reader a packet later; the first reply follows its
  // turnaround and arrives a packet after that.
  runtime.advance(15ms + 20ms + 15ms - 1us);
  EXPECT_TRUE(pieces.empty());
  runtime.advance(1us);
  EXPECT_EQ(joined(), testing::replyFrame(0x03, 0x00, 0x80, {}));
  pieces.clear();
  // The second reply has its own 20 ms turnaround on top of the scripted 300 ms, hence 320 ms
  // after the first.
  runtime.advance(320ms - 1us);
  EXPECT_TRUE(pieces.empty());
  runtime.advance(1us);
  EXPECT_EQ(joined(), testing::replyFrame(0x03, 0x00, 0x00, card));
  ASSERT_EQ(reader->sent().size(), 2u);
  EXPECT_EQ(reader->sent()[1].at - reader->sent()[0].at, 320ms);
}

TEST_F(BleReaderTest, EachSpoiltReplyIsHeardAsSpoilt) {
  const Bytes data = counting(12);
  const Bytes good = testing::replyFrame(0x02, 0x00, 0x00, data);  // 22 bytes
  Bytes badCheck = good;
  // The expected fault changes the check byte by XOR with 5A and leaves the other 21 bytes as they
  // were.
  badCheck.back() ^= 0x5A;
  // Loses the last data byte and the old check byte, then gets a fresh check over the 20 bytes
  // left. The check therefore holds, but the length field still announces 18 bytes where 17
  // remain.
  Bytes shortFrame(good.begin(), good.end() - 2);
  shortFrame.push_back(testing::xorAll(shortFrame, shortFrame.size()));
  struct Case {
    const char* what;
    std::function<void(BleCardReader&)> spoil;
    std::vector<Bytes> heard;  // with notifications of 20 bytes
  };
  // Overrun bytes share the last notification, making it 2 + 2 bytes, while noise comes as a
  // notification of its own ahead of the frame's 20 and 2.
  const Case cases[] = {
      {"bad check byte", [](BleCardReader& r) { r.misbehave(ReplyFault::BadCheckByte); },
       {Bytes(badCheck.begin(), badCheck.begin() + 20), Bytes(badCheck.begin() + 20, badCheck.end())}},
      {"overlong: bytes after the check byte in its notification",
       [](BleCardReader& r) { r.overrunNextReply({0x6D, 0x00}); },
       {Bytes(good.begin(), good.begin() + 20), Bytes{good[20], good[21], 0x6D, 0x00}}},
      {"short frame", [](BleCardReader& r) { r.misbehave(ReplyFault::ShortFrame); },
       {Bytes(shortFrame.begin(), shortFrame.begin() + 20), Bytes(shortFrame.begin() + 20, shortFrame.end())}},
      {"noise first", [](BleCardReader& r) { r.misbehave(ReplyFault::NoiseBeforeFrame); },
       {Bytes{0x00, 0x4E, 0xA5}, Bytes(good.begin(), good.begin() + 20), Bytes(good.begin() + 20, good.end())}},
      {"no answer", [](BleCardReader& r) { r.misbehave(ReplyFault::NoAnswer); }, {}},
  };
  reader->answer(0x02, 0x00, {{.status = 0x00, .data = data}});
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(*reader);
    pieces.clear();
    send(command(0x02, 0x00, 0x04));
    runtime.advance(1s);
    EXPECT_EQ(pieces, c.heard);
    // The reader behaves again.
    reader->misbehave(ReplyFault::None);
    pieces.clear();
    send(command(0x02, 0x00, 0x04));
    runtime.advance(1s);
    EXPECT_EQ(joined(), good);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(BleReaderTest, ReaderDropsTheLinkHalfwayThroughAReply) {
  reader->setNotificationSizes({2, 20});
  reader->answer(0x02, 0x00, {{.status = 0x00, .data = counting(30)}});
  open();
  // The argument is the number of notifications let through: the 40-byte reply stops after its
  // first one, of 2 bytes.
  reader->disconnectDuringNextReply(1);
  send(command(0x02, 0x00, 0x04));
  runtime.advance(1s);
  EXPECT_EQ(sizes(), std::vector<size_t>{2});
  EXPECT_EQ(events, Lines{"disconnected 7"});
  EXPECT_EQ(peripheral->state(), kit::PeripheralState::Disconnected);
}

TEST_F(BleReaderTest, PoweredOffTheReaderIsLostThenFoundAgain) {
  reader->setPieceInterval(100ms);
  reader->answer(0x02, 0x00, {{.status = 0x00, .data = counting(60)}});
  open();
  send(command(0x02, 0x00, 0x04));
  // The first notification lands at 50 ms and the next is due 100 ms after it, so at 100 ms the
  // power fails between the two.
  runtime.advance(15ms + 20ms + 15ms + 50ms);
  EXPECT_EQ(pieces.size(), 1u);
  reader->powerOff();
  // The phone gets no word of the power loss. It reports the link as lost exactly 2 s later, with
  // number 6 where a link dropped by the reader gives 7.
  runtime.advance(2s - 1us);
  EXPECT_TRUE(events.empty()) << "noticed when the supervision time runs out";
  runtime.advance(1us);
  EXPECT_EQ(events, Lines{"disconnected 6"});
  EXPECT_EQ(pieces.size(), 1u) << "the rest of the reply is lost";
  EXPECT_TRUE(scan().empty());

  reader->powerOn();
  EXPECT_EQ(scan(), std::set<std::string>{"VEDO-SIM-0001"});
}

TEST_F(BleReaderTest, ASlowReaderConnectsOnlyAfterItsDelay) {
  reader->setConnectionDelay(20s);
  central->scan();
  runtime.advance(1s);
  central->stopScan();
  ASSERT_EQ(central->peripherals().size(), 1u);
  // Connects directly, because the fixture's connect() would run a second of the delay being
  // measured.
  ASSERT_TRUE(central->connect(central->peripherals().front()));
  runtime.advance(20s - 1us);
  EXPECT_TRUE(events.empty());
  runtime.advance(1us);
  EXPECT_EQ(events, Lines{"connected"});
}

TEST_F(BleReaderTest, AnOlderReaderDoesNotKnowTheTerminalTypeQuery) {
  reader->answer(0x09, 0x1B, {{.status = 0x00, .data = {0x06}}});
  open();
  send(command(0x09, 0x1B, 0x03));
  runtime.advance(1s);
  EXPECT_EQ(joined(), testing::replyFrame(0x09, 0x1B, 0x00, {0x06}));

  // Overrides the answer scripted above: the same query now gets status F2 and no data.
  reader->answerTerminalTypeAsUnknown();
  pieces.clear();
  send(command(0x09, 0x1B, 0x03));
  runtime.advance(1s);
  EXPECT_EQ(joined(), testing::replyFrame(0x09, 0x1B, 0xF2, {}));
}

TEST_F(BleReaderTest, PiecesThatMakeNoCommandAreRefusedOrDropped) {
  reader->answer(0x02, 0x00, {{.status = 0x00}});
  open();
  Bytes frame = command(0x02, 0x00, 0x04, counting(40));  // 50 bytes

  // The whole frame in one write of 50 bytes, which the reader refuses at the link, so the phone
  // sees a write error.
  send(frame, 50);
  runtime.advance(1s);
  EXPECT_EQ(events, Lines{"write refused 269"}) << "a piece longer than 45 bytes";

  Bytes spoilt = frame;
  // Changes one data byte and leaves the check byte alone, so the frame arrives complete but its
  // XOR no longer agrees.
  spoilt[20] ^= 0x01;
  send(spoilt);
  runtime.advance(1s);

  send(Bytes(frame.begin(), frame.begin() + 45));
  runtime.advance(1s);  // the rest comes too late
  // These five bytes start with 0x24 and not with 'M', so once the first part has been dropped
  // they are taken as a new frame without its marker.
  send(Bytes(frame.begin() + 45, frame.end()));
  runtime.advance(1s);

  EXPECT_TRUE(pieces.empty());
  EXPECT_TRUE(reader->commands().empty());
  EXPECT_EQ(reader->rejections(), (Lines{"piece of 50 bytes, longer than 45", "bad check byte",
                                         "incomplete frame dropped after a pause", "no command frame marker"}));

  send(frame);
  runtime.advance(1s);
  EXPECT_EQ(reader->commands().size(), 1u) << "a sound frame after all that is taken";
}

TEST_F(BleReaderTest, TheModuleAnswersAirPatchAndConnectionParameterRequests) {
  open();
  auto airPatch = characteristic(BleCardReader::kAirPatch);
  // The requests build on each other: 09 writes 00 17 at address D97E, and the first 08 reads the
  // same two bytes back. The second 08 reads an address not written here and gets zeros, and 24 is
  // answered with 01 in place of 00.
  for (Bytes c : {Bytes{0x03}, Bytes{0x09, 0xD9, 0x7E, 0x02, 0x00, 0x17}, Bytes{0x08, 0xD9, 0x7E, 0x02},
                  Bytes{0x08, 0x48, 0x33, 0x02}, Bytes{0x24}})
    peripheral->writeValue(c, airPatch, kit::WriteType::WithResponse);
  runtime.advance(1s);
  EXPECT_EQ(airEvents, (std::vector<Bytes>{{0x00, 0x03},
                                           {0x00, 0x09},
                                           {0x00, 0x08, 0xD9, 0x7E, 0x02, 0x00, 0x17},
                                           {0x00, 0x08, 0x48, 0x33, 0x02, 0x00, 0x00},
                                           {0x01, 0x24}}));
  // The write began at D97E, so its second byte, 17, lies one address further on.
  EXPECT_EQ(reader->memoryByte(0xD97F), 0x17);

  auto parameters = characteristic(BleCardReader::kConnectionParameter);
  Bytes read;
  peripheral->onValueUpdate = [&](auto&, auto&, const kit::BleBytes& v, auto&) { read = v; };
  // The read is queued right behind the write and must see its effect: the leading FF comes back
  // as 00, followed by the eight bytes just written.
  peripheral->writeValue({0xFF, 0x40, 0x00, 0x50, 0x00, 0x02, 0x00, 0x64, 0x00}, parameters,
                         kit::WriteType::WithResponse);
  peripheral->readValue(parameters);
  runtime.advance(1s);
  EXPECT_EQ(read, (Bytes{0x00, 0x40, 0x00, 0x50, 0x00, 0x02, 0x00, 0x64, 0x00}));
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace sim
