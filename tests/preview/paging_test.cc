// Record paging over MyISAM tables written by MariaDB (the server fixture's
// myisam_rows database): batches of 1000 rows, the bookmark queue, the
// captions and the buttons.
#include "preview/record_paging.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "run/messages.h"
#include "tests/recording_display.h"
#include "run/recovery_session.h"
#include "tests/test_util.h"

namespace qm {
namespace {

class PagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    if (!fixture) GTEST_SKIP() << "QM_SERVER_FIXTURE is not set";
    data = std::string(fixture) + "/data/";
    RunSettings s;
    ASSERT_EQ(CheckRunSettings(data, logs.path(), logs.path(), &s), "");
    ASSERT_TRUE(session.StartRun(s));
    session.WaitForScan();
    display.m_messages.clear();
  }

  // Selects a table of the myisam_rows database, or of another.
  void Select(const std::string& table, const std::string& db = "myisam_rows") {
    TreeItem item = kNoTreeItem;
    for (const std::string& label : {std::string("MYSQL database"), data, db, std::string("Tables"), table})
      item = display.FindChild(item, label);
    ASSERT_NE(item, kNoTreeItem) << table;
    ASSERT_EQ(session.OnCatalogueItemClick(item), 1);
  }
  // The id (first column) of the first and last row on show, "" when none.
  std::string FirstId() const { return display.m_listRows.empty() ? "" : display.m_listRows.front()[0]; }
  std::string LastId() const { return display.m_listRows.empty() ? "" : display.m_listRows.back()[0]; }

  struct Step {
    const char* move;  // "next" or "previous"
    const char* caption;
    size_t rows;
    const char* firstId;
    bool previous, next;  // buttons enabled afterwards
    bool noMore;          // "No more records in table" shown
  };
  void Walk(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.move) + " to " + s.caption);
      display.m_messages.clear();
      int sets = display.m_listSetCount;
      if (std::string(s.move) == "next") {
        session.OnNextRecords();
      } else {
        session.OnPreviousRecords();
      }
      EXPECT_EQ(display.m_caption, s.caption);
      EXPECT_EQ(display.m_listRows.size(), s.rows);
      EXPECT_EQ(FirstId(), s.firstId);
      EXPECT_EQ(display.m_previousEnabled, s.previous);
      EXPECT_EQ(display.m_nextEnabled, s.next);
      EXPECT_EQ(display.m_messages == std::vector<std::string>{kNoMoreRecords}, s.noMore);
      EXPECT_FALSE(session.IsRunning());
      EXPECT_FALSE(display.m_busyShown);
      // A page reaches the window in one call, or not at all.
      EXPECT_LE(display.m_listSetCount - sets, 1);
    }
  }

  testing_util::TempDir logs;
  std::string data;
  RecordingDisplay display;
  RecoverySession session{display};
};

TEST_F(PagingTest, ForwardToTheEndAndBackInEveryRecordFormat) {
  // MyISAM fixed and dynamic records, and an InnoDB clustered index.
  const std::pair<const char*, const char*> tables[] = {
      {"myisam_rows", "rows_2500"}, {"myisam_rows", "rows_2500_dynamic"}, {"innodb_rows", "rows_2500"}};
  for (const auto& [db, table] : tables) {
    SCOPED_TRACE(table);
    Select(table, db);
    EXPECT_EQ(display.m_caption, std::string(table) + "[1000]");
    EXPECT_EQ(FirstId(), "1");
    EXPECT_EQ(LastId(), "1000");
    EXPECT_TRUE(display.m_nextEnabled);
    EXPECT_FALSE(display.m_previousEnabled);
    Walk({
        {"next", "1000 rows to 2000", 1000, "1001", true, true, false},
        {"next", "2000 rows to 2500", 500, "2001", true, false, true},
        {"previous", "1000 rows to 2000", 1000, "1001", true, true, false},
        {"previous", "0 rows to 1000", 1000, "1", false, true, false},
        // Forward again from the bookmarks kept.
        {"next", "1000 rows to 2000", 1000, "1001", true, true, false},
    });
    EXPECT_EQ(session.pager().bookmarks().size(), 3u);
  }
}

TEST_F(PagingTest, FullFirstBatchGivesAnEmptySecondPage) {
  Select("rows_1000");
  EXPECT_EQ(display.m_caption, "rows_1000[1000]");
  Walk({{"next", "1000 rows to 1000", 0, "", true, false, true}});
  // Next again: only the message, nothing is read and no marker is added.
  size_t marks = session.pager().bookmarks().size();
  Walk({{"next", "1000 rows to 1000", 0, "", true, false, true}});
  EXPECT_EQ(session.pager().bookmarks().size(), marks);
  Walk({{"previous", "0 rows to 1000", 1000, "1", false, true, false}});
}

TEST_F(PagingTest, ShortTableHasNoSecondBatch) {
  Select("ints");
  std::vector<std::vector<std::string>> shown = display.m_listRows;
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(display.m_nextEnabled);
  EXPECT_FALSE(session.pager().NextBatchExists());
  // Next disables itself, without a message.
  session.OnNextRecords();
  EXPECT_FALSE(display.m_nextEnabled);
  EXPECT_TRUE(display.m_messages.empty());
  EXPECT_EQ(display.m_listRows, shown);  // the list stays as it is
}

// A second Open in the same window starts from a clean run: the system
// tablespace's dictionary is loaded afresh, not appended to, and every table
// reads as it did the first time.
TEST_F(PagingTest, SecondScanReadsTheSameRows) {
  const std::pair<const char*, const char*> tables[] = {
      {"innodb_rows", "rows_2500"}, {"innodb_types", "temporals_dyn"}, {"myisam_rows", "rows_2500_dynamic"}};
  std::vector<std::vector<std::vector<std::string>>> first;
  for (const auto& [db, table] : tables) {
    Select(table, db);
    first.push_back(display.m_listRows);
  }
  RunSettings s;
  ASSERT_EQ(CheckRunSettings(data, logs.path(), logs.path(), &s), "");
  ASSERT_TRUE(session.StartRun(s));
  session.WaitForScan();
  for (size_t i = 0; i < std::size(tables); ++i) {
    SCOPED_TRACE(tables[i].second);
    Select(tables[i].second, tables[i].first);
    EXPECT_FALSE(display.m_listRows.empty());
    EXPECT_EQ(display.m_listRows, first[i]);
  }
}

TEST_F(PagingTest, MovesAreRefusedWhileAProcessRuns) {
  Select("rows_2500");
  session.m_nRunning = 1;
  EXPECT_EQ(session.OnNextRecords(), 0);
  EXPECT_EQ(session.OnPreviousRecords(), 0);
  EXPECT_EQ(display.m_messages, (std::vector<std::string>{kWaitForRunning, kWaitForRunning}));
  EXPECT_EQ(display.m_caption, "rows_2500[1000]");
  session.m_nRunning = 0;
}

}  // namespace
}  // namespace qm
