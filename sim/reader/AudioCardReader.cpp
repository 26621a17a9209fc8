/*
 * Turns sound from the phone into commands and scripted replies back into sound. consume() gathers
 * loud samples into a burst, endBurst() demodulates and parses it once quiet follows, and take()
 * schedules the replies as utterances that produce() mixes into its output windows. Both
 * directions share one timeline, and produce() can also close a burst, so a reply needs no further
 * input after the command.
 */
#include "sim/reader/AudioCardReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {

namespace {
// Whole microseconds, cut down: one sample at 32000 Hz is 31.25 µs and becomes 31.
kit::Duration durationOf(int64_t samples, int rate) { return kit::Duration(samples * 1'000'000 / rate); }
}  // namespace

void AudioCardReader::consume(kit::TimePoint at, std::span<const int16_t> samples, int sampleRate) {
  if (samples.empty() || sampleRate <= 0) return;
  // A burst is kept at a single rate, so a change of rate closes it before new samples are added.
  if (hearing_ && sampleRate != burstRate_) endBurst();
  const size_t endQuiet = size_t(kit::toSeconds(kEndOfBurst) * sampleRate);
  const size_t maxBurst = kMaxBurstSeconds * size_t(sampleRate);
  auto hear = [&](int16_t sample, kit::TimePoint when) {
    bool loud = std::abs(int(sample)) >= kQuietLevel;
    if (!hearing_) {
      if (!loud) return;
      hearing_ = true;
      burst_.clear();
      burstRate_ = sampleRate;
      burstStart_ = when;
      loudEnd_ = 0;
    }
    burst_.push_back(sample);
    // Marks the end of the last loud sample; the quiet after it is counted from here and left out
    // of demodulation.
    if (loud) loudEnd_ = burst_.size();
    if (burst_.size() - loudEnd_ >= endQuiet) {
      endBurst();
    } else if (burst_.size() > maxBurst) {
      rejections_.push_back("burst too long");
      hearing_ = false;
      burst_.clear();
    }
  };
  // Time that nothing was played in is quiet.
  if (hearing_ && at > heardUntil_) {
    auto gap = size_t((at - heardUntil_).count() * sampleRate / 1'000'000);
    // The fill stops at endQuiet samples because that much quiet already ends the burst, however
    // long the gap was.
    for (size_t i = 0; i < std::min(gap, endQuiet) && hearing_; ++i) hear(0, heardUntil_);
  }
  for (size_t i = 0; i < samples.size(); ++i) hear(samples[i], at + durationOf(int64_t(i), sampleRate));
  heardUntil_ = at + durationOf(int64_t(samples.size()), sampleRate);
}

void AudioCardReader::endBurst() {
  hearing_ = false;
  // The command ends at its last loud sample, not when the quiet was noticed, so reply times do
  // not depend on window sizes.
  auto end = burstStart_ + durationOf(int64_t(loudEnd_), burstRate_);
  auto bytes = demodulateBytes(std::span<const int16_t>(burst_).first(loudEnd_), burstRate_, commandTones());
  burst_.clear();
  std::string why;
  auto record = parseCommandFrame(bytes, link_ == ReaderLink::Fsk ? &macKey_ : nullptr, &why);
  if (!record) {
    rejections_.push_back(why);
    return;
  }
  take(*record, end);
}

// Each byte takes 10 bits on the line, so 10 bytes at 4000 bit/s last 25000 µs before the extra
// ones and leading silence. Rounding up keeps the tail inside the utterance.
kit::Duration AudioCardReader::lengthOf(size_t junkBytes, size_t frameBytes) const {
  int64_t bits = int64_t(10 * (junkBytes + frameBytes)) + shape_.preambleOnes + shape_.trailingOnes;
  const auto& tones = replyTones();
  return shape_.leadingSilence + kit::Duration((bits * 1'000'000 + tones.bitRate - 1) / tones.bitRate);
}

void AudioCardReader::take(const CommandRecord& record, kit::TimePoint end) {
  ReaderCommand command{end, record};
  commands_.push_back(command);
  // Runs before the script is consulted, so the callback can still set the replies to this very
  // command.
  if (onCommand) onCommand(command);
  // A new command ends what the reader still had to say.
  std::erase_if(speaking_, [&](const Utterance& u) { return u.start >= end; });

  kit::TimePoint next = end;
  for (const auto& reply : script_.repliesFor(record.main, record.sub)) {
    ReplyFault fault = reply.fault != ReplyFault::None ? reply.fault : fault_;
    kit::TimePoint start = next + turnaround_ + reply.delay;
    auto frame = replyFrame(record.main, record.sub, reply.status, reply.data);
    std::vector<uint8_t> junk;
    switch (fault) {
      case ReplyFault::BadCheckByte: frame.back() ^= 0x5A; break;
      case ReplyFault::ShortFrame:
        // Drops the check byte and the byte before it, then adds a fresh check byte: the frame is
        // one byte short but its check fits.
        frame.pop_back();
        frame.pop_back();
        frame.push_back(xorOf(frame));
        break;
      case ReplyFault::NoiseBeforeFrame: junk = noise_; break;
      case ReplyFault::None:
      case ReplyFault::NoAnswer: break;
    }
    sent_.push_back({start, frame, fault});
    // A silent reply is logged yet leaves next alone, so the following reply is timed as if this
    // one were absent.
    if (fault == ReplyFault::NoAnswer) continue;
    Utterance u{start, lengthOf(junk.size(), frame.size()), std::move(junk), std::move(frame), {}, {}};
    next = start + u.length;
    speaking_.push_back(std::move(u));
  }
}

void AudioCardReader::produce(kit::TimePoint at, std::span<int16_t> out, int sampleRate) {
  std::fill(out.begin(), out.end(), int16_t(0));
  if (out.empty() || sampleRate <= 0) return;
  auto windowEnd = at + durationOf(int64_t(out.size()), sampleRate);
  // Everything played before now has been heard: a burst whose quiet has lasted long
  // enough is over even if nothing more was played.
  if (hearing_ && burstStart_ + durationOf(int64_t(loudEnd_), burstRate_) + kEndOfBurst <= windowEnd) endBurst();

  for (auto& u : speaking_) {
    if (u.start >= windowEnd || u.start + u.length <= at) continue;
    auto& signal = u.signal[sampleRate];
    if (signal.empty()) signal = squareWave(u.junk, u.frame, sampleRate, replyTones(), shape_);
    int64_t first;
    auto cursor = u.cursor.find(sampleRate);
    // Window times are cut to microseconds, and recomputing the index from them could repeat or
    // skip a sample. A window that starts within 1 µs of the previous end therefore continues at
    // the stored index.
    if (cursor != u.cursor.end() && std::abs((at - cursor->second.first).count()) <= 1)
      first = cursor->second.second;
    else
      first = std::llround(double((at - u.start).count()) * sampleRate / 1e6);
    for (size_t i = 0; i < out.size(); ++i) {
      int64_t k = first + int64_t(i);
      // The index is negative while the utterance has not begun within this window.
      if (k < 0 || k >= int64_t(signal.size())) continue;
      out[i] = int16_t(std::clamp(int(out[i]) + int(signal[size_t(k)]), -32768, 32767));
    }
    u.cursor[sampleRate] = {windowEnd, first + int64_t(out.size())};
  }
  std::erase_if(speaking_, [&](const Utterance& u) { return u.start + u.length <= at; });
}

}  // namespace sim
