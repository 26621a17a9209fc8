/*
 * Builds the state the reader stack shares around one audio session, and guards the slot of the
 * current adapter. The registered factories ask the audio context for its session only when an
 * adapter is created, not at registration. Callers of the slot get their own shared_ptr, so an
 * adapter replaced meanwhile lives on until they drop it.
 */
#include "reader/adapters/ReaderContext.h"

#include "kit/media/AudioSession.h"
#include "reader/adapters/CZidizBluetoothFSKSwiper.h"
#include "reader/adapters/CZidizFSKSwiper.h"
#include "reader/adapters/CZidizSwiper.h"

#include <utility>

namespace reader {

namespace {
std::shared_ptr<kit::AudioSession> audioSessionFor(std::shared_ptr<kit::AudioSession> audio) {
  if (!audio) audio = kit::AudioSession::current();
  if (!audio) audio = kit::AudioSession::create();
  return audio;
}
}  // namespace

ReaderContext::ReaderContext(std::shared_ptr<kit::AudioSession> audio)
    : audio_(audioSessionFor(std::move(audio))), audioReaders_(audio_) {
  registry_.add(kCZidizSwiper, [](ReaderContext& c) { return std::make_shared<CZidizSwiper>(c.audio().getInstance()); });
  registry_.add(kCZidizFSKSwiper,
                [](ReaderContext& c) { return std::make_shared<CZidizFSKSwiper>(c.audio().getInstance()); });
  registry_.add(kCZidizBluetoothFSKSwiper,
                [](ReaderContext& c) { return std::make_shared<CZidizBluetoothFSKSwiper>(c.audio().getInstance()); });
}

ReaderContext::~ReaderContext() { setCurrentSwiper(nullptr); }

std::shared_ptr<CSwiper> ReaderContext::currentSwiper() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void ReaderContext::setCurrentSwiper(std::shared_ptr<CSwiper> swiper) {
  // Keeps the replaced adapter alive past the lock: a destructor that called back into this
  // context would otherwise deadlock on the non-recursive mutex.
  std::shared_ptr<CSwiper> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, std::move(swiper));
  }
  // previous goes here, outside the lock.
}

}  // namespace reader
