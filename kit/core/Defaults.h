#pragma once
// User defaults: small typed values under text keys, kept in one JSON file. Writes
// stay in memory until synchronize() (or destruction) writes the whole file at once,
// replacing it atomically, so a crash never leaves a half-written file behind.
// Values are texts, integers, booleans, doubles, and arrays and dictionaries of those.
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace kit {

class Defaults final {
public:
  // Reads the file. A missing file gives empty defaults; an unreadable or corrupt one
  // (beyond the limits of parseJson included: nested too deep, too long) gives empty
  // defaults and a logged error, and is kept aside as "<file>.corrupt" before the next
  // write replaces it.
  explicit Defaults(std::filesystem::path file);
  ~Defaults();
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  const std::filesystem::path& file() const { return file_; }

  void setString(std::string_view key, std::string value);
  void setInteger(std::string_view key, int64_t value);
  void setBool(std::string_view key, bool value);
  void setDouble(std::string_view key, double value);
  // Arrays and dictionaries hold only the value types above (nested as deep as needed);
  // anything else (null, a non-finite number, the wrong container) is refused with a
  // logged error and the key keeps its value.
  void setArray(std::string_view key, nlohmann::json value);
  void setDictionary(std::string_view key, nlohmann::json value);

  // Readers convert between the scalar kinds the way stored settings are read back:
  // a text holding a number reads as that number ("12" -> 12), a number reads as its
  // decimal text, true/false read as 1/0. Anything absent or unconvertible reads as
  // the empty text, 0, false, or an empty array or dictionary.
  std::string string(std::string_view key) const;
  // The same, but `whenAbsent` when there is no value under the key at all: one look
  // instead of has() and string().
  std::string string(std::string_view key, std::string_view whenAbsent) const;
  int64_t integer(std::string_view key) const;
  bool boolean(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  nlohmann::json array(std::string_view key) const;
  nlohmann::json dictionary(std::string_view key) const;
  // The stored value as it is, or null when absent.
  nlohmann::json object(std::string_view key) const;

  bool has(std::string_view key) const;
  void remove(std::string_view key);
  // How many times a value was set to something new or removed so far: a reader that
  // keeps what it read last can tell from an unchanged count that it still holds,
  // without looking it up again.
  uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // Writes pending changes to the file. False (and a logged error) when it could not;
  // the changes stay pending and the previous file stays intact.
  bool synchronize();
  // Forgets the changes not yet written, as a process ended without warning (killed)
  // does: the file keeps what the last synchronize() wrote, and nothing is written from
  // now on (the process is as good as gone).
  void abandonPending();

private:
  void load();
  void put(std::string_view key, nlohmann::json value);
  // The reader called under the lock with the stored value, nullptr when there is none,
  // so a scalar is read without a copy of it.
  template <class Reader>
  auto read(std::string_view key, Reader reader) const;

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  bool dirty_ = false;
  std::atomic<uint64_t> changes_ = 0;
  bool keepCorruptFile_ = false;
  bool abandoned_ = false;
};

}  // namespace kit
