#pragma once
// Reading values out of partner replies. A field may arrive as a number, a boolean or
// numeric text; each reader converts what it finds and gives 0, 0.0, false or the empty
// text for a missing key, a null or anything else it cannot read.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stock::jqvalue {

// The value under the key, or null when the object lacks it (or is no object).
const nlohmann::json& field(const nlohmann::json& object, std::string_view key);

// Text is read as far as it holds a (signed) decimal integer: "12.9" gives 12.
// Values beyond the range saturate.
int32_t intValue(const nlohmann::json& value);
int64_t longValue(const nlohmann::json& value);
double doubleValue(const nlohmann::json& value);
// A number other than 0, true, or text starting (after spaces, a sign and zeros) with
// 1-9, "Y", "y", "T" or "t".
bool boolValue(const nlohmann::json& value);
// Text as it is; a number as its decimal text; nothing for anything else.
std::optional<std::string> text(const nlohmann::json& value);

}  // namespace stock::jqvalue
