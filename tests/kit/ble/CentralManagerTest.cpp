/*
 * Checks how UUIDs are read and how the central scans, connects, discovers, writes, subscribes and
 * loses links, using the virtual radio and EchoDevice. A request returns at once whether it was
 * accepted; its outcome comes later on the central's queue as a line in the log. Tests therefore
 * move the runtime on, then compare take() with the lines expected. Delays are checked at their
 * edge, with nothing just before and the event at the exact time: 50 ms to be heard, 40 ms to
 * connect, 15 ms for a packet.
 */
#include "BleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace kit {
namespace {

using Lines = std::vector<std::string>;
using testing::EchoDevice;

TEST(BleUuidTest, ShortAndFullFormsReadAndPrintTheSameUuid) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: not a UUID
  };
  // Full forms on the Bluetooth base UUID print as their short form, so 0000180A and its
  // 36-character spelling both give 180A. The row ending in a hyphen also has 36 characters, 32
  // digits and four hyphens; only the hyphens' places are wrong, so a check of length alone would
  // let it through.
  const Case cases[] = {
      {"180A", "180A"},
      {"2a27", "2A27"},
      {"0000180A", "180A"},
      {"0000180A-0000-1000-8000-00805F9B34FB", "180A"},
      {"49535343-fe7d-4aa5-8fa9-9fafd205e455", "49535343-FE7D-4AA5-8FA9-9FAFD205E455"},
      {"180", nullptr},
      {"18G0", nullptr},
      {"49535343FE7D-4AA5-8FA9-9FAFD205E455-", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = BleUuid::parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.printed != nullptr);
    if (!parsed) {
      // The constructor does not report unreadable text as parse() does: it gives the nil UUID.
      EXPECT_TRUE(BleUuid(c.text).isNil());
      continue;
    }
    EXPECT_EQ(parsed->text(), c.printed);
    EXPECT_EQ(BleUuid(parsed->text()), *parsed);
  }
  EXPECT_EQ(BleUuid("180A"), BleUuid::fromShort(0x180A));
  EXPECT_NE(BleUuid("180A"), BleUuid("2A27"));
}

// The member order matters. The queue comes from the runtime, the central from the queue, and the
// log hooks the central before anything has drained. Destruction runs the other way, so the
// runtime outlives the others.
class BleCentralTest : public ::testing::Test {
protected:
  Runtime runtime;
  std::shared_ptr<VirtualRadio> radio = VirtualRadio::create();
  std::shared_ptr<DispatchQueue> queue = runtime.serialQueue("ble");
  std::shared_ptr<CentralManager> central = CentralManager::create(queue);
  testing::CentralLog log{*central};

  void SetUp() override {
    EXPECT_EQ(central->state(), CentralState::Unknown) << "the first report comes on the queue";
    runtime.drain();
    // Taking the first report here also empties the log, so each test starts with no lines.
    ASSERT_EQ(log.take(), Lines{"state powered on"});
  }

  std::shared_ptr<EchoDevice> addEcho(std::optional<std::string> name = "ECHO-1",
                                      std::vector<BleUuid> advertised = {EchoDevice::kService}) {
    auto device = std::make_shared<EchoDevice>(std::move(name), std::move(advertised));
    // Hosting gives the device its host(), which the tests afterwards use without a null check.
    radio->host(device);
    return device;
  }

  // The newest peripheral found with that name.
  std::shared_ptr<RemotePeripheral> find(const std::string& name) {
    central->scan();
    // Twice the 50 ms discovery time, so a device in reach has been heard before the scan stops.
    runtime.advance(100ms);
    central->stopScan();
    log.take();
    auto found = central->peripherals();
    // Searched from the back because an earlier device of the same name may still be listed, as
    // when a test hosts a new ECHO-1 for each case.
    for (auto p = found.rbegin(); p != found.rend(); ++p)
      if ((*p)->name() == name) return *p;
    return nullptr;
  }

