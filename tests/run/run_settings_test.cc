/*
 * Checks CheckRunSettings, which tests the database, temp and log paths in that order and returns
 * the first failure's message, or empty on success. Also checks the browse helpers that turn a
 * chosen folder into field text.
 */
#include "run/run_settings.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::TempDir;

// The database path must be an existing folder, while temp and log only need to exist, so a file
// passes for them. An empty path fails each check, and the first failing path decides the message.
TEST(RunSettings, ChecksTheThreePathsInOrder) {
  TempDir dir;
  std::string folder = dir.MakeFolder("data");
  std::string file = dir.WriteFile("plain.txt", "x");
  std::string missing = dir.Path("missing");
  struct Case {
    std::string database, temp, log, message;
  } cases[] = {
      {missing, missing, missing, kInvalidDatabasePath},
      {file, folder, folder, kInvalidDatabasePath},  // a file is not a data folder
      {"", folder, folder, kInvalidDatabasePath},
      {folder, missing, missing, kInvalidTempPath},
      {folder, "", folder, kInvalidTempPath},
      {folder, file, missing, kInvalidLogPath},  // temp and log only need to exist
      {folder, folder, "", kInvalidLogPath},
      {folder, file, file, ""},
      {folder + "/", folder + "/", folder + "/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database + " | " + c.temp + " | " + c.log);
    RunSettings s;
    EXPECT_EQ(CheckRunSettings(c.database, c.temp, c.log, &s), c.message);
  }
}

// Each of the three fields is stored with exactly one trailing separator, whether or not the input
// had one.
TEST(RunSettings, StoresEachPathWithOneTrailingSeparator) {
  TempDir dir;
  std::string folder = dir.MakeFolder("data");
  RunSettings s;
  ASSERT_EQ(CheckRunSettings(folder, folder + "/", folder, &s), "");
  EXPECT_EQ(s.m_strDatabasePath, folder + "/");
  EXPECT_EQ(s.m_strTempPath, folder + "/");
  EXPECT_EQ(s.m_strLogFolder, folder + "/");
}

TEST(RunSettings, BrowsedFolders) {
  TempDir dir;
  std::string folder = dir.MakeFolder("logs");
  EXPECT_EQ(BrowsedFolderText(folder), folder + "/");
  EXPECT_EQ(BrowsedFolderText(folder + "/"), folder + "/");
  // The log folder is trimmed and taken only when it exists; no separator is added.
  EXPECT_EQ(BrowsedLogFolderText("  " + folder + "\t"), folder);
  // A missing path, a plain file and blanks alone all give empty text.
  EXPECT_EQ(BrowsedLogFolderText(dir.Path("nothing")), "");
  EXPECT_EQ(BrowsedLogFolderText(dir.WriteFile("f", "")), "");
  EXPECT_EQ(BrowsedLogFolderText("   "), "");
}

}  // namespace
}  // namespace qm
