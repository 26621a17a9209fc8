#include "reader/link/Modem1000.h"

#include <algorithm>
#include <cstdlib>

namespace reader {
namespace {

// Samples per bit at the receiver's 8000 Hz.
constexpr double kSamplesPerBit = 8.0;

}  // namespace

int Modem1000::getsamples() {
  // Without a new buffer there is nothing new to report (a result is reported once).
  std::optional<std::size_t> moved = input_.advance();
  if (!moved) return WAIT;
  const std::size_t previous = *moved;
  if (startPoint_ > static_cast<int>(previous)) startPoint_ -= static_cast<int>(previous);
  if (ZeroPositon_ > static_cast<double>(previous)) ZeroPositon_ -= static_cast<double>(previous);

  const int end = input_.end();
  for (int i = modem::kHistory; i < end; ++i) {
    if (DecodeFlag_ == DECODEOK || DecodeFlag_ == DECODEERR) {
      DecodeFlag_ = WAIT;
      continue;
    }
    std::int8_t halfPeriod = decode(i);
    if (ITflag_ == SINGLESTART) {
      DecodeFlag_ = DECODING;
      if (halfPeriod != 0) Decodebit_.push(halfPeriod);
    }
    if (ITflag_ != SINGLEEND) continue;
    if (Decodebit_.size() < 4) {
      // A click, not a reply: forget it and go on with the rest of the buffer.
      ThredShould_ = ThredShouldint;
      startPoint_ = 0;
      ITflag_ = SINGLENONE;
      DecodeFlag_ = WAIT;
      Decodebit_.clear();
      continue;
    }
    if (int result = endBurst(); result == DECODEOK || result == DECODEERR) return result;
  }
  return DecodeFlag_;
}

std::int8_t Modem1000::decode(int n) {
  std::span<const std::int16_t> x = input_.samples();
  const double T = ThredShould_;
  if (modem::meanMagnitude(x, n, 3) < T) {
    if (STATUS_ == SINGLE && modem::meanMagnitude(x, n, 21) < T) {
      STATUS_ = IDLE;
      ITflag_ = SINGLEEND;
    }
    return 0;
  }
  // A loud sample: the states are taken in turn, so one sample may pass several.
  if (STATUS_ == IDLE) {
    if (modem::meanMagnitude(x, n, 21) < T) return 0;
    STATUS_ = START;
    startPoint_ = n;
  }
  if (STATUS_ == START) {
    if (n < startPoint_ + 10) return 0;
    if (modem::meanMagnitude(x, n, 10) < T) {
      STATUS_ = IDLE;
      return 0;
    }
    STATUS_ = DELAY1;
    startPoint_ = n;
  }
  if (STATUS_ == DELAY1) {
    if (n < startPoint_ + 10) {
      if (n == startPoint_ + 9) {
        // The threshold follows the burst: 5% of its steepest step, never below the floor.
        int steepest = 0;
        for (int i = startPoint_; i <= startPoint_ + 8; ++i) {
          steepest = std::max(steepest, std::abs(x[static_cast<std::size_t>(i + 1)] - x[static_cast<std::size_t>(i)]));
        }
        ThredShould_ = std::max(0.05 * steepest, ThredShouldint);
      }
      return 0;
    }
    if (modem::meanMagnitude(x, n, 10) < ThredShould_) {
      STATUS_ = IDLE;
      return 0;
    }
    STATUS_ = SINGLE;
    ITflag_ = SINGLESTART;
    ZeroPositon_ = n;
    startPoint_ = n;
  }
  return modem::measureHalfPeriod(x, n, ZeroPositon_);
}

void Modem1000::decodebyte() {
  std::span<const std::int8_t> d = Decodebit_.items();
  const std::size_t K = d.size();
  int ones = d[0] + d[1];
  int zeros = 0;
  auto emit = [this](int run, std::uint8_t value) { modem::emitRun(outbit_, run, kSamplesPerBit, value); };
  for (std::size_t k = 2; k < K; ++k) {
    const int v = d[k];
    const int p = d[k - 1];
    if (v >= 10) {  // the end of the signal
      if (p < 3) {
        emit(zeros, 0);
      } else {
        emit(ones, 1);
      }
      return;
    }
    if (k == K - 1) {
      if (p < 3) {
        emit(zeros + v, 0);
      } else {
        emit(ones + v, 1);
      }
      return;
    }
    const int q = d[k + 1];
    if (v == 3) {  // between the two lengths: it goes with its neighbours
      if (p < 3 && q < 3) {
        zeros += 3;
      } else if (p >= 3 && q >= 3) {
        ones += 3;
      } else if (p < 3) {
        emit(zeros + 1, 0);
        zeros = 0;
        ones = 2;
      } else {
        emit(ones + 2, 1);
        ones = 0;
        zeros = 1;
      }
    } else if (v < 3) {
      if (p >= 4) {
        emit(ones, 1);
        ones = 0;
      }
      zeros += v;
    } else {
      if (p < 3) {
        emit(zeros, 0);
        zeros = 0;
      }
      ones += v;
    }
  }
}

int Modem1000::endBurst() {
  outbit_.clear();
  Decodebuffer_.clear();
  if (!Decodebit_.overflowed()) decodebyte();
  if (!outbit_.overflowed()) modem::getrecdata(outbit_.items(), Decodebuffer_);
  bool tooLong = Decodebit_.overflowed() || outbit_.overflowed() || Decodebuffer_.overflowed();
  ITflag_ = SINGLENONE;
  startPoint_ = 0;
  Decodebit_.clear();
  if (tooLong) return DecodeFlag_ = DECODEERR;
  if (Decodebuffer_.size() < 4) return DecodeFlag_;
  std::span<const std::uint8_t> frame = FindReplyFrame(Decodebuffer_.items());
  if (frame.empty() || frame.size() > kResultCapacity) return DecodeFlag_ = DECODEERR;
  std::copy(frame.begin(), frame.end(), f2f_res_.begin());
  f2f_res_len_ = frame.size();
  return DecodeFlag_ = DECODEOK;
}

}  // namespace reader
