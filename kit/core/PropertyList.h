#pragma once
// XML property lists read into JSON (and written from it): dict -> object, array -> array, string -> string,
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

// The value as an XML property list, the reverse of parsePropertyList for objects,
// arrays, texts, integers, finite numbers and booleans. Nothing (with the reason in
// error) for a null, a non-finite number, or text that is not UTF-8 or holds a control
// character XML cannot carry.
std::optional<std::string> writePropertyList(const nlohmann::json& value, std::string* error = nullptr);

}  // namespace kit
