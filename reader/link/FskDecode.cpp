#include "reader/link/FskDecode.h"

#include "reader/link/CommandFrame.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

int fskdecode::getsamples() {
  std::optional<std::size_t> moved = input_.advance();
  if (!moved) return DecodeFlag_;
  const std::size_t previous = *moved;
  modem::shiftHistory(MMult_, previous);
  modem::shiftHistory(filter_, previous);
  if (startPoint_ > static_cast<int>(previous)) startPoint_ -= static_cast<int>(previous);

  const int end = input_.end();
  for (int i = modem::kHistory; i < end && DecodeFlag_ != kFrameReady; ++i) {
    int decision = decode(i);
    if (flag_ == 1) {
      DecodeFlag_ = kCollecting;
      Decodebit_.push(static_cast<std::uint8_t>(decision));
    }
    if (flag_ == 2) endBurst();
  }
  return DecodeFlag_;
}

std::span<const std::uint8_t> fskdecode::GetFskData() {
  bool ready = DecodeFlag_ == kFrameReady;
  DecodeFlag_ = kWait;
  if (!ready) return {};
  return fskData_.items().subspan(frameStart_, frameLength_);
}

double fskdecode::meanLevel(int n, int k) const {
  double sum = 0;
  for (int i = n - k + 1; i <= n; ++i) sum += std::abs(filter_[static_cast<std::size_t>(i)]);
  return sum / k;
}

int fskdecode::decode(int n) {
  auto at = static_cast<std::size_t>(n);
  MMult_[at] = static_cast<std::int32_t>(input_[at]) * input_[at - SampleDelay];
  // The filter's last tap is a constant, not a product: the level is built from the
  // four products before this one.
  filter_[at] = static_cast<std::int32_t>(0.0255299887121979 * MMult_[at - 4] + 0.172189820939763 * MMult_[at - 3] +
                                          0.2999999999 * MMult_[at - 2] + 0.172189820939763 * MMult_[at - 1] +
                                          0.0255299889121979);
  const int y = filter_[at];
  if (std::abs(y) < ThredShould) {
    if (STATUS_ == 0) return 1;
    if (STATUS_ == 2) {
      if (meanLevel(n, 21) < ThredShould) {
        STATUS_ = 0;
        flag_ = 2;
      }
      return 1;
    }
  } else if (STATUS_ == 0) {
    if (meanLevel(n, 21) < ThredShould) return 1;
    STATUS_ = 1;
    startPoint_ = n;
  } else if (STATUS_ == 1 || STATUS_ == 3) {
    if (n < startPoint_ + 70) return 1;
    if (meanLevel(n, 71) < ThredShould) {
      STATUS_ = 0;
      return 1;
    }
    STATUS_ = STATUS_ == 1 ? 3 : 4;
    startPoint_ = n;
  }
  if (STATUS_ == 4 && n >= startPoint_ + 53) calibrate(n);
  return y <= average_ ? 1 : 0;
}

void fskdecode::calibrate(int n) {
  // Every attempt sums afresh; the class counters keep counting.
  std::int64_t total = 0;
  for (int i = startPoint_; i <= n; ++i) {
    std::int32_t value = filter_[static_cast<std::size_t>(i)];
    if (value > average_) {
      ++tl_;
    } else {
      ++tk_;
    }
    total += value;
  }
  if (tl_ >= 5 && tk_ >= 5) {
    average_ = static_cast<int>(total / 53);
    STATUS_ = 2;
    flag_ = 1;
  }
}

void fskdecode::decodebyte() {
  std::span<const std::uint8_t> decisions = Decodebit_.items();
  const std::size_t limit = decisions.size() / 6;
  std::size_t emitted = 0;
  int ones = 0;
  int zeros = 0;
  // A run shorter than half a bit period emits nothing and counts into the next run.
  auto close = [&](int& run, int& next, std::uint8_t value) {
    int count = (run * 1200 + 4000) / 8000;
    if (count == 0) {
      next += run;
    } else {
      for (int k = 0; k < count && emitted < limit; ++k, ++emitted) outbyte_.push(value);
    }
    run = 0;
  };
  for (std::uint8_t d : decisions) {
    if (d != 0) {
      if (zeros > 0) close(zeros, ones, 0);
      ++ones;
    } else {
      if (ones > 0) close(ones, zeros, 1);
      ++zeros;
    }
  }
}

void fskdecode::endBurst() {
  // The 0 appended here closes the final run of 1 decisions; it yields no bit itself.
  Decodebit_.push(0);
  outbyte_.clear();
  fskData_.clear();
  frameStart_ = 0;
  frameLength_ = 0;
  if (!Decodebit_.overflowed()) decodebyte();
  if (!outbyte_.overflowed()) modem::getrecdata(outbyte_.items(), fskData_);
  bool tooLong = Decodebit_.overflowed() || outbyte_.overflowed() || fskData_.overflowed();
  average_ = 0;
  startPoint_ = 0;
  Decodebit_.clear();
  flag_ = 0;
  if (tooLong) {
    DecodeFlag_ = kFrameFailed;
    return;
  }
  if (fskData_.size() < 11) return;
  std::span<const std::uint8_t> bytes = fskData_.items();
  std::span<const std::uint8_t> frame = FindReplyFrame(bytes);
  if (frame.empty()) {
    DecodeFlag_ = kFrameFailed;
    return;
  }
  frameStart_ = static_cast<std::size_t>(frame.data() - bytes.data());
  frameLength_ = frame.size();
  DecodeFlag_ = kFrameReady;
}

}  // namespace reader
