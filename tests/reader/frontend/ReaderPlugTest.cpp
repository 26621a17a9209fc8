// The demo's way of plugging a reader: a simulated reader of a chosen kind goes into
// the jack or on the air, and the front end finds it and reads the card presented.
#include "../adapters/ReaderStack.h"

#include "kit/ble/VirtualRadio.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "sim/reader/ReaderPlug.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

class ReaderPlugKind : public ::testing::TestWithParam<int> {};

TEST_P(ReaderPlugKind, TheFrontEndFindsThePluggedReaderAndReadsTheCardPresented) {
  Phone phone;
  auto radio = kit::VirtualRadio::create();
  registerBlueToothSwiper(phone.context);
  sim::ReaderPlug plug;
  std::string error;
  ASSERT_TRUE(plug.plug(GetParam(), error)) << error;
  ASSERT_TRUE(plug.present("6228480011223344556", "", error)) << error;
  EXPECT_EQ(plug.model()->card().pan, "6228480011223344556");

  phone.front->checkDevice();
  phone.runFor();
  if (plug.model()->isBluetooth()) {
    ASSERT_EQ(phone.screen->last(), "search VEDO-SIM-0001");
    phone.front->openDevice("0");
    phone.runFor();
  }
  ASSERT_EQ(phone.screen->last(), "identified");
  EXPECT_EQ(phone.storedKind(), GetParam());

  phone.front->getCardNo();
  phone.runFor();
  ASSERT_EQ(phone.screen->last(), "card");
  EXPECT_EQ(phone.screen->card.cardInfo, "6228480011223344556");
  phone.front->closeDevice();
}

INSTANTIATE_TEST_SUITE_P(AudioAndBluetooth, ReaderPlugKind, ::testing::Values(0, 2, 9));

TEST(ReaderPlug, RefusesWhatCannotBePluggedOrPresented) {
  kit::Runtime runtime;
  sim::ReaderPlug plug;
  std::string error;
  EXPECT_FALSE(plug.present("stripe", "", error));
  EXPECT_EQ(error, "no reader is plugged in (reader KIND plugs one)");
  EXPECT_FALSE(plug.plug(13, error));
  EXPECT_EQ(error, "there is no reader kind 13 (the kinds go from 0 to 12)");
  EXPECT_FALSE(plug.plug(3, error)) << "no radio yet";
  EXPECT_EQ(error, "the phone has no Bluetooth radio");

  auto radio = kit::VirtualRadio::create();
  ASSERT_TRUE(plug.plug(3, error));
  ASSERT_EQ(radio->peripherals().size(), 1u);
  struct Case {
    std::string card, pin, error;
  };
  for (const Case& c : std::vector<Case>{
           {"chip", "", "a reader of kind 3 reads no chip cards"},
           {"6200000000000000000", "", "\"6200000000000000000\" is not a test card (stripe, chip, credit or a number of sim/TestCards.h)"},
           {"stripe", "12a456", "a PIN is 4 to 12 digits"},
           {"stripe", "123", "a PIN is 4 to 12 digits"},
       }) {
    EXPECT_FALSE(plug.present(c.card, c.pin, error)) << c.card;
    EXPECT_EQ(error, c.error);
  }
  ASSERT_TRUE(plug.present("stripe", "999999", error));
  EXPECT_EQ(plug.model()->card().pan, sim::magneticTestCard().pan);

  // Another kind takes the first reader away.
  ASSERT_TRUE(plug.plug(8, error));
  EXPECT_EQ(radio->peripherals().size(), 1u);
  plug.unplug();
  EXPECT_TRUE(radio->peripherals().empty());
  EXPECT_EQ(plug.model(), nullptr);
}

}  // namespace
}  // namespace reader::testing
