// The audio chip readers on real threads and the real clock, as the terminal application
// runs them, while another thread keeps the machine busy: identification, a key load of
// several pages, a chip-card payment read and the write-back, each step started on the
// main thread from the event that ended the one before, as the payment screen does. The
// walk is bounded in time and must end in every step's event; the reply of one step and
// the start of the next then race each other for real.
#include "ChipLoad.h"
#include "ReaderStack.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace reader {
namespace {

using namespace std::chrono_literals;

// The screen: hears the front end's events on whatever thread, handles them on the main
// thread, and there starts the next step.
class MainThreadScreen final : public VexraSwipeDelegate, public std::enable_shared_from_this<MainThreadScreen> {
public:
  void showMessage(const std::string& text) override { post("showMessage " + text); }
  void onGetSwiperKsnCompleted() override { post("identified"); }
  void onSwipeCardCompleted(const std::string&, const std::string&, const std::string& cardType,
                            const std::string&) override {
    post("card " + cardType);
  }
  void onICResponse() override { post("icResponse"); }
  void onUploadParamFinished() override { post("loadFinished"); }
  void onLoadParamProgress(float) override { post("page"); }

  // Main thread only.
  std::vector<std::string> events;
  std::function<void(const std::string&)> onEvent;

private:
  void post(std::string event) {
    kit::dispatchToMain([weak = weak_from_this(), event = std::move(event)] {
      auto self = weak.lock();
      if (!self) return;
      self->events.push_back(event);
      if (self->onEvent) self->onEvent(event);
    });
  }
};

class AudioChipRealThreads : public ::testing::TestWithParam<int> {
protected:
  kit::Runtime runtime{kit::RuntimeOptions{.mode = kit::RunLoop::Mode::Real}};
  std::shared_ptr<kit::AudioSession> audio = kit::AudioSession::create();
  ReaderContext context{audio};
  std::shared_ptr<MainThreadScreen> screen = std::make_shared<MainThreadScreen>();
  std::shared_ptr<VexraSwipe> front = VexraSwipe::create(context);
  std::shared_ptr<sim::ReaderKind> model = sim::ReaderKind::make(GetParam());
  std::shared_ptr<sim::AudioCardReader> reader = std::make_shared<sim::AudioCardReader>(*model->audioLink());
};

TEST_P(AudioChipRealThreads, EveryStepOfAChipPaymentCompletesUnderLoad) {
#ifdef TARNWEL_SANITIZED
  // Unoptimised and instrumented, the modems run several times slower than the shipped
  // build, so a real-time deadline here would measure the instrumentation. The walk's order
  // of stop and start is checked on the virtual clock in every build (AudioRoadsTest).
  GTEST_SKIP() << "real-time walk: run in the optimised build";
#endif
  using namespace std::string_literals;
  audio->setRecordPermissionAnswer(true);
  audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
  model->attach(*reader);
  audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);
  front->setDelegate(screen);
  // Six short pages: the exchanges, not the bytes, are what race.
  std::vector<std::string> pages{"9f0605a000000333", "9f0605a000000334", "9f0605a000000335"};
  runtime.defaults().setArray(kTWLSwiperParameterList, nlohmann::json(pages));
  runtime.defaults().setArray(kTWLSwiperAidList, nlohmann::json(pages));

  std::atomic<bool> over = false;
  screen->onEvent = [&](const std::string& event) {
    if (event == "identified") {
      front->startUpdateTerminalParameters();
    } else if (event == "loadFinished") {
      front->waitForSwipe("0000000000001234", "000017", "2010");
    } else if (event == "card 11") {
      front->secondIssuance("910a1122334455667788", "0000");
    } else if (event != "page") {
      over = true;
    }
  };
  // Another thread keeps a core busy. (Heavier loads are measured in bench/: when every
  // core is taken, the audio queues' own threads may come too late to refill the output,
  // and a command is heard cut; a key page is then sent again, another command fails.)
  const testing::BusyThreads load(1);
  runtime.runLoop().post([&] { front->checkDevice(); });
  const bool ended = runtime.runLoop().runUntil([&] { return over.load(); }, 60s);
  front->closeDevice();
  runtime.drain();
  ASSERT_TRUE(ended) << "still waiting after " << screen->events.size() << " events";
  std::vector<std::string> expected{"identified"};
  expected.insert(expected.end(), pages.size() * 2, "page");
  expected.insert(expected.end(), {"loadFinished", "card 11", "icResponse"});
  std::string heard;
  for (const auto& why : reader->rejections()) heard += " [" + why + "]";
  EXPECT_EQ(screen->events, expected) << reader->commands().size() << " commands taken, refused:" << heard;
  EXPECT_EQ(model->parameterPages().size(), pages.size() * 2);
  ASSERT_EQ(model->issuerData().size(), 1u);
  EXPECT_TRUE(model->issuerData()[0].accepted);
}

INSTANTIATE_TEST_SUITE_P(, AudioChipRealThreads, ::testing::Values(7, 10, 11),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

}  // namespace
}  // namespace reader
