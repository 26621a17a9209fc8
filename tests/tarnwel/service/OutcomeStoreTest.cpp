// What is kept of requests not known: one row a key, on the disk when put returns, read
// back by a store opened afresh (as after a kill), and final rows gone for good.
#include "tarnwel/service/TWLOutcomeStore.h"

#include "../../kit/core/TempFolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwel {
namespace {

TEST(OutcomeStoreTest, RowsOutliveTheStoreAndFinalOnesGo) {
  kit::testing::TempFolder folder;
  {
    TWLOutcomeStore store(folder.path());
    EXPECT_TRUE(store.put("u1", "payment", "order:1", {{"amount", 100}}));
    EXPECT_TRUE(store.put("u1", "payment", "order:2", {{"amount", 200}}));
    EXPECT_TRUE(store.put("u1", "payment", "order:2", {{"amount", 250}}));  // replaced
    EXPECT_TRUE(store.put("u2", "payment", "order:1", {{"amount", 900}}));
    EXPECT_TRUE(store.put("u1", "other", "order:1", {{"amount", 7}}));
    store.erase("u1", "payment", "order:1");
  }
  // Opened afresh, as the application started again after it was killed.
  TWLOutcomeStore again(folder.path());
  const auto rows = again.rows("u1", "payment");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "order:2");
  EXPECT_EQ(rows[0].value["amount"], 250);
  EXPECT_EQ(again.rows("u2", "payment").size(), 1u) << "each user's rows are his";
  EXPECT_FALSE(again.get("u1", "payment", "order:1"));
  EXPECT_EQ(*again.get("u1", "other", "order:1"), (nlohmann::json{{"amount", 7}}));
}

// A file edited by hand: a value that is no JSON is read as null, for its reader to
// leave out; a store that cannot be written keeps what it is given for the run.
TEST(OutcomeStoreTest, WhatCannotBeReadOrWrittenLosesNothingElse) {
  kit::testing::TempFolder folder;
  {
    TWLOutcomeStore store(folder.path());
    ASSERT_TRUE(store.put("u", "payment", "good", {{"a", 1}}));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path() / TWLOutcomeStore::kFileName).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO outcome VALUES('u', 'payment', 'bad', '{not json')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  TWLOutcomeStore store(folder.path());
  const auto rows = store.rows("u", "payment");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].value.is_null());  // "bad"
  EXPECT_EQ(rows[1].value["a"], 1);

  // A folder that is a file: nothing can be opened there.
  const std::filesystem::path blocked = folder.path() / "blocked";
  std::ofstream(blocked) << "x";
  TWLOutcomeStore memoryOnly(blocked);
  EXPECT_FALSE(memoryOnly.put("u", "payment", "k", {{"a", 2}}));
  ASSERT_EQ(memoryOnly.rows("u", "payment").size(), 1u);
  memoryOnly.erase("u", "payment", "k");
  EXPECT_TRUE(memoryOnly.rows("u", "payment").empty());
}

}  // namespace
}  // namespace tarnwel