  // Found, connected, services and characteristics discovered, kOut notifying.
  std::shared_ptr<RemotePeripheral> open(const std::string& name) {
    // Each step needs the answer to the one before: the service is looked up only after 15 ms of
    // discovery, and kOut only after its characteristics are known. The lines of these steps are
    // dropped, but the device's own events stay, so tests still see "link started" and
    // "subscribed" there.
    auto p = find(name);
    if (!p || !central->connect(p)) return nullptr;
    runtime.advance(40ms);
    p->discoverServices();
    runtime.advance(15ms);
    p->discoverCharacteristics(p->service(EchoDevice::kService));
    runtime.advance(15ms);
    p->setNotify(true, characteristic(p, EchoDevice::kOut));
    runtime.advance(15ms);
    log.take();
    return p;
  }

  // Null until both the service and its characteristics have been discovered on this link.
  static std::shared_ptr<GattCharacteristic> characteristic(const std::shared_ptr<RemotePeripheral>& p,
                                                            const BleUuid& uuid) {
    auto s = p->service(EchoDevice::kService);
    return s ? s->characteristic(uuid) : nullptr;
  }
};

TEST_F(BleCentralTest, EveryStateOfTheRadioIsReportedAndOnlyPoweredOnScans) {
  // The radio starts powered on and no state follows itself, so each entry is a change and brings
  // one report. Ending on PoweredOn makes the later setPoweredOn(true) no change at all.
  const CentralState states[] = {CentralState::PoweredOff,  CentralState::Unauthorised, CentralState::Resetting,
                                 CentralState::Unsupported, CentralState::Unknown,      CentralState::PoweredOn};
  for (auto state : states) {
    SCOPED_TRACE(toText(state));
    radio->setState(state);
    EXPECT_TRUE(log.take().empty()) << "reported on the queue";
    runtime.drain();
    EXPECT_EQ(log.take(), Lines{std::string("state ") + toText(state)});
    EXPECT_EQ(central->state(), state);
    EXPECT_EQ(central->scan(), state == CentralState::PoweredOn);
    central->stopScan();
  }
  radio->setPoweredOn(true);
  runtime.drain();
  EXPECT_TRUE(log.take().empty()) << "no change, no report";
  for (const auto& q : log.queues()) EXPECT_EQ(q, "ble");
}

TEST_F(BleCentralTest, WithoutARadioTheCentralIsUnsupported) {
  // create() is not handed a radio, so dropping the fixture's pointer is enough for a central made
  // afterwards to find none.
  radio.reset();
  auto lonely = CentralManager::create(runtime.serialQueue("lonely"));
  testing::CentralLog lonelyLog(*lonely);
  runtime.drain();
  EXPECT_EQ(lonelyLog.take(), Lines{"state unsupported"});
  EXPECT_FALSE(lonely->scan());
}

TEST_F(BleCentralTest, ScanReportsAdvertisedNamesIdentifiersAndSignalOncePerScan) {
  auto one = addEcho("ECHO-1");
  auto two = addEcho("ECHO-2");
  two->host()->setRssi(-75);
  auto unnamed = addEcho(std::nullopt);
  auto quiet = addEcho("QUIET");
  // Switched off before the scan starts, as FAR is put out of range, so the first report has three
  // devices out of five.
  quiet->host()->setAdvertising(false);
  auto far = addEcho("FAR");
  far->host()->setInRange(false);

  ASSERT_TRUE(central->scan());
  EXPECT_TRUE(central->isScanning());
  runtime.advance(49ms);
  EXPECT_TRUE(log.take().empty()) << "heard only after the discovery time";
  runtime.advance(1ms);
  // The 49 ms and 1 ms steps make exactly 50. The lines follow hosting order, and -60 is the
  // signal of a device that set none.
  EXPECT_EQ(log.take(), (Lines{"discover ECHO-1 -60", "discover ECHO-2 -75", "discover (no name) -60"}));
  auto found = central->peripherals();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->identifier(), one->host()->identifier());
  EXPECT_NE(found[0]->identifier(), found[1]->identifier());
  EXPECT_EQ(found[1]->name(), "ECHO-2");
  EXPECT_EQ(found[2]->name(), "");

  runtime.advance(5s);
  EXPECT_TRUE(log.take().empty()) << "each peripheral once per scan";

  quiet->host()->setAdvertising(true);
  far->host()->setInRange(true);
  one->rename("ECHO-ONE");
  runtime.advance(50ms);
  // These come in the order of the changes. ECHO-1 was already reported in this scan, but its
  // changed advertisement brings one more line.
  EXPECT_EQ(log.take(), (Lines{"discover QUIET -60", "discover FAR -60", "discover ECHO-ONE -60"}));
  // Three found at first plus QUIET and FAR make five; the rename adds none, and the pointer held
  // since the first report shows the new name.
  EXPECT_EQ(central->peripherals().size(), 5u) << "a renamed peripheral is the same peripheral";
  EXPECT_EQ(found[0]->name(), "ECHO-ONE");

  // A new scan hears everyone again; after a stop nothing is reported.
  central->scan();
  // Stopped before the 50 ms are up, so none of the five devices now in reach is reported.
  central->stopScan();
  runtime.advance(1s);
  EXPECT_TRUE(log.take().empty());
  EXPECT_FALSE(central->isScanning());
}

