// The terminal's script reader: a script split into lines and each line into the words
// of its command.
#include "kit/testing/ConsoleLine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  while (!script.empty()) {
    const size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    const kit::ConsoleLine split = kit::splitConsoleLine(line);
    for (const auto& word : split.words)
      if (!word.quoted && (word.text.empty() || word.text.find_first_of(" \t") != std::string::npos)) __builtin_trap();
  }
  return 0;
}
