// One reader after another in the same application: what one read or one reader leaves
// behind in the reader stack (the audio session's command state, the Bluetooth session's
// reader kind) never lays out the next reader's read. Each payment is a visit of its own,
// as on the payment screen: a new front end finds the reader plugged now, reads the card
// presented and, for a chip card, writes the issuer's answer back, then closes.
#include "../adapters/ReaderStack.h"

#include "kit/ble/VirtualRadio.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "sim/payment/CardRecords.h"
#include "sim/reader/ReaderPlug.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

// A phone with the whole reader stack, both links, and the demo's plug.
class SwapPhone {
public:
  SwapPhone() { registerBlueToothSwiper(phone.context); }

  // Takes the reader away and, a little later, plugs one of the kind in, presenting the
  // kind's own card (the chip card on chip kinds, else the stripe card).
  void plug(int kind) {
    plug_.unplug();
    phone.advance(10s);
    std::string error;
    ASSERT_TRUE(plug_.plug(kind, error)) << error;
  }
  sim::ReaderKind& model() { return *plug_.model(); }

  // One payment visit: a new front end finds the reader, reads the card for the order
  // and, after a chip card, gives the chip the issuer's answer; the visit closes. The
  // card data read, or empty card data when the read did not end in card data.
  CardData payOnAVisit(const std::string& order, const std::string& cash) {
    auto front = VexraSwipe::create(phone.context);
    auto screen = std::make_shared<RecordingScreen>();
    front->setDelegate(screen);
    front->checkDevice();
    runUntil(*screen, 1);
    if (model().isBluetooth() && screen->last().rfind("search", 0) == 0) {
      front->openDevice("0");
      runUntil(*screen, 2);
    }
    EXPECT_EQ(screen->last(), "identified");
    EXPECT_EQ(phone.storedKind(), model().kind());
    const std::size_t before = screen->events.size();
    front->waitForSwipe(order, "1000017", cash);
    runUntil(*screen, before + 1);
    EXPECT_EQ(screen->last(), "card") << "the read ended otherwise";
    CardData card = screen->last() == "card" ? screen->card : CardData{};
    if (front->isICType()) {
      front->secondIssuance("910a1122334455667788", "0000");
      runUntil(*screen, before + 2);
      EXPECT_EQ(screen->last(), "icResponse");
    }
    front->closeDevice();
    phone.advance(1s);
    return card;
  }

  Phone phone;

private:
  void runUntil(RecordingScreen& screen, std::size_t events) {
    for (int step = 0; step < 900 && screen.events.size() < events; ++step) phone.advance(100ms);
  }

  std::shared_ptr<kit::VirtualRadio> radio_ = kit::VirtualRadio::create();
  sim::ReaderPlug plug_;
};

// The layout marker and card type a read of the kind's own card hands up.
struct Expected {
  const char* marker;
  const char* cardType;
};

Expected expectedOf(int kind) {
  switch (kind) {
    case 0: return {"FF", "00"};
    case 7: return {"FF0000", "11"};
    case 10:
    case 8:
    case 12: return {kind == 12 ? "FF0000" : "FE0000", "11"};
    default: return {"", ""};
  }
}

struct SwapCase {
  int first, second;
};

class ReaderSwap : public ::testing::TestWithParam<SwapCase> {};

// Both readers pay, each read laid out as the command that asked for it lays it out: the
// stripe reader's read after a chip reader's is the stripe card's record, not "接收数据
// 的格式错误", and the chip reader's read after the stripe reader's is the chip card's.
// The card record of each payment names the card the payment service knows, and the
// first reader, plugged in again, still pays.
TEST_P(ReaderSwap, EachReaderReadsItsCardWhateverReaderCameBefore) {
  const SwapCase& c = GetParam();
  SwapPhone phone;
  for (int kind : {c.first, c.second, c.first}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ASSERT_NO_FATAL_FAILURE(phone.plug(kind));
    const sim::TestCard presented = phone.model().card();
    CardData card = phone.payOnAVisit("2025010200000042", "2010");
    const Expected expected = expectedOf(kind);
    EXPECT_EQ(card.cardInfo.substr(0, std::string(expected.marker).size()), expected.marker) << card.cardInfo;
    EXPECT_EQ(card.cardType, expected.cardType);
    const sim::TestCard* found = sim::payment::cardInRecord(card.cardInfo);
    EXPECT_EQ(found ? found->pan : "", presented.pan) << card.cardInfo;
    EXPECT_EQ(card.icData.empty(), !presented.chip);
    ASSERT_EQ(phone.model().cardReads().size(), 1u);
  }
}

// One reader, two reads: a stripe card read after a chip card on the same adapter is a
// stripe card, and its payment writes no issuer's answer back to a chip that is not there.
class ChipThenStripe : public ::testing::TestWithParam<int> {};

TEST_P(ChipThenStripe, TheSecondReadIsNotTakenForAChipCard) {
  SwapPhone phone;
  ASSERT_NO_FATAL_FAILURE(phone.plug(GetParam()));
  auto front = VexraSwipe::create(phone.phone.context);
  auto screen = std::make_shared<RecordingScreen>();
  front->setDelegate(screen);
  front->checkDevice();
  phone.phone.advance(10s);
  if (screen->last().rfind("search", 0) == 0) {
    front->openDevice("0");
    phone.phone.advance(10s);
  }
  ASSERT_EQ(screen->last(), "identified");

  front->waitForSwipe("2025010200000042", "1000017", "2010");
  phone.phone.advance(10s);
  ASSERT_EQ(screen->last(), "card");
  EXPECT_TRUE(front->isICType());

  phone.model().present(sim::magneticTestCard());
  front->waitForSwipe("2025010200000043", "1000018", "2010");
  phone.phone.advance(10s);
  ASSERT_EQ(screen->last(), "card");
  EXPECT_EQ(screen->card.icData, "");
  EXPECT_FALSE(front->isICType());
  front->secondIssuance("910a1122334455667788", "0000");
  phone.phone.advance(10s);
  EXPECT_EQ(screen->last(), "icResponse");
  EXPECT_TRUE(phone.model().issuerData().empty()) << "nothing was written back";
  front->closeDevice();
}

INSTANTIATE_TEST_SUITE_P(ChipReaders, ChipThenStripe, ::testing::Values(7, 10, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

auto swapName = [](const ::testing::TestParamInfo<SwapCase>& info) {
  return "kind" + std::to_string(info.param.first) + "ThenKind" + std::to_string(info.param.second);
};
INSTANTIATE_TEST_SUITE_P(AudioAndBluetooth, ReaderSwap,
                         ::testing::Values(SwapCase{7, 0}, SwapCase{10, 0}, SwapCase{0, 7}, SwapCase{0, 10},
                                           SwapCase{7, 10}, SwapCase{12, 0}, SwapCase{7, 12}, SwapCase{12, 8},
                                           SwapCase{8, 12}),
                         swapName);

}  // namespace
}  // namespace reader::testing
