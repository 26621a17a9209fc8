/*
 * Checks that log lines go to the innermost sink in place, and that opening a log file leaves it
 * empty with mode 0600. Sinks nest by scope, so a scope's end hands the lines back to the sink
 * that was there before it. The file test works on real files in a temporary folder and reads the
 * mode bits with stat.
 */
#include "kit/core/Log.h"
#include "kit/core/LogFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace kit {
namespace {

TEST(Log, EveryLineGoesToTheSinkInPlaceAndTheOneBeforeComesBack) {
  std::vector<std::string> outer, inner;
  {
    LogSinkScope first([&](std::string_view line) { outer.emplace_back(line); });
    logLine("one");
    {
      LogSinkScope second([&](std::string_view line) { inner.emplace_back(line); });
      logError("files", "corrupt");
    }
    logLine("three");
  }
  EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"kit files: corrupt"}));
}

TEST(Log, TheLogFileIsTheOwnersOnlyAndStartsEmpty) {
  testing::TempFolder folder;
  const auto path = folder / "app.log";
  {
    // The old file has text and is then given mode 0644, so the checks show that opening replaces
    // both the contents and the permissions of a file already there.
    std::ofstream old(path);
    old << "the last run's lines\n";
  }
  ::chmod(path.c_str(), 0644);
  std::string error;
  auto log = LogFile::open(path, error);
  ASSERT_TRUE(log) << error;
  log->write("first");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\n");

  auto fresh = LogFile::open(folder / "new.log", error);
  ASSERT_TRUE(fresh) << error;
  ASSERT_EQ(::stat((folder / "new.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The parent folder does not exist, so opening fails and gives its reason through error.
  EXPECT_FALSE(LogFile::open(folder / "missing" / "x.log", error));
  EXPECT_NE(error.find("cannot write the log"), std::string::npos);
}

}  // namespace
}  // namespace kit
