#include "sim/partner/PartnerStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace sim::partner {
namespace {

constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// Syncs of the log that may run at once: a transaction written while one runs starts
// its own rather than waiting for that one to end and then for its own.
constexpr int kSyncsAtOnce = 3;
constexpr const char* kAfterFailure = "a change made before it could not be saved";

}  // namespace

struct PartnerStore::Commit {
  enum class State { Queued, Written, Durable, NotWritten, NotSynced };
  std::vector<Row> rows;
  State state = State::Queued;
  std::string error;
  // Wakes the requests waiting for this transaction, and no others.
  std::condition_variable changed;

  // Its requests are woken (wake) once the transaction is settled, not when it is only
  // written: the request that wrote it goes on to sync it. They are woken after the
  // store's lock is let go, so that they do not wake only to wait for it; on this busy
  // path every needless wake-up costs a request's worth of time.
  void settle(State now) {
    state = now;
    rows = {};
  }
  void fail(State now, std::string why) {
    error = std::move(why);
    settle(now);
  }
  void wake() { changed.notify_all(); }
};

namespace {

// Wakes the requests of settled transactions, without the store's lock, and takes the
// lock again.
void wakeUnlocked(std::unique_lock<std::mutex>& lock, const std::vector<PartnerStore::Ticket>& settled) {
  if (settled.empty()) return;
  lock.unlock();
  for (const PartnerStore::Ticket& commit : settled) commit->wake();
  lock.lock();
}

}  // namespace

PartnerStore::~PartnerStore() { close(); }

void PartnerStore::close() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  sqlite3_close(db_);
  db_ = nullptr;
  syncLogThrough("");
}

void PartnerStore::adopt(sqlite3* db) {
  close();
  db_ = db;
}

bool PartnerStore::syncLogThrough(const std::string& logPath) {
  for (int fd : logFds_) ::close(fd);
  logFds_.clear();
  idleLogFds_.clear();
  for (int i = 0; i < kSyncsAtOnce && !logPath.empty(); ++i) {
    const int fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      syncLogThrough("");
      return false;
    }
    logFds_.push_back(fd);
  }
  idleLogFds_ = logFds_;
  return !logFds_.empty();
}

sqlite3_stmt* PartnerStore::statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* compiled = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &compiled, nullptr) != SQLITE_OK) {
    sqlite3_finalize(compiled);
    return nullptr;
  }
  statements_.emplace(sql, compiled);
  return compiled;
}

