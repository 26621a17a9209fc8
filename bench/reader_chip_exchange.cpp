// The audio chip readers' key load on real threads and the real clock, as the terminal
// application runs it, against the simulated reader of each audio chip kind (7 on the
// 4000 bit/s link in mode 2, 10 and 11 in mode 1): one iteration loads the key and
// application lists the payment service sends (three CA keys, three applications), one
// page per exchange. Counters: page_ms, the wall-clock time per page; resent, the share
// of pages sent again (their answer did not come in time); lost, the share of loads that
// did not end (a page without its answer twice, or another failure). The second
// argument keeps that many other threads busy; the third keeps the main thread busy for
// that many milliseconds four times a second, as drawing a screen would.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/media/AudioSession.h"
#include "reader/adapters/ReaderContext.h"
#include "reader/frontend/VexraSwipe.h"
#include "sim/reader/AudioCardReader.h"
#include "sim/reader/ReaderKinds.h"
#include "tests/reader/adapters/ChipLoad.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace reader;

// Notes the events on the main thread, as a screen would: that also wakes its run loop.
class Events final : public VexraSwipeDelegate {
public:
  void showMessage(const std::string&) override { onMain(failed); }
  void onGetSwiperKsnCompleted() override { onMain(identified); }
  void onUploadParamFinished() override { onMain(loaded); }
  void onLoadParamProgress(float) override { ++pages; }
  static void onMain(std::atomic<bool>& flag) { kit::dispatchToMain([&flag] { flag = true; }); }
  std::atomic<bool> identified = false, loaded = false, failed = false;
  std::atomic<int> pages = 0;
};

void BM_ChipKeyLoad(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const testing::BusyThreads load(static_cast<unsigned>(state.range(1)));
  kit::Runtime runtime(kit::RuntimeOptions{.mode = kit::RunLoop::Mode::Real});
  auto audio = kit::AudioSession::create();
  audio->setRecordPermissionAnswer(true);
  audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
  ReaderContext context(audio);
  auto model = sim::ReaderKind::make(kind);
  auto reader = std::make_shared<sim::AudioCardReader>(*model->audioLink());
  model->attach(*reader);
  audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);
  const auto keys = testing::keyPages();
  const auto applications = testing::applicationPages();
  runtime.defaults().setArray(kTWLSwiperParameterList, nlohmann::json(keys));
  runtime.defaults().setArray(kTWLSwiperAidList, nlohmann::json(applications));
  const std::size_t pagesPerLoad = keys.size() + applications.size();
  std::shared_ptr<kit::Timer> drawing;
  if (const auto stall = std::chrono::milliseconds(state.range(2)); stall.count() > 0)
    drawing = kit::Timer::repeating(250ms, [stall] { std::this_thread::sleep_for(stall); });

  auto events = std::make_shared<Events>();
  auto front = VexraSwipe::create(context);
  front->setDelegate(events);
  runtime.runLoop().post([&] { front->checkDevice(); });
  if (!runtime.runLoop().runUntil([&] { return events->identified.load() || events->failed.load(); }, 30s) ||
      !events->identified) {
    state.SkipWithError("the reader was not identified");
    return;
  }

  std::size_t loads = 0, lost = 0, pages = 0, answered = 0;
  std::chrono::duration<double> busy{0};
  for (auto _ : state) {
    events->loaded = false;
    events->failed = false;
    events->pages = 0;
    const auto start = std::chrono::steady_clock::now();
    runtime.runLoop().post([&] { front->startUpdateTerminalParameters(); });
    const bool ended =
        runtime.runLoop().runUntil([&] { return events->loaded.load() || events->failed.load(); }, 60s);
    busy += std::chrono::steady_clock::now() - start;
    ++loads;
    answered += static_cast<std::size_t>(events->pages.load());
    pages += pagesPerLoad;
    if (!ended || !events->loaded) {
      ++lost;
      std::fprintf(stderr, "kind %d: a load ended after %d pages (%s)\n", kind, events->pages.load(),
                   ended ? "failure reported" : "nothing reported");
      // A new visit of the payment screen would look for the reader again.
      events->identified = false;
      runtime.runLoop().post([&] { front->checkDevice(); });
      runtime.runLoop().runUntil([&] { return events->identified.load(); }, 30s);
    }
  }
  if (drawing) drawing->invalidate();
  front->closeDevice();
  runtime.drain();

  // Pages the reader took beyond those it answered and those of loads that did not end:
  // the pages sent again.
  const std::size_t taken = model->parameterPages().size();
  const std::size_t resent = taken > answered + lost ? taken - answered - lost : 0;

  state.counters["page_ms"] = pages ? busy.count() * 1000.0 / static_cast<double>(pages) : 0;
  state.counters["resent"] = pages ? static_cast<double>(resent) / static_cast<double>(pages) : 0;
  state.counters["lost"] = loads ? static_cast<double>(lost) / static_cast<double>(loads) : 0;
}

// Kinds 7, 10, 11; with no other work, with 8 busy threads, with a busy main thread.
BENCHMARK(BM_ChipKeyLoad)
    ->ArgNames({"kind", "busy_threads", "main_busy_ms"})
    ->ArgsProduct({{7, 10, 11}, {0, 8}, {0, 60}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
