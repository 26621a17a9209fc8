#include "reader/link/Zidiz4k.h"

#include <algorithm>
#include <cstdlib>

namespace reader {
namespace {

constexpr double kSamplesPerBit = double(zidiz_4k::DSampleFrequency) / zidiz_4k::DataFrequency;
// A start bit after more 1 bits than this begins a frame afresh.
constexpr int kPreambleOnes = 19;

}  // namespace

void zidiz_4k::getsamples() {
  std::optional<std::size_t> moved = input_.advance();
  if (!moved) return;
  const std::size_t previous = *moved;
  if (startPoint_ > static_cast<int>(previous)) startPoint_ -= static_cast<int>(previous);
  if (ZeroPositon_ > static_cast<double>(previous)) ZeroPositon_ -= static_cast<double>(previous);

  const int end = input_.end();
  for (int i = modem::kHistory; i < end; ++i) {
    std::int8_t halfPeriod = decode(i);
    if (flag_ == SINGLESTART) {
      DecodeFlag_ = DECODING;
      if (halfPeriod != 0 && Decodebit_.push(halfPeriod)) {
        // Each half-period is classified as soon as the one after it is known.
        if (Decodebit_.size() == 3) count1_ = Decodebit_[0] + Decodebit_[1];
        if (Decodebit_.size() >= 4) decodebyte(Decodebit_.size() - 2);
      }
    }
    if (flag_ == SINGLEEND) endBurst();
  }
}

int zidiz_4k::GetFskData() {
  if (DecodeListpos_ == DecodeList_len_) {
    DecodeFlag_ = WAIT;
    ThredShould_ = ThredShouldint;
    return -1;
  }
  std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
  int state = DecodeList_[DecodeListpos_ + 2];
  std::span<const std::uint8_t> bytes(DecodeList_.data() + DecodeListpos_ + 3, n - 1);
  std::copy(bytes.begin(), bytes.end(), f2f_res_.begin());
  f2f_res_len_ = bytes.size();
  f2f_res_state_ = state;
  DecodeListpos_ += 2 + n;
  if (DecodeListpos_ == DecodeList_len_) DecodeListpos_ = DecodeList_len_ = 0;
  return state;
}

std::int8_t zidiz_4k::decode(int n) {
  std::span<const std::int16_t> x = input_.samples();
  const double T = ThredShould_;
  // One state a sample: a change of state takes effect at the next one.
  switch (STATUS_) {
  case IDLE:
    if (modem::meanMagnitude(x, n, 3) >= T && modem::meanMagnitude(x, n, 21) >= T) {
      if (delaycount_ >= 100) {
        STATUS_ = START;
        startPoint_ = n;
        return 0;
      }
      ++delaycount_;
      int now = x[static_cast<std::size_t>(n)];
      int before = x[static_cast<std::size_t>(n - 1)];
      bool crossed = !(now == 0 && before == 0) && std::abs(now - before) >= std::abs(now) + std::abs(before);
      pzc_ = crossed ? 0 : pzc_ + 1;
      // Loud but hardly crossing zero: not a modem signal.
      if (pzc_ > 29) delaycount_ = 0;
    }
    return 0;
  case START:
    if (n < startPoint_ + 10) return 0;
    if (modem::meanMagnitude(x, n, 10) < T) {
      toIdle();
      return 0;
    }
    STATUS_ = DELAY1;
    startPoint_ = n;
    return 0;
  case DELAY1:
    if (n < startPoint_ + 10) return 0;
    if (n == startPoint_ + 10) {
      // The threshold follows the burst: 2% of its swing, never below the floor.
      int highest = 0;
      int lowest = 0;
      for (int i = startPoint_ + 2; i <= startPoint_ + 8; ++i) {
        highest = std::max(highest, static_cast<int>(x[static_cast<std::size_t>(i)]));
        lowest = std::min(lowest, static_cast<int>(x[static_cast<std::size_t>(i)]));
      }
      ThredShould_ = std::max(0.02 * (highest - lowest), ThredShouldint);
      return 0;
    }
    if (modem::meanMagnitude(x, n, 10) < T) {
      toIdle();
      return 0;
    }
    STATUS_ = SINGLE;
    flag_ = SINGLESTART;
    ZeroPositon_ = n;
    startPoint_ = n;
    return 0;
  case SINGLE:
    if (n - ZeroPositon_ > 60) {
      endSignal();
      return 0;
    }
    if (modem::meanMagnitude(x, n, 3) >= T) return modem::measureHalfPeriod(x, n, ZeroPositon_);
    if (modem::meanMagnitude(x, n, 21) < T) endSignal();
    return 0;
  default:
    return 0;
  }
}

void zidiz_4k::toIdle() {
  STATUS_ = IDLE;
  delaycount_ = 0;
  pzc_ = 0;
}

void zidiz_4k::endSignal() {
  toIdle();
  flag_ = SINGLEEND;
  ThredShould_ = ThredShouldint;
}

void zidiz_4k::emitZeros(int run) {
  modem::emitRun(bits_, run, kSamplesPerBit, 0);
  count0_ = 0;
}

void zidiz_4k::emitOnes(int run) {
  modem::emitRun(bits_, run, kSamplesPerBit, 1);
  count1_ = 0;
}

void zidiz_4k::decodebyte(std::size_t k) {
  constexpr int C = CriticalPoint;
  constexpr int H = HighFPoint;
  constexpr int E = End_CriticalPoint;
  const int v = Decodebit_[k];
  const int p = Decodebit_[k - 1];
  const int q = Decodebit_[k + 1];
  if (v >= E) {
    if (p < C) {
      emitZeros(count0_);
    } else {
      emitOnes(count1_);
    }
  }
  if (v == C) {  // between the two lengths: it goes with its neighbours
    if (p < C && q < C) {
      count0_ += C;
    } else if (p >= C && q >= C) {
      count1_ += C;
    } else if (p < C) {
      emitZeros(count0_ + (C - H));
      count1_ = H;
    } else {
      emitOnes(count1_ + H);
      count0_ = C - H;
    }
  } else if (v > C) {
    if (p < C) emitZeros(count0_);
    count1_ += v;
  } else if (p > C) {
    emitOnes(count1_);
    count0_ += v;
  } else {
    count0_ += v;
  }
}

void zidiz_4k::getrecdata() {
  std::span<const std::uint8_t> bits = bits_.items();
  int ones = 0;  // 1 bits in a row, whatever their role
  std::size_t i = 0;
  while (i < bits.size()) {
    if (bits[i] != 0) {
      ++ones;
      ++i;
      continue;
    }
    if (ones > kPreambleOnes) Decodebuffer_.clear();
    ones = 0;
    if (bits.size() - i < 9) return;
    std::uint8_t byte = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      std::uint8_t bit = bits[i + 1 + b];
      byte = static_cast<std::uint8_t>(byte | bit << b);
      ones = bit != 0 ? ones + 1 : 0;
    }
    Decodebuffer_.push(byte);
    if (i + 9 < bits.size()) ones = bits[i + 9] != 0 ? ones + 1 : 0;
    i += 10;
  }
}

