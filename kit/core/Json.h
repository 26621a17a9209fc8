#pragma once
// JSON is nlohmann::json throughout; these helpers only spare callers the exceptions.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The parsed document, or nothing when the text is not JSON.
inline std::optional<nlohmann::json> parseJson(std::string_view text) {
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
