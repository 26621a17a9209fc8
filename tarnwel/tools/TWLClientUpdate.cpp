/*
 * Reads the JSON text under "data" in a reply into a TWLClientUpdate, field by field as text,
 * without judging whether the version is newer.
 */
#include "tarnwel/tools/TWLClientUpdate.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"

namespace tarnwel {

namespace {

std::string text(const nlohmann::json& object, const char* key) { return kit::jsonvalue::string(object, key); }

}  // namespace

std::optional<TWLClientUpdate> parseClientUpdate(const XRURLResponse& reply) {
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object()) return std::nullopt;
  TWLClientUpdate update;
  auto summary = data->find("summary");
  if (summary == data->end() || !summary->is_object()) return std::nullopt;
  update.version = text(*summary, "version");
  update.must = text(*summary, "must");
  update.updateUrl = text(*summary, "updateUrl");
  // Unlike the summary, this list is optional: without it the update is still returned, with no
  // updateContents.
  auto beans = data->find("resultBean");
  if (beans != data->end() && beans->is_array())
    for (const auto& bean : *beans) update.updateContents.push_back(text(bean, "updateContent"));
  return update;
}

}  // namespace tarnwel
