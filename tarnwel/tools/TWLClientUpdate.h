#pragma once
// The "ClientUpdate2" reply as the home and settings screens read it, and the version
// comparison they share. Versions compare numerically part by part ("2.10.0" is newer
// than "2.9.9"); a part that is not a number compares as text ignoring case.
#include "tarnwel/service/XRURLResponse.h"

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

// Negative, zero or positive as a is older than, the same as or newer than b.
int compareVersions(std::string_view a, std::string_view b);
inline bool isNewerVersion(std::string_view server, std::string_view client) {
  return compareVersions(server, client) > 0;
}

}  // namespace tarnwel
