#include "kit/media/VirtualAudioJack.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioOutputQueue.h"
#include "kit/media/AudioSession.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

int16_t clampSample(double v) {
  return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

// Linear resampling of one stretch, for a capture whose file has another rate.
std::vector<int16_t> resample(std::span<const int16_t> in, int from, int to) {
  if (in.empty()) return {};
  size_t n = size_t(double(in.size()) * to / from);
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    double pos = double(i) * from / to;
    size_t k = size_t(pos);
    double frac = pos - double(k);
    double a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
    out[i] = clampSample(a + (b - a) * frac);
  }
  return out;
}

}  // namespace

void VirtualAudioJack::plug(JackAccessory accessory, std::shared_ptr<AudioPeer> device) {
  JackAccessory before;
  {
    std::lock_guard lock(mutex_);
    before = accessory_;
    accessory_ = accessory;
    device_ = accessory == JackAccessory::None ? nullptr : std::move(device);
  }
  session_.accessoryChanged(before, accessory);
}

void VirtualAudioJack::unplug() { plug(JackAccessory::None); }

JackAccessory VirtualAudioJack::accessory() const {
  std::lock_guard lock(mutex_);
  return accessory_;
}

std::shared_ptr<AudioPeer> VirtualAudioJack::device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void VirtualAudioJack::setInputLine(const LineSettings& line) {
  std::lock_guard lock(mutex_);
  line_ = line;
  noise_.seed(line.noiseSeed);
}

LineSettings VirtualAudioJack::inputLine() const {
  std::lock_guard lock(mutex_);
  return line_;
}

bool VirtualAudioJack::captureOutput(const std::filesystem::path& path, std::string* error) {
  std::lock_guard lock(mutex_);
  return startCapture(outputCapture_, path, error);
}

bool VirtualAudioJack::captureInput(const std::filesystem::path& path, std::string* error) {
  std::lock_guard lock(mutex_);
  return startCapture(inputCapture_, path, error);
}

bool VirtualAudioJack::startCapture(Capture& capture, const std::filesystem::path& path, std::string* error) {
  // A new capture replaces the one before. The file is created now, so a bad path is
  // reported at once; it is written again at the rate of the first samples.
  capture.writer.close();
  WavWriter probe;
  capture.wanted = probe.open(path, 8000, error);
  capture.path = path;
  return capture.wanted;
}

void VirtualAudioJack::endCaptures() {
  std::lock_guard lock(mutex_);
  for (Capture* c : {&outputCapture_, &inputCapture_}) {
    c->writer.close();
    c->wanted = false;
  }
}

void VirtualAudioJack::writeCapture(Capture& capture, std::span<const int16_t> samples, int sampleRate) {
  if (!capture.wanted) return;
  if (!capture.writer.isOpen() && !capture.writer.open(capture.path, sampleRate)) {
    capture.wanted = false;
    return;
  }
  bool ok = capture.writer.sampleRate() == sampleRate
                ? capture.writer.append(samples)
                : capture.writer.append(resample(samples, sampleRate, capture.writer.sampleRate()));
  if (!ok) capture.wanted = false;
}

void VirtualAudioJack::deliverPlayed(TimePoint at, std::span<const int16_t> samples, int sampleRate, float queueVolume) {
  double volume = double(queueVolume) * double(session_.outputVolume());
  std::vector<int16_t> heard(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) heard[i] = clampSample(samples[i] * volume);
  std::shared_ptr<AudioPeer> device;
  {
    std::lock_guard lock(mutex_);
    writeCapture(outputCapture_, heard, sampleRate);
    device = device_;
  }
  // The device may plug or unplug from here: call it without the lock.
  if (device) device->consume(at, heard, sampleRate);
}

void VirtualAudioJack::playToDevice(const PcmClip& clip) {
  if (clip.sampleRate <= 0) return;
  std::shared_ptr<AudioPeer> device;
  {
    std::lock_guard lock(mutex_);
    writeCapture(outputCapture_, clip.samples, clip.sampleRate);
    device = device_;
  }
  if (device) device->consume(Runtime::current().now(), clip.samples, clip.sampleRate);
}

