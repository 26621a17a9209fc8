// The stock module's news of a charge or withdrawal that landed after its screen had
// gone, as found stored (JQLateNewsRecord): whatever is read writes back and reads the
// same.
#include "stock/views/JQLateNewsRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record(reinterpret_cast<const char*>(data), size);
  const auto news = stock::jqLateNewsOf(record);
  const auto again = stock::jqLateNewsOf(stock::jqLateNewsRecord(news));
  if (again.size() != news.size()) __builtin_trap();
  return 0;
}
