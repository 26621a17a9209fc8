// The payment store's guards and the wealth book's state.
//
// The guards: counts of wrong tries and the end of their locks, when an
// SMS code was last issued for a number and purpose, and the trace numbers seen. Each is
// one row of a kind and a key, so that every limit holds across a restart.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <sqlite3.h>

namespace sim::payment {
namespace {

const char* kGuardSchema = R"sql(
CREATE TABLE IF NOT EXISTS guards(
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  count INTEGER NOT NULL DEFAULT 0,
  until_ms INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (kind, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS wealth_state(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  state TEXT NOT NULL);
)sql";

}  // namespace

bool PaymentStore::createGuardTables() { return exec(kGuardSchema); }

std::optional<GuardRecord> PaymentStore::guard(const std::string& kind, const std::string& key) {
  Statement query(db_, "SELECT count, until_ms FROM guards WHERE kind = ? AND key = ?");
  const int rc = query.bind(1, kind).bind(2, key).step();
  if (rc == SQLITE_ROW) return GuardRecord{query.integer(0), query.integer(1)};
  if (rc == SQLITE_DONE) return GuardRecord{};
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

bool PaymentStore::setGuard(const std::string& kind, const std::string& key, const GuardRecord& record) {
  Statement save(db_, "INSERT OR REPLACE INTO guards(kind, key, count, until_ms) VALUES (?, ?, ?, ?)");
  if (save.bind(1, kind).bind(2, key).bind(3, record.count).bind(4, record.untilMs).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

bool PaymentStore::clearGuard(const std::string& kind, const std::string& key) {
  Statement clear(db_, "DELETE FROM guards WHERE kind = ? AND key = ?");
  if (clear.bind(1, kind).bind(2, key).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

bool PaymentStore::sweepGuards(const std::string& kind, int64_t beforeMs) {
  Statement sweep(db_, "DELETE FROM guards WHERE kind = ? AND until_ms < ?");
  if (sweep.bind(1, kind).bind(2, beforeMs).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

std::optional<std::string> PaymentStore::wealthState() {
  Statement query(db_, "SELECT state FROM wealth_state WHERE id = 1");
  const int rc = query.step();
  if (rc == SQLITE_ROW) return query.text(0);
  if (rc == SQLITE_DONE) return std::string();
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

bool PaymentStore::writeWealthState(const std::string& state) {
  Statement save(db_, "INSERT OR REPLACE INTO wealth_state(id, state) VALUES (1, ?)");
  if (save.bind(1, state).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

}  // namespace sim::payment
