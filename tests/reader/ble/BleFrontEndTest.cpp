// The payment screen's way to a Bluetooth reader: the front end finds no headset,
// creates the Bluetooth adapter by its class name, offers the readers found and reads
// a card once the user has chosen one.
#include "../adapters/ReaderStack.h"

#include "kit/ble/VirtualRadio.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/HexText.h"
#include "sim/reader/BleCardReader.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

TEST(BleFrontEndTest, FindsChoosesIdentifiesAndReadsThroughTheFrontEnd) {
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
  // The phone's clock started at 13:05:09: the hours go out on the 24-hour clock.
  EXPECT_EQ(model->cardReads()[0].time.substr(0, 4), "1305");

  phone.front->print({"01商户名称 TARNWEL", "02终端编号 0001"});
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "printed");
  ASSERT_EQ(model->slips().size(), 1u);

  // The next visit finds the link up and goes straight to identification.
  auto next = VexraSwipe::create(phone.context);
  next->setDelegate(phone.screen);
  next->checkDevice();
  phone.runFor();
  EXPECT_EQ(phone.screen->last(), "identified");
}

}  // namespace
}  // namespace reader::testing
