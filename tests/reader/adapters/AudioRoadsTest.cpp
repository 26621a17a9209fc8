// Every audio reader kind through every road it supports, each road walked again and
// again through the real stack against the simulated reader, on the virtual clock with
// the phone's threads in their worst order: each road starts from inside the event that
// ended the one before (as the payment screen starts the next step), and whatever a
// report sets off runs before the reply's own handling goes on (EagerListener.h). A
// stop of recording that lands after the next command has started recording would
// lose that command's answer; every walk must end in its road's event instead.
#include "ChipLoad.h"
#include "EagerListener.h"
#include "ReaderStack.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace reader {
namespace {

using namespace std::chrono_literals;

using testing::applicationPages;
using testing::EagerListener;
using testing::keyPages;
using testing::Phone;

enum class Road { CardNumber, StripePayment, ChipPayment, Balance, KeySync, WriteBack, Slip };

std::string roadName(Road road) {
  switch (road) {
    case Road::CardNumber: return "card number";
    case Road::StripePayment: return "stripe payment";
    case Road::ChipPayment: return "chip payment";
    case Road::Balance: return "balance";
    case Road::KeySync: return "key sync";
    case Road::WriteBack: return "write-back";
    case Road::Slip: return "slip";
  }
  return "";
}

struct KindRoads {
  int kind;
  std::vector<Road> roads;
};

// The roads each audio kind supports: every reader reads card numbers and stripe cards
// and answers balance enquiries; chip readers load keys, read chip cards and write the
// issuer's answer back; printer readers print the slip.
const KindRoads kKindRoads[] = {
    {0, {Road::CardNumber, Road::StripePayment, Road::Balance}},
    {1, {Road::CardNumber, Road::StripePayment, Road::Balance}},
    {2, {Road::CardNumber, Road::StripePayment, Road::Balance, Road::Slip}},
    {5, {Road::CardNumber, Road::StripePayment, Road::Balance}},
    {6, {Road::CardNumber, Road::StripePayment, Road::Balance}},
    {7, {Road::KeySync, Road::ChipPayment, Road::WriteBack, Road::StripePayment, Road::Balance, Road::CardNumber}},
    {10, {Road::KeySync, Road::ChipPayment, Road::WriteBack, Road::StripePayment, Road::Balance, Road::CardNumber}},
    {11, {Road::KeySync, Road::ChipPayment, Road::WriteBack, Road::StripePayment, Road::Balance, Road::CardNumber,
          Road::Slip}},
};

// Walks of each road per kind; the roads of a chip reader are walked more, as each of
// them is several exchanges back to back.
int walksOf(int kind) { return kind == 7 || kind == 10 || kind == 11 ? 20 : 5; }

class AudioRoads : public ::testing::TestWithParam<KindRoads> {
protected:
  void SetUp() override {
    phone.plugReader(GetParam().kind);
    phone.defaults().setArray(kTWLSwiperParameterList, nlohmann::json(keyPages()));
    phone.defaults().setArray(kTWLSwiperAidList, nlohmann::json(applicationPages()));
  }

  // Starts the road (from inside the event that ended the one before, once there is one)
  // and moves the clock until its ending event or a minute has gone.
  std::vector<std::string> walk(const std::function<void()>& start) {
    auto& events = phone.screen->events;
    const std::size_t before = events.size();
    if (pending_) {
      phone.screen->then = start;
    } else {
      start();
    }
    pending_ = true;
    for (int step = 0; step < 3000; ++step) {
      eager.wrap(phone.context);
      phone.advance(20ms);
      if (events.size() > before && ended(events.back())) break;
    }
    return {events.begin() + static_cast<std::ptrdiff_t>(before), events.end()};
  }

  static bool ended(const std::string& event) {
    return event == "identified" || event == "card" || event == "icResponse" || event == "loadFinished" ||
           event == "printed" || event.rfind("showMessage", 0) == 0;
  }

  Phone phone;
  EagerListener eager;
  bool pending_ = false;
};

TEST_P(AudioRoads, EveryRoadCompletesEveryTime) {
  const KindRoads& c = GetParam();
  using Events = std::vector<std::string>;
  ASSERT_EQ(walk([&] { phone.front->checkDevice(); }), Events{"identified"});
  ASSERT_EQ(phone.storedKind(), c.kind);
  const bool chip = phone.front->isICSwiper();
  const int pages = static_cast<int>(keyPages().size() + applicationPages().size());
  std::vector<std::string> slip;
  for (int i = 1; i <= 25; ++i) slip.push_back((i < 10 ? "0" : "") + std::to_string(i) + "商户名称：模拟商户");

  for (int n = 0; n < walksOf(c.kind); ++n) {
    for (Road road : c.roads) {
      SCOPED_TRACE(roadName(road) + ", walk " + std::to_string(n + 1));
      const std::size_t issued = phone.model->issuerData().size();
      const std::size_t loaded = phone.model->parameterPages().size();
      switch (road) {
        case Road::CardNumber:
          phone.model->present(chip ? sim::chipTestCard() : sim::magneticTestCard());
          EXPECT_EQ(walk([&] { phone.front->getCardNo(); }), Events{"card"});
          EXPECT_EQ(phone.screen->card.cardInfo, phone.model->card().pan);
          break;
        case Road::StripePayment:
        case Road::ChipPayment:
        case Road::Balance: {
          const bool chipCard = road == Road::ChipPayment || (road == Road::Balance && chip);
          phone.model->present(chipCard ? sim::chipTestCard() : sim::magneticTestCard());
          const std::string cash = road == Road::Balance ? "0" : "2010";
          const std::size_t reads = phone.model->cardReads().size();
          auto events = walk([&] { phone.front->waitForSwipe("0000000000001234", "000017", cash); });
          ASSERT_FALSE(events.empty());
          EXPECT_EQ(events.back(), "card");
          EXPECT_EQ(phone.model->cardReads().size(), reads + 1);
          if (chipCard) {
            EXPECT_TRUE(phone.front->isICType());
            EXPECT_EQ(phone.screen->card.cardType, "11");
            EXPECT_EQ(phone.model->cardReads().back().type, cash == "0" ? "31" : "00");
          }
          break;
        }
        case Road::KeySync: {
          auto events = walk([&] { phone.front->startUpdateTerminalParameters(); });
          ASSERT_FALSE(events.empty());
          EXPECT_EQ(events.back(), "loadFinished");
          EXPECT_EQ(events.size(), static_cast<std::size_t>(pages + 2));  // started, each page, finished
          EXPECT_EQ(phone.model->parameterPages().size(), loaded + static_cast<std::size_t>(pages));
          break;
        }
        case Road::WriteBack:
          EXPECT_EQ(walk([&] { phone.front->secondIssuance("910a1122334455667788", "0000"); }),
                    Events{"icResponse"});
          ASSERT_EQ(phone.model->issuerData().size(), issued + 1);
          EXPECT_TRUE(phone.model->issuerData().back().accepted);
          break;
        case Road::Slip:
          EXPECT_EQ(walk([&] { phone.front->print(slip); }), Events{"printed"});
          break;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The worst order was met: reports set work off that ran before their reply's end.
  EXPECT_GT(eager.hurried, 0);
}

INSTANTIATE_TEST_SUITE_P(, AudioRoads, ::testing::ValuesIn(kKindRoads),
                         [](const ::testing::TestParamInfo<KindRoads>& info) {
                           return "kind" + std::to_string(info.param.kind);
                         });

}  // namespace
}  // namespace reader
