// The reader's built-in CA public keys: the key file the application ships, the check of
// each key's check value, and the load that sends them page by page.
#include "reader/commands/CaPublicKey.h"

#include "../ReaderFakes.h"
#include "../ShippedKeys.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/commands/CommandSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace reader {
namespace {

using testing::shippedResources;

// A file that cannot be opened gives an empty string, not an error, so the failure shows up later
// as a wrong key count.
std::string shippedKeyFile() {
  std::ifstream in(shippedResources() / "ca-public-keys.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The key file's line for a key index, as the file writes it.
std::string lineOf(const std::string& file, const std::string& index) {
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    // 9F22 is the index object's tag and 01 its length, so index 03 is looked for as 9F220103. The
    // find comes first so that front() is not reached on an empty line.
    if (line.find("9F2201" + index) != std::string::npos && line.front() != '#') return line;
  }
  return {};
}

// Swaps the first occurrence only. When the text to find is absent, the copy comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(BuiltInCaPublicKeys, TheShippedFileGivesIndex03ThenIndex02AsTheReaderLoadsThem) {
  const std::string file = shippedKeyFile();
  const auto keys = builtInCaPublicKeys(file);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].index, 0x03);
  EXPECT_EQ(keys[0].modulus.size(), 176u);
  EXPECT_EQ(keys[1].index, 0x02);
  EXPECT_EQ(keys[1].modulus.size(), 144u);
  // Each page is the byte 31 and the key's data objects exactly as the file has them.
  EXPECT_EQ(hexUpper(*caPublicKeyPage(keys[0])), "31" + lineOf(file, "03"));
  EXPECT_EQ(hexUpper(*caPublicKeyPage(keys[1])), "31" + lineOf(file, "02"));
  // DF05, length 04, then the expiry as digits: 2024-12-31 for index 03 and 2021-12-31 for index
  // 02.
  EXPECT_NE(lineOf(file, "03").find("DF050420241231"), std::string::npos);
  EXPECT_NE(lineOf(file, "02").find("DF050420211231"), std::string::npos);
}

TEST(BuiltInCaPublicKeys, CheckValueIsTheSha1OfRidIndexModulusAndExponent) {
  // at() throws if no key was read, so a refused file ends the test here instead of indexing past
  // the end.
  auto key = builtInCaPublicKeys(shippedKeyFile()).at(0);
  EXPECT_TRUE(checkValueHolds(key));
  auto expiryChanged = key;
  expiryChanged.expiry = {0x20, 0x99, 0x01, 0x01};  // not covered by the check value
  EXPECT_TRUE(checkValueHolds(expiryChanged));
  auto exponentChanged = key;
  exponentChanged.exponent = {0x01, 0x00, 0x01};
  EXPECT_FALSE(checkValueHolds(exponentChanged));
}

struct FaultyFile {
  const char* name;
  std::string (*make)(const std::string& shipped);
};

// The first two cases change one digit and keep every length, so only the check value can give
// them away. The others break the structure: a missing key, a stray line, a cut, repeated or
// unknown object, or no keys at all.
const FaultyFile kFaultyFiles[] = {
    {"one modulus digit changed",
     [](const std::string& f) { return replaced(f, "DF0281B0B0627DEE", "DF041F52612DE13F"); }},
    {"one check value digit changed",
     [](const std::string& f) { return replaced(f, "DF031403BB335A", "DF031413BB335A"); }},
    {"index 02 missing", [](const std::string& f) { return replaced(f, lineOf(f, "02"), ""); }},
    {"index 03 missing", [](const std::string& f) { return replaced(f, lineOf(f, "03"), ""); }},
    {"a line that is not hexadecimal", [](const std::string& f) { return f + "not a key\n"; }},
    {"a key cut short", [](const std::string& f) { return replaced(f, lineOf(f, "02"), lineOf(f, "02").substr(0, 60)); }},
    {"an object given twice",
     [](const std::string& f) { return replaced(f, lineOf(f, "02"), lineOf(f, "02") + "9F220102"); }},
    {"an unknown object", [](const std::string& f) { return replaced(f, lineOf(f, "02"), lineOf(f, "02") + "DF0901FF"); }},
    {"empty", [](const std::string&) { return std::string("# no keys\n"); }},
};

TEST(BuiltInCaPublicKeys, AFaultyKeyFileIsRefusedWhole) {
  const std::string shipped = shippedKeyFile();
  for (const auto& c : kFaultyFiles) {
    const std::string file = c.make(shipped);
    // Catches a substitution that no longer matches the shipped file and so would leave nothing
    // faulty to test.
    ASSERT_NE(file, shipped) << c.name;
    // One bad key costs the good one too: the result is empty, not a list of one.
    EXPECT_TRUE(builtInCaPublicKeys(file).empty()) << c.name;
  }
}

// A command set made in a runtime whose bundle is the folder given.
struct LoadAtStart {
  explicit LoadAtStart(std::filesystem::path resources) : runtime({.resources = std::move(resources)}) {}
  // The member order matters: the runtime has to exist before the command set that takes its keys
  // from the bundle, and the sink before the command set that refers to it.
  kit::Runtime runtime;
  testing::RecordingSink sink;
  CommandSet commands{sink};
};

TEST(BuiltInCaPublicKeys, AreLoadedAtStartAndSentIndex03ThenIndex02) {
  LoadAtStart at(shippedResources());
  EXPECT_EQ(at.commands.publickeyRepair(), 0);
  // Each call sends one page, so two keys take two calls.
  EXPECT_EQ(at.commands.publickeyRepair(), 0);
  ASSERT_EQ(at.sink.records.size(), 2u);
  const std::string file = shippedKeyFile();
  EXPECT_EQ(hexUpper(at.sink.records[0].data), "0000" "31" + lineOf(file, "03"));
  EXPECT_EQ(hexUpper(at.sink.records[1].data), "0001" "31" + lineOf(file, "02"));
}

TEST(BuiltInCaPublicKeys, AKeyFileWithAChangedModulusDigitIsRefusedBeforeAnythingIsSent) {
  const auto folder = std::filesystem::temp_directory_path() / ("tarnwel-ca-keys-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command set looks for it.
  std::ofstream(folder / "ca-public-keys.txt") << replaced(shippedKeyFile(), "DF0281B0B0627DEE", "DF041F52612DE13F");
  {
    LoadAtStart at(folder);
    // EXPECT, not ASSERT, so that a failure still reaches the removal of the folder.
    EXPECT_EQ(at.commands.publickeyRepair(), -1);
    EXPECT_TRUE(at.sink.records.empty());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace reader
