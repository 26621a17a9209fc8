// The demo's way of plugging a reader: a simulated reader of a chosen kind goes into
// the jack or on the air, and the front end finds it and reads the card presented.
#include "../adapters/ReaderStack.h"

#include "kit/ble/VirtualRadio.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "sim/reader/ReaderPlug.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

// Finds and identifies the reader plugged, choosing it when it is a Bluetooth one.
void identify(Phone& phone, const sim::ReaderPlug& plug) {
  phone.front->checkDevice();
  phone.runFor();
  if (plug.model()->isBluetooth()) {
    ASSERT_EQ(phone.screen->last(), "search VEDO-SIM-0001");
    phone.front->openDevice("0");
    phone.runFor();
  }
  ASSERT_EQ(phone.screen->last(), "identified");
}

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

  ASSERT_NO_FATAL_FAILURE(identify(phone, plug));
  EXPECT_EQ(phone.storedKind(), GetParam());

  phone.front->getCardNo();
  phone.runFor();
  ASSERT_EQ(phone.screen->last(), "card");
  EXPECT_EQ(phone.screen->card.cardInfo, "6228480011223344556");
  phone.front->closeDevice();
}

INSTANTIATE_TEST_SUITE_P(AudioAndBluetooth, ReaderPlugKind, ::testing::Values(0, 2, 9));

// A chip read the reader answers with "the chip card is being read" (84) and then with
// nothing: the read's own time-out (30 seconds on the audio link, 30 and 5 on the
// Bluetooth link), counted again from that answer, ends it in words once.
TEST(ReaderPlugChipRead, AChipReadAnsweredWaitingAndThenSilentEndsOnTheReadsTimeOut) {
  const std::string waiting = "icMessage IC卡读取中，等待界面跳转，交易完成前请勿拔卡。";
  const struct {
    int kind;
    kit::Duration timeout;
    std::string ending;
  } cases[] = {
      {7, 30s, std::string("showMessage ") + VexraSwipe::kReadTimedOut},
      {10, 30s, std::string("showMessage ") + VexraSwipe::kReadTimedOut},
      {8, 35s, std::string("showMessage ") + VexraSwipe::kReadTimedOut},
      // The Bluetooth session tells this reader's silence as a time-out of its own.
      {12, 35s, "showMessage 超时"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Phone phone;
    auto radio = kit::VirtualRadio::create();
    registerBlueToothSwiper(phone.context);
    sim::ReaderPlug plug;
    std::string error;
    ASSERT_TRUE(plug.plug(c.kind, error)) << error;
    identify(phone, plug);
    ASSERT_EQ(phone.storedKind(), c.kind);

    plug.model()->failNextRead(0x84);
    phone.front->waitForSwipe("2025010200000042", "1000017", "2500");
    phone.runFor();
    ASSERT_EQ(phone.screen->last(), waiting);
    const std::size_t heard = phone.screen->events.size();
    phone.advance(c.timeout - 1s);
    EXPECT_EQ(phone.screen->events.size(), heard) << phone.screen->last();
    phone.advance(2s);
    EXPECT_EQ(phone.screen->last(), c.ending);
    phone.advance(60s);
    EXPECT_EQ(phone.screen->events.size(), heard + 1);
    EXPECT_EQ(phone.storedKind(), c.kind);
  }
}

// A chip reader without keypad (kind 12) that paid once is let go when its visit ends;
// once it has been taken away, the next visit says no reader was found, whether the
// phone has noticed the lost link before (a search that finds nothing) or only while it
// asks the reader still counted as connected who it is.
TEST(ReaderPlugTakenAway, AKindTwelveReaderTakenAwayIsToldAsNoReaderFound) {
  for (bool noticedBefore : {false, true}) {
    SCOPED_TRACE(noticedBefore ? "lost link noticed before the visit" : "lost link noticed during the visit");
    Phone phone({.headset = false});
    auto radio = kit::VirtualRadio::create();
    registerBlueToothSwiper(phone.context);
    sim::ReaderPlug plug;
    std::string error;
    ASSERT_TRUE(plug.plug(12, error)) << error;
    identify(phone, plug);
    ASSERT_EQ(phone.storedKind(), 12);
    phone.front->closeDevice();
    EXPECT_EQ(phone.context.currentSwiper(), nullptr);

    plug.unplug();
    if (noticedBefore) phone.advance(10s);
    auto next = VexraSwipe::create(phone.context);
    next->setDelegate(phone.screen);
    next->checkDevice();
    phone.runFor();
    EXPECT_EQ(phone.screen->last(), std::string("showMessage ") + VexraSwipe::kDetectionFailed);
    const std::size_t heard = phone.screen->events.size();
    phone.advance(60s);
    EXPECT_EQ(phone.screen->events.size(), heard);
  }
}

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
