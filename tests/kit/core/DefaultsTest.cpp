/*
 * Exercises Defaults, a key-value store that keeps its values in memory and writes them to a JSON
 * file on synchronize or on destruction. Most tests follow one pattern: set values through one
 * object, let it write, then open a second object on the same path to see what the file holds. The
 * rest damage the file, block its folder or write from a second thread, and check which state
 * survives. The fixture gives each test its own temporary folder.
 */
#include "kit/core/Defaults.h"

#include "kit/core/Json.h"

#include "tests/kit/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace kit {
namespace {

using nlohmann::json;

class DefaultsFile : public ::testing::Test {
protected:
  testing::TempFolder folder;
  // Must stay declared after folder, because members are initialized in declaration order and this
  // path is built from it. Nothing here creates the Preferences folder; the first write does.
  std::filesystem::path file = folder / "Preferences/defaults.json";

  // Lists the temporary files lying beside the defaults file. The folder must exist by then, as
  // directory_iterator throws on a missing one, so call this only after something has been
  // written.
  std::vector<std::string> strayTemporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
      std::string name = entry.path().filename().string();
      if (name.find(".tmp-") != std::string::npos) names.push_back(name);
    }
    return names;
  }
};

TEST_F(DefaultsFile, EveryKindOfValueSurvivesAReload) {
  const json cards = json::array({"6222", 42, 1.5, true, json::array({"x"}), json{{"k", "v"}}});
  const json help = json{{"101", "https://help/101"}, {"depth", json{{"n", 2}}}};
  {
    Defaults defaults(file);
    defaults.setString("name", "张三 😀");
    defaults.setInteger("DEVICE_TYPE_KEY", 12);
    defaults.setInteger("big", INT64_MIN);
    defaults.setBool("guide", true);
    defaults.setDouble("latitude", 31.2304);
    defaults.setDouble("whole", 2.0);
    defaults.setArray("cards", cards);
    defaults.setDictionary("help", help);
    // No synchronize: destruction flushes.
  }
  Defaults reloaded(file);
  EXPECT_EQ(reloaded.string("name"), "张三 😀");
  EXPECT_EQ(reloaded.integer("DEVICE_TYPE_KEY"), 12);
  EXPECT_EQ(reloaded.integer("big"), INT64_MIN);
  EXPECT_TRUE(reloaded.boolean("guide"));
  EXPECT_DOUBLE_EQ(reloaded.doubleValue("latitude"), 31.2304);
  // The kind is checked and not just the value, because the JSON library compares 2 and 2.0 as
  // equal. A file that stored "2" would pass a plain comparison.
  EXPECT_TRUE(reloaded.object("whole").is_number_float());
  EXPECT_EQ(reloaded.array("cards"), cards);
  EXPECT_EQ(reloaded.dictionary("help"), help);
}

// A process ended without warning keeps only what it synchronized.
TEST_F(DefaultsFile, AbandonedChangesAreLostAndNothingIsWrittenAfter) {
  {
    Defaults defaults(file);
    defaults.setString("kept", "written");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setString("pending", "lost");
    defaults.abandonPending();
    defaults.setString("late", "lost too");
    // After abandonPending a true result does not mean that the values were stored: the reload
    // below finds no "late".
    EXPECT_TRUE(defaults.synchronize());
  }
  Defaults reloaded(file);
  EXPECT_EQ(reloaded.string("kept"), "written");
  EXPECT_FALSE(reloaded.has("pending"));
  EXPECT_FALSE(reloaded.has("late"));
}

TEST_F(DefaultsFile, AbsentValuesReadEmptyAndHasTellsThemApart) {
  Defaults defaults(file);
  defaults.setString("empty", "");
  defaults.setInteger("zero", 0);
  EXPECT_EQ(defaults.integer("missing"), 0);
  EXPECT_EQ(defaults.string("missing"), "");
  EXPECT_FALSE(defaults.boolean("missing"));
  EXPECT_EQ(defaults.array("missing"), json::array());
  EXPECT_EQ(defaults.dictionary("missing"), json::object());
  EXPECT_TRUE(defaults.object("missing").is_null());
  EXPECT_FALSE(defaults.has("missing"));
  EXPECT_EQ(defaults.string("missing", "0"), "0");
  // The caller's default stands in for an absent key only. A stored empty string is returned as it
  // is, and the stored number zero reads as "0", not "none".
  EXPECT_EQ(defaults.string("empty", "0"), "");
  EXPECT_EQ(defaults.string("zero", "none"), "0");
  EXPECT_TRUE(defaults.has("empty"));
  EXPECT_TRUE(defaults.has("zero"));
  defaults.remove("zero");
  EXPECT_FALSE(defaults.has("zero"));
}

