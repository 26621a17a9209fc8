#include "reader/link/ToneReceiver.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace reader::modem {
namespace {

// A burst begins when the energy stands this many times over the floor (3 dB)...
constexpr double kStartFactor = 2.0;
// ...and ends when it falls under the floor plus this share of the burst's energy over it.
constexpr double kEndShare = 0.25;
// The floor follows a falling background quickly and a rising one slowly.
constexpr double kFloorFall = 1.0 / 64;
constexpr double kFloorRise = 1.0 / 256;
constexpr double kLevelFollow = 1.0 / 256;
// The byte timing loop's gains.
constexpr double kTimingGain = 0.5;
constexpr double kPeriodGain = 0.05;
// How fast the coherent decisions' phase references follow what the bits show.
constexpr double kPhaseFollow = 0.6;
constexpr double kEnergyWeight = 2.0;
// A data bit that leans by less than this (a clean one leans by about 3) is doubtful.
constexpr double kDoubtfulLean = 1.0;
// Table values of the correlators' tones, scaled to integers.
constexpr double kToneScale = 4096.0;

}  // namespace

ToneReceiver::ToneReceiver(ToneShape shape)
    : samplesPerBit_(double(shape.sampleRate) / shape.bitRate),
      window_(static_cast<int>(std::lround(samplesPerBit_))),
      energyWindow_(8 * window_),
      confirm_(2 * window_),
      idleRun_(static_cast<int>(std::lround(8 * samplesPerBit_))),
      resyncRun_(static_cast<int>(std::lround(20 * samplesPerBit_))),
      endHold_(4 * window_),
      backgroundLimit_(std::lround(500 * samplesPerBit_)),
      // A background under 8 (of 32767) in root mean square counts as silence.
      floorMin_(64.0 * energyWindow_) {
  setUpTone(mark_, shape.mark, shape.sampleRate);
  setUpTone(space_, shape.space, shape.sampleRate);
  markCycle_ = 2 * std::numbers::pi * shape.mark / shape.bitRate;
  spaceCycle_ = 2 * std::numbers::pi * shape.space / shape.bitRate;
  markStep_ = 2 * std::numbers::pi * shape.mark / shape.sampleRate;
  spaceStep_ = 2 * std::numbers::pi * shape.space / shape.sampleRate;
}

void ToneReceiver::setUpTone(Tone& tone, int frequency, int sampleRate) {
  tone.period = sampleRate / std::gcd(frequency, sampleRate);
  // The modems' tones repeat within the table; anything else is a programming error.
  tone.period = std::min<int>(tone.period, static_cast<int>(tone.cosine.size()));
  for (int k = 0; k < tone.period; ++k) {
    double angle = 2 * std::numbers::pi * frequency * k / sampleRate;
    tone.cosine[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::lround(std::cos(angle) * kToneScale));
    tone.sine[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::lround(std::sin(angle) * kToneScale));
  }
  tone.lag = window_ % tone.period;
}

void ToneReceiver::restart() {
  samples_.fill(0);
  energy_ = 0;
  filled_ = 0;
  inBurst_ = false;
  above_ = 0;
  below_ = 0;
  bytes_.clear();
  mark_.re = mark_.im = space_.re = space_.im = 0;
}

// Moves a tone's correlator window on by one sample: the newest comes in at the
// current phase, the one a window older goes out at the phase it came in with.
inline void ToneReceiver::slide(Tone& tone, std::int16_t newest, std::int16_t oldest) {
  auto p = static_cast<std::size_t>(tone.phase);
  int q = tone.phase - tone.lag;
  auto old = static_cast<std::size_t>(q < 0 ? q + tone.period : q);
  tone.re += std::int64_t{newest} * tone.cosine[p] - std::int64_t{oldest} * tone.cosine[old];
  tone.im += std::int64_t{newest} * tone.sine[p] - std::int64_t{oldest} * tone.sine[old];
}

// Sums a tone's correlator afresh over the last window of samples.
void ToneReceiver::recompute(Tone& tone) {
  tone.re = 0;
  tone.im = 0;
  for (int k = 0; k < window_; ++k) {
    std::int16_t x = samples_[static_cast<std::size_t>(n_ - k) % kSampleRing];
    int q = (tone.phase - k) % tone.period;
    auto p = static_cast<std::size_t>(q < 0 ? q + tone.period : q);
    tone.re += std::int64_t{x} * tone.cosine[p];
    tone.im += std::int64_t{x} * tone.sine[p];
  }
}

