// The ready-made reader kinds: what they answer to identification and card reads, on
// the Bluetooth reader (through a central on the virtual radio) and on the audio
// reader (its answers to the phone's commands; the whole audio stack runs against
// them in the reader tests).
#include "PhoneWire.h"
#include "kit/ble/CentralManager.h"
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"
#include "sim/reader/ReaderKinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace sim {
namespace {

using testing::Bytes;

Bytes command(uint8_t main, uint8_t sub, const Bytes& data = {}) {
  Bytes payload{0x00, main, sub, 0x1E, uint8_t(data.size() >> 8), uint8_t(data.size())};
  payload.insert(payload.end(), data.begin(), data.end());
  return testing::commandFrame(payload);
}

// A chip read as the phone sends it: mode 1, control 22 3B 00 00, 2026-03-14 13:05:09,
// key indexes, trace 123456, amount 1500, the transaction block, the order number.
Bytes chipRead() {
  Bytes d{0x01, 0x22, 0x3B, 0x00, 0x00, 0x20, 0x26, 0x03, 0x14, 0x13, 0x05, 0x09, 0x01, 0x01, 0x01};
  d.insert(d.end(), {0x03, 0x12, 0x34, 0x56, 0x04, '1', '5', '0', '0'});
  d.insert(d.end(), {0x14, 0x9A, 0x04, 0x20, 0x26, 0x03, 0x14, 0x9F, 0x21, 0x03, 0x13, 0x05, 0x09,
                     0x9C, 0x01, 0x00, 0x5F, 0x2A, 0x02, 0x01, 0x56});
  d.push_back(16);
  for (int i = 0; i < 16; ++i) d.push_back(i < 12 ? '0' : '1');
  return command(0x02, 0xA0, d);
}

// The phone's side: a central connected to one reader, collecting its reply frames.
class BleKind : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    model = ReaderKind::make(GetParam());
    ASSERT_TRUE(model->attach(*reader));
    radio->host(reader);
    runtime.drain();
    central->scan();
    runtime.advance(1s);
    central->stopScan();
    ASSERT_FALSE(central->peripherals().empty());
    peripheral = central->peripherals().front();
    peripheral->onValueUpdate = [this](auto&, const std::shared_ptr<kit::GattCharacteristic>& c,
                                       const kit::BleBytes& v, const std::optional<kit::BleError>&) {
      if (c->uuid() == BleCardReader::kReceive) received.insert(received.end(), v.begin(), v.end());
    };
    ASSERT_TRUE(central->connect(peripheral));
    runtime.advance(1s);
    peripheral->discoverServices();
    runtime.advance(1s);
    for (auto& s : peripheral->services()) peripheral->discoverCharacteristics(s);
    runtime.advance(1s);
    peripheral->setNotify(true, transparent(BleCardReader::kReceive));
    runtime.advance(1s);
  }

  std::shared_ptr<kit::GattCharacteristic> transparent(const kit::BleUuid& uuid) {
    return peripheral->service(BleCardReader::kTransparentService)->characteristic(uuid);
  }

  // The reply frame to one command.
  Bytes ask(const Bytes& frame) {
    received.clear();
    for (size_t at = 0; at < frame.size(); at += 45) {
      Bytes part(frame.begin() + long(at), frame.begin() + long(std::min(frame.size(), at + 45)));
      peripheral->writeValue(part, transparent(BleCardReader::kTransmit), kit::WriteType::WithResponse);
    }
    runtime.advance(2s);
    return received;
  }

  kit::Runtime runtime;
  std::shared_ptr<kit::VirtualRadio> radio = kit::VirtualRadio::create();
  std::shared_ptr<BleCardReader> reader = std::make_shared<BleCardReader>();
  std::shared_ptr<kit::CentralManager> central = kit::CentralManager::create(runtime.serialQueue("phone"));
  std::shared_ptr<kit::RemotePeripheral> peripheral;
  std::shared_ptr<ReaderKind> model;
  Bytes received;
};

TEST_P(BleKind, AnswersIdentificationAsItsKind) {
  const int kind = GetParam();
  Bytes terminal = ask(command(0x09, 0x1B));
  ASSERT_GE(terminal.size(), 10u);
  if (kind == 3 || kind == 4) {
    EXPECT_EQ(terminal[6], 0xF2);  // no terminal type: identified by the extended KSN
  } else {
    EXPECT_EQ(terminal[6], 0x00);
    EXPECT_EQ(terminal[9], *model->terminalType());
  }
  Bytes ksn = ask(command(0x02, 0x80));
  ASSERT_EQ(ksn.size(), 9u + 18u + 1u);
  const uint8_t marker = kind == 4 ? ')' : 'Y';
  EXPECT_EQ(ksn[19], marker);
  EXPECT_EQ(Bytes(ksn.begin() + 9, ksn.begin() + 17), model->psamNumber());
}

