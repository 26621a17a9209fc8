#include "sim/partner/PartnerStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

namespace sim::partner {
namespace {

constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

}  // namespace

PartnerStore::~PartnerStore() { close(); }

void PartnerStore::close() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  sqlite3_close(db_);
  db_ = nullptr;
  if (logFd_ >= 0) ::close(logFd_);
  logFd_ = -1;
}

void PartnerStore::adopt(sqlite3* db) {
  close();
  db_ = db;
}

void PartnerStore::syncLogThrough(int logFd) {
  if (logFd_ >= 0) ::close(logFd_);
  logFd_ = logFd;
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

bool PartnerStore::write(const std::vector<Row>& rows, std::string& error) {
  bool ok = run(Row{kBegin, {}}, error);
  for (auto row = rows.begin(); ok && row != rows.end(); ++row) ok = run(*row, error);
  if (ok) ok = run(Row{kCommit, {}}, error);
  if (!ok) {
    // SQLite may have ended the transaction itself already.
    std::string ignored;
    if (sqlite3_get_autocommit(db_) == 0) run(Row{kRollback, {}}, ignored);
    return false;
  }
  std::lock_guard lock(mutex_);
  ++written_;
  return true;
}

uint64_t PartnerStore::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

bool PartnerStore::waitDurable(uint64_t transaction) {
  if (logFd_ < 0) return true;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (syncedUpTo_ >= transaction) return true;
    if (!syncing_) break;
    synced_.wait(lock);
  }
  // This thread syncs for every transaction written so far; those written during the
  // sync wait for the next one.
  syncing_ = true;
  const uint64_t upTo = written_;
  lock.unlock();
  const bool ok = ::fdatasync(logFd_) == 0;
  lock.lock();
  syncing_ = false;
  if (ok) syncedUpTo_ = std::max(syncedUpTo_, upTo);
  synced_.notify_all();
  return ok;
}

}  // namespace sim::partner
