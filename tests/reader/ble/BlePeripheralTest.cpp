// The peripheral wrapper's module commands and the burst pacer, on an open link to the
// simulated reader.
#include "BleFixture.h"

#include "kit/ble/Gatt.h"

namespace reader::testing {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Turns the callbacks of both delegate interfaces into text lines in one list, so a test can
// compare what was told and in which order. A missing error is written as "ok".
class RecordingPeripheralDelegate final : public MyPeripheralDelegate, public ReliableBurstDataDelegate {
public:
  void MyPeripheral_didReceiveMemoryAddress(ZidizMyPeripheral&, const kit::BleBytes& address, std::uint16_t length,
                                            const kit::BleBytes& data) override {
    lines.push_back("memory " + hexLower(address) + " " + std::to_string(length) + " " + hexLower(data));
  }
  void MyPeripheral_didWriteMemoryAddress(ZidizMyPeripheral&, const std::optional<ZidizISError>& e) override {
    lines.push_back("written " + (e ? e->domain + " " + std::to_string(e->code) : std::string("ok")));
  }
  void MyPeripheral_didChangePeripheralName(ZidizMyPeripheral&, const std::optional<ZidizISError>& e) override {
    lines.push_back("name " + (e ? e->localizedDescription() + " " + std::to_string(e->code) : std::string("ok")));
  }
  void reliableBurstData(ReliableBurstData&, const std::shared_ptr<kit::GattCharacteristic>&) override {
    lines.push_back("may send");
  }
  std::vector<std::string> lines;
};

class BlePeripheralTest : public BleFixture {
protected:
  std::shared_ptr<TransmitTap> tap;
  std::shared_ptr<ZidizMyPeripheral> wrapper;
  RecordingPeripheralDelegate delegate;