bool ToneReceiver::take(std::int16_t x) {
  ++n_;
  const auto at = static_cast<std::size_t>(n_) % kSampleRing;
  const std::int16_t leaving = samples_[static_cast<std::size_t>(n_ - energyWindow_) % kSampleRing];
  const std::int16_t oldest = samples_[static_cast<std::size_t>(n_ - window_) % kSampleRing];
  samples_[at] = x;
  energy_ += std::int64_t{x} * x - std::int64_t{leaving} * leaving;
  for (Tone* tone : {&mark_, &space_}) {
    if (++tone->phase == tone->period) tone->phase = 0;
  }
  if (filled_ < energyWindow_) ++filled_;
  if (inBurst_) return burstStep(x, oldest);
  return idleStep();
}

bool ToneReceiver::idleStep() {
  if (filled_ < energyWindow_) return false;
  const auto e = static_cast<double>(energy_);
  if (!floorKnown_) {
    floor_ = std::max(e, floorMin_);
    floorKnown_ = true;
    return false;
  }
  if (e > kStartFactor * floor_) {
    if (++above_ >= confirm_) beginBurst();
    return false;
  }
  above_ = 0;
  floor_ += (e - floor_) * (e < floor_ ? kFloorFall : kFloorRise);
  floor_ = std::max(floor_, floorMin_);
  return false;
}

void ToneReceiver::beginBurst() {
  inBurst_ = true;
  above_ = 0;
  below_ = 0;
  level_ = static_cast<double>(energy_);
  burstStart_ = n_;
  sawStart_ = false;
  burstBits_ = 0;
  doubtfulBits_ = 0;
  bytes_.clear();
  framing_ = Framing::Hunt;
  period_ = samplesPerBit_;
  cursor_ = n_ + 1;
  ones_ = 0;
  recompute(mark_);
  recompute(space_);
}

bool ToneReceiver::burstStep(std::int16_t x, std::int16_t oldest) {
  slide(mark_, x, oldest);
  slide(space_, x, oldest);
  const auto m = static_cast<double>(mark_.re * mark_.re + mark_.im * mark_.im);
  const auto s = static_cast<double>(space_.re * space_.re + space_.im * space_.im);
  const auto e = static_cast<double>(energy_);
  level_ += (e - level_) * kLevelFollow;
  endLevel_ = floor_ + kEndShare * (level_ - floor_);
  const auto at = static_cast<std::size_t>(n_) % kSoftRing;
  // The decision's strength scaled by the burst's energy: level-independent, yet
  // weaker where a window straddles two bits.
  soft_[at] = static_cast<float>((m - s) / level_);
  loud_[at] = e >= endLevel_ ? 1 : 0;
  markRe_[at] = static_cast<float>(mark_.re);
  markIm_[at] = static_cast<float>(mark_.im);
  spaceRe_[at] = static_cast<float>(space_.re);
  spaceIm_[at] = static_cast<float>(space_.im);

  if (e < endLevel_) {
    if (++below_ >= endHold_) return endBurst();
  } else {
    below_ = 0;
  }
  frame();
  if (!sawStart_ && n_ - burstStart_ > backgroundLimit_) {
    // Energy without a single start bit: the background has risen. It is the new floor.
    floor_ = std::max(level_, floorMin_);
    bytes_.clear();
    return endBurst();
  }
  return false;
}

bool ToneReceiver::endBurst() {
  inBurst_ = false;
  above_ = 0;
  below_ = 0;
  return true;
}

// Runs the framing as far as the decisions received allow.
void ToneReceiver::frame() {
  while (true) {
    if (framing_ == Framing::Hunt) {
      if (cursor_ > n_) return;
      const float v = soft(cursor_);
      const bool loud = loud_[static_cast<std::size_t>(cursor_) % kSoftRing] != 0;
      if (v > 0 && loud) {
        ++ones_;
      } else if (v <= 0 && loud && ones_ >= idleRun_) {
        // The first decision that leans to 0 sees the start bit over half its window;
        // the one covering the start bit exactly comes about half a window later.
        candidate_ = cursor_;
        startBit_ = double(cursor_) + window_ / 2.0 - 1.0;
        fromHunt_ = true;
        framing_ = Framing::Byte;
      } else {
        ones_ = 0;
      }
      ++cursor_;
      continue;
    }
    if (!frameByte()) return;
  }
}

