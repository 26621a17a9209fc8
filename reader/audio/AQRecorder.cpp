/*
 * Records from the audio input and turns the samples into reply frames. StartRecord makes a new
 * queue and gives the recording a new number; each filled buffer then goes through
 * MyInputBufferHandler to one of three demodulators, and a complete frame is passed to onReply
 * with that number. One mutex guards the queue and the recording's state, a second one the
 * demodulators, and the handler never holds both at once.
 */
#include "reader/audio/AQRecorder.h"

#include "kit/core/Log.h"
#include "reader/link/FskDecode.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <cmath>
#include <optional>
#include <vector>

namespace reader::icAqRecorder {

std::shared_ptr<AQRecorder> AQRecorder::create() { return std::shared_ptr<AQRecorder>(new AQRecorder()); }

AQRecorder::AQRecorder()
    : fourKReceiver_(std::make_unique<zidiz_4k>()),
      fskReceiver_(std::make_unique<fskdecode>()),
      thousandReceiver_(std::make_unique<Modem1000>()) {}

AQRecorder::~AQRecorder() {
  std::lock_guard lock(mutex_);
  if (queue_) queue_->dispose();
}

kit::AudioFormat AQRecorder::SetupAudioFormat(bool fourK) { return kit::AudioFormat::pcm16Mono(fourK ? 32000 : 8000); }

std::size_t AQRecorder::ComputeRecordBufferSize(const kit::AudioFormat& format, float seconds) {
  // The seconds are single precision, the rate double: 0.2 s at 8000 Hz is 1601 frames.
  auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(seconds) * format.sampleRate));
  return frames * static_cast<std::size_t>(format.bytesPerFrame());
}

// Disposes of the previous queue before making the next. If the new queue can't be made, the
// recorder is left without one and not running, yet the recording number has already moved on, so
// a stop meant for the earlier recording has no effect.
kit::AudioStatus AQRecorder::StartRecord(bool fourK) {
  std::lock_guard lock(mutex_);
  if (queue_) {
    queue_->dispose();
    queue_.reset();
  }
  running_ = false;
  fourK_ = fourK;
  ++recording_;
  recordedPackets_ = 0;
  const kit::AudioFormat format = SetupAudioFormat(fourK);
  kit::AudioStatus status = kit::AudioStatus::Ok;
  auto queue = kit::AudioInputQueue::create(format, &status);
  if (!queue) {
    kit::logError("reader.audio", std::string("Error: AudioQueueNewInput (") + kit::toText(status) + ")");
    return status;
  }
  // The weak pointer keeps the queue's callback from extending the recorder's life, or from
  // touching it once it is gone.
  queue->onBufferRecorded = [weak = weak_from_this()](kit::AudioInputQueue& q, kit::AudioBuffer& b, kit::TimePoint,
                                                       std::size_t packets) {
    if (auto self = weak.lock()) self->MyInputBufferHandler(q, b, packets);
  };
  // The computed size is in bytes, so it is divided back into frames for the allocation: 3202
  // bytes of 16-bit mono are 1601 frames.
  const std::size_t frames = ComputeRecordBufferSize(format, kBufferSeconds) / static_cast<std::size_t>(format.bytesPerFrame());
  for (int i = 0; i < kBufferCount; ++i) {
    kit::AudioBuffer* buffer = queue->allocateBuffer(frames);
    if (buffer) queue->enqueue(*buffer);
  }
  // Stored before the start, since the handler drops buffers of a queue other than this one.
  queue_ = queue;
  running_ = true;
  status = queue->start();
  if (status != kit::AudioStatus::Ok) {
    kit::logError("reader.audio", std::string("Error: AudioQueueStart (") + kit::toText(status) + ")");
    running_ = false;
  }
  return status;
}

void AQRecorder::StopRecord() {
  std::lock_guard lock(mutex_);
  running_ = false;
  if (queue_) queue_->stop(kit::AudioStop::Immediate);
}

// Stops only the recording the caller means: a late request carrying number 3 does nothing once
// StartRecord has moved on to 4.
void AQRecorder::StopRecord(Recording which) {
  std::lock_guard lock(mutex_);
  if (which != recording_) return;
  running_ = false;
  if (queue_) queue_->stop(kit::AudioStop::Immediate);
}

AQRecorder::Recording AQRecorder::recording() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

std::int64_t AQRecorder::recordedPackets() const {
  std::lock_guard lock(mutex_);
  return recordedPackets_;
}

void AQRecorder::ThreadStateBeginInterruption() {
  std::lock_guard lock(mutex_);
  interruptionBegun_ = true;
}

bool AQRecorder::interruptionBegun() const {
  std::lock_guard lock(mutex_);
  return interruptionBegun_;
}

void AQRecorder::setTrace(std::function<void(std::string_view)> trace) {
  // Takes the demodulators' lock, not the state lock, because the handler uses this receiver under
  // it.
  std::lock_guard lock(demodulating_);
  fourKReceiver_->trace = std::move(trace);
}

bool AQRecorder::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::weak_ptr<kit::AudioInputQueue> AQRecorder::inputQueue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

void AQRecorder::MyInputBufferHandler(kit::AudioInputQueue& queue, kit::AudioBuffer& buffer, std::size_t packets) {
  bool fourK = false;
  Recording recording = 0;
  {
    std::lock_guard lock(mutex_);
    // A late buffer of a recording this recorder has let go of.
    if (&queue != queue_.get()) return;
    // Copied under the lock, so the rest of the handler works with one consistent link and number
    // even if StartRecord runs meanwhile.
    fourK = fourK_;
    recording = recording_;
    if (packets != 0) recordedPackets_ += static_cast<std::int64_t>(packets);
  }
  if (packets == 0) {
    // An empty buffer goes straight back to the queue, so that recording does not run short of
    // buffers.
    queue.enqueue(buffer);
    return;
  }
  std::span<const std::int16_t> samples = buffer.frames();
  std::optional<Receiver> from;
  std::vector<std::uint8_t> frame;
  {
    std::lock_guard lock(demodulating_);
    if (fourK) {
      fourKReceiver_->inputsample(samples);
      fourKReceiver_->getsamples();
      if (fourKReceiver_->GetFskData() == zidiz_4k::DECODEOK) {
        from = Receiver::FourK;
        // The frame is copied out while the lock is held, as the next buffer may change the
        // receiver's result.
        frame.assign(fourKReceiver_->f2f_res().begin(), fourKReceiver_->f2f_res().end());
      }
    } else if (mode_ != 0) {
      fskReceiver_->inputsample(samples);
      if (fskReceiver_->getsamples() == fskdecode::kFrameReady) {
        auto bytes = fskReceiver_->GetFskData();
        from = Receiver::Fsk;
        frame.assign(bytes.begin(), bytes.end());
      }
    } else {
      thousandReceiver_->inputsample(samples);
      if (thousandReceiver_->getsamples() == Modem1000::DECODEOK) {
        from = Receiver::Thousand;
        frame.assign(thousandReceiver_->f2f_res().begin(), thousandReceiver_->f2f_res().end());
      }
    }
  }
  // Called with neither mutex held, so the callback may stop or restart the recording without
  // deadlock.
  if (from && onReply) onReply(*from, frame, recording);
  // Requeued last, because samples is a view into this buffer and the queue may overwrite it from
  // here on.
  queue.enqueue(buffer);
}

}  // namespace reader::icAqRecorder
