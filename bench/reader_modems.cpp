// Speed of the reader link's modems on one core, as a multiple of real time: the
// counter x_realtime is the samples handled per second over the link's sample rate.
// Receivers take a 100-byte reply in the recorder's 0.2 s buffers.
#include "reader/link/CommandFrame.h"
#include "reader/link/FskDecode.h"
#include "reader/link/FskEncode.h"
#include "reader/link/Hex.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace reader;

// Measures three modulators and three demodulators on a fixed 100-byte content, reporting audio
// time handled per second of processing. The modulator runs encode the same hex text again and
// again through transmit(). The demodulator runs build one recorded reply before timing starts,
// then feed it to a single long-lived receiver in chunks and require one decoded frame per
// iteration. Both kinds end in setRealtime(), which needs the finished iteration count.
std::vector<std::uint8_t> content(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // The cast keeps the low eight bits: index 6 gives 233, index 7 gives 270 and so 14. As 37 is
  // odd, no value repeats within 256 bytes.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

const std::string kPayload = [] {
  auto bytes = content(100);
  return BinToHex(bytes, 0, bytes.size());
}();

std::vector<std::uint8_t> replyFrame() {
  // The mark is followed by 0 and 100, matching the 100 content bytes; change them together. The
  // whole frame is 3 + 100 + 1 = 104 bytes.
  std::vector<std::uint8_t> frame{kReplyMark, 0, 100};
  auto bytes = content(100);
  frame.insert(frame.end(), bytes.begin(), bytes.end());
  // The check byte is computed before it is appended, so it covers the mark, the two bytes after
  // it and the content, but not itself.
  frame.push_back(XorFold(frame));
  return frame;
}

// A reply as the receiver records it: silence, the signal (made at `step` times the
// recording rate by the link's own generator, then every step-th sample), silence.
template <class Generator>
std::vector<std::int16_t> recordedReply(Generator& generator, int step, std::size_t silence) {
  auto frame = replyFrame();
  // Fills the generator's play buffer, which is read just below, so the order matters.
  generator.GetPlayData(frame);
  std::vector<std::int16_t> out(silence, 0);
  auto samples = generator.playbuffer();
  // With step 2, samples 0, 2, 4 and so on are kept, halving the rate; step 1 keeps them all.
  for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(step)) out.push_back(samples[i]);
  out.insert(out.end(), silence, 0);
  return out;
}

void setRealtime(benchmark::State& state, std::size_t samplesPerIteration, int sampleRate) {
  // Samples over rate is the audio time of one iteration, and kIsRate divides the total by the
  // measured time. For example, 8000 samples at 8000 per second over 50 iterations are 50 s of
  // audio; handled in 0.5 s, they give 100.
  state.counters["x_realtime"] = benchmark::Counter(
      double(samplesPerIteration) / sampleRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Transmitter>
void transmit(benchmark::State& state, int sampleRate) {
  auto tx = std::make_unique<Transmitter>();
  std::size_t samples = 0;
  for (auto _ : state) {
    int count = tx->GetCmdData(kPayload);
    benchmark::DoNotOptimize(tx->playbuffer().data());
    // The payload never changes, so the last count stands for every iteration.
    samples = static_cast<std::size_t>(count);
  }
  setRealtime(state, samples, sampleRate);
}

void BM_FskModulator(benchmark::State& state) { transmit<fskencode>(state, fskencode::SampleFrequency); }
void BM_Square1000Modulator(benchmark::State& state) { transmit<Modem1000>(state, Modem1000::SampleFrequency); }
void BM_Square4000Modulator(benchmark::State& state) { transmit<zidiz_4k>(state, zidiz_4k::SampleFrequency); }

void BM_FskDemodulator(benchmark::State& state) {
  auto tx = std::make_unique<fskencode>();
  const auto signal = recordedReply(*tx, 2, 2000);
  auto rx = std::make_unique<fskdecode>();
  int frames = 0;
  for (auto _ : state) {
    // The last chunk is cut to what remains, since subspan must not reach past the end of the
    // signal.
    for (std::size_t at = 0; at < signal.size(); at += 1601) {
      rx->inputsample(std::span(signal).subspan(at, std::min<std::size_t>(1601, signal.size() - at)));
      if (rx->getsamples() == fskdecode::kFrameReady) frames += !rx->GetFskData().empty();
    }
  }
  // Compared after the loop, when iterations() is final. A missed reply and one reported twice
  // both break the equality.
  if (frames != int(state.iterations())) state.SkipWithError("a reply was not decoded");
  // The silence before and after the signal counts as handled audio too.
  setRealtime(state, signal.size(), fskdecode::SampleFrequency);
}

void BM_Square1000Demodulator(benchmark::State& state) {
  auto tx = std::make_unique<Modem1000>();
  const auto signal = recordedReply(*tx, 2, 2000);
  auto rx = std::make_unique<Modem1000>();
  int frames = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < signal.size(); at += 1601) {
      rx->inputsample(std::span(signal).subspan(at, std::min<std::size_t>(1601, signal.size() - at)));
      frames += rx->getsamples() == Modem1000::DECODEOK;
    }
  }
  if (frames != int(state.iterations())) state.SkipWithError("a reply was not decoded");
  // The receiving rate is used here, not the SampleFrequency of the modulator run, because the
  // signal was thinned by step 2.
  setRealtime(state, signal.size(), Modem1000::kInputSampleFrequency);
}

void BM_Square4000Demodulator(benchmark::State& state) {
  auto tx = std::make_unique<zidiz_4k>();
  // Step 1 leaves the generated rate unchanged, so SampleFrequency also serves as the receiving
  // rate below.
  const auto signal = recordedReply(*tx, 1, 8000);
  auto rx = std::make_unique<zidiz_4k>();
  int frames = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < signal.size(); at += 6401) {
      rx->inputsample(std::span(signal).subspan(at, std::min<std::size_t>(6401, signal.size() - at)));
      // Called for its effect only; the outcome is read from GetFskData(), which here returns a
      // status, where fskdecode's returns the data.
      rx->getsamples();
      frames += rx->GetFskData() == zidiz_4k::DECODEOK;
    }
  }
  if (frames != int(state.iterations())) state.SkipWithError("a reply was not decoded");
  setRealtime(state, signal.size(), zidiz_4k::SampleFrequency);
}

}  // namespace

// No benchmark sets a fixed iteration count, so the library chooses it, and the frame checks
// compare with iterations() instead of a constant.
BENCHMARK(BM_FskModulator);
BENCHMARK(BM_Square1000Modulator);
BENCHMARK(BM_Square4000Modulator);
BENCHMARK(BM_FskDemodulator);
BENCHMARK(BM_Square1000Demodulator);
BENCHMARK(BM_Square4000Demodulator);
