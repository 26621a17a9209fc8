// The reader link's receivers over noise and level, side by side with minimodem (a
// Debian package, when installed) as an independent decoder of the same recordings.
//
// For every link it writes reply frames of 200 random bytes with the link's own
// transmitter (the 1200-baud FSK link also with a generator written here from the
// bit sequence alone), scales them to a peak level, adds white Gaussian noise over
// the whole recording at a signal-to-noise ratio (the signal's mean power while it
// plays over the noise's), decodes them with the link's receiver and with minimodem,
// and prints the share of frame bytes lost by each. A frame the receiver does not
// hand up loses all its bytes; for minimodem, which checks nothing, a byte is lost
// when it is missing from the longest common subsequence of what was sent and what it
// printed. Then both decode the same 60-second recording and the speed of each is
// printed as a multiple of real time, from processor time.
//
//   reader_noise [frames per cell, default 8]
#include "reader/link/CommandFrame.h"
#include "reader/link/FskDecode.h"
#include "reader/link/FskEncode.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
using Bytes = std::vector<std::uint8_t>;

constexpr double kSnrs[] = {99, 20, 16, 12, 10, 6, 3};  // 99: no noise
constexpr double kLevels[] = {500, 1000, 3000, 10000, 30000};

struct Link {
  const char* name;
  int sampleRate;  // of the recording
  const char* minimodemArgs;
  // The recording of one frame at full scale.
  std::function<Samples(const Bytes&)> signal;
  // Feeds a recording to a receiver that lives as long as the function object and
  // returns the frames it hands up.
  std::function<std::function<std::vector<Bytes>(const Samples&)>()> receiver;
  bool square;
};

Bytes replyFrame(std::mt19937& random) {
  Bytes frame{reader::kReplyMark, 0, 200};
  for (int i = 0; i < 200; ++i) frame.push_back(static_cast<std::uint8_t>(random() & 0xFF));
  frame.push_back(reader::XorFold(frame));
  return frame;
}

// A transmitter's play buffer, every `step`-th sample (the transmitters play at twice
// the 8000 Hz the phone records at on the FSK and 1000 bit/s links).
template <class Transmitter>
Samples ownSignal(const Bytes& frame, int step) {
  auto tx = std::make_unique<Transmitter>();
  tx->GetPlayData(frame);
  Samples out;
  auto samples = tx->playbuffer();
  for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(step)) out.push_back(samples[i]);
  return out;
}

// The FSK reply written from its bit sequence alone: 160 pairs of 0 and 1, 80 ones,
// each byte as a 0, eight bits from the least significant and a 1, then three ones;
// a continuous-phase sine at 8000 Hz, 1200 Hz for a 1 and 2200 Hz for a 0.
Samples independentFsk(const Bytes& frame) {
  std::vector<int> bits;
  for (int i = 0; i < 160; ++i) bits.insert(bits.end(), {0, 1});
  bits.insert(bits.end(), 80, 1);
  for (std::uint8_t byte : frame) {
    bits.push_back(0);
    for (int b = 0; b < 8; ++b) bits.push_back(byte >> b & 1);
    bits.push_back(1);
  }
  bits.insert(bits.end(), 3, 1);
  Samples out;
  double phase = 0;
  const auto total = static_cast<std::size_t>(double(bits.size()) * 8000 / 1200);
  for (std::size_t k = 0; k < total; ++k) {
    int bit = bits[static_cast<std::size_t>((double(k) + 0.5) * 1200 / 8000)];
    out.push_back(static_cast<std::int16_t>(std::lround(std::sin(phase) * 32767)));
    phase += 2 * std::numbers::pi * (bit != 0 ? 1200 : 2200) / 8000;
  }
  return out;
}

template <class Feed>
std::function<std::vector<Bytes>(const Samples&)> bufferFeeder(std::size_t bufferSize, Feed feed) {
  return [bufferSize, feed](const Samples& recording) mutable {
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at < recording.size(); at += bufferSize) {
      std::span<const std::int16_t> buffer(recording.data() + at, std::min(bufferSize, recording.size() - at));
      feed(buffer, frames);
    }
    return frames;
  };
}

