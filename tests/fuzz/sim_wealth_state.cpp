// The payment simulator's reader of the wealth book's state kept in its store: a file
// changed on disk gives a book or a refusal, never a crash.
#include "sim/payment/WealthStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
  sim::payment::WealthBook book;
  // Card numbers pass unsealed here: the seal is the store's, tested on its own.
  if (book.restore(state, [](const std::string& sealed) { return std::optional<std::string>(sealed); })) {
    book.state([](const std::string& cardNo) { return cardNo; });
  }
  return 0;
}
