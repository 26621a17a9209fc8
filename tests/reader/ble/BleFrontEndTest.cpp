// The payment screen's way to a Bluetooth reader: the front end finds no headset,
// creates the Bluetooth adapter by its class name, offers the readers found and reads
// a card once the user has chosen one.
#include "../adapters/ReaderStack.h"

#include "kit/ble/VirtualRadio.h"
#include "kit/core/Log.h"
#include "sim/TestCards.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/ble/BleLog.h"
#include "reader/HexText.h"
#include "sim/reader/BleCardReader.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

TEST(BleFrontEndTest, FindsChoosesIdentifiesAndReadsThroughTheFrontEnd) {
  // The Bluetooth session's lines go to the log, and no whole card number with them.
  std::vector<std::string> logged;
  kit::LogSinkScope sink([&](std::string_view line) { logged.emplace_back(line); });
  Phone phone({.headset = false});
  auto radio = kit::VirtualRadio::create();
  auto model = sim::ReaderKind::make(9);
  auto reader = std::make_shared<sim::BleCardReader>(sim::BleReaderOptions{.name = "VEDO-0009"});
  ASSERT_TRUE(model->attach(*reader));
  radio->host(reader);
  registerBlueToothSwiper(phone.context);

  phone.front->checkDevice();
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "search VEDO-0009");
  phone.front->openDevice("0");
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "identified");
  EXPECT_EQ(phone.storedKind(), 9);
  EXPECT_EQ(phone.defaults().string(kTWLDefaultBlueToothDevice), "VEDO-0009");

  model->present(sim::chipTestCard());
  phone.front->waitForSwipe("2025010200000042", "1000017", "2500");
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "card");
  EXPECT_EQ(phone.screen->card.cardType, "11");
  ASSERT_EQ(model->cardReads().size(), 1u);
  EXPECT_EQ(hexLower(model->cardReads()[0].random), "000017");
  // The phone's clock started at 13:05:09 UTC, 21:05:09 China time: the hours go out on
  // the 12-hour clock.
  EXPECT_EQ(model->cardReads()[0].time.substr(0, 4), "0905");

  phone.front->print({"01商户名称 TARNWEL", "02终端编号 0001"});
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "printed");
  ASSERT_EQ(model->slips().size(), 1u);

  const std::string pan = sim::chipTestCard().pan;
  std::string panCodes, panBcd = pan;
  for (char c : pan) panCodes += hexLower(std::vector<std::uint8_t>{std::uint8_t(c)});
  bool framesLogged = false;
  for (const auto& line : logged) {
    SCOPED_TRACE(line);
    framesLogged = framesLogged || line.find("zidiz 接受数据") != std::string::npos;
    for (const std::string& form : {pan, panCodes, panBcd.substr(0, 16)}) EXPECT_EQ(line.find(form), std::string::npos);
  }
  EXPECT_TRUE(framesLogged);

  // The next visit finds the link up and goes straight to identification.
  auto next = VexraSwipe::create(phone.context);
  next->setDelegate(phone.screen);
  next->checkDevice();
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "identified");
}

// A Bluetooth log line keeps a frame's header and short fields; every other long run of
// hexadecimal text (card data, an enciphered PIN, the middle of a frame) is masked.
TEST(BleLogTest, LongHexadecimalRunsAreMasked) {
  const std::pair<const char*, const char*> cases[] = {
      {"zidiz 接受数据： 6d001a0003a000621700098765432109", "zidiz 接受数据： 6d001a0003a000******************"},
      {"发送的数据： 4d00080002a0001e0102030405", "发送的数据： 4d00080002a000************"},
      {"_res->enPin =0123456789abcdef", "_res->enPin =****************"},
      {"card 6217000987654321098", "card *******************"},
      {"ti == 35.000000", "ti == 35.000000"},
      {"advertisement: 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0 VEDO-SIM-0001",
       "advertisement: 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0 VEDO-SIM-0001"},
      {"ksn 0123456789abcde", "ksn 0123456789abcde"},
  };
  for (const auto& [line, logged] : cases) EXPECT_EQ(maskedBleLine(line), logged) << line;
}

}  // namespace
}  // namespace reader::testing
