/*
 * Tests the command-line tool by calling RunCli with string streams instead of a process. The
 * fixture builds a data folder with one database, "shop", that holds a four-byte table definition
 * t1.frm, a view v1 and a triggers file. The tests check the exit status for bad arguments,
 * missing objects and an unreadable definition, the exact catalogue and key output, and the UTF-16
 * log that is written only when --log-dir is given.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::TempDir;

// The exit status of one run, with everything written to standard output and standard error.
struct Result {
  int status;
  std::string out, err;
};

// Unlike RunWithLog, this adds no --log-dir, so the run writes no log.
Result RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    logs = dir.MakeFolder("logs");
    data = dir.MakeFolder("data");
    // Four bytes are too few for a definition: t1 is listed as a table, but its columns cannot be
    // read. KeysAndRowsPrintTabSeparatedHeadings relies on this.
    dir.WriteFile("data/shop/t1.frm", std::string("\xFE\x01\x0A\x09", 4));
    dir.WriteFile("data/shop/v1.frm", "TYPE=VIEW\nquery=select 1\n");
    dir.WriteFile("data/shop/t1.TRG", "TYPE=TRIGGERS\n");
  }
  Result RunWithLog(std::vector<std::string> args) {
    // The log option goes ahead of the command, before the command's own arguments.
    args.insert(args.begin(), {"--log-dir", logs});
    return RunTool(args);
  }
  TempDir dir;
  std::string logs, data;
};

TEST_F(CliTest, BadArgumentsExitWithTwo) {
  std::vector<std::vector<std::string>> cases = {
      {},
      {"explode", data},
      {"catalogue"},
      {"catalogue", data, "extra"},
      {"keys", data, "shop"},
      {"catalogue", data, "--no-such-option"},
      {"catalogue", data, "--log-dir"},
      {"rows", data, "shop", "t1", "--page", "0"},
      {"rows", data, "shop", "t1", "--page", "2x"},
      {"rows", data, "shop", "t1", "--page"},
      {"rows", data, "shop", "t1", "--format", "xml"},
      {"rows", data, "shop", "t1", "--page", "2", "--all"},
      {"keys", data, "shop", "t1", "--exact"},  // row options belong to rows
      {"catalogue", data, "--all"},
      {"keys", data, "shop", "t1", "--deleted"},
      {"keys", data, "shop", "t1", "--scan"},
  };
  // Every usage error must exit with kExitUsage, print nothing on standard output and print
  // exactly one line on standard error.
  for (const auto& args : cases) {
    Result r = RunTool(args);
    EXPECT_EQ(r.status, kExitUsage) << testing::PrintToString(args);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(CliTest, MissingObjectsExitWithOne) {
  std::vector<std::vector<std::string>> cases = {
      {"catalogue", dir.Path("nothing")},
      {"keys", data, "nodb", "t1"},
      {"keys", data, "shop", "nothing"},
      {"rows", data, "shop", "v1"},  // a view is not a table
      {"view", data, "shop", "t1"},
      {"trigger", data, "shop", "nothing"},
      {"rows", data, "shop", "t1", "--page", "2"},  // a table without a second page
  };
  // Each missing object must exit with kExitNotFound and print exactly one error line.
  for (const auto& args : cases) {
    Result r = RunWithLog(args);
    EXPECT_EQ(r.status, kExitNotFound) << testing::PrintToString(args);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(CliTest, HelpAndCatalogue) {
  Result help = RunTool({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("catalogue DATADIR"), std::string::npos);

  Result r = RunWithLog({"catalogue", data});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Each level of the catalogue is indented two more spaces, and the data folder is shown with a
  // trailing slash.
  EXPECT_EQ(r.out, "MYSQL database\n  " + data +
                       "/\n    shop\n      Tables\n        t1\n          Keys\n"
                       "      Trigger\n        t1\n      Views\n        v1\n");
}

TEST_F(CliTest, KeysAndRowsPrintTabSeparatedHeadings) {
  Result keys = RunWithLog({"keys", data, "shop", "t1"});
  EXPECT_EQ(keys.status, kExitOk) << keys.err;
  EXPECT_EQ(keys.out, "Column Name\tData Type\tsize\tAllow Nulls\tKey Name\n");
  // The definition cannot be read: no columns, and the tool says so.
  Result rows = RunWithLog({"rows", data, "shop", "t1"});
  // With the definition unreadable, rows exits as damaged and prints only an empty heading line.
  EXPECT_EQ(rows.status, kExitDamaged) << rows.err;
  EXPECT_EQ(rows.out, "\n");
  EXPECT_NE(rows.err.find("t1: not read: the definition cannot be read"), std::string::npos) << rows.err;
}

// The log of a run that lists a structure, back to UTF-8 (ASCII content).
TEST_F(CliTest, LogHoldsTheRunAndTheSelection) {
  ASSERT_EQ(RunWithLog({"keys", data, "shop", "t1"}).status, kExitOk);
  std::string bytes;
  // Reads the last file the folder lists, which is enough because one run writes one log.
  for (const auto& e : std::filesystem::directory_iterator(logs)) bytes = testing_util::ReadWholeFile(e.path());
  ASSERT_GE(bytes.size(), 2u);
  // The log starts with a UTF-16 little-endian byte order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string text;
  // Keeps the low byte of each UTF-16 unit, which holds the whole character because the expected
  // text is ASCII.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  std::string path = data + "/";
  EXPECT_EQ(text, "\r\n" + std::string(80, '*') + "\r\n" + path +
                      " File is selected for recovery....\r\n"
                      "MySql database File Path:\t" + path + "\r\n"
                      "Processing ibdata1 File\r\n"
                      "ibdata1 File cannot be open\r\n"
                      "Scanning completed for selected database file(s).\r\n"
                      "Please wait while Keys folder is scanning.\r\n"
                      "Scanning process completed.\r\n");
}

TEST_F(CliTest, LogGoesToTheGivenFolderOnly) {
  ASSERT_EQ(RunWithLog({"catalogue", data}).status, kExitOk);
  int logsWritten = 0;
  for (const auto& e : std::filesystem::directory_iterator(logs))
    logsWritten += e.path().filename().string().rfind("VizoriRorederudu_log_", 0) == 0;
  EXPECT_EQ(logsWritten, 1);
  Result verbose = RunTool({"--verbose", "catalogue", data});
  EXPECT_EQ(verbose.status, kExitOk);
  // --verbose reports the log on standard error even when no --log-dir is given.
  EXPECT_NE(verbose.err.find("log: "), std::string::npos);
}

// Without --log-dir nothing is written anywhere: no log, no folder.
TEST_F(CliTest, WithoutLogDirNothingIsLeftBehind) {
  testing_util::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  // Points TMPDIR at an empty folder so that any temporary file the tool writes would show up
  // there.
  setenv("TMPDIR", tmp.path().c_str(), 1);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"catalogue", data}, {"keys", data, "shop", "t1"}, {"rows", data, "shop", "t1"}}) {
    RunTool(args);
  }
  // Restores the caller's TMPDIR, or removes it if it was not set before.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  // Both the temporary folder and the log folder must still be empty.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  EXPECT_TRUE(std::filesystem::is_empty(logs));
}

}  // namespace
}  // namespace qm
