/*
 * Creates the session lazily under one lock, so concurrent first callers share it.
 */
#include "reader/audio/AudioReaderContext.h"

#include "kit/media/AudioSession.h"

namespace reader {

vcom& AudioReaderContext::getInstance() {
  std::lock_guard lock(mutex_);
  if (!session_) {
    if (!audio_) audio_ = kit::AudioSession::current();
    if (!audio_) audio_ = kit::AudioSession::create();
    session_ = vcom::create(audio_);
  }
  // The reference stays valid after unlocking, since session_ is never replaced.
  return *session_;
}

}  // namespace reader
