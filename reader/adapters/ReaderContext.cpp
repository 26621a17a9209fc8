#include "reader/adapters/ReaderContext.h"

#include "kit/media/AudioSession.h"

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
    : audio_(audioSessionFor(std::move(audio))), audioReaders_(audio_) {}

ReaderContext::~ReaderContext() { setCurrentSwiper(nullptr); }

std::shared_ptr<CSwiper> ReaderContext::currentSwiper() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void ReaderContext::setCurrentSwiper(std::shared_ptr<CSwiper> swiper) {
  std::shared_ptr<CSwiper> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, std::move(swiper));
  }
  // previous goes here, outside the lock.
}

}  // namespace reader
