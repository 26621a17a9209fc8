#include "reader/link/Modem1000.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

int Modem1000::getsamples() {
  std::size_t previous = 0;
  // Without a new buffer there is nothing new to report (a result is reported once).
  if (!x_.advance(previous)) return WAIT;
  if (startPoint_ >= previous) startPoint_ -= previous;
  if (ZeroPositon_ >= static_cast<double>(previous)) ZeroPositon_ -= static_cast<double>(previous);

  for (std::size_t i = modem::SampleHistory<kInputCapacity>::kHistory; i < x_.end(); ++i) {
    if (DecodeFlag_ == DECODEOK || DECODEERR == DecodeFlag_) {
      // The previous call returned its result here; this sample is passed over.
      DecodeFlag_ = WAIT;
      continue;
    }
    const int halfPeriod = decode(i);
    if (ITflag_ == SINGLESTART) {
      DecodeFlag_ = DECODING;
      if (halfPeriod != 0) Decodebit_.push(static_cast<std::int8_t>(halfPeriod));
    }
    if (ITflag_ == SINGLEEND) {
      if (int result = endBurst(); result == DECODEOK || result == DECODEERR) return result;
    }
  }
  return DecodeFlag_;
}

void Modem1000::resetBurst() {
  ITflag_ = SINGLENONE;
  Decodebit_.clear();
  outbit_.clear();
  Decodebuffer_.clear();
}

int Modem1000::endBurst() {
  if (Decodebit_.size() < 4) {
    // A click, not a reply. The rest of the buffer is still looked at: a reply may
    // follow the click in the same buffer.
    ThredShould_ = ThredShouldint;
    startPoint_ = 0;
    DecodeFlag_ = WAIT;
    resetBurst();
    return WAIT;
  }
  decodebyte(Decodebit_.items(), outbit_);
  const bool overflowed = Decodebit_.overflowed() || outbit_.overflowed() ||
                          !modem::assembleBytes(outbit_.items(), Decodebuffer_, 0);
  const std::span<const std::uint8_t> bytes = Decodebuffer_.items();
  std::span<const std::uint8_t> frame;
  if (!overflowed && bytes.size() < 4) {
    resetBurst();
    DecodeFlag_ = WAIT;
    return WAIT;
  }
  // A burst longer than the buffers hold, or a reply longer than is handed up, is
  // dropped whole, never cut.
  if (!overflowed) frame = FindReplyFrame(bytes);
  if (frame.empty() || frame.size() > kResultCapacity) {
    resetBurst();
    return DecodeFlag_ = DECODEERR;
  }
  std::copy(frame.begin(), frame.end(), f2f_res_.begin());
  f2f_res_len_ = frame.size();
  resetBurst();
  return DecodeFlag_ = DECODEOK;
}

// One sample of the detector at index n; returns the half-period that ended there, or 0.
int Modem1000::decode(std::size_t n) {
  const double T = ThredShould_;
  if (x_.mean(n, 3) < T) {
    if (STATUS_ == SINGLE && x_.mean(n, 21) < T) {
      STATUS_ = IDLE;
      ITflag_ = SINGLEEND;
    }
    return 0;
  }
  // The states follow each other within one call.
  if (STATUS_ == IDLE) {
    if (x_.mean(n, 21) < T) return 0;
    STATUS_ = START;
    startPoint_ = n;
  }
  if (STATUS_ == START) {
    if (n < startPoint_ + 10) return 0;
    if (x_.mean(n, 10) < T) {
      STATUS_ = IDLE;
      return 0;
    }
    STATUS_ = DELAY1;
    startPoint_ = n;
  }
  if (STATUS_ == DELAY1) {
    if (n < startPoint_ + 10) {
      if (n == startPoint_ + 9) {
        // The threshold follows the signal: a twentieth of its steepest step.
        int steepest = 0;
        for (std::size_t i = startPoint_; i <= startPoint_ + 8; ++i) steepest = std::max(steepest, std::abs(x_[i + 1] - x_[i]));
        ThredShould_ = std::max(0.05 * steepest, ThredShouldint);
      }
      return 0;
    }
    if (x_.mean(n, 10) < ThredShould_) {
      STATUS_ = IDLE;
      return 0;
    }
    STATUS_ = SINGLE;
    ITflag_ = SINGLESTART;
    ZeroPositon_ = static_cast<double>(n);
    startPoint_ = n;
  }
  return modem::halfPeriodAt(x_[n - 1], x_[n], n, ZeroPositon_);
}

void Modem1000::decodebyte(std::span<const std::int8_t> d, modem::BoundedList<std::uint8_t, kBitCapacity>& bits) {
  constexpr int kSamplesPerBit = 8;
  if (d.size() < 2) return;
  long ones = long{d[0]} + d[1];
  long zeros = 0;
  auto emit = [&](long& run, int value) {
    modem::emitRun(bits, run, value, kSamplesPerBit);
    run = 0;
  };
  const std::size_t K = d.size();
  for (std::size_t k = 2; k < K; ++k) {
    const int v = d[k];
    const int p = d[k - 1];
    if (v >= 10) {
      // The end of the signal.
      if (p < 3) {
        emit(zeros, 0);
      } else {
        emit(ones, 1);
      }
      return;
    }
    if (k == K - 1) {
      if (p < 3) {
        zeros += v;
        emit(zeros, 0);
      } else {
        ones += v;
        emit(ones, 1);
      }
      return;
    }
    const int q = d[k + 1];
    if (v == 3) {
      // Between the two lengths: it goes with its neighbours, or is split.
      if (p < 3 && q < 3) {
        zeros += 3;
      } else if (p >= 3 && q >= 3) {
        ones += 3;
      } else if (p < 3) {
        zeros += 1;
        emit(zeros, 0);
        ones = 2;
      } else {
        ones += 2;
        emit(ones, 1);
        zeros = 1;
      }
    } else if (v < 3) {
      if (p >= 4) emit(ones, 1);
      zeros += v;
    } else {
      if (p < 3) emit(zeros, 0);
      ones += v;
    }
  }
}

}  // namespace reader