void zidiz_4k::resetBurst() {
  count0_ = 0;
  count1_ = 0;
  Decodebit_.clear();
  bits_.clear();
  flag_ = SINGLENONE;
}

void zidiz_4k::endBurst() {
  if (Decodebit_.size() < 4) {
    resetBurst();
    ThredShould_ = ThredShouldint;
    DecodeFlag_ = WAIT;
    return;
  }
  if (Decodebit_.back() <= End_CriticalPoint) {
    // Close the last measured half-period with a terminator longer than any signal's.
    if (Decodebit_.push(End_CriticalPoint + 1)) decodebyte(Decodebit_.size() - 2);
  }
  emitOnes(count1_);
  Decodebuffer_.clear();
  getrecdata();
  bool tooLong = Decodebit_.overflowed() || bits_.overflowed() || Decodebuffer_.overflowed();
  resetBurst();
  std::span<const std::uint8_t> bytes = Decodebuffer_.items();
  if (tooLong) {
    queueRecord(DECODEERR, {});
    DecodeFlag_ = WAIT;
  } else if (bytes.size() >= 10 && bytes[0] == kReplyMark) {
    // The whole burst goes up, bytes after the frame included.
    bool sound = CheckMAC(bytes) && bytes.size() <= kResultCapacity;
    queueRecord(sound ? DECODEOK : DECODEERR, sound ? bytes : std::span<const std::uint8_t>{});
    DecodeFlag_ = WAIT;
  }
  Decodebuffer_.clear();
}

void zidiz_4k::queueRecord(int state, std::span<const std::uint8_t> bytes) {
  const std::size_t size = 3 + bytes.size();
  // Make room by dropping the oldest records, whole.
  while (DecodeList_len_ - DecodeListpos_ + size > kQueueCapacity && DecodeListpos_ < DecodeList_len_) {
    std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
    DecodeListpos_ += 2 + n;
  }
  std::copy(DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeListpos_),
            DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeList_len_), DecodeList_.begin());
  DecodeList_len_ -= DecodeListpos_;
  DecodeListpos_ = 0;
  const std::size_t n = bytes.size() + 1;
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(n >> 8);
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(n & 0xFF);
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(state);
  std::copy(bytes.begin(), bytes.end(), DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeList_len_));
  DecodeList_len_ += bytes.size();
}

}  // namespace reader
