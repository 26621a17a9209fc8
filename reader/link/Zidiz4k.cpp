/*
 * Turns recorded samples into reply records, one sample at a time. A detector finds a burst by its
 * loudness and zero crossings, then measures half-periods; these are gathered into runs of 1 and
 * 0, the runs into bits and, once the signal dies away, the bits into bytes. A burst that looks
 * like a reply is queued as a record, and the caller takes the records out oldest first. The
 * detector's state, the half-periods and the open runs are members, so a burst may begin in one
 * buffer and end in a later one.
 */
#include "reader/link/Zidiz4k.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace reader {

void zidiz_4k::getsamples() {
  std::size_t previous = 0;
  if (!x_.advance(previous)) return;
  // Both positions are indexes into x_ and move with its samples, so that distances such as n -
  // ZeroPositon_ stay right across two buffers.
  if (startPoint_ >= previous) startPoint_ -= previous;
  if (ZeroPositon_ >= static_cast<double>(previous)) ZeroPositon_ -= static_cast<double>(previous);

  for (std::size_t i = modem::SampleHistory<kInputCapacity>::kHistory; i < x_.end(); ++i) {
    const int halfPeriod = decode(i);
    if (flag_ == SINGLESTART) {
      DecodeFlag_ = DECODING;
      if (halfPeriod != 0 && halfPeriods_.push(static_cast<std::int8_t>(halfPeriod))) {
        // Each half-period is classified as soon as the one after it has arrived.
        if (halfPeriods_.size() == 3) count1_ = long{halfPeriods_[0]} + halfPeriods_[1];
        // Entry k is judged by both its neighbours, so the first one judged is index 2; entries 0
        // and 1 have gone into the 1 run unjudged.
        if (halfPeriods_.size() >= 4) decodebyte(halfPeriods_.size() - 2);
      }
    }
    if (flag_ == SINGLEEND) endBurst();
  }
}

// One sample of the detector at index n; returns the half-period that ended there, or
// 0. One state is handled per sample.
int zidiz_4k::decode(std::size_t n) {
  const double T = ThredShould_;
  switch (STATUS_) {
    case IDLE:
      if (x_.mean(n, 3) >= T && x_.mean(n, 21) >= T) {
        // Quiet samples do not clear the count, so the 100 loud ones need not be in a row.
        if (delaycount_ >= 100) {
          STATUS_ = START;
          startPoint_ = n;
          return 0;
        }
        ++delaycount_;
        // A loud signal that crosses zero less than once every 30 samples is no reply.
        const int a = x_[n];
        const int b = x_[n - 1];
        // True only when both samples have the same sign: 300 and 200 give 100 < 500, while 300
        // and -200 give 500 on both sides. A zero sample counts as a crossing.
        if (std::abs(a - b) < std::abs(a) + std::abs(b)) {
          ++pzc_;
        } else {
          pzc_ = 0;
        }
        // pzc_ is left standing, so every further loud sample clears the count again until a
        // crossing comes.
        if (pzc_ > 29) delaycount_ = 0;
      }
      return 0;
    case START:
      if (n < startPoint_ + 10) return 0;
      if (x_.mean(n, 10) < T) {
        // Back to listening: the counters clear, the threshold stays as it is.
        fallBack();
      } else {
        STATUS_ = DELAY1;
        startPoint_ = n;
      }
      return 0;
    case DELAY1:
      if (n == startPoint_ + 10) {
        int highest = 0;
        int lowest = 0;
        for (std::size_t i = startPoint_ + 2; i <= startPoint_ + 8; ++i) {
          highest = std::max(highest, x_[i]);
          lowest = std::min(lowest, x_[i]);
        }
        // Two percent of the swing: peaks of 20000 and -20000 give 800, while a swing of 25000 or
        // less stays at the floor of 500. T was read on entry, so the new threshold counts from
        // the next sample.
        ThredShould_ = std::max(0.02 * (highest - lowest), ThredShouldint);
      } else if (n >= startPoint_ + 11) {
        if (x_.mean(n, 10) < T) {
          fallBack();
        } else {
          STATUS_ = SINGLE;
          flag_ = SINGLESTART;
          ZeroPositon_ = static_cast<double>(n);
        }
      }
      return 0;
    case SINGLE:
      // Ends the burst even if the signal is still loud. getsamples sees SINGLEEND on this same
      // sample and closes the burst before the detector looks at another.
      if (static_cast<double>(n) - ZeroPositon_ > 60) {
        resetDetector();
        flag_ = SINGLEEND;
        return 0;
      }
      if (x_.mean(n, 3) >= T) return modem::halfPeriodAt(x_[n - 1], x_[n], n, ZeroPositon_);
      // A short dip yields no half-period, but the burst goes on while the mean of 21 samples
      // holds.
      if (x_.mean(n, 21) < T) {
        resetDetector();
        flag_ = SINGLEEND;
      }
      return 0;
    default:
      return 0;
  }
}

void zidiz_4k::fallBack() {
  STATUS_ = IDLE;
  delaycount_ = 0;
  pzc_ = 0;
}

void zidiz_4k::resetDetector() {
  fallBack();
  ThredShould_ = ThredShouldint;
}

