/*
 * Converts UTF-8 text through the kit and copies the result into bytes, passing a failure on as
 * nullopt.
 */
#include "reader/commands/Gb18030.h"

#include "kit/core/Text.h"

namespace reader {

std::optional<std::vector<std::uint8_t>> gb18030FromUtf8(std::string_view utf8) {
  auto text = kit::utf8ToGb18030(utf8);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace reader
