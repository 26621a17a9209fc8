#pragma once
// A phone with the real reader stack (front end, adapters, audio session, modems, the
// virtual jack) and a simulated reader of one kind plugged in, on the virtual clock.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"
#include "reader/adapters/ReaderContext.h"
#include "reader/frontend/VexraSwipe.h"
#include "sim/reader/ReaderKinds.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace reader::testing {

using namespace std::chrono_literals;

// Writes down every front-end event as a line.
class RecordingScreen final : public VexraSwipeDelegate {
public:
  void showMessage(const std::string& text) override {
    onMainThread.push_back(kit::Runtime::current().runLoop().isMainThread());
    note("showMessage " + text);
  }
  void onGetSwiperKsnCompleted() override { note("identified"); }
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override {
    card = {cardInfo, icData, cardType, serialNum};
    note("card");
  }
  void onPrintFinished() override { note("printed"); }
  void onBlueToothSearchCompleted(const std::vector<std::string>& names) override {
    std::string line = "search";
    for (const auto& n : names) line += " " + n;
    note(line);
  }
  void onICResponse() override { note("icResponse"); }
  void onStartUpdateTerminalParameters() override { note("loadStarted"); }
  void onLoadParamProgress(float progress) override {
    std::ostringstream line;
    line << "progress " << progress;
    note(line.str());
  }
  void onUploadParamFinished() override { note("loadFinished"); }
  void showICMessage(const std::string& text) override { note("icMessage " + text); }

  std::string last() const { return events.empty() ? std::string() : events.back(); }

  std::vector<std::string> events;
  std::vector<bool> onMainThread;
  CardData card;
  // Runs once, from inside the next event that ends an operation, as a screen starts its
  // next step.
  std::function<void()> then;

private:
  void note(std::string event) {
    events.push_back(std::move(event));
    const std::string& e = events.back();
    const bool ending = e == "identified" || e == "card" || e == "printed" || e == "icResponse" ||
                        e == "loadFinished" || e.rfind("showMessage", 0) == 0;
    if (ending && then) std::exchange(then, {})();
  }
};

// The virtual clock's start at a local wall-clock time of the machine's zone.
inline kit::TimePoint localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::from_time_t(std::mktime(&t)));
}

struct PhoneOptions {
  bool headset = true;
  bool microphoneAllowed = true;
  kit::TimePoint start = localTime(2026, 3, 14, 13, 5, 9);
};

class Phone {
public:
  explicit Phone(PhoneOptions options = {}) : runtime_(kit::RuntimeOptions{.start = options.start}) {
    audio->setRecordPermissionAnswer(options.microphoneAllowed);
    audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
    headset_ = options.headset;
    front->setDelegate(screen);
  }

  // Plugs a simulated reader of the kind into the jack (audio kinds).
  void plugReader(int kind) {
    model = sim::ReaderKind::make(kind);
    reader = std::make_shared<sim::AudioCardReader>(*model->audioLink());
    model->attach(*reader);
    if (headset_) audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);
  }
  // Nothing answers on the jack, but a headset is there.
  void plugSilentHeadset() {
    reader = std::make_shared<sim::AudioCardReader>(sim::ReaderLink::FourK);
    reader->misbehave(sim::ReplyFault::NoAnswer);
    if (headset_) audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);
  }

  // Moves the clock until the screen has heard `count` more events (or a minute has gone).
  void runFor(size_t count = 1) {
    const size_t target = screen->events.size() + count;
    for (int step = 0; step < 600 && screen->events.size() < target; ++step) runtime_.advance(100ms);
    runtime_.drain();
  }
  void advance(kit::Duration d) { runtime_.advance(d); }

  int storedKind() const { return storedReaderKind(); }
  kit::Defaults& defaults() { return runtime_.defaults(); }

private:
  kit::Runtime runtime_;
  bool headset_ = true;

public:
  std::shared_ptr<kit::AudioSession> audio = kit::AudioSession::create();
  ReaderContext context{audio};
  std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
  std::shared_ptr<VexraSwipe> front = VexraSwipe::create(context);
  std::shared_ptr<sim::ReaderKind> model;
  std::shared_ptr<sim::AudioCardReader> reader;
};

}  // namespace reader::testing