// At 32000 Hz a half-period lasts 4 samples for a 1 and 2 for a 0, so C = 3 lies between them and
// is settled by the neighbours p and q. The entries k - 1 and k + 1 must exist.
void zidiz_4k::decodebyte(std::size_t k) {
  constexpr int C = CriticalPoint;
  constexpr int H = HighFPoint;
  constexpr int E = End_CriticalPoint;
  const int v = halfPeriods_[k];
  const int p = halfPeriods_[k - 1];
  const int q = halfPeriods_[k + 1];
  auto emit = [&](long run, int value) { modem::emitRun(bits_, run, value, kSamplesPerBit); };
  if (v >= E) {
    if (p < C) {
      emit(count0_, 0);
      count0_ = 0;
    } else {
      emit(count1_, 1);
      count1_ = 0;
    }
  }
  if (v == C) {
    if (p < C && q < C) {
      count0_ += C;
    } else if (p >= C && q >= C) {
      count1_ += C;
    } else if (p < C) {
      // On a change of tone the 3 samples are shared, 1 to the 0 run and 2 to the 1 run: an open 0
      // run of 8 goes out as 9 and the 1 run opens at 2.
      count1_ = H;
      emit(count0_ + (C - H), 0);
      count0_ = 0;
    } else {
      count0_ = C - H;
      emit(count1_ + H, 1);
      count1_ = 0;
    }
  } else if (v > C) {
    if (p < C) {
      emit(count0_, 0);
      count0_ = 0;
    }
    count1_ += v;
  } else if (p > C) {
    emit(count1_, 1);
    count1_ = 0;
    count0_ += v;
  } else {
    count0_ += v;
  }
}

void zidiz_4k::endBurst() {
  // With fewer than four entries decodebyte has not run, so there are no bits to assemble.
  if (halfPeriods_.size() < 4) {
    halfPeriods_.clear();
    bits_.clear();
    count0_ = count1_ = 0;
    flag_ = SINGLENONE;
    ThredShould_ = ThredShouldint;
    return;
  }
  // The mark, 51, counts as a long neighbour: a final 3 after a short half-period is taken as a
  // change to 1.
  if (halfPeriods_.back() <= E_Terminator - 1 && halfPeriods_.push(E_Terminator)) {
    // The last measured half-period gets a neighbour to be classified against.
    decodebyte(halfPeriods_.size() - 2);
  }
  // The last entry now marks the end of the signal: the open 1 run goes out.
  modem::emitRun(bits_, count1_, 1, kSamplesPerBit);
  // Must come before the lists are cleared, since assembleBytes reads bits_.
  const bool overflowed =
      halfPeriods_.overflowed() || bits_.overflowed() || !modem::assembleBytes(bits_.items(), Decodebuffer_, 19);
  halfPeriods_.clear();
  bits_.clear();
  count0_ = count1_ = 0;
  flag_ = SINGLENONE;

  const std::span<const std::uint8_t> bytes = Decodebuffer_.items();
  if (overflowed) {
    // Longer than the buffers hold: dropped whole, never cut.
    queueRecord(DECODEERR, {});
  } else if (bytes.size() >= 10 && bytes[0] == kReplyMark) {
    // The whole burst goes up, bytes after the frame included.
    const bool sound = CheckMAC(bytes) && bytes.size() <= kResultCapacity;
    queueRecord(sound ? DECODEOK : DECODEERR, sound ? bytes : std::span<const std::uint8_t>{});
  }
  // Fewer than 10 bytes, or not beginning with 'm': no reply, no record.
  DecodeFlag_ = WAIT;
  // bytes is a view of this buffer, so it is emptied only after queueRecord has copied from it.
  Decodebuffer_.clear();
}

int zidiz_4k::GetFskData() {
  if (DecodeListpos_ == DecodeList_len_) {
    DecodeFlag_ = WAIT;
    ThredShould_ = ThredShouldint;
    return -1;
  }
  // n counts the state byte too: ten data bytes are stored behind a length of 11, and the position
  // then moves on by 13.
  std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
  int state = DecodeList_[DecodeListpos_ + 2];
  std::span<const std::uint8_t> bytes(DecodeList_.data() + DecodeListpos_ + 3, n - 1);
  if (trace) trace("datelen=" + std::to_string(bytes.size()));
  // Fits, because endBurst queues no more than kResultCapacity bytes. A DECODEERR record has none
  // and sets the length to 0.
  std::copy(bytes.begin(), bytes.end(), f2f_res_.begin());
  f2f_res_len_ = bytes.size();
  f2f_res_state_ = state;
  DecodeListpos_ += 2 + n;
  if (DecodeListpos_ == DecodeList_len_) DecodeListpos_ = DecodeList_len_ = 0;
  return state;
}

void zidiz_4k::queueRecord(int state, std::span<const std::uint8_t> bytes) {
  // At most 503 bytes, so dropping records always makes room: with two of 503 unread, a third
  // would need 1509, and one is dropped.
  const std::size_t size = 3 + bytes.size();
  // Make room by dropping the oldest records, whole.
  while (DecodeList_len_ - DecodeListpos_ + size > kQueueCapacity && DecodeListpos_ < DecodeList_len_) {
    std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
    DecodeListpos_ += 2 + n;
  }
  // The loop counted unread bytes only, so these move to the front first; appending behind the
  // ones already read could run past the array.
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
