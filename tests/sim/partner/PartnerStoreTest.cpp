// The partner simulator's state store on its own: requests queued together are written
// in one transaction, and a request whose changes fail takes none of the earlier ones
// with it, leaves nothing of its own and fails every later one (they were made on top
// of it).
#include "sim/partner/PartnerStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using sim::partner::PartnerStore;
using Outcome = PartnerStore::Outcome;

constexpr const char* kInsert = "INSERT INTO kept(id) VALUES (?1)";

std::vector<int64_t> keptIds(sqlite3* db) {
  std::vector<int64_t> ids;
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM kept ORDER BY id", -1, &query, nullptr);
  while (sqlite3_step(query) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(query, 0));
  sqlite3_finalize(query);
  return ids;
}

struct BatchCase {
  const char* name;
  // Each request's rows: the ids it inserts (a repeated id breaks the table's key).
  std::vector<std::vector<int64_t>> requests;
  std::vector<Outcome> outcomes;
  std::vector<int64_t> kept;
  bool reportsFailure;
};

class PartnerStoreBatch : public testing::TestWithParam<BatchCase> {};

TEST_P(PartnerStoreBatch, WritesTheQueuedRequestsUpToTheFirstThatFails) {
  const BatchCase& c = GetParam();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kept(id INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr), SQLITE_OK);
  PartnerStore store;
  store.adopt(db);
  int failures = 0;
  store.onWriteFailed = [&failures] { ++failures; };

  // All are queued before any is settled, so the first settle writes them in one turn.
  std::vector<PartnerStore::Ticket> tickets;
  for (const std::vector<int64_t>& ids : c.requests) {
    std::vector<PartnerStore::Row> rows;
    for (int64_t id : ids) rows.push_back({kInsert, {id}});
    tickets.push_back(store.queue(std::move(rows)));
  }
  for (size_t i = 0; i < tickets.size(); ++i) {
    std::string error;
    EXPECT_EQ(store.settle(tickets[i], error), c.outcomes[i]) << "request " << i;
    EXPECT_EQ(error.empty(), c.outcomes[i] == Outcome::Durable) << "request " << i << ": " << error;
  }
  EXPECT_EQ(keptIds(store.db()), c.kept);
  EXPECT_EQ(failures, c.reportsFailure ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartnerStoreBatch,
    testing::Values(
        BatchCase{"AllWritten", {{1}, {2, 3}, {4}}, {Outcome::Durable, Outcome::Durable, Outcome::Durable}, {1, 2, 3, 4},
                  false},
        // The second request's first row is kept in the transaction until its second
        // fails: none of it may stay.
        BatchCase{"TheMiddleOneFails",
                  {{1}, {2, 1}, {3}},
                  {Outcome::Durable, Outcome::NotWritten, Outcome::NotWritten},
                  {1},
                  true},
        BatchCase{"TheFirstFails", {{1, 1}, {2}}, {Outcome::NotWritten, Outcome::NotWritten}, {}, true},
        BatchCase{"TheLastFails", {{1}, {2}, {3, 2}}, {Outcome::Durable, Outcome::Durable, Outcome::NotWritten},
                  {1, 2}, true}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

}  // namespace
