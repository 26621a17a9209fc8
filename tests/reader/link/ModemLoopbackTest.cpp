// Every modem carries every frame length in the direction(s) it is used, loud or quiet,
// clean or noisy, however the recording is cut into buffers, and refuses a corrupted
// frame. The reader's half of each link is the independent one in LinkSignals.
#include "LinkSignals.h"
#include "PhoneReceivers.h"

#include "reader/link/CommandFrame.h"
#include "reader/link/CommandMac.h"
#include "reader/link/FskDecode.h"
#include "reader/link/FskEncode.h"
#include "reader/link/Hex.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace reader {
namespace {

using namespace linktest;

enum class Direction { Command, Reply };
enum class Damage { None, FlippedBit, BadCheck };

struct LoopCase {
  Link link;
  Direction direction;
  std::size_t length;  // payload or reply content
  bool quiet;
  bool noisy;
  Split split;
};

constexpr double kQuiet = 0.1;          // -20 dB
constexpr double kNoiseDeviation = 330;  // -40 dBFS: 20 dB under a quiet signal
// The reader's clock runs 1% fast, so its half-periods drift across the phone's
// samples and the receivers meet the ambiguous lengths between the two tones.
constexpr double kReaderClock = 1.01;

const char* linkName(Link link) {
  switch (link) {
  case Link::Fsk: return "Fsk1200";
  case Link::Square1000: return "Square1000";
  case Link::Square4000: return "Square4000";
  }
  return "?";
}

// The longest payload (commands) or reply content (replies) each link takes.
std::size_t longest(Link link, Direction direction) {
  if (direction == Direction::Command) {
    switch (link) {
    case Link::Fsk: return fskencode::kMaxFrame - 8;
    case Link::Square1000: return Modem1000::kMaxFrame - 4;
    case Link::Square4000: return zidiz_4k::kMaxFrame - 4;
    }
  }
  switch (link) {
  case Link::Fsk: return fskdecode::kMaxReply - 4;
  case Link::Square1000: return Modem1000::kResultCapacity - 4;
  case Link::Square4000: return zidiz_4k::kResultCapacity - 4;
  }
  return 0;
}

std::vector<LoopCase> allCases() {
  const std::pair<Link, Direction> used[] = {
      {Link::Fsk, Direction::Command},        {Link::Fsk, Direction::Reply},
      {Link::Square1000, Direction::Command}, {Link::Square1000, Direction::Reply},
      {Link::Square4000, Direction::Command}, {Link::Square4000, Direction::Reply},
  };
  std::vector<LoopCase> cases;
  for (auto [link, direction] : used) {
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{247}, std::size_t{248}, std::size_t{251},
                               std::size_t{252}, longest(link, direction)}) {
      for (bool quiet : {false, true}) {
        for (bool noisy : {false, true}) {
          for (Split split : {Split::Whole, Split::Odd}) {
            // Only receivers take the recording in buffers.
            if (direction == Direction::Command && split == Split::Odd) continue;
            cases.push_back({link, direction, length, quiet, noisy, split});
          }
        }
      }
    }
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<LoopCase>& info) {
  const LoopCase& c = info.param;
  return std::string(linkName(c.link)) + (c.direction == Direction::Command ? "Command" : "Reply") + "_" +
         std::to_string(c.length) + (c.quiet ? "_quiet" : "_full") + (c.noisy ? "_noisy" : "_clean") +
         (c.split == Split::Whole ? "_whole" : "_odd");
}

std::uint8_t xorOf(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (auto b : bytes) x ^= b;
  return x;
}

// The reader's own check of a command: header, payload (with its padding), MAC under
// an independent DES, check byte.
bool readerAccepts(Link link, std::span<const std::uint8_t> frame, std::span<const std::uint8_t> payload) {
  std::size_t n = payload.size();
  if (link != Link::Square4000 && n >= 248 && n <= 251) n += 4;
  std::size_t mac = link == Link::Fsk ? 4 : 0;
  if (frame.size() != n + mac + 4 || frame[0] != 0x4D) return false;
  if ((std::size_t(frame[1]) << 8 | frame[2]) != n + mac) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (frame[3 + i] != (i < payload.size() ? payload[i] : 0)) return false;
  }
  if (mac != 0) {
    std::uint8_t block[8] = {};
    for (std::size_t i = 0; i < n; ++i) block[i % 8] ^= frame[3 + i];
    std::uint8_t key[24];
    for (int i = 0; i < 24; ++i) key[i] = f2f_mackey8[static_cast<std::size_t>(i % 8)];
    std::uint8_t out[16];
    int len = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out, &len, block, 8);
    EVP_CIPHER_CTX_free(ctx);
    if (!std::equal(out, out + 4, frame.begin() + static_cast<std::ptrdiff_t>(3 + n))) return false;
  }
  return xorOf(frame.first(frame.size() - 1)) == frame.back();
}

