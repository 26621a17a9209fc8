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

using Events = std::vector<std::string>;

bool endsARoad(const std::string& event) {
  return event == "identified" || event == "card" || event == "icResponse" || event == "loadFinished" ||
         event == "printed" || event.rfind("showMessage", 0) == 0;
}

// One walk of a road: how it starts, and what must hold once its ending event came.
struct Walk {
  std::string name;
  std::function<void()> start;
  std::function<void(const Events&)> check;
  // What the reader had seen when the walk started.
  std::size_t reads = 0, issued = 0, loaded = 0;
};

class AudioRoads : public ::testing::TestWithParam<KindRoads> {
protected:
  void SetUp() override {
    phone.plugReader(GetParam().kind);
    phone.defaults().setArray(kTWLSwiperParameterList, nlohmann::json(keyPages()));
    phone.defaults().setArray(kTWLSwiperAidList, nlohmann::json(applicationPages()));
  }

  void add(std::string name, std::function<void()> start, std::function<void(const Walk&, const Events&)> check) {
    const std::size_t at = walks_.size();
    walks_.push_back({std::move(name), {}, {}});
    walks_[at].start = [this, at, start = std::move(start)] {
      Walk& w = walks_[at];
      w.reads = phone.model->cardReads().size();
      w.issued = phone.model->issuerData().size();
      w.loaded = phone.model->parameterPages().size();
      start();
    };
    walks_[at].check = [this, at, check = std::move(check)](const Events& events) { check(walks_[at], events); };
  }

  // Walks every walk in order, each started from inside the event that ended the one
  // before; moves the clock until each ends (or a minute has gone) and checks it.
  void walkAll() {
    auto& events = phone.screen->events;
    std::size_t from = events.size();
    if (!walks_.empty()) walks_.front().start();
    for (std::size_t i = 0; i < walks_.size(); ++i) {
      SCOPED_TRACE(walks_[i].name);
      phone.screen->then = i + 1 < walks_.size() ? walks_[i + 1].start : std::function<void()>();
      std::size_t end = from;
      for (int step = 0; step < 3000; ++step) {
        while (end < events.size() && !endsARoad(events[end])) ++end;
        if (end < events.size()) break;
        eager.wrap(phone.context);
        phone.advance(20ms);
      }
      ASSERT_LT(end, events.size()) << "the walk did not end";
      walks_[i].check(Events(events.begin() + static_cast<std::ptrdiff_t>(from),
                             events.begin() + static_cast<std::ptrdiff_t>(end) + 1));
      if (::testing::Test::HasFailure()) return;
      from = end + 1;
    }
  }

  Phone phone;
  EagerListener eager;
  std::vector<Walk> walks_;
};

TEST_P(AudioRoads, EveryRoadCompletesEveryTime) {
  const KindRoads& c = GetParam();
  const sim::ReaderKind& model = *phone.model;
  const bool chip = model.readsChips();
  const std::size_t pages = keyPages().size() + applicationPages().size();
  std::vector<std::string> slip;
  for (int i = 1; i <= 25; ++i) slip.push_back((i < 10 ? "0" : "") + std::to_string(i) + "商户名称：模拟商户");

  add("identification", [this] { phone.front->checkDevice(); }, [&](const Walk&, const Events& events) {
    EXPECT_EQ(events, Events{"identified"});
    EXPECT_EQ(phone.storedKind(), c.kind);
  });
  for (int n = 1; n <= walksOf(c.kind); ++n) {
    for (Road road : c.roads) {
      const std::string name = roadName(road) + ", walk " + std::to_string(n);
      switch (road) {
        case Road::CardNumber:
          add(name, [this, chip] {
            phone.model->present(chip ? sim::chipTestCard() : sim::magneticTestCard());
            phone.front->getCardNo();
          }, [&](const Walk&, const Events& events) {
            EXPECT_EQ(events, Events{"card"});
            EXPECT_EQ(phone.screen->card.cardInfo, model.card().pan);
          });
          break;
        case Road::StripePayment:
        case Road::ChipPayment:
        case Road::Balance: {
          const bool chipCard = road == Road::ChipPayment || (road == Road::Balance && chip);
          const std::string cash = road == Road::Balance ? "0" : "2010";
          add(name, [this, chipCard, cash] {
            phone.model->present(chipCard ? sim::chipTestCard() : sim::magneticTestCard());
            phone.front->waitForSwipe("0000000000001234", "000017", cash);
          }, [&, chipCard, cash](const Walk& w, const Events& events) {
            EXPECT_EQ(events.back(), "card");
            ASSERT_EQ(model.cardReads().size(), w.reads + 1);
            if (chipCard) {
              EXPECT_TRUE(phone.front->isICType());
              EXPECT_EQ(phone.screen->card.cardType, "11");
              EXPECT_EQ(model.cardReads().back().type, cash == "0" ? "31" : "00");
            }
          });
          break;
        }
        case Road::KeySync:
          add(name, [this] { phone.front->startUpdateTerminalParameters(); }, [&](const Walk& w, const Events& events) {
            EXPECT_EQ(events.back(), "loadFinished");
            EXPECT_EQ(events.size(), pages + 2);  // started, one a page, finished
            EXPECT_EQ(model.parameterPages().size(), w.loaded + pages);
          });
          break;
        case Road::WriteBack:
          add(name, [this] { phone.front->secondIssuance("910a1122334455667788", "0000"); },
              [&](const Walk& w, const Events& events) {
                EXPECT_EQ(events, Events{"icResponse"});
                ASSERT_EQ(model.issuerData().size(), w.issued + 1);
                EXPECT_TRUE(model.issuerData().back().accepted);
              });
          break;
        case Road::Slip:
          add(name, [this, slip] { phone.front->print(slip); },
              [&](const Walk&, const Events& events) { EXPECT_EQ(events, Events{"printed"}); });
          break;
      }
    }
  }
  walkAll();
}

INSTANTIATE_TEST_SUITE_P(, AudioRoads, ::testing::ValuesIn(kKindRoads),
                         [](const ::testing::TestParamInfo<KindRoads>& info) {
                           return "kind" + std::to_string(info.param.kind);
                         });

}  // namespace
}  // namespace reader