TEST_P(BleKind, ReadsACardForAPayment) {
  const int kind = GetParam();
  Bytes reply;
  if (model->readsChips()) {
    reply = ask(chipRead());
    ASSERT_EQ(model->cardReads().size(), 1u);
    const SimCardRead& read = model->cardReads()[0];
    EXPECT_EQ(read.date + read.time + read.type, "2026031413050900");
    EXPECT_EQ(read.cash, "1500");
    EXPECT_TRUE(read.chipCard);
  } else {
    Bytes d{0x01, 0x1F, 0x01, 0x01, 0x01, 0x03, 0x12, 0x34, 0x56, 0x04, '1', '5', '0', '0', 0x00};
    reply = ask(command(0x02, 0x93, d));
    ASSERT_EQ(model->cardReads().size(), 1u);
  }
  ASSERT_GT(reply.size(), 10u);
  EXPECT_EQ(reply[6], 0x00);
  auto contains = [&](const Bytes& part) {
    return !part.empty() && std::search(reply.begin(), reply.end(), part.begin(), part.end()) != reply.end();
  };
  EXPECT_EQ(contains(model->encipheredPinBlock()), kind != 12);
  EXPECT_EQ(contains(Bytes{0x9F, 0x41, 0x04, 0x00, 0x00, 0x00, 0x01}), model->readsChips());
}

INSTANTIATE_TEST_SUITE_P(, BleKind, ::testing::Values(3, 4, 8, 9, 12));

using BleChipKind = BleKind;

// A CA public key page (09 22, type 0): RID A000000333, index 05, an 8-byte modulus
// holding zero bytes, exponent 03, and the check value given.
Bytes caKeyPage(uint8_t page, const Bytes& checkValue) {
  Bytes d{0x00, page, 0x31, 0x9F, 0x06, 0x05, 0xA0, 0x00, 0x00, 0x03, 0x33, 0x9F, 0x22, 0x01, 0x05,
          0xDF, 0x05, 0x04, 0x20, 0x30, 0x12, 0x31, 0xDF, 0x06, 0x01, 0x01, 0xDF, 0x07, 0x01, 0x01,
          0xDF, 0x02, 0x08, 0xC1, 0x00, 0x7F, 0x00, 0x20, 0x35, 0x00, 0x9B, 0xDF, 0x04, 0x01, 0x03, 0xDF, 0x03, 0x14};
  d.insert(d.end(), checkValue.begin(), checkValue.end());
  return command(0x09, 0x22, d);
}

// SHA-1 of A000000333, 05, C1007F002035009B, 03.
const Bytes kCheckValue{0xBB, 0x78, 0x0C, 0xA3, 0x95, 0x7C, 0x69, 0x0D, 0x49, 0xEC,
                        0xD6, 0x73, 0xAC, 0x35, 0xA8, 0x93, 0x88, 0x1A, 0xF8, 0x17};

TEST_P(BleChipKind, TakesACaKeyPageOnlyWhenItsCheckValueHolds) {
  Bytes wrong = kCheckValue;
  wrong[19] ^= 0x01;
  Bytes refused = ask(caKeyPage(0, wrong));
  ASSERT_GE(refused.size(), 7u);
  EXPECT_EQ(refused[6], 0xF0);
  EXPECT_TRUE(model->parameterPages().empty());

  // Taken: the answer counts the key pages of the load, 02 after the second.
  for (uint8_t page : {0, 1}) {
    Bytes taken = ask(caKeyPage(page, kCheckValue));
    ASSERT_GE(taken.size(), 10u);
    EXPECT_EQ(taken[6], 0x00);
    EXPECT_EQ(taken[9], page + 1);
  }
  EXPECT_EQ(model->parameterPages().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(, BleChipKind, ::testing::Values(8, 9, 12));


TEST(ReaderKinds, EveryKindHasItsLinkAndCapabilities) {
  // kind, Bluetooth, keypad, chip, printer
  const struct {
    int kind;
    bool ble, keypad, chip, printer;
  } table[] = {
      {0, false, false, false, false}, {1, false, true, false, false}, {2, false, true, false, true},
      {3, true, true, false, false},   {4, true, true, false, true},   {5, false, true, false, false},
      {6, false, true, false, false},  {7, false, false, true, false}, {8, true, true, true, false},
      {9, true, true, true, true},     {10, false, true, true, false}, {11, false, true, true, true},
      {12, true, false, true, false},
  };
  kit::Runtime runtime;
  for (const auto& row : table) {
    SCOPED_TRACE(row.kind);
    auto model = ReaderKind::make(row.kind);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->isBluetooth(), row.ble);
    EXPECT_EQ(model->hasKeypad(), row.keypad);
    EXPECT_EQ(model->readsChips(), row.chip);
    EXPECT_EQ(model->hasPrinter(), row.printer);
    EXPECT_EQ(model->card().chip, row.chip);
    // Attaching fits only a reader of the kind's link.
    AudioCardReader fourK(ReaderLink::FourK), fsk(ReaderLink::Fsk);
    BleCardReader ble;
    EXPECT_EQ(model->attach(ble), row.ble);
    EXPECT_EQ(model->attach(fourK), model->audioLink() == ReaderLink::FourK);
    EXPECT_EQ(model->attach(fsk), model->audioLink() == ReaderLink::Fsk);
  }
  EXPECT_FALSE(ReaderKind::make(13));
  EXPECT_FALSE(ReaderKind::make(-1));
}

}  // namespace
}  // namespace sim
