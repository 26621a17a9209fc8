#pragma once
// The configuration file: one "key = value" per line, "#" starting a comment line,
// blank lines ignored. Any key can be overridden from the environment by a variable
// named TARNWEL_ followed by the key upper-cased with dots and dashes written as
// underscores ("payment.host" -> TARNWEL_PAYMENT_HOST). Readers take a default for
// keys that are set nowhere.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Config final {
public:
  // Environment variables by name; only those starting with TARNWEL_ matter.
  using Environment = std::map<std::string, std::string>;

  // No file, no overrides: every reader gives its default.
  Config() = default;
  // Reads the file (a missing or unreadable one, or a malformed line, is logged and
  // skipped) with overrides from the environment given.
  static Config load(const std::filesystem::path& file, Environment environment = processEnvironment());
  // The same from text already in hand.
  static Config parse(std::string_view text, Environment environment = processEnvironment());
  // The TARNWEL_ variables of this process.
  static Environment processEnvironment();

  // The environment variable that overrides a key.
  static std::string environmentName(std::string_view key);
  // Keys naming a secret ("secret", "key" or "salt" anywhere in them) are never shown.
  static bool isSecret(std::string_view key);

  bool has(const std::string& key) const { return value(key).has_value(); }
  std::optional<std::string> value(const std::string& key) const;
  std::string string(const std::string& key, std::string fallback = {}) const;
  // A value that is not a whole number (or true/false, yes/no, on/off, 1/0 for a
  // boolean) is logged and gives the default.
  int64_t integer(const std::string& key, int64_t fallback = 0) const;
  bool boolean(const std::string& key, bool fallback = false) const;

  // Every key the file sets, one "key = value" line each in key order, with the
  // values of secrets hidden and overrides marked. Safe for the log.
  std::string describe() const;

private:
  std::map<std::string, std::string> values_;
  Environment environment_;
};

}  // namespace kit
