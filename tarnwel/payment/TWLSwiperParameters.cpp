/*
 * Turns the service's key reply into two lists, saves them for the reader adapters, and words the
 * progress of loading them. fromReplyData gives a result only when at least one key is usable, so
 * store, called on that result, does not replace saved keys with an empty list. The lists must be
 * stored before the reader is told to load them.
 */
#include "tarnwel/payment/TWLSwiperParameters.h"
#include "kit/core/Json.h"

#include "kit/core/Defaults.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "reader/adapters/CSwiper.h"

#include <cmath>

namespace tarnwel {

std::optional<TWLSwiperParameters> TWLSwiperParameters::fromReplyData(std::string_view data) {
  const nlohmann::json reply = kit::parseJson(data).value_or(nlohmann::json());
  if (!reply.is_object()) return std::nullopt;
  auto bean = reply.find("resultBean");
  if (bean == reply.end() || !bean->is_array()) return std::nullopt;
  TWLSwiperParameters parameters;
  for (const auto& key : *bean) {
    if (!key.is_object()) continue;
    const nlohmann::json &rid = kit::jsonvalue::field(key, "rid"), &index = kit::jsonvalue::field(key, "keyIndex"),
                         &keys = kit::jsonvalue::field(key, "icKeys");
    if (!rid.is_string() || !index.is_string() || !keys.is_string()) continue;
    parameters.keys.push_back("31" + kit::jsonvalue::anyText(rid) + kit::jsonvalue::anyText(index) +
                              kit::jsonvalue::anyText(keys));
  }
  // Applications without a key count as no reply at all.
  if (parameters.keys.empty()) return std::nullopt;
  auto applications = reply.find("resultAic");
  if (applications != reply.end() && applications->is_array()) parameters.applications = *applications;
  return parameters;
}

void TWLSwiperParameters::store() const {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setArray(reader::kTWLSwiperParameterList, nlohmann::json(keys));
  // Written even when empty, so applications from an earlier reply do not stay beside the new
  // keys.
  defaults.setArray(reader::kTWLSwiperAidList, applications);
  defaults.synchronize();
}

std::string loadProgressText(double progress) {
  // A progress handed over as a float is a hair under its value (0.29 reads
  // 0.2899999); the margin keeps such a value from losing a whole percent.
  double percent = std::floor(progress * 100 + 1e-4);
  // The negated test also turns NaN into 0. Both limits must come before the cast, since
  // converting NaN or a value too large for int is undefined.
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  return "已完成 " + std::to_string(static_cast<int>(percent)) + "%";
}

}  // namespace tarnwel
