#pragma once
// The audio-jack reader family's context: it holds the one audio reader session, made
// on first use over the application's audio session. The application keeps one; a
// test makes a fresh one, so nothing survives from one test to the next. It needs the
// kit's Runtime for its whole life.
#include "reader/audio/Vcom.h"

#include <memory>
#include <mutex>

namespace kit {
class AudioSession;
}

namespace reader {

class AudioReaderContext final {
public:
  // The audio session the reader session will use; none: the current one, or a new one
  // when there is none.
  explicit AudioReaderContext(std::shared_ptr<kit::AudioSession> audio = nullptr) : audio_(std::move(audio)) {}
  AudioReaderContext(const AudioReaderContext&) = delete;
  AudioReaderContext& operator=(const AudioReaderContext&) = delete;

  // The reader session of this context, made (and its audio session set up) on first use.
  vcom& getInstance();

private:
  std::mutex mutex_;
  std::shared_ptr<kit::AudioSession> audio_;
  std::shared_ptr<vcom> session_;
};

}  // namespace reader
