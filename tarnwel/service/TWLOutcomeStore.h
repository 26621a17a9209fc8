#pragma once
// What the application keeps of requests whose outcome is not known yet, one row per
// thing kept: a user's payment left not known, an order once in doubt. A row is on the
// disk before the call returns (a process killed while a reply is out still finds it
// when it starts again), and a write costs that row only, however long the person's
// history: rows that became final are removed, so the store holds what is open and no
// more.
//
// Rows are keyed by user, kind and key, and hold a JSON value, which is read back as
// outside input by whoever wrote it (a file edited by hand, a value of the wrong type).
// The store lives in the application's library folder ("outcomes.sqlite"). A file that
// cannot be opened as the store (not a database, another shape, damaged pages) is set
// aside as "outcomes.sqlite.damaged-<time>" and the store made anew; a notice of it is
// kept until takeDamageNotice is asked. While no file can be written at all, what is
// kept stays in memory for this run, put says so, and the failure is logged once.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tarnwel {

class TWLOutcomeStore final {
public:
  struct Row {
    std::string key;
    nlohmann::json value;
  };

  // The store in the folder given (empty: kept in memory only).
  explicit TWLOutcomeStore(std::filesystem::path folder);
  ~TWLOutcomeStore();
  TWLOutcomeStore(const TWLOutcomeStore&) = delete;
  TWLOutcomeStore& operator=(const TWLOutcomeStore&) = delete;

  // The file the rows live in.
  static constexpr const char* kFileName = "outcomes.sqlite";

  // Writes the row (replacing one of the same key). False when it is kept in memory
  // only: it is not on the disk.
  bool put(const std::string& user, const std::string& kind, const std::string& key, const nlohmann::json& value);
  // Removes the row; nothing when there is none.
  void erase(const std::string& user, const std::string& kind, const std::string& key);
  std::optional<nlohmann::json> get(const std::string& user, const std::string& kind, const std::string& key) const;
  // The user's rows of a kind, by key. A value that is no JSON, or beyond the limits of
  // any JSON from outside (kit::parseJson), is read as null.
  std::vector<Row> rows(const std::string& user, const std::string& kind) const;

  // Whether a damaged store was set aside and made anew since the notice was last
  // taken (kept across runs until taken); taking it clears it.
  bool takeDamageNotice();

private:
  static constexpr const char* kNoticeKind = "notice";
  static constexpr const char* kDamagedKey = "damaged";

  bool open();
  bool openAt(const std::string& path, std::string& why);
  void close();
  // Renames the file (and its log) aside; the new name, or empty when it could not be.
  std::filesystem::path setAside(const std::filesystem::path& file);
  void logOnce(const std::string& what) const;

  std::filesystem::path folder_;
  sqlite3* db_ = nullptr;
  bool failed_ = false;
  mutable bool logged_ = false;
  // What could not be written to the disk, for this run (user \x1f kind \x1f key).
  std::map<std::string, nlohmann::json> memory_;
};

}  // namespace tarnwel
