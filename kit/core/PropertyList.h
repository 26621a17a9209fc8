#pragma once
// XML property lists read into JSON: dict -> object, array -> array, string -> string,
// integer -> integer, real -> number, true/false -> boolean, date -> its text as
// written, data -> its base64 text (whitespace removed).
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The document's value, or nothing (with the reason in error) when the text is not a
// well-formed property list.
std::optional<nlohmann::json> parsePropertyList(std::string_view xml, std::string* error = nullptr);

}  // namespace kit
