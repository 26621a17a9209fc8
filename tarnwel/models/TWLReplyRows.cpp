/*
 * Turns the payment service's JSON into dictionaries of texts and back. The resultBean readers and
 * the last-page check each parse the data text anew and pass the objects they find through
 * textDictionary, so nulls and numbers are treated alike in all of them.
 */
#include "tarnwel/models/TWLReplyRows.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"

namespace tarnwel {

Dictionary textDictionary(const nlohmann::json& object) {
  Dictionary out;
  // Checked first because a nlohmann iterator has a key only over an object: key() on an array or
  // number throws.
  if (!object.is_object()) return out;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!it.value().is_null()) out[it.key()] = kit::jsonvalue::anyText(it.value());
  return out;
}

nlohmann::json jsonObject(const Dictionary& dictionary) {
  // An explicit object, since a default json is null and an empty dictionary would come out as
  // null instead of {}.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : dictionary) out[key] = value;
  return out;
}

std::optional<std::vector<Dictionary>> resultBeanRows(std::string_view data) {
  auto parsed = kit::parseJson(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  std::vector<Dictionary> rows;
  auto bean = parsed->find("resultBean");
  if (bean == parsed->end() || !bean->is_array()) return rows;
  for (const nlohmann::json& entry : *bean)
    if (entry.is_object()) rows.push_back(textDictionary(entry));
  return rows;
}

std::optional<Dictionary> resultBeanObject(std::string_view data) {
  auto parsed = kit::parseJson(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto bean = parsed->find("resultBean");
  if (bean == parsed->end()) return Dictionary{};
  return textDictionary(*bean);
}

bool resultIsLastPage(std::string_view data) {
  auto parsed = kit::parseJson(data);
  if (!parsed || !parsed->is_object()) return false;
  auto summary = parsed->find("summary");
  // Compared as text, so the number 1 and the text "1" both match, while true becomes "true" and
  // does not.
  return summary != parsed->end() && summary->is_object() && textDictionary(*summary)["isLast"] == "1";
}

}  // namespace tarnwel
