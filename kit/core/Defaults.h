#pragma once
// User defaults: small typed values under text keys, kept in one JSON file. Writes
// stay in memory until synchronize() (or destruction) writes the whole file at once,
// replacing it atomically, so a crash never leaves a half-written file behind.
// Values are texts, integers, booleans, doubles, and arrays and dictionaries of those.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace kit {

class Defaults final {
public:
  // Reads the file. A missing file gives empty defaults; an unreadable or corrupt one
  // gives empty defaults and a logged error, and is kept aside as "<file>.corrupt"
  // before the next write replaces it.
  explicit Defaults(std::filesystem::path file);
  ~Defaults();
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  const std::filesystem::path& file() const { return file_; }

  void setString(const std::string& key, std::string value);
  void setInteger(const std::string& key, int64_t value);
  void setBool(const std::string& key, bool value);
  void setDouble(const std::string& key, double value);
  // Arrays and dictionaries hold only the value types above (nested as deep as needed);
  // anything else (null, a non-finite number, the wrong container) is refused with a
  // logged error and the key keeps its value.
  void setArray(const std::string& key, nlohmann::json value);
  void setDictionary(const std::string& key, nlohmann::json value);

  // Readers convert between the scalar kinds the way stored settings are read back:
  // a text holding a number reads as that number ("12" -> 12), a number reads as its
  // decimal text, true/false read as 1/0. Anything absent or unconvertible reads as
  // the empty text, 0, false, or an empty array or dictionary.
  std::string string(const std::string& key) const;
  int64_t integer(const std::string& key) const;
  bool boolean(const std::string& key) const;
  double doubleValue(const std::string& key) const;
  nlohmann::json array(const std::string& key) const;
  nlohmann::json dictionary(const std::string& key) const;
  // The stored value as it is, or null when absent.
  nlohmann::json object(const std::string& key) const;

  bool has(const std::string& key) const;
  void remove(const std::string& key);

  // Writes pending changes to the file. False (and a logged error) when it could not;
  // the changes stay pending and the previous file stays intact.
  bool synchronize();

private:
  void load();
  void put(const std::string& key, nlohmann::json value);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  bool dirty_ = false;
  bool keepCorruptFile_ = false;
};

}  // namespace kit
