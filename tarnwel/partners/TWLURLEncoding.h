#pragma once
// The movie shop's text helpers: the percent-coding pair under the names the application
// uses for it everywhere (one behaviour per name, kit/core's percent-coding), and
// jsonToDictionary, which reads the JSON a page passes under "jsonStr" in a query text.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

class URLEncoding final {
public:
  // The UTF-8 text percent-encoded: letters, digits and "-._~" stay, every other byte
  // (the space and "!*'();:@&=+$,/?%#[]" among them) becomes "%XX".
  static std::string URLEncodedString(std::string_view text);
  // Every percent escape replaced, the bytes read as UTF-8; nothing when an escape is
  // malformed or the bytes are not UTF-8.
  static std::optional<std::string> URLDecodedString(std::string_view text);
  // The query split at "&" into pairs, each pair at "=" into its key (the first piece)
  // and value (the second); the value under "jsonStr" (the last pair of that key) parsed
  // as JSON. Nothing when no pair names "jsonStr" or its value is no JSON. A pair without
  // "=" has no value and is passed over. No piece is percent-decoded.
  static std::optional<nlohmann::json> jsonToDictionary(std::string_view query);
};

}  // namespace tarnwel
