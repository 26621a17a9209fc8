#include "reader/audio/AQPlayer.h"

#include "kit/core/Log.h"

#include <algorithm>

namespace reader::icAQPlayer {

AQPlayer::~AQPlayer() { DisposeQueue(); }

void AQPlayer::setMode(int mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

int AQPlayer::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void AQPlayer::disposeLocked() {
  if (!queue_) return;
  queue_->dispose();
  queue_.reset();
}

kit::AudioStatus AQPlayer::StartQueue(std::shared_ptr<const std::vector<std::int16_t>> samples, int sampleRate) {
  std::lock_guard lock(mutex_);
  disposeLocked();
  samples_ = samples ? std::move(samples) : std::make_shared<const std::vector<std::int16_t>>();
  position_ = 0;
  finished_ = false;

  kit::AudioStatus status = kit::AudioStatus::Ok;
  auto queue = kit::AudioOutputQueue::create(kit::AudioFormat::pcm16Mono(sampleRate), &status);
  if (!queue) return status;
  queue->onBufferPlayed = [weak = weak_from_this()](kit::AudioOutputQueue& q, kit::AudioBuffer& b) {
    if (auto self = weak.lock()) self->AQBufferCallback(q, b);
  };
  queue_ = queue;
  for (int i = 0; i < kBufferCount; ++i) {
    kit::AudioBuffer* buffer = queue->allocateBuffer(kFramesPerBuffer);
    if (!buffer) {
      kit::logError("reader.audio", "AudioQueueAllocateBuffer error");
      return kit::AudioStatus::BadBuffer;
    }
    fillLocked(*queue, *buffer);
  }
  queue->setVolume(1.0f);
  kit::AudioStatus started = queue->start();
  // With nothing to play, the stop the callback asked for came before the start and
  // found nothing running: it is asked again, so the empty queue ends at once instead
  // of running on in silence.
  if (started == kit::AudioStatus::Ok && finished_ && position_ == 0) queue->stop(kit::AudioStop::Deferred);
  return started;
}

void AQPlayer::AQBufferCallback(kit::AudioOutputQueue& queue, kit::AudioBuffer& buffer) {
  std::lock_guard lock(mutex_);
  if (&queue != queue_.get()) return;
  fillLocked(queue, buffer);
}

void AQPlayer::fillLocked(kit::AudioOutputQueue& queue, kit::AudioBuffer& buffer) {
  const auto& samples = *samples_;
  if (position_ >= samples.size()) {
    // Buffers already queued still play; this one is not queued again.
    finished_ = true;
    queue.stop(kit::AudioStop::Deferred);
    return;
  }
  std::size_t count = std::min(kFramesPerBuffer, samples.size() - position_);
  auto out = buffer.samples().first(kFramesPerBuffer);
  std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(position_), count, out.begin());
  // The buffer always plays whole: what the command does not fill is silence, never
  // what the buffer held before.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::int16_t{0});
  buffer.setFrameCount(kFramesPerBuffer);
  position_ += count;
  queue.enqueue(buffer);
  if (count < kFramesPerBuffer) queue.stop(kit::AudioStop::Deferred);
}

kit::AudioStatus AQPlayer::StopQueue() {
  std::lock_guard lock(mutex_);
  return queue_ ? queue_->stop(kit::AudioStop::Immediate) : kit::AudioStatus::Ok;
}

kit::AudioStatus AQPlayer::PauseQueue() {
  if (trace) trace("PauseQueue");
  std::lock_guard lock(mutex_);
  return queue_ ? queue_->pause() : kit::AudioStatus::Ok;
}

void AQPlayer::DisposeQueue() {
  if (trace) trace("DisposeQueue");
  std::lock_guard lock(mutex_);
  disposeLocked();
}

bool AQPlayer::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::weak_ptr<kit::AudioOutputQueue> AQPlayer::outputQueue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

}  // namespace reader::icAQPlayer
