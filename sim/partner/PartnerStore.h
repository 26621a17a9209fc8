#pragma once
// The partner simulator's state database as the requests write it: one SQLite
// connection and its statements, each compiled on first use and kept until the
// database closes, so a commit only binds values and runs them. A request's changes
// come as rows (a statement and its values) and are written in one transaction.
// With a state file, commits are written to the database's log at once and made
// durable on disk in batches (waitDurable).
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sim::partner {

class PartnerStore final {
public:
  // A value bound to a statement: an integer, a text or the bytes of a blob.
  struct Blob {
    std::string bytes;
  };
  using Value = std::variant<int64_t, std::string, Blob>;
  // One statement with its values, bound from ?1 on. The text is a constant of the
  // program: its address names the compiled statement.
  struct Row {
    const char* sql;
    std::vector<Value> values;
  };

  PartnerStore() = default;
  ~PartnerStore();
  PartnerStore(const PartnerStore&) = delete;
  PartnerStore& operator=(const PartnerStore&) = delete;

  // Takes over an open database (closing any before; nullptr only closes).
  void adopt(sqlite3* db);
  // Takes over the database's log, opened for syncing it: commits are then durable
  // once waitDurable has synced it. Without it (the database in memory, or SQLite
  // syncing each commit itself) they are durable once written.
  void syncLogThrough(int logFd);
  sqlite3* db() const { return db_; }

  // Writes the rows in one transaction. False, with SQLite's reason, when any of them
  // failed: nothing of them is then in the database.
  bool write(const std::vector<Row>& rows, std::string& error);
  // How many transactions were written so far.
  uint64_t written() const;
  // Returns once the given transaction (a count of transactions, as written() was
  // after it) is on disk. The first thread to wait syncs the log for every
  // transaction written so far, while later ones are written meanwhile and wait for
  // the next sync. False when the log could not be synced. Call without the caller's
  // own locks held: other requests are served meanwhile.
  bool waitDurable(uint64_t transaction);

private:
  sqlite3_stmt* statement(const char* sql);
  bool run(const Row& row, std::string& error);
  void close();

  sqlite3* db_ = nullptr;
  int logFd_ = -1;
  std::map<const char*, sqlite3_stmt*> statements_;
  mutable std::mutex mutex_;
  std::condition_variable synced_;
  uint64_t written_ = 0;
  uint64_t syncedUpTo_ = 0;
  bool syncing_ = false;
};

}  // namespace sim::partner