// Frames one byte once its decisions have all arrived: false while waiting.
bool ToneReceiver::frameByte() {
  const double spb = period_;
  const int reach = fromHunt_ ? std::max(1, window_ / 4) : 0;
  if (std::llround(startBit_ + reach + 9 * spb) + 1 > n_) return false;
  auto at = [&](double shift, int bit) { return soft(std::llround(startBit_ + shift + bit * spb)); };
  if (fromHunt_) {
    // The start was found on one decision: take the timing near it that makes the start
    // bit most surely 0, the stop bit most surely 1 and the data bits most surely
    // either. The timing found wins a tie.
    auto score = [&](int shift) {
      double sum = double(at(shift, 9)) - at(shift, 0);
      for (int b = 1; b <= 8; ++b) sum += std::fabs(at(shift, b));
      return sum;
    };
    int best = 0;
    double bestScore = score(0);
    for (int shift = -reach; shift <= reach; ++shift) {
      if (double value = score(shift); shift != 0 && value > bestScore) {
        bestScore = value;
        best = shift;
      }
    }
    startBit_ += best;
  }
  // A byte that follows another has its start bit judged as its data bits are.
  std::complex<double> m, s;
  if (fromHunt_ ? at(0, 0) >= 0 : leanAt(startBit_, m, s) > 0) {
    // No start bit here: a glitch in the idle line, or the idle line after a byte.
    framing_ = Framing::Hunt;
    if (fromHunt_) {
      cursor_ = candidate_ + 1;
    } else {
      cursor_ = std::llround(startBit_) - window_ + 1;
      ones_ = 0;
    }
    return true;
  }
  if (fromHunt_) {
    if (ones_ >= resyncRun_) {
      bytes_.clear();
      burstBits_ = 0;
      doubtfulBits_ = 0;
    }
    sawStart_ = true;
  }
  std::array<bool, 10> bits{};
  std::uint8_t byte = 0;
  decideCoherently(bits);
  for (int b = 0; b < 8; ++b) {
    if (bits[static_cast<std::size_t>(1 + b)]) byte = static_cast<std::uint8_t>(byte | 1u << b);
  }
  bytes_.push(byte);

  // The timing error. Where the bit changes, a window with j of its samples in the
  // new bit has its decision j / window of the way from the old bit's to the new bit's
  // (each tone's energy grows with the square of its share, so their difference moves
  // linearly). Half a window after the old bit's decision it should be half way; how
  // far it is from there tells how early or late the timing is. A second-order loop
  // follows the error: the timing moves by part of it and the bit period by a smaller
  // part, so a transmitter clock that runs fast or slow is followed without a lasting
  // error.
  auto softAt = [&](double where) {
    const auto below = static_cast<std::int64_t>(std::floor(where));
    const double fraction = where - double(below);
    return (1 - fraction) * soft(below) + fraction * soft(below + 1);
  };
  double offset = 0;
  int changes = 0;
  for (int b = -1; b < 9; ++b) {
    bool from = b < 0 || bits[static_cast<std::size_t>(b)];
    bool to = bits[static_cast<std::size_t>(b + 1)];
    if (from == to) continue;
    const double oldBit = softAt(startBit_ + b * spb);
    const double newBit = softAt(startBit_ + (b + 1) * spb);
    const double between = softAt(startBit_ + b * spb + window_ / 2.0);
    // Two decisions alike (a flat or clipped signal) say nothing of the timing; nor does
    // anything that is not a number.
    const double share = (between - oldBit) / (newBit - oldBit);
    if (!std::isfinite(share)) continue;
    offset += std::clamp(window_ * (0.5 - share), -window_ / 2.0, window_ / 2.0);
    ++changes;
  }
  const double error = changes > 0 ? std::clamp(offset / changes, -2.0, 2.0) : 0.0;
  period_ = std::clamp(period_ + kPeriodGain * error / 10, 0.97 * samplesPerBit_, 1.03 * samplesPerBit_);
  startBit_ += kTimingGain * error + 10 * period_;
  fromHunt_ = false;
  ones_ = 0;
  return true;
}

