#pragma once
// The one way values are read out of JSON that came from outside: service replies,
// partner answers and what is stored from them. A value may arrive as text, a number,
// a boolean or null, or be missing; each reader converts what it finds and gives
// nothing, "", 0, 0.0 or false for a missing key, a null or anything else it cannot
// read. None of them throws, whatever the document holds.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit::jsonvalue {

// The value under the key, or null when the object lacks it (or is no object).
const nlohmann::json& field(const nlohmann::json& object, std::string_view key);
// The element at the index, or null when the array is shorter (or is no array).
const nlohmann::json& element(const nlohmann::json& array, std::size_t index);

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
// The text under the key (as `text` reads it), "" when there is none.
std::string string(const nlohmann::json& object, std::string_view key);
// Text as `text` reads it; a boolean, an array or an object as its JSON text; ""
// for null. For keeping a reply's values as texts.
std::string anyText(const nlohmann::json& value);

}  // namespace kit::jsonvalue
