// The application's own files are outside input too: found nested far deeper than any
// reader goes, the defaults file is set aside and the stored rows are left out, and the
// application starts and signs in as on fresh files.
#include "../support/TerminalScript.h"

#include "../../kit/core/TempFolder.h"

#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tarnwel {
namespace {

constexpr const char* kUser = "13800138000";

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The outcome store as the application makes it, with one row per kind the application
// reads at start or sign-in, each holding the value given.
void writeOutcomeRows(const std::filesystem::path& file, const std::string& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE outcome(user TEXT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL,"
                         " value TEXT NOT NULL, PRIMARY KEY(user, kind, key)) WITHOUT ROWID;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::pair<const char*, const char*> rows[] = {{TWLPaymentGate::kKeptKind, "order:A1"},
                                                      {TWLOrderOutcomes::kOrderKind, "A1"},
                                                      {TWLOrderOutcomes::kUsedKind, "mobile"},
                                                      {TWLKeptWrites::kKind, "list\x1fitem"}};
  for (const auto& [kind, key] : rows) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO outcome VALUES(?1, ?2, ?3, ?4)", -1, &insert, nullptr), SQLITE_OK);
    sqlite3_bind_text(insert, 1, kUser, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);
}

TEST(OwnFiles, NestedAHundredThousandDeepTheyAreSetAsideAndTheApplicationStartsAndSignsIn) {
  kit::testing::TempFolder home;
  const std::string deep = nested(100000);
  const std::string defaults = R"({"guide": )" + deep + R"(, "transLogNo": "000100"})";
  home.write("Library/Preferences/defaults.json", defaults);
  writeOutcomeRows(home / "Library/outcomes.sqlite", deep);

  testing::TerminalScriptPlaces places;
  places.home = home.path();
  std::istringstream script(
      "wait 2\ncancel\ntap 1\ntap \"个人中心\"\ntype 2 13800138000\ntype \"密码:\" 123456\ntap \"登录\"\n"
      "expect \"1000.00\"\nquit\n");
  const testing::TerminalScriptRun run = testing::runTerminalScript(script, "deep", places);
  ASSERT_TRUE(run.outcome.ok) << run.outcome.reason << run.output;
  EXPECT_EQ(kit::testing::TempFolder::read(home / "Library/Preferences/defaults.json.corrupt"), defaults)
      << "the file that could not be read is kept aside as it was";
  EXPECT_EQ(run.output.find("上一笔支付"), std::string::npos) << "a row that cannot be read tells nothing";
}

}  // namespace
}  // namespace tarnwel
