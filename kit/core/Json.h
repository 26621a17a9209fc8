#pragma once
// JSON is nlohmann::json throughout; these helpers only spare callers the exceptions.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// How far the reader goes into JSON from outside (a reply, or one of the application's
// own files found on the disk): nested deeper than kJsonMaxDepth arrays and objects, or
// longer than kJsonMaxBytes, a text is not read at all. They are the limits libxml2 sets
// the XML replies and property lists (256 levels without XML_PARSE_HUGE, and ten million
// bytes of one text): far beyond anything a service or the application writes, and
// shallow enough that copying, comparing and writing out what was read (all of them
// recursive) stays a few frames deep.
inline constexpr int kJsonMaxDepth = 256;
inline constexpr std::size_t kJsonMaxBytes = 10'000'000;

// True when the text is within the reader's limits: its arrays and objects (counted
// outside strings) nest at most kJsonMaxDepth deep, and it is at most kJsonMaxBytes long.
// One pass over the text, before anything is built of it.
bool jsonWithinLimits(std::string_view text);

// The parsed document, or nothing when the text is not JSON or is beyond the limits.
inline std::optional<nlohmann::json> parseJson(std::string_view text) {
  if (!jsonWithinLimits(text)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Serialises without throwing: text that is not valid UTF-8 is written with
// replacement characters instead of failing the whole document.
inline std::string dumpJson(const nlohmann::json& value, int indent = -1) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kit
