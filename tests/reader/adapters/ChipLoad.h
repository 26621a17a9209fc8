#pragma once
// What the audio chip reader walks on real threads share: the key and application lists
// the size the payment service sends them, and threads that keep the machine busy.
#include "../ShippedKeys.h"
#include "reader/HexText.h"
#include "reader/commands/CaPublicKey.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace reader::testing {

// The scheme's CA keys as key pages (pages of over 200 bytes), three in all.
inline std::vector<std::string> keyPages() {
  std::vector<std::string> pages;
  for (const auto& key : shippedCaPublicKeys())
    if (auto page = caPublicKeyPage(key)) pages.push_back(hexLower(*page));
  if (!pages.empty()) pages.push_back(pages.front());
  return pages;
}

// Three card applications.
inline std::vector<std::string> applicationPages() {
  std::vector<std::string> pages;
  for (const char* aid : {"a000000333010101", "a000000333010102", "a000000333010103"})
    pages.push_back(std::string("9f0608") + aid +
                    "df0101009f08020020df1105d84000a800df1205d84004f800df130500100000009f1b0400000000");
  return pages;
}

// Threads that keep as many cores busy as they are, until they go.
class BusyThreads final {
public:
  explicit BusyThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      threads_.emplace_back([this, i] {
        volatile double x = i;
        while (!stop_.load(std::memory_order_relaxed))
          for (int k = 0; k < 10000; ++k) x = std::sqrt(x + k);
      });
  }
  ~BusyThreads() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

private:
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace reader::testing
