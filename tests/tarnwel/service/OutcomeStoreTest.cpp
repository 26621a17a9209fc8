// What is kept of requests not known: one row a key, on the disk when put returns, read
// back by a store opened afresh (as after a kill), and final rows gone for good.
#include "tarnwel/service/TWLOutcomeStore.h"

#include "../../kit/core/TempFolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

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

// A file that is not the store (garbage, another program's database, a table of the
// same name and another shape) is set aside, never deleted, and the store made anew on
// the disk; the notice of it is kept until taken, once.
TEST(OutcomeStoreTest, ADamagedStoreIsSetAsideAndMadeAnew) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  auto sql = [](const char* statements) {
    return [statements](const std::filesystem::path& file) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    };
  };
  const Case cases[] = {
      {"garbage", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); }},
      {"a table of the same name, another shape", sql("CREATE TABLE outcome(a INTEGER, b TEXT)")},
      {"the same columns without their key", sql("CREATE TABLE outcome(user TEXT, kind TEXT, key TEXT, value TEXT)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / TWLOutcomeStore::kFileName;
    c.damage(file);
    const std::string before = kit::testing::TempFolder::read(file);
    {
      TWLOutcomeStore store(folder.path());
      EXPECT_TRUE(store.put("u", "payment", "order:1", {{"a", 1}})) << "on the disk again";
    }
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      if (entry.path().filename().string().starts_with(std::string(TWLOutcomeStore::kFileName) + ".damaged-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << "set aside once, under its own name";
    EXPECT_EQ(kit::testing::TempFolder::read(aside.front()), before) << "what it held is kept as it was";

    // Opened afresh: the rows are there, the notice too until it is taken, once.
    TWLOutcomeStore again(folder.path());
    EXPECT_EQ(again.rows("u", "payment").size(), 1u);
    EXPECT_TRUE(again.takeDamageNotice());
    EXPECT_FALSE(again.takeDamageNotice());
    EXPECT_TRUE(again.rows("", "notice").empty());
  }
}

}  // namespace
}  // namespace tarnwel
