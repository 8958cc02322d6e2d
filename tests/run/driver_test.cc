/*
 * Tests how the session handles clicks on the catalogue tree built from a small scanned data
 * folder. The folder holds a table whose definition cannot be read, a view and a trigger file.
 * SetUp writes these files and scans them. Each test reaches an item by following its labels from
 * the top node, then checks the caption, the list and SQL panes, the paging buttons, the log and
 * the damage count. The cases cover group nodes, clicks refused while a process runs, the keys
 * listing, unreadable tables and items no scan inserted.
 */
#include <gtest/gtest.h>

#include "run/catalogue.h"
#include "run/messages.h"
#include "tests/run/session_fixture.h"

namespace qm {
namespace {

// Builds on SessionTest, which supplies dir, data, display, session, Scan, LogText and Node.
class DriverTest : public SessionTest {
 protected:
  void SetUp() override {
    dir.WriteFile("data/db/t1.frm", kTableHead);  // a table whose definition cannot be read
    // A view definition in its plain-text form, which gives the "Views" group its v1 entry.
    dir.WriteFile("data/db/v1.frm", "TYPE=VIEW\nquery=select 1\n");
    // A trigger file named after t1, which gives the "Trigger" group a t1 entry.
    dir.WriteFile("data/db/t1.TRG", "TYPE=TRIGGERS\n");
    ASSERT_TRUE(Scan());
    // The tree labels the data folder with a trailing slash, and every path below starts from this
    // label.
    top = data + "/";
    // Cleared so tests can compare the message list exactly, for example the single
    // kWaitForRunning.
    display.m_messages.clear();
  }
  // The last two log lines, as a selection writes them.
  std::string LogTail() const {
    std::string log = LogText();
    // 51 is the length of the marker including its CRLF, so the tail starts just after the last
    // selection's marker.
    return log.substr(log.rfind("Scanning completed for selected database file(s).\r\n") + 51);
  }
  std::string top;
};

TEST_F(DriverTest, GroupNodesReadNothing) {
  std::vector<std::vector<std::string>> paths = {
      {"MYSQL database"},
      {"MYSQL database", top},
      {"MYSQL database", top, "db"},
      {"MYSQL database", top, "db", "Tables"},
      {"MYSQL database", top, "db", "Views"},
      {"MYSQL database", top, "db", "Trigger"},
  };
  for (const auto& path : paths) {
    TreeItem item = kNoTreeItem;
    for (const std::string& label : path) item = display.FindChild(item, label);
    ASSERT_NE(item, kNoTreeItem);
    const std::string& label = path.back();
    SCOPED_TRACE(label);
    // Remembers the log length so the check below sees only the lines this click wrote.
    size_t logged = LogText().size();
    EXPECT_EQ(session.OnCatalogueItemClick(item), 1);
    EXPECT_EQ(display.m_caption, label);
    EXPECT_TRUE(display.m_listColumns.empty());
    EXPECT_TRUE(display.m_listRows.empty());
    EXPECT_FALSE(display.m_previousEnabled);
    EXPECT_FALSE(display.m_nextEnabled);
    EXPECT_FALSE(display.m_busyShown);
    EXPECT_FALSE(display.m_treeBusy);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(LogText().substr(logged),
              "Please wait while " + label + " folder is scanning.\r\nScanning process completed.\r\n");
    EXPECT_EQ(display.m_output.back(), kSelectionDone);
  }
}

// Moving the highlight first and then faking one running process shows that a refused click
// returns 0 and puts the highlight back on the previous selection.
TEST_F(DriverTest, ClickWhileRunningIsRefusedAndTheHighlightGoesBack) {
  TreeItem tables = Node({"MYSQL database", top, "db", "Tables"});
  TreeItem views = Node({"MYSQL database", top, "db", "Views"});
  ASSERT_EQ(session.OnCatalogueItemClick(tables), 1);
  display.TreeSelect(views);
  session.m_nRunning = 1;
  EXPECT_EQ(session.OnCatalogueItemClick(views), 0);
  EXPECT_EQ(display.m_messages, std::vector<std::string>{kWaitForRunning});
  EXPECT_EQ(display.m_selected, tables);
  EXPECT_EQ(display.m_caption, "Tables");
  // Reset before the test ends so the session no longer appears busy.
  session.m_nRunning = 0;
}

TEST_F(DriverTest, TableWithoutReadableDefinitionShowsNoColumnsAndCountZero) {
  EXPECT_EQ(session.OnCatalogueItemClick(Node({"MYSQL database", top, "db", "Tables", "t1"})), 1);
  // The caption is the table name with its row count in brackets, here 0 because no definition was
  // read.
  EXPECT_EQ(display.m_caption, "t1[0]");
  EXPECT_TRUE(display.m_listVisible);
  EXPECT_FALSE(display.m_sqlVisible);
  EXPECT_FALSE(display.m_nextEnabled);
  EXPECT_FALSE(display.m_previousEnabled);
}

TEST_F(DriverTest, ViewAndTriggerShowTheSqlPaneWithPagingDisabled) {
  struct Case {
    std::vector<std::string> path;
  } cases[] = {{{"MYSQL database", top, "db", "Views", "v1"}},
               {{"MYSQL database", top, "db", "Trigger", "t1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.back());
    TreeItem item = kNoTreeItem;
    for (const std::string& label : c.path) item = display.FindChild(item, label);
    ASSERT_EQ(session.OnCatalogueItemClick(item), 1);
    EXPECT_FALSE(display.m_listVisible);
    EXPECT_TRUE(display.m_sqlVisible);
    EXPECT_TRUE(display.m_pagingVisible);
    EXPECT_FALSE(display.m_nextEnabled);
    EXPECT_FALSE(display.m_previousEnabled);
    // Neither a view nor a trigger leaves column definitions in the session's table.
    EXPECT_TRUE(session.table().definition().m_columns.empty());
  }
}

TEST_F(DriverTest, KeysListingKeepsItsFiveHeadingsForTheNextSelection) {
  TreeItem keys = Node({"MYSQL database", top, "db", "Tables", "t1", "Keys"});
  ASSERT_EQ(session.OnCatalogueItemClick(keys), 1);
  EXPECT_EQ(display.m_listColumns,
            (std::vector<std::string>{"Column Name", "Data Type", "size", "Allow Nulls", "Key Name"}));
  EXPECT_EQ(display.m_caption, "");  // fewer than two rows
  EXPECT_FALSE(display.m_nextEnabled);
  // The next selection removes exactly those five list columns.
  ASSERT_EQ(session.OnCatalogueItemClick(Node({"MYSQL database", top, "db", "Tables"})), 1);
  EXPECT_TRUE(display.m_listColumns.empty());
}

// An item the session did not insert (or one of an earlier scan) names no
// catalogue node: the click reads nothing.
TEST_F(DriverTest, ItemsOfNoScanReadNothing) {
  TreeItem t1 = Node({"MYSQL database", top, "db", "Tables", "t1"});
  // Both items lie past anything the scan inserted.
  for (TreeItem unknown : {TreeItem{t1 + 1000}, TreeItem{999999}}) {
    EXPECT_EQ(session.NodeOfItem(unknown), kNoNode);
    // The click is still accepted (it returns 1) but shows nothing.
    EXPECT_EQ(session.OnCatalogueItemClick(unknown), 1);
    EXPECT_EQ(display.m_caption, "");
    EXPECT_TRUE(display.m_listColumns.empty());
  }
}

// The table a click reads reports what could not be read: a table without
// a readable definition is named in the output pane and the log.
TEST_F(DriverTest, UnreadableTableIsReportedInTheOutputAndTheLog) {
  ASSERT_EQ(session.OnCatalogueItemClick(Node({"MYSQL database", top, "db", "Tables", "t1"})), 1);
  ASSERT_GE(display.m_output.size(), 2u);
  // The report is expected on the line before the last output line.
  const std::string& line = display.m_output[display.m_output.size() - 2];
  // rfind from position 0 returning 0 means the line starts with the text.
  EXPECT_EQ(line.rfind("t1: not read: the definition cannot be read", 0), 0u) << line;
  EXPECT_NE(line.find(", see log"), std::string::npos);
  EXPECT_NE(LogText().find("t1.frm at byte 0: the definition cannot be read"), std::string::npos);
  // The unreadable definition counts once, as a table-level damage.
  EXPECT_EQ(session.damage().Count(DamageUnit::kTable), 1u);
}

}  // namespace
}  // namespace qm
