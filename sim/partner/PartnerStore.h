#pragma once
// The partner simulator's state database as the requests write it: one SQLite
// connection and its statements, each compiled on first use and kept until the
// database closes, so a commit only binds values and runs them.
//
// A request's changes come as rows (a statement and its values), made under the
// service's lock and queued there in the order the service made them. The SQLite work
// happens after the lock is released: whichever waiting request finds nobody writing
// writes every queued request's rows in queue order, all in one transaction (a commit
// writes each changed page once, however many requests changed it). Should one request's
// rows fail, those before it are written without it and it and those after it are not.
// With a state file, commits go to the database's log at once and the log is synced for
// many of them together: a request whose transaction is written syncs the log for every
// transaction written so far that no sync has taken yet, and a few syncs may run at
// once, so one written during a sync need not wait for it to end. A request is answered
// only once its own transaction, and every one before it, is durable.
//
// Once the log could not be synced, nothing written after is sure to be on disk either
// (the log is read back only up to its first missing transaction, and a failed sync is
// not reported twice): no transaction is durable any more until the simulator starts
// again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
  // One request's transaction on its way to disk.
  struct Commit;
  using Ticket = std::shared_ptr<Commit>;
  enum class Outcome {
    Durable,     // written and, with a state file, synced to disk
    NotWritten,  // not in the database: nothing of it stays
    NotSynced,   // written, but the log could not be synced
  };

  PartnerStore() = default;
  ~PartnerStore();
  PartnerStore(const PartnerStore&) = delete;
  PartnerStore& operator=(const PartnerStore&) = delete;

  // Takes over an open database (closing any before; nullptr only closes). Not while
  // requests are served.
  void adopt(sqlite3* db);
  // Opens the database's log for syncing it: commits are then durable once the log has
  // been synced after them. Without it (the database in memory, or SQLite syncing each
  // commit itself; "" closes it) they are durable once written. False when the log
  // cannot be opened.
  bool syncLogThrough(const std::string& logPath);
  // The connection, for reading the database at start and, from onWriteFailed, after a
  // failed transaction.
  sqlite3* db() const { return db_; }

  // Queues a request's rows; called under the service's lock, so the queue is in the
  // order the changes were made. No rows: the ticket of the latest transaction, which
  // what the request has seen depends on (empty when there is none).
  Ticket queue(std::vector<Row> rows);
  // Returns once the ticket's transaction is settled: written and durable, or why not
  // (with SQLite's reason in error). Writes queued transactions when no other thread
  // is writing. Called without the service's lock.
  Outcome settle(const Ticket& ticket, std::string& error);
  // Called on the writing thread, without the store's lock, once a transaction has
  // failed and been rolled back. The transactions queued after it were made on top of
  // it: the service takes its lock, drops them (dropQueued) and reads its working copy
  // back from the database.
  std::function<void()> onWriteFailed;
  // Every queued transaction fails (why: the one before it failed), and the latest
  // ticket is the last one written. Called under the service's lock.
  void dropQueued();

  // A fault for tests: every turn of writing waits this long first (a slow disk).
  void slowWritesBy(std::chrono::milliseconds delay) { writeDelay_ = delay; }
  // Faults for tests: the next request's changes fail (and are rolled back) as a full disk
  // would fail them; the log can no longer be synced, as on a failing disk.
  void failNextWrite();
  void failLogSyncs();

private:
  sqlite3_stmt* statement(const char* sql);
  bool run(const Row& row, std::string& error);
  // Writes the rows of the batch's first count requests in one transaction; returns how
  // many requests, from the first, are written (the error says why not the next).
  size_t write(const std::deque<Ticket>& batch, size_t count, std::string& error);
  // Writes the queued transactions; called with the lock held, and holding it again
  // when it returns.
  void writeQueued(std::unique_lock<std::mutex>& lock);
  // Syncs the log for every transaction written and not yet taken by a sync.
  void syncLog(std::unique_lock<std::mutex>& lock);
  void close();

  sqlite3* db_ = nullptr;
  // The log, opened once for each sync that may run at a time: the system reports a
  // failed write of the log once to each open file, so each sync hears of one that
  // happened while it ran, not only the first to ask.
  std::vector<int> logFds_;
  std::vector<int> idleLogFds_;
  std::map<const char*, sqlite3_stmt*> statements_;

  std::mutex mutex_;
  std::deque<Ticket> queued_;
  std::vector<Ticket> unsynced_;  // written, waiting for the next sync of the log
  Ticket latest_;                 // the last transaction queued
  Ticket lastWritten_;            // the last one written
  bool writing_ = false;
  std::atomic<bool> failWrite_{false};
  std::chrono::milliseconds writeDelay_{0};
  // Why the log could not be synced once; from then on no transaction is durable.
  std::string logBroken_;
  bool failSyncs_ = false;
};

}  // namespace sim::partner