void damage(ByteList& frame, Damage how, std::size_t headerSize) {
  if (how == Damage::BadCheck) frame.back() ^= 0x5A;
  if (how == Damage::FlippedBit) {
    // A bit in the middle of the payload; without a payload, the length field's lowest
    // bit, so the frame announces a byte it does not carry.
    if (frame.size() > headerSize + 1) {
      frame[headerSize + (frame.size() - headerSize - 1) / 2] ^= 0x08;
    } else {
      frame[2] ^= 0x01;
    }
  }
}

Samples prepare(Samples signal, const LoopCase& c, unsigned seed) {
  if (c.quiet) scale(signal, kQuiet);
  if (c.noisy) addNoise(signal, kNoiseDeviation, seed);
  return signal;
}

class ModemLoopback : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ModemLoopback, CarriesTheFrameAndRejectsItDamaged) {
  const LoopCase& c = GetParam();
  const unsigned seed = static_cast<unsigned>(c.length * 31 + 7);
  const ByteList bytes = patternBytes(c.length, seed);

  for (Damage how : {Damage::None, Damage::FlippedBit, Damage::BadCheck}) {
    SCOPED_TRACE(how == Damage::None ? "sound" : how == Damage::FlippedBit ? "flipped bit" : "bad check byte");
    if (c.direction == Direction::Command) {
      // The phone's transmitter builds and plays; the reader demodulates and checks.
      const std::string hex = BinToHex(bytes, 0, bytes.size());
      ByteList frame;
      Samples signal;
      Tones tones = c.link == Link::Fsk ? kFskCommand : c.link == Link::Square1000 ? k1000Command : k4000Link;
      auto play = [&](auto& tx) {
        ASSERT_GT(tx.MakeCmd(hex), 0);
        frame.assign(tx.cmd().begin(), tx.cmd().end());
        damage(frame, how, 3);
        ASSERT_GT(tx.GetPlayData(frame), 0);
        signal.assign(tx.playbuffer().begin(), tx.playbuffer().end());
      };
      if (c.link == Link::Fsk) play(*std::make_unique<fskencode>());
      if (c.link == Link::Square1000) play(*std::make_unique<Modem1000>());
      if (c.link == Link::Square4000) play(*std::make_unique<zidiz_4k>());
      signal.insert(signal.end(), 400, 0);
      ByteList heard = demodulateCommand(tones, prepare(std::move(signal), c, seed));
      // A frame whose damaged length announces more than was sent is not even heard whole.
      if (how == Damage::None || !heard.empty()) {
        ASSERT_EQ(heard, frame);
      }
      EXPECT_EQ(!heard.empty() && readerAccepts(c.link, heard, bytes), how == Damage::None);
    } else {
      // The reader modulates its reply; the phone's receiver finds and checks it.
      ByteList frame = replyFrame(bytes);
      damage(frame, how, 3);
      // A reader on the FSK link sends the phone's own preamble; the square-wave readers
      // a hundred 1 bits.
      Samples signal;
      if (c.link == Link::Fsk) {
        signal = modulate(kFskReply.clockedAt(kReaderClock), frame, {160, 80}, 32767, 300, 600);
      } else if (c.link == Link::Square1000) {
        signal = modulate(k1000Reply.clockedAt(kReaderClock), frame, {0, 100}, 32767, 300, 600);
      } else {
        signal = modulate(k4000Link.clockedAt(kReaderClock), frame, {0, 100}, 32767, 1200, 2400);
      }
      Received got = receive(c.link, prepare(std::move(signal), c, seed), c.split);
      // The 4000 bit/s receiver hands up nothing from a burst under 10 bytes.
      bool tooShort = c.link == Link::Square4000 && frame.size() < 10;
      if (how == Damage::None && !tooShort) {
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0], frame);
        EXPECT_EQ(got.failures, 0);
      } else {
        EXPECT_TRUE(got.frames.empty());
        EXPECT_EQ(got.failures, tooShort ? 0 : 1);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLink, ModemLoopback, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace reader
