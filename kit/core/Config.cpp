/*
 * Merges settings from a text file with environment variables and hands them out as text, whole
 * numbers or booleans. The two sources are stored apart; the merging happens at each lookup in
 * value(), where the environment comes first. The typed readers build on value() and log a text
 * they cannot convert before giving the fallback. describe() prints both sources with secret
 * values replaced.
 */
#include "kit/core/Config.h"

#include "kit/core/Files.h"
#include "kit/core/Log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <unistd.h>

namespace kit {

namespace {

constexpr std::string_view kPrefix = "TARNWEL_";

void logConfig(const std::string& message) { logError("config", message); }

std::string_view trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Config::Environment Config::processEnvironment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    if (!text.starts_with(kPrefix)) continue;
    // The first '=' ends the name, so a value may hold more of them: "TARNWEL_A=b=c" gives "b=c".
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return env;
}

std::string Config::environmentName(std::string_view key) {
  std::string name(kPrefix);
  // Different keys can share one variable: "a.b" and "a-b" both become TARNWEL_A_B.
  for (char c : key) name += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool Config::isSecret(std::string_view key) {
  // Lower-casing lets the same test serve file keys and the upper-case variable names that
  // describe() passes.
  std::string k = lower(key);
  return k.find("secret") != std::string::npos || k.find("key") != std::string::npos ||
         k.find("salt") != std::string::npos;
}

Config Config::load(const std::filesystem::path& file, Environment environment) {
  std::string error;
  auto text = readFile(file, &error);
  if (!text) {
    logConfig(error + "; using defaults and the environment");
    return parse({}, std::move(environment));
  }
  return parse(*text, std::move(environment));
}

Config Config::parse(std::string_view text, Environment environment) {
  Config config;
  config.environment_ = std::move(environment);
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Without a final newline, end is npos: substr(0, npos) has taken the rest as the line, and
    // the empty view ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    size_t eq = line.find('=');
    std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
    if (key.empty()) {
      // The line itself may hold a secret, so only its number is reported.
      logConfig("line " + std::to_string(lineNumber) + " is not \"key = value\"; skipped");
      continue;
    }
    // A repeated key keeps its last value. Only the first '=' splits, and a '#' after the value
    // stays part of it: "a = b # c" gives "b # c".
    config.values_[std::string(key)] = std::string(trim(line.substr(eq + 1)));
  }
  return config;
}

std::optional<std::string> Config::value(const std::string& key) const {
  // A variable that is set but empty still wins over the file.
  if (auto it = environment_.find(environmentName(key)); it != environment_.end()) return it->second;
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

std::string Config::string(const std::string& key, std::string fallback) const {
  auto v = value(key);
  return v ? *v : fallback;
}

int64_t Config::integer(const std::string& key, int64_t fallback) const {
  auto v = value(key);
  if (!v) return fallback;
  std::string_view text = trim(*v);
  // from_chars takes no leading plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t result = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), result);
  // The whole text must be used up: "12abc" stops at the 'a' and a number beyond int64 sets an
  // error code, so both give the fallback. The message leaves out the rejected text.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    logConfig("\"" + key + "\" is not a whole number; using " + std::to_string(fallback));
    return fallback;
  }
  return result;
}

bool Config::boolean(const std::string& key, bool fallback) const {
  auto v = value(key);
  if (!v) return fallback;
  std::string text = lower(trim(*v));
  if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return false;
  logConfig("\"" + key + "\" is not true or false; using " + (fallback ? "true" : "false"));
  return fallback;
}

std::string Config::describe() const {
  std::string out;
  std::set<std::string> shown;
  auto line = [&](const std::string& name, const std::string& value, bool secret, const char* note) {
    out += name + " = " + (secret ? std::string("<hidden>") : value) + note + "\n";
  };
  for (const auto& [key, fileValue] : values_) {
    std::string env = environmentName(key);
    auto it = environment_.find(env);
    // Remembered by variable name, so the second loop lists only the variables that no file key
    // maps to.
    shown.insert(env);
    if (it != environment_.end()) {
      line(key, it->second, isSecret(key), " (from the environment)");
    } else {
      line(key, fileValue, isSecret(key), "");
    }
  }
  for (const auto& [name, envValue] : environment_)
    if (!shown.contains(name)) line(name, envValue, isSecret(name), " (environment only)");
  return out;
}

}  // namespace kit
