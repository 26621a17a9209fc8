#pragma once
// The card-reader family's context: what the reader stack keeps once per application.
// It holds the audio reader session, the registry of adapter classes, the one slot of
// the current adapter that every front end shares, and a place where another reader
// family (the Bluetooth one) keeps its own session. The application keeps one; a test
// makes a fresh one, so nothing survives from one test to the next. It needs the kit's
// Runtime for its whole life.
#include "reader/adapters/CSwiper.h"
#include "reader/adapters/SwiperRegistry.h"
#include "reader/audio/AudioReaderContext.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace kit {
class AudioSession;
}

namespace reader {

class ReaderContext final {
public:
  // The audio session the readers use; none: the current one, or a new one when there
  // is none. The three audio adapters are registered by their class names.
  explicit ReaderContext(std::shared_ptr<kit::AudioSession> audio = nullptr);
  ~ReaderContext();
  ReaderContext(const ReaderContext&) = delete;
  ReaderContext& operator=(const ReaderContext&) = delete;

  kit::AudioSession& audioSession() { return *audio_; }
  AudioReaderContext& audio() { return audioReaders_; }
  SwiperRegistry& registry() { return registry_; }

  // The adapter slot shared by all front ends of this context.
  std::shared_ptr<CSwiper> currentSwiper() const;
  void setCurrentSwiper(std::shared_ptr<CSwiper> swiper);

  // One object of type T per context, made (default-constructed) on first use and
  // destroyed with the context: a reader family keeps its session here.
  template <class T>
  T& shared() {
    std::lock_guard lock(mutex_);
    auto& slot = shared_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(std::make_shared<T>());
    return *static_cast<T*>(slot.get());
  }

private:
  mutable std::mutex mutex_;
  std::shared_ptr<kit::AudioSession> audio_;
  AudioReaderContext audioReaders_;
  SwiperRegistry registry_;
  std::map<std::type_index, std::shared_ptr<void>> shared_;
  std::shared_ptr<CSwiper> current_;  // goes first: it may use what the others hold
};

}  // namespace reader
