/*
 * Cuts a recording into buffers, feeds them in order to a fresh receiver of the chosen link, and
 * gathers sound frames and failures in one result. The receivers report differently: the FSK and
 * 1000 bit/s ones through the flag that getsamples() returns, the 4000 bit/s one through a queue
 * that is read separately. That queue can still hold results after the last buffer, so this link
 * alone ends with a drain.
 */
#include "PhoneReceivers.h"

#include "reader/link/FskDecode.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace reader::linktest {

// Cuts a recording into the buffers a recorder would hand over.
std::vector<std::span<const std::int16_t>> buffers(const Samples& signal, Split split, std::size_t largest) {
  static const std::size_t kOdd8k[] = {1601, 1, 997, 7, 2047, 331};
  static const std::size_t kOdd32k[] = {6401, 1, 4093, 7, 8191, 331};
  // The spans point into signal, which must outlive them; an empty signal gives no buffers.
  std::vector<std::span<const std::int16_t>> out;
  std::size_t at = 0;
  for (std::size_t k = 0; at < signal.size(); ++k) {
    // With Split::Odd, largest only picks the table, whose six sizes repeat in order.
    std::size_t size = split == Split::Whole ? largest : (largest > 2048 ? kOdd32k[k % 6] : kOdd8k[k % 6]);
    size = std::min(size, signal.size() - at);
    out.emplace_back(signal.data() + at, size);
    at += size;
  }
  return out;
}

Received receive(Link link, const Samples& signal, Split split) {
  Received got;
  if (link == Link::Fsk) {
    auto rx = std::make_unique<fskdecode>();
    for (auto buffer : buffers(signal, split, fskdecode::kInputCapacity)) {
      EXPECT_EQ(rx->inputsample(buffer), 1);
      int flag = rx->getsamples();
      if (flag == fskdecode::kFrameReady) {
        auto frame = rx->GetFskData();
        EXPECT_EQ(rx->GetFskDataLen(), int(frame.size()));
        got.frames.emplace_back(frame.begin(), frame.end());
      } else if (flag == fskdecode::kFrameFailed) {
        ++got.failures;
        rx->GetFskData();
      }
    }
  } else if (link == Link::Square1000) {
    auto rx = std::make_unique<Modem1000>();
    for (auto buffer : buffers(signal, split, Modem1000::kInputCapacity)) {
      EXPECT_EQ(rx->inputsample(buffer), 1);
      int flag = rx->getsamples();
      if (flag == Modem1000::DECODEOK) got.frames.emplace_back(rx->f2f_res().begin(), rx->f2f_res().end());
      if (flag == Modem1000::DECODEERR) ++got.failures;
    }
  } else {
    auto rx = std::make_unique<zidiz_4k>();
    auto take = [&] {
      int state = rx->GetFskData();
      if (state == zidiz_4k::DECODEOK) got.frames.emplace_back(rx->f2f_res().begin(), rx->f2f_res().end());
      if (state == zidiz_4k::DECODEERR) ++got.failures;
      return state;
    };
    for (auto buffer : buffers(signal, split, zidiz_4k::kInputCapacity)) {
      EXPECT_EQ(rx->inputsample(buffer), 1);
      rx->getsamples();
      take();
    }
    // Only one result was taken after each buffer, though a buffer can hold two replies, so the
    // rest is read here until -1 says the queue is empty.
    while (take() != -1) {
    }
  }
  return got;
}

}  // namespace reader::linktest