bool PartnerStore::run(const Row& row, std::string& error) {
  sqlite3_stmt* compiled = statement(row.sql);
  if (!compiled) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int index = 0;
  for (const Value& value : row.values) {
    ++index;
    // The values outlive the step; the statement is reset before they go.
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(compiled, index, *number);
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
      sqlite3_bind_text64(compiled, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else {
      const std::string& bytes = std::get<Blob>(value).bytes;
      sqlite3_bind_blob64(compiled, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
  }
  const bool done = sqlite3_step(compiled) == SQLITE_DONE;
  if (!done) error = sqlite3_errmsg(db_);
  sqlite3_reset(compiled);
  sqlite3_clear_bindings(compiled);
  return done;
}

size_t PartnerStore::write(const std::deque<Ticket>& batch, size_t count, std::string& error) {
  bool ok = run(Row{kBegin, {}}, error);
  size_t made = 0;
  for (; ok && made < count; ++made) {
    const std::vector<Row>& rows = batch[made]->rows;
    for (auto row = rows.begin(); ok && row != rows.end(); ++row) ok = run(*row, error);
    if (ok && failWrite_.exchange(false)) {
      error = "database or disk is full (a test's fault)";
      ok = false;
    }
    if (!ok) break;
  }
  if (ok) ok = run(Row{kCommit, {}}, error);
  if (ok) return count;
  if (sqlite3_get_autocommit(db_) == 0) {
    // (SQLite may have ended the transaction itself already.)
    std::string ignored;
    run(Row{kRollback, {}}, ignored);
  }
  // The requests before the one that failed are written again without it; when the
  // commit itself failed, none of them is known to be the cause and none is written.
  if (made == 0 || made == count) return 0;
  std::string again;
  if (write(batch, made, again) == made) return made;
  // Not even those: the first is told why its own transaction failed.
  error = std::move(again);
  return 0;
}

PartnerStore::Ticket PartnerStore::queue(std::vector<Row> rows) {
  std::lock_guard lock(mutex_);
  // Without any database at all the changes live only in the working copy.
  if (rows.empty() || !db_) return latest_;
  auto commit = std::make_shared<Commit>();
  commit->rows = std::move(rows);
  queued_.push_back(commit);
  latest_ = commit;
  return commit;
}

void PartnerStore::dropQueued() {
  std::lock_guard lock(mutex_);
  for (const Ticket& commit : queued_) {
    commit->fail(Commit::State::NotWritten, kAfterFailure);
    commit->wake();
  }
  queued_.clear();
  latest_ = lastWritten_;
}

PartnerStore::Outcome PartnerStore::settle(const Ticket& ticket, std::string& error) {
  if (!ticket) return Outcome::Durable;
  std::unique_lock lock(mutex_);
  for (;;) {
    switch (ticket->state) {
      case Commit::State::Durable:
        return Outcome::Durable;
      case Commit::State::NotWritten:
        error = ticket->error;
        return Outcome::NotWritten;
      case Commit::State::NotSynced:
        error = ticket->error;
        return Outcome::NotSynced;
      case Commit::State::Queued:
        if (writing_) break;
        writeQueued(lock);
        continue;
      case Commit::State::Written:
        if (idleLogFds_.empty() || unsynced_.empty()) break;
        syncLog(lock);
        continue;
    }
    ticket->changed.wait(lock);
  }
}

void PartnerStore::writeQueued(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  std::deque<Ticket> batch;
  batch.swap(queued_);
  lock.unlock();
  if (writeDelay_.count() > 0) std::this_thread::sleep_for(writeDelay_);
  std::string error;
  const size_t written = write(batch, batch.size(), error);
  lock.lock();
  std::vector<Ticket> settled;
  for (size_t i = 0; i < batch.size(); ++i) {
    Commit& commit = *batch[i];
    if (i >= written) {
      // Those after a failed one were made on top of it.
      commit.fail(Commit::State::NotWritten, i == written ? error : kAfterFailure);
      settled.push_back(batch[i]);
    } else if (!logFds_.empty()) {
      commit.settle(Commit::State::Written);
      unsynced_.push_back(batch[i]);
    } else {
      commit.settle(Commit::State::Durable);
      settled.push_back(batch[i]);
    }
  }
  if (written > 0) lastWritten_ = batch[written - 1];
  if (written < batch.size() && onWriteFailed) {
    // Still the only one at the connection while the service reads it back.
    lock.unlock();
    onWriteFailed();
    lock.lock();
  }
  writing_ = false;
  // The next to come is written by its own request.
  if (!queued_.empty()) settled.push_back(queued_.front());
  wakeUnlocked(lock, settled);
}

void PartnerStore::syncLog(std::unique_lock<std::mutex>& lock) {
  const int fd = idleLogFds_.back();
  idleLogFds_.pop_back();
  std::vector<Ticket> batch;
  batch.swap(unsynced_);
  const bool failing = failSyncs_ || !logBroken_.empty();
  lock.unlock();
  // Every transaction of the batch was written before the sync began.
  bool ok = !failing && ::fdatasync(fd) == 0;
  const int error = failing ? EIO : errno;
  lock.lock();
  idleLogFds_.push_back(fd);
  if (!ok && logBroken_.empty()) logBroken_ = std::string("the log could not be synced: ") + std::strerror(error);
  // A sync that ends after another failed does not make the log whole again.
  ok = ok && logBroken_.empty();
  for (const Ticket& commit : batch) {
    if (ok) {
      commit->settle(Commit::State::Durable);
    } else {
      commit->fail(Commit::State::NotSynced, logBroken_);
    }
  }
  // Those written meanwhile are synced by a request of theirs.
  if (!unsynced_.empty()) batch.push_back(unsynced_.front());
  wakeUnlocked(lock, batch);
}

void PartnerStore::failNextWrite() { failWrite_ = true; }

void PartnerStore::failLogSyncs() {
  std::lock_guard lock(mutex_);
  failSyncs_ = true;
}

}  // namespace sim::partner
