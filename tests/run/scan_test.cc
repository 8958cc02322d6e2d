/*
 * Drives RecoverySession over folders built in a temporary directory. Each test lays out database
 * folders and definition files, runs the fixture's Scan (StartRun, then WaitForScan), and checks
 * the display's tree, the catalogue, the UTF-16LE log and the questions and messages shown.
 * Further tests cover refusals while the running counter is set, stopping from inside the worker,
 * close requests, and a cap on the bytes a scan reads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run/catalogue.h"
#include "run/messages.h"
#include "tests/run/session_fixture.h"

namespace qm {
namespace {

// Empty subfolders are each a database and come out sorted by name, so b, made first, follows a;
// the run is over once WaitForScan returns.
TEST_F(SessionTest, SubFoldersWithoutFilesAreDatabasesWithATablesNode) {
  dir.MakeFolder("data/b");
  dir.MakeFolder("data/a");
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Tree(), "MYSQL database\n  " + data + "/\n    a\n      Tables\n    b\n      Tables\n");
  EXPECT_EQ(session.m_catalogue.m_databaseFolders,
            (std::vector<std::string>{data + "/a", data + "/b"}));
  EXPECT_FALSE(session.IsRunning());
}

TEST_F(SessionTest, DataFolderWithoutSubFoldersIsTheOnlyDatabase) {
  dir.WriteFile("data/t1.frm", kTableHead);
  ASSERT_TRUE(Scan());
  // With no subfolders, the data folder itself is the one database, labelled by its last
  // component, and each table gets a Keys child.
  EXPECT_EQ(Tree(), "MYSQL database\n  " + data + "/\n    data\n      Tables\n        t1\n          Keys\n");
  EXPECT_EQ(session.m_catalogue.m_databaseFolders, std::vector<std::string>{data});
  // The base path drops the .frm extension, and the dictionary name joins the database folder's
  // name and the table's.
  EXPECT_EQ(session.m_catalogue.TableBasePath(0), data + "/t1");
  EXPECT_EQ(session.m_catalogue.TableDictionaryName(0), "data/t1");
}

// A folder with no database folders, no ibdata1 and no table, view or
// trigger files is no data folder: one line says so, and no database, no
// ibdata1 question and no completion box follow.
TEST(SessionNoDatabases, FolderWithoutDatabasesSaysSo) {
  // The cases are an empty folder, and one whose files are none of the kinds the scan catalogues.
  const std::vector<std::string> cases[] = {{}, {"notes.txt", "ib_logfile0", "x.MYD"}};
  for (const std::vector<std::string>& files : cases) {
    testing_util::TempDir dir;
    std::string data = dir.MakeFolder("data");
    for (const std::string& f : files) dir.WriteFile("data/" + f, "x");
    RecordingDisplay display;
    RecoverySession session(display);
    RunSettings s;
    ASSERT_EQ(CheckRunSettings(data, dir.path(), dir.MakeFolder("logs"), &s), "");
    ASSERT_TRUE(session.StartRun(s, LocalTime{2024, 3, 5, 9, 7, 3}));
    session.WaitForScan();
    std::string line = std::string(kNoDatabasesFound) + data + "/";
    EXPECT_EQ(display.TreeText(), "MYSQL database\n  " + data + "/\n");
    // Only the finding line and the no-databases line naming the folder are written, and the
    // caption repeats that line.
    EXPECT_EQ(display.m_output, (std::vector<std::string>{kFindingDatabases, line}));
    EXPECT_TRUE(display.m_questions.empty());
    EXPECT_TRUE(display.m_messages.empty());
    EXPECT_EQ(display.m_caption, line);
    EXPECT_FALSE(display.m_busyShown);
    EXPECT_FALSE(session.IsRunning());
  }
}

// The first bytes decide the kind: kTableHead makes a table and TYPE=VIEW a view. A single byte, a
// differing second byte or no bytes leave a .frm out, and other extensions are ignored whatever
// they hold.
TEST_F(SessionTest, TellsTablesViewsAndTriggersByTheirFirstBytes) {
  struct File {
    const char* name;
    std::string bytes;
  } files[] = {
      {"db/t1.frm", kTableHead},
      {"db/a.b.frm", kTableHead},                // the name keeps its inner dot
      {"db/V1.FRM", "TYPE=VIEW\nquery=select 1"},  // extensions match in any case
      {"db/v2.frm", "TYPE=VIEW\n"},
      {"db/T1.TRG", "TYPE=TRIGGERS\n"},
      {"db/part.trg", "TYPE=TRIGGERS\n"},
      {"db/short.frm", "\xFE"},
      {"db/other.frm", "\xFE\x02\x0A"},
      {"db/empty.frm", ""},
      {"db/notes.txt", "TYPE=VIEW"},
      {"db/t1.MYD", ""},
  };
  for (const File& f : files) dir.WriteFile(std::string("data/") + f.name, f.bytes);
  dir.MakeFolder("data/db/sub.frm");  // a folder inside a database is never looked into
  ASSERT_TRUE(Scan());
  // Names sort without regard to case, so part precedes T1. The groups come as Tables, Trigger,
  // Views, and trigger labels drop their extension.
  EXPECT_EQ(Tree(),
            "MYSQL database\n  " + data +
                "/\n    db\n      Tables\n        a.b\n          Keys\n        t1\n          Keys\n"
                "      Trigger\n        part\n        T1\n      Views\n        V1\n        v2\n");
  // The tree shows the catalogue's nodes, in their order.
  EXPECT_EQ(session.m_catalogue.TreeText(), Tree());
  // Group nodes carry their markers, list nodes their 1-based positions.
  EXPECT_EQ(display.TreeGetData(Node({"MYSQL database"})), ITEM_GROUP);
  TreeItem db = Node({"MYSQL database", data + "/", "db"});
  EXPECT_EQ(display.TreeGetData(db), ITEM_GROUP);
  EXPECT_EQ(display.TreeGetData(display.FindChild(db, "Tables")), ITEM_GROUP);
  EXPECT_EQ(display.TreeGetData(display.FindChild(db, "Views")), ITEM_VIEWS);
  EXPECT_EQ(display.TreeGetData(display.FindChild(db, "Trigger")), ITEM_TRIGGERS);
  TreeItem t1 = display.FindChild(display.FindChild(db, "Tables"), "t1");
  // Since a.b sorts first, t1 holds position 2 among the tables.
  EXPECT_EQ(display.TreeGetData(t1), 2);
  EXPECT_EQ(display.TreeGetData(display.FindChild(t1, "Keys")), ITEM_KEYS);
  EXPECT_EQ(display.TreeGetData(display.FindChild(display.FindChild(db, "Views"), "v2")), 2);
  EXPECT_EQ(display.GetNode(display.FindChild(db, "Views"))->icon, kIconViews);
  EXPECT_EQ(display.GetNode(display.FindChild(db, "Trigger"))->icon, kIconTriggers);
  EXPECT_EQ(display.GetNode(display.FindChild(t1, "Keys"))->icon, kIconKeys);
  // Catalogue entries keep the file name's case and extension, and the folder is stored without a
  // trailing separator.
  ASSERT_EQ(session.m_catalogue.m_triggers.size(), 2u);
  EXPECT_EQ(session.m_catalogue.m_triggers[1].fileName, "T1.TRG");
  EXPECT_EQ(session.m_catalogue.m_triggers[1].folder, data + "/db");
  EXPECT_EQ(session.m_catalogue.m_viewFiles[0], data + "/db/V1.FRM");
}

TEST_F(SessionTest, PositionsRunAcrossDatabases) {
  dir.WriteFile("data/a/t1.frm", kTableHead);
  dir.WriteFile("data/a/t2.frm", kTableHead);
  dir.WriteFile("data/b/t3.frm", kTableHead);
  dir.WriteFile("data/b/v.frm", "TYPE=VIEW");
  ASSERT_TRUE(Scan());
  std::string top = data + "/";
  // Table positions count across databases: a holds t1 and t2, so b's t3 is 3. Views are counted
  // apart from tables, so v is 1.
  EXPECT_EQ(display.TreeGetData(Node({"MYSQL database", top, "b", "Tables", "t3"})), 3);
  EXPECT_EQ(display.TreeGetData(Node({"MYSQL database", top, "b", "Views", "v"})), 1);
  // databaseIndex is 0-based, so b, the second database, is 1.
  EXPECT_EQ(session.m_catalogue.m_tables[2].databaseIndex, 1);
}

TEST_F(SessionTest, EncodedNamesAreDecodedForLabelsOnly) {
  dir.WriteFile("data/my@002ddb/my@002dtable.frm", kTableHead);
  ASSERT_TRUE(Scan());
  // Only tree labels are decoded; the base path and dictionary name keep the folder's encoded
  // form.
  EXPECT_NE(Node({"MYSQL database", data + "/", "my-db", "Tables", "my-table"}), kNoTreeItem);
  EXPECT_EQ(session.m_catalogue.TableBasePath(0), data + "/my@002ddb/my@002dtable");
  EXPECT_EQ(session.m_catalogue.TableDictionaryName(0), "my@002ddb/my@002dtable");
}

TEST_F(SessionTest, ReadOnlyDefinitionIsCatalogued) {
  std::string path = dir.WriteFile("data/db/ro.frm", kTableHead);
  // With write permission removed, the table is still catalogued, so the scan needs only read
  // access.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(Scan());
  EXPECT_NE(Node({"MYSQL database", data + "/", "db", "Tables", "ro"}), kNoTreeItem);
}

TEST_F(SessionTest, LogOfARunWithoutIbdata) {
  dir.MakeFolder("data/db");
  ASSERT_TRUE(Scan());
  std::string path = data + "/";
  // With no ibdata1, the log records the failed open and the run still completes.
  EXPECT_EQ(LogText(), "\r\n" + std::string(80, '*') + "\r\n" + path +
                           " File is selected for recovery....\r\n"
                           "MySql database File Path:\t" + path + "\r\n"
                           "Processing ibdata1 File\r\n"
                           "ibdata1 File cannot be open\r\n"
                           "Scanning completed for selected database file(s).\r\n");
  EXPECT_EQ(session.m_log.FileName(), logs + "/VizoriRorederudu_log_5-3-2024-9-7-3.txt");
  // The question is asked once; with m_answerYes not set here, no browse follows.
  EXPECT_EQ(display.m_questions, std::vector<std::string>{kAskBrowseIbdata});
  EXPECT_EQ(display.m_browseCount, 0);
  EXPECT_EQ(display.m_messages, std::vector<std::string>{kScanCompleted});
  EXPECT_EQ(display.m_output,
            (std::vector<std::string>{kFindingDatabases, kProcessingIbdata, kScanCompletedLine}));
  EXPECT_EQ(display.m_caption, "Scanning completed for selected database file(s).\r\n");
  EXPECT_FALSE(display.m_busyShown);
}

TEST_F(SessionTest, IbdataChosenByHand) {
  dir.MakeFolder("data/db");  // a database without ibdata1: the question comes
  std::string ibdata = dir.WriteFile("elsewhere/ibdata1", std::string(16384, '\0'));
  struct Case {
    std::string chosen;
    bool loaded;
    bool logged;
  } cases[] = {{ibdata, true, false}, {dir.Path("nothing"), false, true}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    display.m_answerYes = true;
    display.m_browseAnswer = c.chosen;
    ASSERT_TRUE(Scan());
    EXPECT_EQ(session.systemTablespace().IsOpen(), c.loaded);
    std::string log = LogText();
    // Every scan here uses kTime and so appends to one log file; the text after the latest
    // separator's last asterisk belongs to this run alone.
    log = log.substr(log.rfind('*'));  // this run's lines
    EXPECT_EQ(log.find("Manually browse ibdata1 File cannot be open\r\n") != std::string::npos, c.logged);
    EXPECT_EQ(display.m_messages.back(), kScanCompleted);
  }
}

TEST_F(SessionTest, IbdataOfTheDataFolderIsOpened) {
  dir.WriteFile("data/ibdata1", std::string(16384, '\0'));
  dir.MakeFolder("data/db");
  ASSERT_TRUE(Scan());
  EXPECT_TRUE(session.systemTablespace().IsOpen());
  // An ibdata1 in the data folder is opened without asking.
  EXPECT_TRUE(display.m_questions.empty());
  EXPECT_EQ(LogText().find("cannot be open"), std::string::npos);
}

TEST_F(SessionTest, LogThatCannotBeCreatedStartsNoScan) {
  dir.MakeFolder("data/db");
  RunSettings s;
  ASSERT_EQ(CheckRunSettings(data, dir.path(), dir.path(), &s), "");
  s.m_strLogFolder = dir.Path("missing/");
  // The log is opened before any scanning, so a missing log folder ends StartRun at once. The
  // message names the full file path, and the tree stays empty.
  EXPECT_FALSE(session.StartRun(s, kTime));
  session.WaitForScan();
  EXPECT_EQ(display.m_messages,
            std::vector<std::string>{std::string(kLogCannotBeCreated) + dir.Path("missing/") +
                                     "VizoriRorederudu_log_5-3-2024-9-7-3.txt"});
  EXPECT_FALSE(session.IsRunning());
  EXPECT_EQ(Tree(), "");
}

TEST_F(SessionTest, OpenIsRefusedWhileRunning) {
  // Setting the counter by hand makes the session look busy; it is cleared after the check.
  session.m_nRunning = 1;
  RunSettings s;
  ASSERT_EQ(CheckRunSettings(data, dir.path(), logs, &s), "");
  EXPECT_FALSE(session.StartRun(s, kTime));
  EXPECT_EQ(display.m_messages, std::vector<std::string>{kWaitForRunning});
  session.m_nRunning = 0;
}

TEST_F(SessionTest, NextScanStartsFromAnEmptyCatalogue) {
  dir.WriteFile("data/a/t1.frm", kTableHead);
  ASSERT_TRUE(Scan());
  ASSERT_TRUE(Scan());
  // A second scan clears the catalogue and the tree, so nothing is doubled.
  EXPECT_EQ(session.m_catalogue.m_tables.size(), 1u);
  EXPECT_EQ(display.TopNodes().size(), 1u);
}

// A display that asks the session to stop when the scan reaches a database.
class StoppingDisplay : public RecordingDisplay {
 public:
  RecoverySession* session = nullptr;
  std::string stopAt;
  // Confirms the stop question and asks for the stop before the node for stopAt is added, so the
  // worker meets the request between entries.
  TreeItem TreeInsert(const std::string& label, int icon, TreeItem parent) override {
    if (label == stopAt && session) {
      m_answerYes = true;
      session->OnStop();
    }
    return RecordingDisplay::TreeInsert(label, icon, parent);
  }
};

TEST(SessionStop, WorkerStopsBetweenEntriesAndThenEndsTheRun) {
  testing_util::TempDir dir;
  dir.WriteFile("data/a/t1.frm", kTableHead);
  dir.WriteFile("data/b/t2.frm", kTableHead);
  dir.MakeFolder("logs");
  StoppingDisplay display;
  RecoverySession session(display);
  display.session = &session;
  display.stopAt = "a";
  RunSettings s;
  ASSERT_EQ(CheckRunSettings(dir.Path("data"), dir.path(), dir.Path("logs"), &s), "");
  ASSERT_TRUE(session.StartRun(s, LocalTime{2024, 1, 1, 0, 0, 0}));
  session.WaitForScan();
  EXPECT_FALSE(session.IsRunning());
  // A stopped run keeps no tables, asks kAskStop once, ends its output with kScanStopped and
  // leaves ibdata1 unopened.
  EXPECT_TRUE(session.m_catalogue.m_tables.empty());
  EXPECT_EQ(display.m_questions, std::vector<std::string>{kAskStop});
  EXPECT_EQ(display.m_output.back(), kScanStopped);
  EXPECT_FALSE(session.systemTablespace().IsOpen());
  // A stop request does not outlive its run.
  display.stopAt.clear();
  ASSERT_TRUE(session.StartRun(s, LocalTime{2024, 1, 1, 0, 0, 1}));
  session.WaitForScan();
  // Both databases are scanned in full this time, so the stop request was reset at the end of the
  // earlier run.
  EXPECT_EQ(session.m_catalogue.m_tables.size(), 2u);
}

TEST_F(SessionTest, StopWhenIdleDoesNothing) {
  session.OnStop();
  EXPECT_TRUE(display.m_questions.empty());
  // With nothing running, OnStop asks nothing and sets no flag.
  EXPECT_FALSE(session.m_bStopRequested);
}

TEST_F(SessionTest, CloseRequest) {
  session.m_nRunning = 1;
  // A busy session refuses to close and says why.
  EXPECT_FALSE(session.OnCloseRequest());
  EXPECT_EQ(display.m_messages, std::vector<std::string>{kStopToClose});
  session.m_nRunning = 0;
  display.m_messages.clear();
  display.m_answerYes = false;
  // When idle, the close question is asked, and a no answer keeps the session from closing.
  EXPECT_FALSE(session.OnCloseRequest());
  EXPECT_EQ(display.m_questions, std::vector<std::string>{kAskClose});
  // No run ever made a log: no log-path message.
  display.m_answerYes = true;
  EXPECT_TRUE(session.OnCloseRequest());
  EXPECT_TRUE(display.m_messages.empty());
  // After a run the log's path is shown and the log is closed.
  dir.MakeFolder("data/db");
  // Declines the ibdata1 question during this scan.
  display.m_answerYes = false;
  ASSERT_TRUE(Scan());
  display.m_messages.clear();
  display.m_answerYes = true;
  EXPECT_TRUE(session.OnCloseRequest());
  EXPECT_EQ(display.m_messages, std::vector<std::string>{std::string(kLogPathPrefix) + session.m_log.FileName()});
  EXPECT_FALSE(session.m_log.IsOpen());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Bytes this process has read through read system calls so far.
long long BytesReadByProcess() {
  std::string io = testing_util::ReadWholeFile("/proc/self/io");
  size_t at = io.find("rchar: ");
  // The 7 skips the key "rchar: ", and stoll stops at the line break after the number; -1 means no
  // such key was found.
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

TEST_F(SessionTest, ScanReadsOnlyListingsAndTheFirstBytesOfDefinitions) {
  const size_t kFileSize = 1 << 20;
  // Eight tables with 1 MiB .frm and .MYD files, plus a 1 MiB view, make about 17 MiB. Staying
  // under 64 KiB means the scan reads listings and each definition's first bytes, never a whole
  // file.
  for (int i = 0; i < 8; ++i) {
    std::string big = kTableHead + std::string(kFileSize, 'x');
    dir.WriteFile("data/db/t" + std::to_string(i) + ".frm", big);
    dir.WriteFile("data/db/t" + std::to_string(i) + ".MYD", big);
  }
  dir.WriteFile("data/db/v.frm", "TYPE=VIEW\n" + std::string(kFileSize, 'q'));
  long long before = BytesReadByProcess();
  // Systems without /proc/self/io skip this test.
  if (before < 0) GTEST_SKIP() << "no /proc/self/io";
  ASSERT_TRUE(Scan());
  long long read = BytesReadByProcess() - before;
  EXPECT_EQ(session.m_catalogue.m_tables.size(), 8u);
  EXPECT_LT(read, 64 * 1024) << "the scan read " << read << " bytes";
}

}  // namespace
}  // namespace qm