  // The wrapper belongs to the open link, so openFirst() has to come before connectedPeripheral().
  // Without a wrapper the ASSERT ends the test before its body uses the pointer.
  void SetUp() override {
    tap = host();
    openFirst();
    wrapper = session().transport().connectedPeripheral();
    ASSERT_TRUE(wrapper);
  }
  std::vector<std::string> airPatchCommands() const {
    std::vector<std::string> out;
    for (auto& c : tap->reader->airPatchCommands()) out.push_back(hexLower(c));
    return out;
  }
};

TEST_F(BlePeripheralTest, MemoryCommandsAreLaidOutForTheModule) {
  // Opening the link may already have sent commands of this kind. Their number is noted here and
  // cut off the front below, so only the test's own are compared.
  const std::size_t before = airPatchCommands().size();
  wrapper->readMemoryValue(0x4833, 2);
  wrapper->writeMemoryValue(0xD97E, 2, {0x00, 0x17});
  std::vector<std::uint8_t> twenty(20, 0xAB);
  // A command is its code, the address with the high byte first, the count and the data, so the
  // read above is 08 4833 02. This write asks for 20 bytes but carries 16, hex 10: addresses 0100
  // to 010F are filled and 0110 is not.
  wrapper->writeMemoryValue(0x0100, 20, twenty);
  runtime.advance(1s);
  auto sent = airPatchCommands();
  sent.erase(sent.begin(), sent.begin() + long(before));
  EXPECT_EQ(sent, (std::vector<std::string>{"03", "08483302", "09d97e020017", "09010010" + hexLower(std::vector<std::uint8_t>(16, 0xAB))}));
  EXPECT_EQ(tap->reader->memoryByte(0xD97F), 0x17);
  EXPECT_EQ(tap->reader->memoryByte(0x010F), 0xAB);
  EXPECT_FALSE(tap->reader->memoryByte(0x0110));
}

TEST_F(BlePeripheralTest, AirPatchEventsReachTheProprietaryDelegate) {
  auto* central = wrapper->proprietaryDelegate();
  wrapper->setProprietaryDelegate(&delegate);
  // An event is a status, the command code and, for a read, the address, count and data. A write
  // is told whether it worked or not, with code -3 for the failure. The last event below claims 9
  // bytes but holds one, and the delegate gets both as they came.
  wrapper->updateAirPatchEvent({0x00, 0x08, 0xD9, 0x7E, 0x02, 0x00, 0x17});
  wrapper->updateAirPatchEvent({0x01, 0x09});
  wrapper->updateAirPatchEvent({0x00, 0x09});
  wrapper->updateAirPatchEvent({0x01, 0x08, 0xD9, 0x7E, 0x02, 0x00, 0x17});  // a failed read says nothing
  wrapper->updateAirPatchEvent({0x00, 0x08, 0xD9, 0x7E, 0x09, 0x00});        // a count beyond the event
  EXPECT_EQ(delegate.lines, (std::vector<std::string>{"memory d97e 2 0017", "written Write Memory Address fail! -3",
                                                      "written ok", "memory d97e 9 00"}));
  // Puts the earlier delegate back, so the wrapper is not left pointing at a member of this test
  // once it ends.
  wrapper->setProprietaryDelegate(central);
}

TEST_F(BlePeripheralTest, TheNameIsWrittenToEepromThenMemoryInSixteenBytes) {
  auto* central = wrapper->proprietaryDelegate();
  wrapper->setProprietaryDelegate(&delegate);
  const std::size_t before = airPatchCommands().size();
  // A name fills 16 bytes: this one is cut to "VEDO-RENAMED-LON", while "ABC" gets 13 zero bytes
  // behind it. Each name takes two writes, but the delegate hears a single "name ok" for them.
  wrapper->changePeripheralName("VEDO-RENAMED-LONGER");  // 19 characters
  runtime.advance(1s);
  wrapper->changePeripheralName("ABC");
  runtime.advance(1s);
  // Five characters take the first five bytes of the UTF-8 form, which end inside the
  // second character: that one is left out whole.
  wrapper->changePeripheralName("读卡器AB");
  runtime.advance(1s);
  auto sent = airPatchCommands();
  sent.erase(sent.begin(), sent.begin() + long(before));
  const std::string longName = hexLower(bytesOf("VEDO-RENAMED-LON"));
  const std::string shortName = "414243" + std::string(26, '0');
  const std::string chineseName = "e8afbb" + std::string(26, '0');
  ASSERT_EQ(sent.size(), 7u);  // vendor enable first, then EEPROM and memory for each name
  EXPECT_EQ(sent[0], "03");
  EXPECT_EQ(sent[1], "0b000b10" + longName);
  EXPECT_EQ(sent[2], "094e0b10" + longName);
  EXPECT_EQ(sent[3], "0b000b10" + shortName);
  EXPECT_EQ(sent[4], "094e0b10" + shortName);
  EXPECT_EQ(sent[5], "0b000b10" + chineseName);
  EXPECT_EQ(sent[6], "094e0b10" + chineseName);
  EXPECT_EQ(delegate.lines, (std::vector<std::string>{"name ok", "name ok", "name ok"}));
  wrapper->setProprietaryDelegate(central);
}

TEST_F(BlePeripheralTest, ConnectionParameterRequestsAreCheckedAndLaidOut) {
  struct Case {
    std::uint16_t interval, timeout, latency;
    int refusal;  // 0: accepted
  };
  // The first four cases lie one step outside the limits of 20 to 2000 for the interval and 500 to
  // 6000 for the time-out. The time-out also depends on the interval: 599 is refused with 200,
  // while 6000 with 2000, exactly three times as much, is accepted.
  for (const auto& c : std::vector<Case>{{19, 1000, 0, -1}, {2001, 6000, 0, -2}, {100, 499, 0, -3},
                                         {100, 6001, 0, -4}, {200, 599, 0, -4}, {2000, 6000, 4, 0}}) {
    SCOPED_TRACE(c.interval);
    auto error = wrapper->setMaxConnectionInterval(c.interval, c.timeout, c.latency);
    EXPECT_EQ(error ? error->code : 0, c.refusal);
    runtime.advance(1s);
  }
  auto error = wrapper->setMaxConnectionInterval(100, 1000, 4);
  EXPECT_FALSE(error);
  // The interval of 100 ms is 80 units of 1.25 ms, sent as 5000, and the time-out of 1000 ms is
  // 100 units of 10 ms, sent as 6400, low byte first. The latency goes out as 2 although 4 was
  // asked for.
  auto bytes = wrapper->connectionParameter().bytes();
  EXPECT_EQ(hexLower(bytes), "ff400050000200" "6400");
}

TEST_F(BlePeripheralTest, ThePacerWritesPlainlyUntilCreditsArriveThenSpendsThem) {
  ReliableBurstData pacer;
  pacer.setDelegate(&delegate);
  auto write = wrapper->transparentDataWriteChar;
  EXPECT_TRUE(pacer.canSendReliableBurstTransmit());
  EXPECT_TRUE(pacer.canDisconnect());
  EXPECT_EQ(pacer.transmitSize(), 20u);
  EXPECT_EQ(pacer.version(), "1.2");

  tap->pieces.clear();
  // A plain write blocks the pacer until it is confirmed. Asking with the read characteristic
  // confirms nothing; asking with the written one returns true and lets the next piece go.
  EXPECT_TRUE(pacer.reliableBurstTransmit({0x4D}, write));
  EXPECT_FALSE(pacer.canSendReliableBurstTransmit());
  EXPECT_FALSE(pacer.isReliableBurstTransmit(wrapper->transparentDataReadChar));
  EXPECT_TRUE(pacer.isReliableBurstTransmit(write));
  EXPECT_TRUE(pacer.canSendReliableBurstTransmit());

  // The first event has a status other than 00 and the second a code other than 24, so neither may
  // change the size or grant credits.
  for (kit::BleBytes ignored : {kit::BleBytes{0x01, 0x24, 0x00, 0x17, 0x05}, kit::BleBytes{0x00, 0x25, 0x00, 0x17, 0x05}})
    pacer.decodeReliableBurstTransmitEvent(ignored);
  EXPECT_EQ(pacer.transmitSize(), 20u);
  // The size 0032 is 50, and 3 less gives pieces of 47; the last byte grants 5 credits. Sending
  // was already possible, so this grant adds no "may send" line.
  pacer.decodeReliableBurstTransmitEvent({0x00, 0x24, 0x00, 0x32, 0x05});
  EXPECT_EQ(pacer.transmitSize(), 47u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(pacer.reliableBurstTransmit({0x4D}, write));
  EXPECT_FALSE(pacer.canSendReliableBurstTransmit());
  EXPECT_FALSE(pacer.canDisconnect());
  // Without credit a piece still goes out, the plain way.
  EXPECT_TRUE(pacer.reliableBurstTransmit({0x4D}, write));
  pacer.decodeReliableBurstTransmitEvent({0x00, 0x24, 0x00, 0x32, 0x03});
  EXPECT_TRUE(pacer.canSendReliableBurstTransmit());
  EXPECT_FALSE(pacer.canDisconnect());  // 3 of the 5 first granted
  pacer.decodeReliableBurstTransmitEvent({0x00, 0x24, 0x00, 0x32, 0x02});
  EXPECT_TRUE(pacer.canDisconnect());
  runtime.advance(1s);
  std::vector<kit::WriteType> types;
  for (auto& p : tap->pieces) types.push_back(p.second);
  using W = kit::WriteType;
  EXPECT_EQ(types, (std::vector<W>{W::WithResponse, W::WithoutResponse, W::WithoutResponse, W::WithoutResponse,
                                   W::WithoutResponse, W::WithoutResponse, W::WithResponse}));
  // Confirmation, four credits left after spending one each, credits back.
  EXPECT_EQ(delegate.lines, (std::vector<std::string>{"may send", "may send", "may send", "may send", "may send",
                                                      "may send"}));
}

}  // namespace
}  // namespace reader::testing
