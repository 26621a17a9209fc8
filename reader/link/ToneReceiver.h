#pragma once
// The receive side the three audio modems share. It measures its channel instead of
// trusting fixed levels: a burst begins when the signal's energy stands 3 dB over the
// noise floor it tracks between bursts and ends when the energy falls back towards
// that floor, so the same receiver holds from a whisper to full scale and in a noisy
// headphone line. Each bit is decided by two correlators, one per tone, over one bit
// period (a non-coherent matched filter): the tone with more energy wins, whatever the
// level. Those decisions find the bursts and the bytes' timing; the bits of a byte are
// then decided coherently: every tone of the links is phase-continuous, so from the
// idle line before a byte and from the bits decided so far the receiver knows the
// phase each tone's correlator should show for the next bit, and it takes the tone
// whose correlator leans furthest along that phase (a matched filter of the bit), the
// tones' strengths alone weighing in as well, so that a transmitter whose clock runs
// off, whose phases the references follow a bit late, is still read. Bytes are framed
// as on a serial line: after at least eight idle 1 bits a 0 is a start bit, the eight
// data bits follow least significant first, then the stop
// bit; the timing of every byte is refined on its own start and stop bits, so a
// transmitter whose clock runs off by a percent stays in step. A start bit after
// twenty idle 1 bits or more (a preamble) drops the bytes assembled before it.
//
// Feed every sample in order with take(); at the end of a burst it returns true and
// burstBytes() holds the burst's bytes until the next sample.
#include "reader/link/ModemSupport.h"

#include <array>
#include <complex>
#include <cstdint>
#include <span>

namespace reader::modem {

struct ToneShape {
  int sampleRate;  // Hz
  int bitRate;     // bits per second
  int mark;        // tone of a 1 bit, Hz
  int space;       // tone of a 0 bit, Hz
};

class ToneReceiver final {
public:
  static constexpr std::size_t kMaxBurstBytes = 1024;

  explicit ToneReceiver(ToneShape shape);

  // Takes the next sample; true when a burst has ended with it.
  bool take(std::int16_t x);
  // The bytes of the burst that ended last (valid until the next take).
  std::span<const std::uint8_t> burstBytes() const { return bytes_.items(); }
  // The burst carried more bytes than kMaxBurstBytes; burstBytes() is then incomplete.
  bool burstOverflowed() const { return bytes_.overflowed(); }
  bool inBurst() const { return inBurst_; }
  // The burst's bits were decided so narrowly that its bytes are not to be trusted, even
  // should its check byte agree: more than one data bit in twenty leaned only a little
  // either way, as in a line hardly louder than its noise, where nearly every burst
  // holds errors and one garbled burst in 256 would pass an 8-bit check.
  bool burstDoubtful() const { return doubtfulBits_ * 20 > burstBits_; }
  // The next sample does not follow the last one taken (samples were skipped): a burst
  // in progress is dropped and the correlators start again from silence. The noise
  // floor measured so far stays.
  void restart();

private:
  struct Tone {
    std::array<std::int32_t, 64> cosine{};
    std::array<std::int32_t, 64> sine{};
    int period = 1;  // samples after which the tone's phase repeats
    int phase = 0;   // of the newest sample
    int lag = 0;     // window length modulo period
    std::int64_t re = 0;
    std::int64_t im = 0;
  };
  enum class Framing { Hunt, Byte };

  static constexpr std::size_t kSampleRing = 128;  // at least the energy window + 1
  static constexpr std::size_t kSoftRing = 512;    // a few bytes' decisions

  void setUpTone(Tone& tone, int frequency, int sampleRate);
  void slide(Tone& tone, std::int16_t newest, std::int16_t oldest);
  void recompute(Tone& tone);
  std::complex<double> markAt(std::int64_t n) const;
  std::complex<double> spaceAt(std::int64_t n) const;
  std::complex<double> idleMark() const;
  double leanAt(double where, std::complex<double>& m, std::complex<double>& s) const;
  void decideCoherently(std::array<bool, 10>& bits);
  void beginBurst();
  bool idleStep();
  bool burstStep(std::int16_t x, std::int16_t oldest);
  bool endBurst();
  void frame();
  bool frameByte();
  float soft(std::int64_t n) const { return soft_[static_cast<std::size_t>(n) % kSoftRing]; }

  const double samplesPerBit_;
  const int window_;        // correlator window: one bit period, rounded
  const int energyWindow_;  // eight bit periods
  const int confirm_;       // samples over the start level before a burst begins
  const int idleRun_;       // samples of 1 decisions that make an idle line
  const int resyncRun_;     // samples of 1 decisions that make a preamble
  const int endHold_;       // samples under the end level that end a burst
  const std::int64_t backgroundLimit_;  // samples of a burst without a start bit
  const double floorMin_;

  Tone mark_;
  Tone space_;
  std::array<std::int16_t, kSampleRing> samples_{};
  std::array<float, kSoftRing> soft_{};
  std::array<std::uint8_t, kSoftRing> loud_{};
  // Each tone's correlator at every sample of the burst, scaled to the burst's level.
  std::array<float, kSoftRing> markRe_{};
  std::array<float, kSoftRing> markIm_{};
  std::array<float, kSoftRing> spaceRe_{};
  std::array<float, kSoftRing> spaceIm_{};
  std::int64_t n_ = -1;  // index of the newest sample
  std::int64_t energy_ = 0;
  int filled_ = 0;       // samples since the start or a restart, up to the energy window

  double floor_ = 0;     // the background's energy over the energy window
  bool floorKnown_ = false;
  double level_ = 0;     // the burst's energy
  double endLevel_ = 0;
  int above_ = 0;
  int below_ = 0;
  bool inBurst_ = false;
  std::int64_t burstStart_ = 0;
  bool sawStart_ = false;

  Framing framing_ = Framing::Hunt;
  std::int64_t cursor_ = 0;  // next decision the hunt looks at
  int ones_ = 0;             // 1 decisions in a row before the cursor
  std::int64_t candidate_ = 0;
  bool fromHunt_ = false;
  double startBit_ = 0;      // the decision that covers the start bit exactly
  double period_ = 0;        // samples per bit of the burst's transmitter
  // The phase each tone's correlator shows for the next bit (its length is the tone's
  // strength), and the 0 bits seen since the byte that ended a hunt.
  std::complex<double> markPhase_{};
  std::complex<double> spacePhase_{};
  int spaceSeen_ = 0;
  int burstBits_ = 0;      // data bits decided in the burst
  int doubtfulBits_ = 0;   // of which leaned only a little either way
  // Each tone's phase step per bit at the transmitter, and its correlator's per sample.
  double markCycle_ = 0;
  double spaceCycle_ = 0;
  double markStep_ = 0;
  double spaceStep_ = 0;
  BoundedList<std::uint8_t, kMaxBurstBytes> bytes_;
};

}  // namespace reader::modem
