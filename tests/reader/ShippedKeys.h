#pragma once
// The reader's built-in CA public keys as the application ships them in its resources.
#include "kit/core/Bundle.h"
#include "reader/commands/CaPublicKey.h"

#include <filesystem>
#include <string>
#include <vector>

namespace reader::testing {

inline std::filesystem::path shippedResources() { return std::filesystem::path(TARNWEL_SOURCE_DIR) / "resources"; }

inline std::vector<CaPublicKey> shippedCaPublicKeys() { return builtInCaPublicKeys(kit::Bundle(shippedResources())); }

// The key index a loaded parameter page carries ("03", "02"); empty when it carries none.
inline std::string caKeyIndexOf(const std::string& pageHex) {
  const auto at = pageHex.find("9f2201");
  return at == std::string::npos ? std::string() : pageHex.substr(at + 6, 2);
}

}  // namespace reader::testing
