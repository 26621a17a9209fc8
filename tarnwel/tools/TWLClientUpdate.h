#pragma once
// The "ClientUpdate2" reply as the settings screen reads it, and the version test the
// home and settings screens share: versions compare number by number ("2.10.0" is
// newer than "2.9.9"); a text that is not a version is never newer. Compared as text,
// "2.10.0" would sort before "2.9.9" and a newer client would never be offered.
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLNumericText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

struct TWLClientUpdate {
  std::string version;
  std::string must;  // "y": the update is forced
  std::string updateUrl;
  std::vector<std::string> updateContents;  // the lines of what is new
};

// The summary and contents of the reply's `data` JSON; nothing when it has none.
std::optional<TWLClientUpdate> parseClientUpdate(const XRURLResponse& reply);

inline bool isNewerVersion(std::string_view server, std::string_view client) {
  auto order = compareVersionTexts(server, client);
  return order && *order > 0;
}

}  // namespace tarnwel