TEST_F(BleCentralTest, ScanWithServicesReportsOnlyPeripheralsAdvertisingOne) {
  addEcho("ECHO-1");
  addEcho("OTHER", {EchoDevice::kOther});
  addEcho("NONE", {});
  // One matching service is enough: OTHER advertises kOther but not 180A. ECHO-1 advertises a
  // different service and NONE advertises nothing, so both stay silent.
  central->scan({EchoDevice::kOther, BleUuid("180A")});
  runtime.advance(50ms);
  EXPECT_EQ(log.take(), Lines{"discover OTHER -60"});
}

TEST_F(BleCentralTest, ConnectDiscoverWriteAndNotifyMakeARoundTrip) {
  auto device = addEcho();
  auto p = find("ECHO-1");
  ASSERT_TRUE(p);
  ASSERT_TRUE(central->connect(p));
  EXPECT_EQ(p->state(), PeripheralState::Connecting);
  // The refused second request leaves the first untouched: a single connect line still comes, 40
  // ms after the first.
  EXPECT_FALSE(central->connect(p)) << "already connecting";
  runtime.advance(39ms);
  EXPECT_TRUE(log.take().empty());
  runtime.advance(1ms);
  EXPECT_EQ(log.take(), Lines{"connect ECHO-1"});
  EXPECT_EQ(p->state(), PeripheralState::Connected);
  EXPECT_EQ(device->events, Lines{"link started"});

  ASSERT_TRUE(p->discoverServices());
  runtime.advance(15ms);
  ASSERT_TRUE(p->discoverCharacteristics(p->service(EchoDevice::kService)));
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), (Lines{"services 2 ok", "characteristics 5 ok"}));
  auto in = characteristic(p, EchoDevice::kIn);
  auto out = characteristic(p, EchoDevice::kOut);
  ASSERT_TRUE(in && out);
  EXPECT_TRUE(in->has(CharacteristicProperty::Write));
  EXPECT_TRUE(in->has(CharacteristicProperty::WriteWithoutResponse));
  EXPECT_FALSE(in->has(CharacteristicProperty::Notify));
  EXPECT_EQ(out->properties(), CharacteristicProperties(CharacteristicProperty::Notify));
  EXPECT_EQ(in->service(), p->service(EchoDevice::kService));

  ASSERT_TRUE(p->setNotify(true, out));
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), Lines{"notifying on ok"});
  EXPECT_TRUE(out->isNotifying());

  // The answers keep the order of the writes; each echo comes a packet later.
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(p->writeValue({i, uint8_t(i * 16)}, in, WriteType::WithResponse));
  // The first 15 ms bring the three answers and the next 15 the three echoes. Each payload is i
  // followed by i * 16, so the third is 3 and 48, logged as 0330, and remains as the value of
  // kOut.
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), (Lines{"written 0011 ok", "written 0011 ok", "written 0011 ok"}));
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), (Lines{"value 0012 0110 ok", "value 0012 0220 ok", "value 0012 0330 ok"}));
  EXPECT_EQ(out->value(), (BleBytes{3, 0x30}));

  ASSERT_TRUE(p->readValue(characteristic(p, EchoDevice::kInfo)));
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), Lines{"value 0013 4543484F ok"});

  ASSERT_TRUE(p->setNotify(false, out));
  // Sent without waiting for the unsubscription. Requests keep their order, so the device is
  // unsubscribed by the time the write arrives; it still calls notify, but no value line reaches
  // the central.
  p->writeValue({9}, in, WriteType::WithResponse);
  runtime.advance(1s);
  EXPECT_EQ(log.take(), (Lines{"notifying off ok", "written 0011 ok"})) << "no echo once unsubscribed";
  EXPECT_EQ(device->events, (Lines{"link started", "subscribed", "unsubscribed"}));
  for (const auto& q : log.queues()) EXPECT_EQ(q, "ble");
}

