#include "reader/link/FskDecode.h"

#include "reader/link/CommandFrame.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

int fskdecode::inputsample(std::span<const std::int16_t> samples) {
  if (samples.size() > kInputCapacity) return 0;
  std::copy(samples.begin(), samples.end(), input_.begin());
  inputCount_ = samples.size();
  ready_ = true;
  return 1;
}

int fskdecode::getsamples() {
  // A refused buffer sets no ready flag: there is nothing to wait for.
  if (!ready_) return DecodeFlag_;
  ready_ = false;
  const std::size_t previous = previousCount_;
  // The last 80 samples, products and filtered values of the previous buffer go in
  // front of the new samples.
  for (std::size_t k = 0; k < kHistory; ++k) {
    sv_[k] = sv_[previous + k];
    MMult_[k] = MMult_[previous + k];
    filter_[k] = filter_[previous + k];
  }
  std::copy_n(input_.begin(), inputCount_, sv_.begin() + kHistory);
  if (startPoint_ >= previous) startPoint_ -= previous;
  previousCount_ = inputCount_;

  for (std::size_t i = kHistory; i < kHistory + inputCount_; ++i) {
    if (DecodeFlag_ == kFrameReady) break;
    const int decision = decode(i);
    if (flag_ == 1) {
      DecodeFlag_ = kCollecting;
      if (decisionCount_ < Decodebit_.size()) {
        Decodebit_[decisionCount_++] = static_cast<std::uint8_t>(decision);
      } else {
        decisionsOverflowed_ = true;
      }
    } else if (flag_ == 2) {
      endBurst();
    }
  }
  return DecodeFlag_;
}

double fskdecode::meanAbs(std::size_t n, std::size_t k) const {
  double sum = 0;
  for (std::size_t j = 0; j < k; ++j) sum += std::abs(filter_[n - j]);
  return sum / static_cast<double>(k);
}

// One sample of the detector; returns its bit decision.
int fskdecode::decode(std::size_t n) {
  MMult_[n] = std::int32_t{sv_[n]} * sv_[n - SampleDelay];
  // The low-pass over the four products before this one; its last term is a constant.
  const double y = 0.0255299887121979 * MMult_[n - 4] + 0.172189820939763 * MMult_[n - 3] +
                   0.2999999999 * MMult_[n - 2] + 0.172189820939763 * MMult_[n - 1] + 0.0255299889121979;
  filter_[n] = static_cast<std::int32_t>(y);
  const double level = std::abs(filter_[n]);

  if (level < ThredShould) {
    if (STATUS_ == kIdle) return 1;
    if (STATUS_ == kData) {
      if (meanAbs(n, 21) < ThredShould) {
        STATUS_ = kIdle;
        flag_ = 2;
      }
      return 1;
    }
  } else {
    if (STATUS_ == kIdle) {
      if (meanAbs(n, 21) < ThredShould) return 1;
      STATUS_ = kLevel;
      startPoint_ = n;
    } else if (STATUS_ == kLevel || STATUS_ == kLevelAgain) {
      if (n < startPoint_ + 70) return 1;
      if (meanAbs(n, 71) < ThredShould) {
        STATUS_ = kIdle;
        return 1;
      }
      STATUS_ = STATUS_ == kLevel ? kLevelAgain : kCalibrate;
      startPoint_ = n;
    }
  }

  if (STATUS_ == kCalibrate && n >= startPoint_ + 53) {
    // Each value counts in the class above or at most the slicer level; only the
    // counters and the total decide.
    double total = 0;
    for (std::size_t j = startPoint_; j <= n; ++j) {
      const std::int32_t v = filter_[j];
      if (v > average_) {
        ++tl_;
      } else {
        ++tk_;
      }
      total += v;
    }
    if (tl_ >= 5 && tk_ >= 5) {
      average_ = static_cast<int>(total / 53);
      STATUS_ = kData;
      flag_ = 1;
    }
  }
  return filter_[n] <= average_ ? 1 : 0;
}