TEST_F(DefaultsFile, WritingWhatIsStoredAlreadyLeavesTheFileAlone) {
  Defaults defaults(file);
  defaults.setString("IP_ADDRESS", "192.168.1.20");
  defaults.setDouble("n", 2.0);
  ASSERT_TRUE(defaults.synchronize());
  // The file is removed behind the object's back while the values stay in memory, so a needless
  // write would show by the file coming back.
  std::filesystem::remove(file);
  const uint64_t changes = defaults.changes();
  defaults.setString("IP_ADDRESS", "192.168.1.20");
  defaults.setDouble("n", 2.0);
  defaults.remove("absent");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, so nothing was written";
  EXPECT_EQ(defaults.changes(), changes) << "nothing changed, so no change was counted";
  // The same number as another kind is a change: the file keeps what was written.
  defaults.setInteger("n", 2);
  ASSERT_TRUE(defaults.synchronize());
  Defaults reloaded(file);
  EXPECT_TRUE(reloaded.object("n").is_number_integer());
  EXPECT_EQ(reloaded.string("IP_ADDRESS"), "192.168.1.20");
  // A new value and a removal are counted each.
  defaults.setString("IP_ADDRESS", "10.0.0.1");
  defaults.remove("n");
  // The three changes are the integer that replaced the double, the new address and the removal.
  // The count is already up before any of the last two is written.
  EXPECT_EQ(defaults.changes(), changes + 3);
}

TEST_F(DefaultsFile, ScalarsConvertTheWayStoredSettingsAreReadBack) {
  struct Case {
    json stored;
    std::string text;
    int64_t integer;
    bool boolean;
    double number;
  };
  // Numbers are read from the start of a text up to the first character that does not fit, so "
  // -7x" gives -7 and "abc" gives 0. Fractions are cut toward zero: "121.47" gives 121. "YES" is
  // true although its number is 0, and a stored true reads as the text "1".
  const Case cases[] = {
      {"41", "41", 41, true, 41},  // a counter kept as decimal text
      {"", "", 0, false, 0},
      {"abc", "abc", 0, false, 0},
      {" -7x", " -7x", -7, true, -7},
      {"YES", "YES", 0, true, 0},
      {"121.47", "121.47", 121, true, 121.47},
      {7, "7", 7, true, 7},
      {2.5, "2.5", 2, true, 2.5},
      {true, "1", 1, true, 1},
      {json::array({1}), "", 0, false, 0},
  };
  Defaults defaults(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // Each stored kind has to go through its own setter, since the conversions start from the kind
    // that was stored. All rows share one key, so each round also replaces the value of the round
    // before.
    if (c.stored.is_array()) defaults.setArray("k", c.stored);
    else if (c.stored.is_string()) defaults.setString("k", c.stored.get<std::string>());
    else if (c.stored.is_boolean()) defaults.setBool("k", c.stored.get<bool>());
    else if (c.stored.is_number_integer()) defaults.setInteger("k", c.stored.get<int64_t>());
    else defaults.setDouble("k", c.stored.get<double>());
    EXPECT_EQ(defaults.string("k"), c.text);
    EXPECT_EQ(defaults.integer("k"), c.integer);
    EXPECT_EQ(defaults.boolean("k"), c.boolean);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("k"), c.number);
  }
}

TEST_F(DefaultsFile, ValuesThatCannotBeStoredAreRefusedAndTheOldValueKept) {
  Defaults defaults(file);
  defaults.setArray("list", json::array({"a"}));
  defaults.setDouble("x", 1.5);
  ::testing::internal::CaptureStderr();
  // One null refuses the whole array; the elements before it are not stored either.
  defaults.setArray("list", json::array({"a", nullptr}));
  defaults.setArray("list", json{{"not", "an array"}});
  defaults.setDictionary("list", json::array());
  // JSON has no notation for NaN or infinity, so neither could be read back from the file.
  defaults.setDouble("x", std::nan(""));
  defaults.setDouble("x", INFINITY);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("refused"), std::string::npos);
  EXPECT_EQ(defaults.array("list"), json::array({"a"}));
  EXPECT_DOUBLE_EQ(defaults.doubleValue("x"), 1.5);
}