TEST_F(BleCentralTest, WritesWithoutResponseReachTheDeviceAndGetNoCallback) {
  auto device = addEcho();
  // With the echo on, the write to kIn would come back as a value line and the log could not be
  // expected to stay empty.
  device->echo = false;
  auto p = open("ECHO-1");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->maximumWriteLength(WriteType::WithoutResponse), 182u);
  EXPECT_EQ(p->maximumWriteLength(WriteType::WithResponse), 512u);
  EXPECT_TRUE(p->writeValue({0x0A, 0x0B}, characteristic(p, EchoDevice::kIn), WriteType::WithoutResponse));
  EXPECT_TRUE(p->writeValue({0x0C}, characteristic(p, EchoDevice::kQuiet), WriteType::WithoutResponse));
  runtime.advance(1s);
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(device->writes, (Lines{"without 0A0B", "without 0C"}));
}

TEST_F(BleCentralTest, WritesAndRequestsTheCharacteristicDoesNotAllowFail) {
  auto device = addEcho();
  device->echo = false;
  auto p = open("ECHO-1");
  ASSERT_TRUE(p);
  auto in = characteristic(p, EchoDevice::kIn);
  auto fixed = characteristic(p, EchoDevice::kFixed);
  auto quiet = characteristic(p, EchoDevice::kQuiet);

  // Refused at once: nothing goes on the air.
  EXPECT_FALSE(p->writeValue({1}, fixed, WriteType::WithoutResponse));
  // One byte over each limit: 182 without response and 512 with.
  EXPECT_FALSE(p->writeValue(BleBytes(183, 0), in, WriteType::WithoutResponse));
  EXPECT_FALSE(p->writeValue(BleBytes(513, 0), in, WriteType::WithResponse));
  runtime.advance(1s);
  EXPECT_TRUE(log.take().empty());

  // Refused by the peripheral.
  struct Case {
    const char* what;
    std::function<bool()> request;
    const char* answer;
  };
  // Each request returns true because the refusal comes back as an answer one packet later: 259
  // for the two writes the characteristic does not allow, 258 for the read, 262 for the
  // notifications and 270 for the device's own refusal. The read line has two spaces because no
  // bytes stand before its number.
  const Case cases[] = {
      {"write to a read-only characteristic", [&] { return p->writeValue({1}, fixed, WriteType::WithResponse); },
       "written 0014 259"},
      {"write with response to one that takes none",
       [&] { return p->writeValue({2}, quiet, WriteType::WithResponse); }, "written 0015 259"},
      {"read of a write-only characteristic", [&] { return p->readValue(in); }, "value 0011  258"},
      {"notifications of one that has none", [&] { return p->setNotify(true, fixed); }, "notifying off 262"},
      {"write the device turns down",
       [&] {
         device->refusal = BleErrorCode::UnlikelyError;
         return p->writeValue({3}, in, WriteType::WithResponse);
       },
       "written 0011 270"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.request());
    runtime.advance(15ms);
    EXPECT_EQ(log.take(), Lines{c.answer});
  }
  // Writes {1} and {2} stop before the device. Write {3} gets there and is recorded before the
  // device turns it down.
  EXPECT_EQ(device->writes, Lines{"with 03"}) << "refused writes never reach the device";
  EXPECT_EQ(fixed->value(), BleBytes{}) << "a failed read leaves the value";
}

