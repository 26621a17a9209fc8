#pragma once
// Texts for the reader's printer and display are GB 18030. The application's texts
// are UTF-8; this converts them with the C library's iconv.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace reader {

// The GB 18030 bytes of a UTF-8 text; nothing when the text is not valid UTF-8.
std::optional<std::vector<std::uint8_t>> gb18030FromUtf8(std::string_view utf8);

}  // namespace reader