void VirtualAudioJack::playIntoInput(const PcmClip& clip) {
  std::lock_guard lock(mutex_);
  inputClip_ = clip.sampleRate > 0 ? clip : PcmClip{};
  inputClipPos_ = 0;
}

void VirtualAudioJack::playing(std::weak_ptr<AudioOutputQueue> queue) {
  std::lock_guard lock(mutex_);
  auto same = [&](const std::weak_ptr<AudioOutputQueue>& q) { return !q.owner_before(queue) && !queue.owner_before(q); };
  if (std::none_of(players_.begin(), players_.end(), same)) players_.push_back(std::move(queue));
}

TimePoint VirtualAudioJack::catchUpPlaying(TimePoint now) {
  std::vector<std::shared_ptr<AudioOutputQueue>> queues;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(players_, [](const std::weak_ptr<AudioOutputQueue>& q) { return q.expired(); });
    for (auto& q : players_)
      if (auto queue = q.lock()) queues.push_back(std::move(queue));
  }
  // Without the jack's lock: a queue hands its buffers to the device through the jack.
  TimePoint heard = now;
  for (auto& queue : queues)
    if (auto until = queue->catchUp(now)) heard = std::min(heard, *until);
  // A queue that has stopped for good is no player any more until it begins again.
  std::lock_guard lock(mutex_);
  std::erase_if(players_, [](const std::weak_ptr<AudioOutputQueue>& q) {
    auto queue = q.lock();
    return !queue || !queue->isRunning();
  });
  return heard;
}

void VirtualAudioJack::fillRecorded(TimePoint at, std::span<int16_t> out, int sampleRate, uint64_t recordedFrames) {
  std::fill(out.begin(), out.end(), int16_t(0));
  std::shared_ptr<AudioPeer> device;
  LineSettings line;
  bool headset;
  {
    std::lock_guard lock(mutex_);
    headset = accessory_ == JackAccessory::HeadsetWithMicrophone;
    device = device_;
    line = line_;
  }
  // Without permission, or with no headset plugged in, the phone hears nothing of the
  // line (its own microphone is silent here).
  if (!session_.mayRecord() || !headset) {
    std::lock_guard lock(mutex_);
    writeCapture(inputCapture_, out, sampleRate);
    return;
  }

  // The device's signal is late by the leading silence: the first frames of every
  // recording hear nothing of it, the others hear it as sent that much earlier.
  auto leadFrames = uint64_t(std::llround(toSeconds(line.leadingSilence) * sampleRate));
  size_t silent = recordedFrames >= leadFrames ? 0 : size_t(std::min<uint64_t>(leadFrames - recordedFrames, out.size()));
  if (device && silent < out.size()) {
    TimePoint sent = at + Duration(int64_t(silent) * 1'000'000 / sampleRate) - line.leadingSilence;
    device->produce(sent, out.subspan(silent), sampleRate);
  }

  std::lock_guard lock(mutex_);
  std::normal_distribution<double> noise(0.0, line.noiseLevel > 0 ? line.noiseLevel : 1.0);
  double clipStep = inputClip_.samples.empty() ? 0 : double(inputClip_.sampleRate) / sampleRate;
  for (auto& sample : out) {
    double v = sample;
    if (clipStep > 0 && inputClipPos_ < double(inputClip_.samples.size())) {
      size_t k = size_t(inputClipPos_);
      double frac = inputClipPos_ - double(k);
      double a = inputClip_.samples[k];
      double b = k + 1 < inputClip_.samples.size() ? inputClip_.samples[k + 1] : a;
      v += a + (b - a) * frac;
      inputClipPos_ += clipStep;
    }
    v = v * line.gain + line.dcOffset;
    if (line.noiseLevel > 0) v += noise(noise_);
    sample = clampSample(v);
  }
  if (clipStep > 0 && inputClipPos_ >= double(inputClip_.samples.size())) inputClip_ = PcmClip{};
  writeCapture(inputCapture_, out, sampleRate);
}

}  // namespace kit