TEST_F(BleCentralTest, DisconnectionMidExchangeRaisesTheEventWithItsError) {
  struct Case {
    const char* what;
    std::function<void(EchoDevice&)> cause;
    Duration reportedAfter;
    Lines heard;  // after the cause, up to and with the disconnection
    Lines deviceEvents;
  };
  // A device that ends the link itself is heard after one packet, with error 7, and the
  // notification it sent just before still comes first. A link that falls silent is given up after
  // 2 s, with error 6. Only in the silent cases is the device told "link ended".
  const Case cases[] = {
      {"the device ends the link after a notification",
       [](EchoDevice& d) {
         d.host()->notify(EchoDevice::kService, EchoDevice::kOut, {0x55});
         d.host()->disconnect();
       },
       15ms, Lines{"value 0012 55 ok", "disconnect ECHO-1 7"}, Lines{"link started", "subscribed"}},
      {"the device goes out of range", [](EchoDevice& d) { d.host()->setInRange(false); }, 2s,
       Lines{"disconnect ECHO-1 6"}, Lines{"link started", "subscribed", "link ended"}},
      {"the device is switched off", [](EchoDevice& d) { d.host()->setPowered(false); }, 2s,
       Lines{"disconnect ECHO-1 6"}, Lines{"link started", "subscribed", "link ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto device = addEcho();
    auto p = open("ECHO-1");
    ASSERT_TRUE(p);
    auto in = characteristic(p, EchoDevice::kIn);
    auto out = characteristic(p, EchoDevice::kOut);
    // A write is on its way when the link goes.
    device->echo = false;
    ASSERT_TRUE(p->writeValue({1}, in, WriteType::WithResponse));
    c.cause(*device);
    runtime.advance(c.reportedAfter - 1us);
    auto heard = log.take();
    // Looks for the disconnection line alone, since a line that precedes it may already have come.
    // The loop below adds what the last microsecond brings, so the whole list can then be compared
    // in order.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), c.heard.back()), 0) << "not before its time";
    runtime.advance(1us);
    for (auto& line : log.take()) heard.push_back(line);
    EXPECT_EQ(heard, c.heard) << "the write in flight is never answered";
    EXPECT_EQ(p->state(), PeripheralState::Disconnected);
    EXPECT_FALSE(out->isNotifying());
    EXPECT_FALSE(p->writeValue({2}, in, WriteType::WithResponse));
    EXPECT_EQ(device->events, c.deviceEvents);
    // Taken off the air so that the next case's scan hears only its own ECHO-1.
    radio->remove(device->host());
  }
}

TEST_F(BleCentralTest, ConnectionsFailWaitForReachAndCanBeCancelled) {
  auto device = addEcho();
  auto p = find("ECHO-1");
  ASSERT_TRUE(p);

  device->host()->refuseConnections(BleErrorCode::ConnectionFailed);
  ASSERT_TRUE(central->connect(p));
  runtime.advance(40ms);
  // A refusal takes the full 40 ms of a connection and comes as a failure, not as a disconnection.
  EXPECT_EQ(log.take(), Lines{"connect failed ECHO-1 10"});
  EXPECT_EQ(p->state(), PeripheralState::Disconnected);
  device->host()->refuseConnections(std::nullopt);

  // Out of range, a request waits without limit and can be withdrawn.
  device->host()->setInRange(false);
  // Accepted although the device is out of reach: the request stays pending until the device
  // returns or the request is cancelled.
  ASSERT_TRUE(central->connect(p));
  runtime.advance(60s);
  EXPECT_TRUE(log.take().empty());
  central->cancelConnection(p);
  runtime.drain();
  // A withdrawn request is reported as a disconnection without error, though no link existed, and
  // needs only a drain with no time passing.
  EXPECT_EQ(log.take(), Lines{"disconnect ECHO-1 ok"});
  device->host()->setInRange(true);
  runtime.advance(1s);
  EXPECT_TRUE(log.take().empty()) << "a withdrawn request does not connect";

  // A slow connection completes after its own delay once the device is back.
  device->host()->setInRange(false);
  // The timing is read, changed in one field and set back, so the other delays keep their values.
  auto timing = device->host()->timing();
  timing.connection = 20s;
  device->host()->setTiming(timing);
  ASSERT_TRUE(central->connect(p));
  runtime.advance(5s);
  device->host()->setInRange(true);
  // The 5 s spent out of range do not count. The 20 s start when the device returns, so the link
  // comes 25 s after the request.
  runtime.advance(20s - 1us);
  EXPECT_TRUE(log.take().empty());
  runtime.advance(1us);
  EXPECT_EQ(log.take(), Lines{"connect ECHO-1"});

  central->cancelConnection(p);
  // Ending a real link takes a packet's time, unlike withdrawing a pending request, so there is a
  // Disconnecting state to see in between.
  EXPECT_EQ(p->state(), PeripheralState::Disconnecting);
  runtime.advance(15ms);
  EXPECT_EQ(log.take(), Lines{"disconnect ECHO-1 ok"});
  // One pair of events for the whole test: neither the refused nor the withdrawn request ever
  // started a link on the device.
  EXPECT_EQ(device->events, (Lines{"link started", "link ended"}));
}

TEST_F(BleCentralTest, PoweringTheRadioOffEndsLinksWithoutDisconnectionEvents) {
  auto device = addEcho();
  auto p = open("ECHO-1");
  ASSERT_TRUE(p);
  auto in = characteristic(p, EchoDevice::kIn);
  radio->setPoweredOn(false);
  // Longer than the 2 s after which a silent link is given up, so a late disconnection line would
  // show here. The peripheral's state changes and the device is told, but the central logs only
  // the radio's state.
  runtime.advance(5s);
  EXPECT_EQ(log.take(), Lines{"state powered off"});
  EXPECT_EQ(p->state(), PeripheralState::Disconnected);
  EXPECT_EQ(device->events, (Lines{"link started", "subscribed", "link ended"}));
  EXPECT_FALSE(central->scan());
  EXPECT_FALSE(central->connect(p));
  EXPECT_FALSE(p->writeValue({1}, in, WriteType::WithResponse));

  radio->setPoweredOn(true);
  runtime.drain();
  EXPECT_EQ(log.take(), Lines{"state powered on"});
  ASSERT_TRUE(central->connect(p));
  runtime.advance(40ms);
  EXPECT_EQ(log.take(), Lines{"connect ECHO-1"});
  // What was discovered on the old link is gone, so services and characteristics must be
  // discovered again before use.
  EXPECT_TRUE(p->services().empty()) << "a new link is discovered afresh";
}

TEST_F(BleCentralTest, ACentralThatGoesAwayLetsGoOfItsLink) {
  auto device = addEcho();
  ASSERT_TRUE(open("ECHO-1"));
  // The fixture's pointer goes while the link is still up. A drain without any time passing is
  // enough for the device to hear that the link has ended.
  central.reset();
  runtime.drain();
  EXPECT_EQ(device->events.back(), "link ended");
  EXPECT_FALSE(device->host()->isConnected());
}

// At the process's end the Runtime goes before objects that still hold a link (a reader
// controller kept by a context that is torn down later): letting go of the link, or a last
// write, then asks nothing of the air instead of aborting for want of a Runtime.
TEST(BleCentralAfterRuntimeTest, LinksLetGoOfAfterTheRuntimeEndedAskNothing) {
  // Held by pointer and outside the fixture, whose runtime is destroyed last; here it has to go
  // first.
  auto runtime = std::make_unique<Runtime>();
  auto radio = VirtualRadio::create();
  auto central = CentralManager::create(runtime->serialQueue("ble"));
  auto device = std::make_shared<EchoDevice>("ECHO-1");
  radio->host(device);
  runtime->drain();
  central->scan();
  runtime->advance(100ms);
  central->stopScan();
  ASSERT_EQ(central->peripherals().size(), 1u);
  auto p = central->peripherals().front();
  ASSERT_TRUE(central->connect(p));
  runtime->advance(40ms);
  ASSERT_EQ(p->state(), PeripheralState::Connected);
  ASSERT_TRUE(p->discoverServices());
  runtime->advance(15ms);
  ASSERT_TRUE(p->discoverCharacteristics(p->service(EchoDevice::kService)));
  runtime->advance(15ms);
  // Looked up while the runtime still lives, so that a connected central, its peripheral and this
  // characteristic are all held when it ends.
  auto in = p->service(EchoDevice::kService)->characteristic(EchoDevice::kIn);
  ASSERT_TRUE(in);

  runtime.reset();
  // The result is ignored: what counts is that this write, the cancellation and the central's
  // destruction return without aborting.
  p->writeValue({1}, in, WriteType::WithoutResponse);
  central->cancelConnection(p);
  central.reset();
  // None of the three calls above brought a Runtime back.
  EXPECT_FALSE(Runtime::exists());
}

}  // namespace
}  // namespace kit