std::function<std::vector<Bytes>(const Samples&)> fskReceiver() {
  auto rx = std::make_shared<reader::fskdecode>();
  return bufferFeeder(1601, [rx](std::span<const std::int16_t> buffer, std::vector<Bytes>& frames) {
    rx->inputsample(buffer);
    if (rx->getsamples() == reader::fskdecode::kFrameReady) {
      auto frame = rx->GetFskData();
      frames.emplace_back(frame.begin(), frame.end());
    }
  });
}

std::function<std::vector<Bytes>(const Samples&)> square1000Receiver() {
  auto rx = std::make_shared<reader::Modem1000>();
  return bufferFeeder(1601, [rx](std::span<const std::int16_t> buffer, std::vector<Bytes>& frames) {
    rx->inputsample(buffer);
    if (rx->getsamples() == reader::Modem1000::DECODEOK) frames.emplace_back(rx->f2f_res().begin(), rx->f2f_res().end());
  });
}

std::function<std::vector<Bytes>(const Samples&)> square4000Receiver() {
  auto rx = std::make_shared<reader::zidiz_4k>();
  return bufferFeeder(6401, [rx](std::span<const std::int16_t> buffer, std::vector<Bytes>& frames) {
    rx->inputsample(buffer);
    rx->getsamples();
    if (rx->GetFskData() == reader::zidiz_4k::DECODEOK) frames.emplace_back(rx->f2f_res().begin(), rx->f2f_res().end());
  });
}

// Silence around the signal, scaled to the level, noise over all of it.
Samples recording(const Samples& signal, int sampleRate, double level, double snr, bool square, unsigned seed) {
  const auto silence = static_cast<std::size_t>(sampleRate / 4);
  Samples out(silence, 0);
  for (std::int16_t s : signal) out.push_back(static_cast<std::int16_t>(std::lround(s * level / 32767)));
  out.insert(out.end(), silence, 0);
  if (snr < 90) {
    const double power = square ? level * level : level * level / 2;
    std::normal_distribution<double> noise(0.0, std::sqrt(power / std::pow(10.0, snr / 10)));
    std::mt19937 random(seed);
    for (auto& s : out) s = static_cast<std::int16_t>(std::lround(std::clamp(s + noise(random), -32768.0, 32767.0)));
  }
  return out;
}

void writeWav(const std::string& path, const Samples& samples, int sampleRate) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
}

double childCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ownCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Bytes minimodem(const Link& link, const std::string& wav) {
  std::string command = std::string("minimodem --rx -q ") + link.minimodemArgs + " -f " + wav + " 2>/dev/null";
  Bytes out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    int c;
    while ((c = fgetc(pipe)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
    pclose(pipe);
  }
  return out;
}

std::size_t commonSubsequence(const Bytes& a, const Bytes& b) {
  std::vector<std::size_t> row(b.size() + 1, 0);
  for (std::uint8_t x : a) {
    std::size_t diagonal = 0;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = x == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  const int framesPerCell = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const bool peer = std::system("command -v minimodem >/dev/null 2>&1") == 0;
  char folder[] = "/tmp/reader_noise.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::printf("reader_noise: %d frames of 200 bytes per cell; load average %s; minimodem %s\n", framesPerCell,
              load().c_str(), peer ? "installed" : "not installed (its columns show -)");

  const Link links[] = {
      {"FSK 1200 (own transmitter)", 8000, "1200", [](const Bytes& f) { return ownSignal<reader::fskencode>(f, 2); },
       fskReceiver, false},
      {"FSK 1200 (independent generator)", 8000, "1200", independentFsk, fskReceiver, false},
      {"1000 bit/s", 8000, "-M 1000 -S 2000 1000", [](const Bytes& f) { return ownSignal<reader::Modem1000>(f, 2); },
       square1000Receiver, true},
      {"4000 bit/s", 32000, "-M 4000 -S 8000 4000", [](const Bytes& f) { return ownSignal<reader::zidiz_4k>(f, 1); },
       square4000Receiver, true},
  };

  int worse = 0;
  for (const Link& link : links) {
    std::printf("\n%s: bytes lost, here / minimodem\n%-6s", link.name, "SNR");
    for (double level : kLevels) std::printf(" | %-17.0f", level);
    std::printf("\n");
    std::size_t totalWholeHere[std::size(kSnrs)] = {};
    std::size_t totalWholePeer[std::size(kSnrs)] = {};
    for (const double& snr : kSnrs) {
      std::printf("%-6s", snr > 90 ? "clean" : (std::to_string(int(snr)) + " dB").c_str());
      for (double level : kLevels) {
        std::mt19937 random(static_cast<unsigned>(level) * 131u + static_cast<unsigned>(snr));
        auto receive = link.receiver();
        std::size_t sent = 0, lostHere = 0, lostPeer = 0, wrong = 0, wholeHere = 0, wholePeer = 0;
        for (int k = 0; k < framesPerCell; ++k) {
          Bytes frame = replyFrame(random);
          Samples rec = recording(link.signal(frame), link.sampleRate, level, snr, link.square, random());
          sent += frame.size();
          std::vector<Bytes> got = receive(rec);
          bool heard = false;
          for (const Bytes& g : got) {
            if (g == frame) {
              heard = true;
            } else {
              ++wrong;
            }
          }
          if (heard) {
            ++wholeHere;
          } else {
            lostHere += frame.size();
          }
          if (peer) {
            std::string wav = std::string(folder) + "/frame.wav";
            writeWav(wav, rec, link.sampleRate);
            Bytes printed = minimodem(link, wav);
            lostPeer += frame.size() - commonSubsequence(frame, printed);
            wholePeer += std::search(printed.begin(), printed.end(), frame.begin(), frame.end()) != printed.end();
          }
        }
        double here = 100.0 * double(lostHere) / double(sent);
        double there = 100.0 * double(lostPeer) / double(sent);
        if (peer && lostHere > lostPeer) ++worse;
        totalWholeHere[&snr - kSnrs] += wholeHere;
        totalWholePeer[&snr - kSnrs] += wholePeer;
        char cell[64];
        if (peer) {
          std::snprintf(cell, sizeof cell, "%5.1f%% / %5.1f%%%s", here, there, wrong ? "!" : "");
        } else {
          std::snprintf(cell, sizeof cell, "%5.1f%% / -%s", here, wrong ? "!" : "");
        }
        std::printf(" | %-17s", cell);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    std::printf("frames received whole, all levels, here / minimodem:");
    for (std::size_t i = 0; i < std::size(kSnrs); ++i) {
      std::printf("  %s %zu/%zu", kSnrs[i] > 90 ? "clean" : (std::to_string(int(kSnrs[i])) + "dB").c_str(),
                  totalWholeHere[i], totalWholePeer[i]);
    }
    std::printf(" (of %zu)\n", std::size(kLevels) * static_cast<std::size_t>(framesPerCell));
  }
  std::printf("\n(! marks a cell where a receiver handed up a frame that was not sent)\n");
  if (peer) std::printf("cells where the receiver lost more than minimodem: %d\n", worse);

  // Speed: a clean 60-second recording of replies at level 10000.
  std::printf("\nSpeed on a 60-second recording (processor time, multiple of real time)\n");
  for (const Link& link : links) {
    std::mt19937 random(7);
    Samples rec;
    std::size_t frames = 0;
    while (rec.size() < static_cast<std::size_t>(60 * link.sampleRate)) {
      Samples one = recording(link.signal(replyFrame(random)), link.sampleRate, 10000, 99, link.square, 0);
      rec.insert(rec.end(), one.begin(), one.end());
      ++frames;
    }
    const double seconds = double(rec.size()) / link.sampleRate;
    double best = 1e9;
    std::size_t heard = 0;
    for (int round = 0; round < 3; ++round) {
      auto receive = link.receiver();
      double start = ownCpuSeconds();
      heard = receive(rec).size();
      best = std::min(best, ownCpuSeconds() - start);
    }
    std::printf("%-34s here %8.0fx (%zu of %zu frames)", link.name, seconds / best, heard, frames);
    if (peer) {
      std::string wav = std::string(folder) + "/long.wav";
      writeWav(wav, rec, link.sampleRate);
      double peerBest = 1e9;
      for (int round = 0; round < 2; ++round) {
        double start = childCpuSeconds();
        minimodem(link, wav);
        peerBest = std::min(peerBest, childCpuSeconds() - start);
      }
      std::printf("   minimodem %8.0fx   ratio %.1f", seconds / peerBest, peerBest / best);
    }
    std::printf("\n");
  }
  std::printf("load average at the end %s\n", load().c_str());
  std::string cleanup = std::string("rm -rf ") + folder;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
