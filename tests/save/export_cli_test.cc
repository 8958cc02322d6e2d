// `quarrimend-cli export DATADIR --script FOLDER [NAMES]` on the bundled
// sample data folder: its exit statuses, the files it leaves and its
// progress lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::SourceDir;
using testing_util::TempDir;

// The exit status together with everything the tool wrote to its two streams.
struct Result {
  int status;
  std::string out, err;
};

// Runs the tool in-process with string streams in place of the console, so a test can check both
// outputs exactly.
Result RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

// Gives an empty list both for a folder that was never created and for one that is empty, so
// callers can assert that nothing was written either way.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh TempDir, and the bundled samples are only read; a test that needs changed
// data works on a copy.
class ExportCliTest : public ::testing::Test {
 protected:
  std::string Samples() const { return SourceDir() + "/samples/data"; }
  TempDir dir;
};

// Every malformed command line must exit with kExitUsage, print nothing on standard output and
// write exactly one line of error.
TEST_F(ExportCliTest, BadArgumentsExitWithTwo) {
  const std::string out = dir.Path("out");
  std::vector<std::vector<std::string>> cases = {
      {"export", Samples()},                             // no target
      {"export", "--script", out},                       // no data folder
      {"export", Samples(), "--script"},                 // no folder
      {"export", Samples(), "--script", ""},             // an empty folder name
      {"rows", Samples(), "shop", "orders", "--script", out},  // --script belongs to export
      {"export", Samples(), "--script", out, "--page", "2"},   // --page belongs to rows
  };
  for (const auto& args : cases) {
    Result r = RunTool(args);
    EXPECT_EQ(r.status, kExitUsage) << testing::PrintToString(args) << r.err;
    EXPECT_TRUE(r.out.empty());
    // Exactly one newline means a single error line, with no usage text after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // None of the cases may create the target folder, not even the ones that name it.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ExportCliTest, MissingThingsExitWithOne) {
  // Simulates a value file left by an earlier export, so the folder counts as used.
  dir.WriteFile("used/blobdata/0", "a value of an earlier export");
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"export", dir.Path("no-data"), "--script", dir.Path("a")}, "no such data folder"},
      {{"export", Samples(), "--script", dir.Path("b"), "nodb"}, "no database, table or view nodb"},
      {{"export", Samples(), "--script", dir.Path("c"), "shop", "shop.nothing"}, "shop.nothing"},
      {{"export", Samples(), "--script", dir.Path("missing/parent")}, "cannot create the folder"},
      {{"export", Samples(), "--script", dir.Path("used")}, "holds the files of an earlier export"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.args);
    EXPECT_EQ(r.status, kExitNotFound) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // These folders may exist, but a failed export must leave them empty.
  for (const char* folder : {"a", "b", "c"}) EXPECT_TRUE(Names(dir.Path(folder)).empty()) << folder;
  // A refused export leaves the earlier export's file unchanged.
  EXPECT_EQ(ReadWholeFile(dir.Path("used/blobdata/0")), "a value of an earlier export");
}

// A table with its triggers: one script, its progress lines, nothing else.
TEST_F(ExportCliTest, OneTable) {
  Result r = RunTool({"export", Samples(), "--script", dir.Path("out"), "shop.orders"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Progress goes to the error stream only.
  EXPECT_TRUE(r.out.empty());
  // One script per database: naming shop.orders gives shop.sql and nothing else.
  EXPECT_EQ(Names(dir.Path("out")), std::vector<std::string>{"shop.sql"});
  std::string script = ReadWholeFile(dir.Path("out/shop.sql"));
  EXPECT_NE(script.find("\nCREATE TABLE IF NOT EXISTS `orders`"), std::string::npos);
  // Other tables of the same database stay out, because only shop.orders was named.
  EXPECT_EQ(script.find("`customers`"), std::string::npos);
  // The script header names the data folder by its canonical absolute path.
  EXPECT_NE(script.find("-- from the data folder " + std::filesystem::canonical(Samples()).string() + "\n"),
            std::string::npos);
  // Triggers after the rows.
  EXPECT_LT(script.rfind("INSERT INTO `orders`"), script.find("DELIMITER $$\nCREATE TRIGGER orders_after_insert"));
  // Everything before the summary is one rows line and then one triggers line for the table.
  EXPECT_EQ(r.err.substr(0, r.err.find("Done")), "shop.orders: 3002 rows\nshop.orders: 2 triggers\n");
  // Searching backwards from the first Done finds the summary text only if it starts exactly
  // there, so this checks the summary's counts and wording.
  EXPECT_EQ(r.err.rfind("Done: 1 table, 3002 rows, 0 views, 2 triggers in ", r.err.find("Done")), r.err.find("Done"));

  // Again into the same folder: the script is not overwritten.
  std::string before = ReadWholeFile(dir.Path("out/shop.sql"));
  Result again = RunTool({"export", Samples(), "--script", dir.Path("out"), "shop.orders"});
  // A second run finds the existing script and refuses the whole database, reporting the output as
  // incomplete instead of overwriting it.
  EXPECT_EQ(again.status, kExitDamaged);
  EXPECT_NE(again.err.find("database shop: nothing of it is saved: "), std::string::npos) << again.err;
  EXPECT_EQ(ReadWholeFile(dir.Path("out/shop.sql")), before);
}

// Damage: the script is complete, the table says what was skipped, the exit
// status says the output is incomplete.
TEST_F(ExportCliTest, DamagedTableExitsWithThree) {
  dir.MakeFolder("data");
  // Works on a copy so that removing a file leaves the bundled samples whole for the other tests.
  std::filesystem::copy(Samples() + "/school", dir.Path("data/school"), std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.Path("data/school/rooms.MYD"));
  Result r = RunTool({"export", dir.Path("data"), "--script", dir.Path("out")});
  EXPECT_EQ(r.status, kExitDamaged);
  // The table still gets its progress line, with 0 rows and the reason the data was skipped.
  EXPECT_NE(r.err.find("\nschool.rooms: 0 rows; damaged parts skipped: not read: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("; 1 table with damaged parts skipped"), std::string::npos) << r.err;
  // The damage does not stop the script from being written.
  EXPECT_EQ(Names(dir.Path("out")), std::vector<std::string>{"school.sql"});
  // The script itself records, as an SQL comment, what was skipped for the table.
  EXPECT_NE(ReadWholeFile(dir.Path("out/school.sql")).find("\n-- rooms: damaged parts skipped: not read: "),
            std::string::npos);
}

}  // namespace
}  // namespace qm