TEST_F(DefaultsFile, AnInterruptedWriteLeavesThePreviousStateReadable) {
  {
    Defaults defaults(file);
    defaults.setString("transLogNo", "17");
    ASSERT_TRUE(defaults.synchronize());
  }
  // What a crash mid-write leaves: temporaries beside the file, one cut off half way,
  // one complete but never renamed into place.
  folder.write("Preferences/.defaults.json.tmp-a1B2c3", R"({"transLogNo": "1)");
  // This one is complete and newer, yet the reload must still give "17": a write counts only once
  // it has been renamed to the real name.
  folder.write("Preferences/.defaults.json.tmp-Zz9yX8", R"({"transLogNo": "18"})");
  Defaults reloaded(file);
  EXPECT_EQ(reloaded.string("transLogNo"), "17");
  // Opening the defaults is enough to clear away the leftovers; no write has happened yet.
  EXPECT_TRUE(strayTemporaries().empty());
  reloaded.setString("transLogNo", "18");
  ASSERT_TRUE(reloaded.synchronize());
  EXPECT_TRUE(strayTemporaries().empty());
  EXPECT_EQ(Defaults(file).string("transLogNo"), "18");
}

TEST_F(DefaultsFile, ACorruptFileGivesEmptyDefaultsAndIsKeptAside) {
  // Nested far deeper than any reader goes: read as it is, copying or writing it out
  // would take a stack frame a level.
  const std::string deep = "{\"transLogNo\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Longer than any reader takes, though an object otherwise: not read at all.
  const std::string huge = "{\"transLogNo\": \"" + std::string(kJsonMaxBytes, '1') + "\"}";
  // "[1, 2]" and "null" are valid JSON but not objects, and the top level must be an object. In
  // the huge text the value alone fills the byte limit, and the 18 bytes around it take the file
  // over.
  const std::string corrupt[] = {"{\"transLogNo\": \"1", "[1, 2]", "", "\xff\xfe{}", "null", deep, huge};
  for (const auto& bytes : corrupt) {
    // Only the first 40 bytes go into the trace, because two of the texts are very long.
    SCOPED_TRACE(bytes.substr(0, 40));
    folder.write("Preferences/defaults.json", bytes);
    ::testing::internal::CaptureStderr();
    {
      Defaults defaults(file);
      EXPECT_FALSE(defaults.has("transLogNo"));
      // Gives the destructor something to write, so a good file takes the place of the corrupt one
      // when the scope ends.
      defaults.setInteger("fresh", 1);
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("defaults"), std::string::npos);
    // The copy must match byte for byte, even for the text that was too long to read. Every round
    // uses the same name, so a later corrupt file replaces the copy of an earlier one.
    EXPECT_EQ(testing::TempFolder::read(folder / "Preferences/defaults.json.corrupt"), bytes);
    EXPECT_EQ(Defaults(file).integer("fresh"), 1);
  }
}

TEST_F(DefaultsFile, AFailedWriteIsReportedAndTheChangesStayPending) {
  // A regular file takes the name the folder needs, so the folder cannot be made and the write
  // fails.
  folder.write("blocked", "a file where the folder should be");
  ::testing::internal::CaptureStderr();
  Defaults defaults(folder / "blocked/defaults.json");
  defaults.setInteger("k", 5);
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.integer("k"), 5);
  std::filesystem::remove(folder / "blocked");
  // No value is set between the two calls. The second one writes "k" only because the failed call
  // left it pending.
  EXPECT_TRUE(defaults.synchronize());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Defaults(folder / "blocked/defaults.json").integer("k"), 5);
}

// The trace counter has a background queue write the file while the main thread goes on
// setting and reading values: a write from another thread sees every value set before it
// was called (a true result means the file holds them), and values read meanwhile are
// the ones set, whatever the write is doing.
TEST_F(DefaultsFile, AWriteFromAnotherThreadHoldsWhatWasSetBeforeIt) {
  Defaults defaults(file);
  for (int64_t block = 1; block <= 20; ++block) {
    defaults.setInteger("block", block);
    // A plain bool is enough: the writer sets it, and it is read only after join, which orders the
    // two accesses.
    bool written = false;
    std::thread writer([&] { written = defaults.synchronize(); });
    for (int64_t i = 0; i < 200; ++i) {
      // Each value occurs once in the whole test, for example 3005 for block 3 and step 5, so a
      // stale read cannot pass by chance.
      defaults.setInteger("count", block * 1000 + i);
      ASSERT_EQ(defaults.integer("count"), block * 1000 + i);
      ASSERT_EQ(defaults.integer("block"), block);
    }
    writer.join();
    ASSERT_TRUE(written);
    // Only "block" is compared here. Which "count" reached the file depends on how the two threads
    // interleaved.
    EXPECT_EQ(Defaults(file).integer("block"), block) << "a write that said true left out a value set before it";
  }
  // Picks up the counts set after the last writer took its values; the final one is 20 * 1000 +
  // 199 = 20199.
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(Defaults(file).integer("count"), 20 * 1000 + 199);
  EXPECT_TRUE(strayTemporaries().empty());
}

}  // namespace
}  // namespace kit
