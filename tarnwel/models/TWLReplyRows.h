#pragma once
// The rows of a reply's "data" element: the payment service writes JSON text there
// whose "resultBean" array holds one object per row (a notice, a terminal, an
// address). Screens read each row as a dictionary of texts.
#include "tarnwel/service/Fields.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace tarnwel {

// The object's values as texts: a text as it is, a number or a boolean as its JSON
// text ("12", "true"), a nested array or object as its JSON text; nulls are left out.
// Anything but an object gives an empty dictionary.
Dictionary textDictionary(const nlohmann::json& object);

// The dictionary as a JSON object of texts.
nlohmann::json jsonObject(const Dictionary& dictionary);

// The "resultBean" rows of the data text. Nothing when the text is not a JSON object;
// no rows when "resultBean" is missing or not an array; entries that are not objects
// are skipped.
std::optional<std::vector<Dictionary>> resultBeanRows(std::string_view data);
// The "resultBean" object of the data text (a user's information) as texts. Nothing
// when the text is not a JSON object; empty when "resultBean" is missing or no object.
std::optional<Dictionary> resultBeanObject(std::string_view data);
// Whether the data text's "summary" says its page is the last one ("isLast" "1").
bool resultIsLastPage(std::string_view data);

}  // namespace tarnwel
