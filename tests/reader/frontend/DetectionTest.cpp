// Reader detection through the front end: which adapters are tried, in which order,
// and how it ends, over the stored reader kind, the headset, the permission to record
// and the reader actually there (a simulated audio reader on the jack, or a reader in
// Bluetooth range behind a stand-in Bluetooth adapter).
#include "../adapters/FakeBlueToothSwiper.h"
#include "../adapters/ReaderStack.h"
#include "reader/adapters/CZidizBluetoothFSKSwiper.h"
#include "reader/adapters/CZidizFSKSwiper.h"
#include "reader/adapters/CZidizSwiper.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using testing::FakeBlueToothSwiper;
using testing::FakeRadio;
using testing::Phone;
using testing::PhoneOptions;
using Names = std::vector<std::string>;

constexpr int kSilent = -1;     // a headset on the jack, but no reader answers
constexpr int kBlueTooth = -2;  // no audio reader; a Bluetooth reader in range
constexpr int kNothing = -3;    // no audio reader and none in range

const char* const k4k = kCZidizSwiper;
const char* const kFsk = kCZidizFSKSwiper;
const char* const kModeOne = kCZidizBluetoothFSKSwiper;
const char* const kBle = kCZidizBlueToothSwiper;
const std::string kFailed = std::string("showMessage ") + VexraSwipe::kDetectionFailed;

// The test phone with every adapter class recorded as it is created.
struct DetectingPhone {
  explicit DetectingPhone(PhoneOptions options) : phone(options) {
    auto& registry = phone.context.registry();
    registry.add(k4k, [this](ReaderContext& c) {
      tried.push_back(k4k);
      return std::make_shared<CZidizSwiper>(c.audio().getInstance());
    });
    registry.add(kFsk, [this](ReaderContext& c) {
      tried.push_back(kFsk);
      return std::make_shared<CZidizFSKSwiper>(c.audio().getInstance());
    });
    registry.add(kModeOne, [this](ReaderContext& c) {
      tried.push_back(kModeOne);
      return std::make_shared<CZidizBluetoothFSKSwiper>(c.audio().getInstance());
    });
    registry.add(kBle, [this](ReaderContext&) {
      tried.push_back(kBle);
      return std::make_shared<FakeBlueToothSwiper>(radio);
    });
  }

  Phone phone;
  std::shared_ptr<FakeRadio> radio = std::make_shared<FakeRadio>();
  Names tried;
};

struct DetectionCase {
  int storedKind;  // -1: nothing stored
  bool headset;
  bool microphone;
  int reader;  // a kind 0 to 12 on the jack, or kSilent, kBlueTooth, kNothing
  Names tried;
  std::string outcome;
  int kindAfter;
};

const DetectionCase kCases[] = {
    // The adapter of the stored kind answers first.
    {-1, true, true, 0, {k4k}, "identified", 0},
    {0, true, true, 7, {k4k}, "identified", 7},
    {7, true, true, 7, {k4k}, "identified", 7},
    {2, true, true, 2, {kFsk}, "identified", 2},
    {1, true, true, 1, {kFsk}, "identified", 1},
    // The other audio adapter when the stored one gets no answer.
    {0, true, true, 1, {k4k, kFsk}, "identified", 1},
    {1, true, true, 0, {kFsk, k4k}, "identified", 0},
    {2, true, true, 7, {kFsk, k4k}, "identified", 7},
    // The 4000 bit/s adapter hands mode-1 readers over to their own adapter.
    {0, true, true, 5, {k4k, kModeOne}, "identified", 5},
    {5, true, true, 6, {k4k, kModeOne}, "identified", 6},
    {0, true, true, 10, {k4k, kModeOne}, "identified", 10},
    {11, true, true, 11, {k4k, kModeOne}, "identified", 11},
    {2, true, true, 11, {kFsk, k4k, kModeOne}, "identified", 11},
    // A stored Bluetooth kind with a headset still tries the jack first.
    {12, true, true, 0, {k4k}, "identified", 0},
    {4, true, true, 1, {k4k, kFsk}, "identified", 1},
    // Nobody on the jack: both audio adapters, then Bluetooth.
    {0, true, true, kBlueTooth, {k4k, kFsk, kBle}, "search VEDO-0001", 3},
    {0, true, true, kSilent, {k4k, kFsk, kBle}, kFailed, 3},
    // No headset, or no permission to record: Bluetooth at once.
    {0, false, true, kBlueTooth, {kBle}, "search VEDO-0001", 3},
    {1, false, true, kNothing, {kBle}, kFailed, 3},
    {12, false, true, kNothing, {kBle}, kFailed, 3},
    // Without permission the jack is tried only after Bluetooth found nothing; it
    // records silence, so detection fails.
    {0, true, false, 0, {kBle, k4k, kBle}, kFailed, 3},
    {9, true, false, kBlueTooth, {kBle}, "search VEDO-0001", 3},
};

class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, TriesAdaptersInOrderAndEndsOnce) {
  const DetectionCase& c = GetParam();
  DetectingPhone d({.headset = c.headset, .microphoneAllowed = c.microphone});
  Phone& phone = d.phone;
  if (c.storedKind >= 0) storeReaderKind(c.storedKind);
  if (c.reader >= 0) {
    phone.plugReader(c.reader);
  } else if (c.headset) {
    phone.plugSilentHeadset();
  }
  if (c.reader == kBlueTooth) d.radio->readers = {"VEDO-0001"};

  phone.front->checkDevice();
  phone.runFor();
  phone.advance(std::chrono::seconds(30));  // nothing more comes
  EXPECT_EQ(d.tried, c.tried);
  EXPECT_EQ(phone.screen->events, std::vector<std::string>{c.outcome});
  EXPECT_EQ(phone.storedKind(), c.kindAfter);
  if (c.outcome == kFailed) {
    EXPECT_EQ(phone.front->retry(), 0);
  }
  // Failures reach the screen on the main thread.
  for (bool onMain : phone.screen->onMainThread) EXPECT_TRUE(onMain);
}

INSTANTIATE_TEST_SUITE_P(, Detection, ::testing::ValuesIn(kCases));

TEST(DetectionOfBlueTooth, ChosenReaderIsOpenedAndIdentified) {
  DetectingPhone d({.headset = false});
  d.radio->readers = {"VEDO-0001", "AC-0002"};
  d.radio->kind = 12;
  d.phone.front->checkDevice();
  d.phone.runFor();
  d.phone.front->openDevice("1");
  d.phone.runFor();
  EXPECT_EQ(d.phone.screen->events, (std::vector<std::string>{"search VEDO-0001 AC-0002", "identified"}));
  EXPECT_EQ(d.phone.storedKind(), 12);
  EXPECT_FALSE(d.phone.front->hasKeyboard());
  EXPECT_TRUE(d.phone.front->isICSwiper());
}

}  // namespace
}  // namespace reader