std::complex<double> ToneReceiver::markAt(std::int64_t n) const {
  const auto at = static_cast<std::size_t>(n) % kSoftRing;
  return {markRe_[at], markIm_[at]};
}

std::complex<double> ToneReceiver::spaceAt(std::int64_t n) const {
  const auto at = static_cast<std::size_t>(n) % kSoftRing;
  return {spaceRe_[at], spaceIm_[at]};
}

// On an idle line the 1 tone runs on unbroken, so its correlator shows one phase: its
// average over two bit periods of the idle line before the start bit (the last half
// window before the first decision leaning to 0 already holds part of the start bit).
std::complex<double> ToneReceiver::idleMark() const {
  const std::int64_t last = candidate_ - window_ / 2;
  const std::int64_t count = std::min<std::int64_t>(2 * window_, ones_ - window_ / 2);
  std::complex<double> sum{};
  for (std::int64_t k = last - count; k < last; ++k) sum += markAt(k);
  return count > 0 ? sum / double(count) : sum;
}

// The coherent decision of the bit at `where` (a sample position, between two samples
// as the timing has it), with each tone's correlator there: above 0 for a 1, in units
// of the tones' usual strength (a clean bit leans by about 1 + kEnergyWeight).
double ToneReceiver::leanAt(double where, std::complex<double>& m, std::complex<double>& s) const {
  const auto below = static_cast<std::int64_t>(std::floor(where));
  const double fraction = where - double(below);
  m = (1 - fraction) * markAt(below) + fraction * markAt(below + 1);
  s = (1 - fraction) * spaceAt(below) + fraction * spaceAt(below + 1);
  auto length = [](const std::complex<double>& z) { return std::sqrt(std::norm(z)); };
  const double markLength = length(markPhase_);
  const double spaceLength = length(spacePhase_);
  if (markLength == 0 || spaceLength == 0) return soft(std::llround(where)) > 0 ? 1.0 : -1.0;
  // Along the expected phases, helped by the tones' strengths alone: these carry the
  // decision where the phases have not yet caught up with the transmitter.
  const double lean = (m.real() * markPhase_.real() + m.imag() * markPhase_.imag()) / markLength -
                      (s.real() * spacePhase_.real() + s.imag() * spacePhase_.imag()) / spaceLength +
                      kEnergyWeight * (length(m) - length(s));
  return lean / (0.5 * (markLength + spaceLength));
}

// Decides the ten bits of a byte whose start bit is at startBit_. The first bit is the
// start bit, a 0. Each bit goes to the tone whose correlator points furthest along the
// phase expected of it; then the decided tone's reference moves towards what its
// correlator showed, and both references turn by what the bit's tone did to the
// signal's phase over one bit period against what each correlator's own tone did.
void ToneReceiver::decideCoherently(std::array<bool, 10>& bits) {
  if (fromHunt_) {
    markPhase_ = idleMark();
    spaceSeen_ = 0;
  }
  const double spb = period_;
  // How each reference turns over a bit of either tone (the same for the whole byte).
  const std::complex<double> markAfterOne = std::polar(1.0, markStep_ * spb - markCycle_);
  const std::complex<double> markAfterZero = std::polar(1.0, markStep_ * spb - spaceCycle_);
  const std::complex<double> spaceAfterOne = std::polar(1.0, spaceStep_ * spb - markCycle_);
  const std::complex<double> spaceAfterZero = std::polar(1.0, spaceStep_ * spb - spaceCycle_);
  for (int b = 0; b < 10; ++b) {
    const double where = startBit_ + b * spb;
    std::complex<double> m, s;
    const double lean = leanAt(where, m, s);
    const bool one = b > 0 && lean > 0;  // the first is the start bit
    if (b > 0 && b < 9) {
      ++burstBits_;
      if (std::fabs(lean) < kDoubtfulLean) ++doubtfulBits_;
    }
    bits[static_cast<std::size_t>(b)] = one;
    if (one) {
      markPhase_ += kPhaseFollow * (m - markPhase_);
      markPhase_ *= markAfterOne;
      spacePhase_ *= spaceAfterOne;
    } else {
      ++spaceSeen_;
      spacePhase_ += std::max(1.0 / spaceSeen_, kPhaseFollow) * (s - spacePhase_);
      markPhase_ *= markAfterZero;
      spacePhase_ *= spaceAfterZero;
    }
  }
}

}  // namespace reader::modem
