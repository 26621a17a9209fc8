/*
 * Forwards the two percent-coding calls to kit and picks a JSON value out of a query text, walking
 * it pair by pair over views into the caller's text.
 */
#include "tarnwel/partners/TWLURLEncoding.h"
#include "kit/core/Json.h"

#include "kit/core/Encoding.h"

namespace tarnwel {

std::string URLEncoding::URLEncodedString(std::string_view text) {
  return kit::percentEncode(text, kit::kUrlUnreserved, kit::PercentSpace::Escaped);
}

std::optional<std::string> URLEncoding::URLDecodedString(std::string_view text) { return kit::percentDecode(text); }

std::optional<nlohmann::json> URLEncoding::jsonToDictionary(std::string_view query) {
  std::optional<std::string_view> jsonStr;
  while (true) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (const size_t eq = pair.find('='); eq != std::string_view::npos) {
      const std::string_view key = pair.substr(0, eq);
      std::string_view value = pair.substr(eq + 1);
      // A second "=" ends the value: "k=a=b" gives "a".
      value = value.substr(0, value.find('='));
      if (key == "jsonStr") jsonStr = value;
    }
    if (amp == std::string_view::npos) break;
    // Drops the pair just read together with its "&"; the next search starts at the following key.
    query.remove_prefix(amp + 1);
  }
  if (!jsonStr) return std::nullopt;
  return kit::parseJson(*jsonStr);
}

}  // namespace tarnwel