std::size_t fskdecode::decodebyte(std::span<const std::uint8_t> decisions, std::span<std::uint8_t> bits) {
  const std::size_t limit = std::min(decisions.size() / 6, bits.size());
  std::size_t emitted = 0;
  long runs[2] = {0, 0};  // runs[v]: the open run of decisions of value v
  auto close = [&](int value) {
    const long run = runs[value];
    runs[value] = 0;
    const long count = (run * 1200 + 4000) / 8000;
    if (count == 0) {
      // Shorter than half a bit: it belongs to the run that follows.
      runs[1 - value] += run;
      return;
    }
    for (long k = 0; k < count && emitted < limit; ++k) bits[emitted++] = static_cast<std::uint8_t>(value);
  };
  for (std::uint8_t d : decisions) {
    const int value = d != 0 ? 1 : 0;
    if (runs[1 - value] > 0) close(1 - value);
    ++runs[value];
  }
  return emitted;
}

std::size_t fskdecode::getrecdata(std::span<const std::uint8_t> bits, std::span<std::uint8_t> bytes,
                                  bool* overflowed) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < bits.size()) {
    if (bits[i] != 0) {
      ++i;
      continue;
    }
    // A start bit: eight data bits follow, least significant first; a byte cut off by
    // the end is dropped.
    if (i + 8 >= bits.size()) break;
    std::uint8_t byte = 0;
    for (int b = 0; b < 8; ++b) {
      if (bits[i + 1 + static_cast<std::size_t>(b)] != 0) byte = static_cast<std::uint8_t>(byte | 1u << b);
    }
    if (count == bytes.size()) {
      if (overflowed) *overflowed = true;
      return count;
    }
    bytes[count++] = byte;
    i += 10;  // the stop bit's position, whatever it holds
  }
  return count;
}

void fskdecode::endBurst() {
  // The decision appended at the end closes the last run of 1 decisions.
  if (decisionCount_ < Decodebit_.size()) {
    Decodebit_[decisionCount_++] = 0;
  } else {
    decisionsOverflowed_ = true;
  }
  const std::span<const std::uint8_t> decisions(Decodebit_.data(), decisionCount_);
  const std::size_t bitCount = decodebyte(decisions, outbyte_);
  // More bits than the buffer holds: the burst is dropped, never cut.
  const bool bitsOverflowed = decisions.size() / 6 > outbyte_.size() && bitCount == outbyte_.size();
  bool bytesOverflowed = false;
  fskDataLen_ = getrecdata(std::span<const std::uint8_t>(outbyte_.data(), bitCount), fskData_, &bytesOverflowed);
  const bool overflowed = decisionsOverflowed_ || bitsOverflowed || bytesOverflowed;

  average_ = 0;
  startPoint_ = 0;
  decisionCount_ = 0;
  decisionsOverflowed_ = false;
  flag_ = 0;

  if (overflowed) {
    DecodeFlag_ = kFrameFailed;
    return;
  }
  // Fewer bytes than that are no reply: nothing is reported.
  if (!CheckLength(fskDataLen_)) return;
  DecodeFlag_ = CheckDocode(std::span<const std::uint8_t>(fskData_.data(), fskDataLen_)) ? kFrameReady : kFrameFailed;
}

bool fskdecode::CheckDocode(std::span<const std::uint8_t> bytes) {
  std::span<const std::uint8_t> frame = FindReplyFrame(bytes);
  if (frame.empty()) return false;
  frameStart_ = static_cast<std::size_t>(frame.data() - fskData_.data());
  frameLength_ = frame.size();
  return true;
}

std::span<const std::uint8_t> fskdecode::GetFskData() {
  const bool ready = DecodeFlag_ == kFrameReady;
  DecodeFlag_ = kWait;
  if (!ready) return {};
  return std::span<const std::uint8_t>(fskData_.data() + frameStart_, frameLength_);
}

}  // namespace reader
