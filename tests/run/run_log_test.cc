/*
 * Checks the run log's file name and its bytes. A new file starts with kMark, and each OpenForRun
 * writes kSeparator before the appended text, all in UTF-16LE. A second run in the same second
 * appends to the same file.
 */
#include "run/run_log.h"

#include <gtest/gtest.h>

#include "engine/text.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::TempDir;

// Two line breaks around 80 asterisks make 84 characters, which become 168 bytes once encoded.
const std::string kSeparator = "\r\n" + std::string(80, '*') + "\r\n";
const std::string kMark("\xFF\xFE", 2);

TEST(RunLog, NameHasNoLeadingZeros) {
  LocalTime t{2024, 3, 5, 9, 7, 3};
  // The fields come out as day-month-year-hour-minute-second without padding, so {2024, 3, 5, 9,
  // 7, 3} gives 5-3-2024-9-7-3, and the folder is prefixed exactly as given.
  EXPECT_EQ(RunLog::FileNameFor("/logs/", t), "/logs/VizoriRorederudu_log_5-3-2024-9-7-3.txt");
  LocalTime u{2026, 12, 31, 23, 59, 58};
  EXPECT_EQ(RunLog::FileNameFor("", u), "VizoriRorederudu_log_31-12-2026-23-59-58.txt");
}

TEST(RunLog, NewFileGetsMarkThenSeparatorInUtf16le) {
  TempDir dir;
  RunLog log;
  LocalTime t{2024, 3, 5, 9, 7, 3};
  ASSERT_TRUE(log.OpenForRun(dir.path() + "/", t));
  ASSERT_TRUE(log.Append("caf\xC3\xA9\t\xE2\x82\xAC\r\n"));
  log.Close();
  std::string bytes = ReadWholeFile(dir.path() + "/VizoriRorederudu_log_5-3-2024-9-7-3.txt");
  EXPECT_EQ(bytes, kMark + Utf8ToUtf16le(kSeparator) + Utf8ToUtf16le("caf\xC3\xA9\t\xE2\x82\xAC\r\n"));
  // The total is 2 mark bytes plus 2 bytes for each of the 84 separator units and 8 text units: 2
  // + 2 * 92 = 186.
  EXPECT_EQ(bytes.size(), 2 + 2 * (84 + 8));
}

TEST(RunLog, SecondRunInTheSameSecondAppendsWithoutMark) {
  TempDir dir;
  LocalTime t{2024, 3, 5, 9, 7, 3};
  RunLog first, second;
  ASSERT_TRUE(first.OpenForRun(dir.path() + "/", t));
  first.Append("one");
  first.Close();
  ASSERT_TRUE(second.OpenForRun(dir.path() + "/", t));
  second.Append("two");
  second.Close();
  // Only the open that creates the file adds kMark, while every open adds its own separator.
  EXPECT_EQ(ReadWholeFile(second.FileName()), kMark + Utf8ToUtf16le(kSeparator + "one" + kSeparator + "two"));
}

TEST(RunLog, FolderThatCannotHoldTheLogFails) {
  TempDir dir;
  std::string file = dir.WriteFile("not-a-folder", "");
  RunLog log;
  LocalTime t{2024, 3, 5, 9, 7, 3};
  EXPECT_FALSE(log.OpenForRun(file + "/", t));
  EXPECT_FALSE(log.OpenForRun(dir.Path("missing/"), t));
  EXPECT_FALSE(log.Append("x"));
  EXPECT_FALSE(log.IsOpen());
}

}  // namespace
}  // namespace qm
