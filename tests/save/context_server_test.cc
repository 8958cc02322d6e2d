// The session each trigger and view of the server fixtures was created in,
// and each database's defaults, as the readers take them from the files
// (.TRG, view .frm, db.opt), against what the server that wrote the files
// says in information_schema (expected/triggers.tsv, views.tsv,
// schemata.tsv): the SQL mode's names from the stored bits, the client's
// character set, the connection's and the database's collations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/db_options.h"
#include "definitions/file_name.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "engine/folder.h"
#include "engine/text.h"
#include "run/catalogue.h"
#include "save/sql_mode.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::SplitTabs;
using testing_util::TsvEscape;

// The rows of a file of the client's batch format, header left out.
std::vector<std::vector<std::string>> Rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(SplitTabs(line));
  return rows;
}

std::string DatabaseOf(const std::string& folder) {
  return DecodeFileName(std::string(LastComponent(WithoutTrailingSeparators(folder))));
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(CreationContextServer, TheReadersSeeWhatTheServerSaw) {
  size_t fixtures = 0;
  for (const char* variable : {"QM_SERVER_FIXTURE", "QM_SERVER_FIXTURE_SHARED"}) {
    const char* root = std::getenv(variable);
    if (!root) continue;
    ++fixtures;
    SCOPED_TRACE(root);
    const std::string expected = std::string(root) + "/expected/";
    Catalogue catalogue = testing_util::ScanCatalogue(std::string(root) + "/data");

    size_t triggers = 0;
    for (const std::vector<std::string>& row : Rows(expected + "triggers.tsv")) {
      ASSERT_EQ(row.size(), 11u);
      SCOPED_TRACE(row[0] + "." + row[3]);
      const StoredTrigger* found = nullptr;
      std::vector<StoredTrigger> stored;
      for (const TriggerEntry& entry : catalogue.m_triggers) {
        const std::string table = DecodeFileName(entry.fileName.substr(0, entry.fileName.size() - 4));
        if (DatabaseOf(entry.folder) != row[0] || table != row[1]) continue;
        stored = StoredTriggers(JoinPath(entry.folder, entry.fileName));
        // The server shows the body: the statement's end, in UTF-8.
        for (const StoredTrigger& t : stored)
          if (EndsWith(TsvEscape(Utf8OrCp1252(t.statement)), row[10])) found = &t;
      }
      ASSERT_NE(found, nullptr) << "no trigger ends with " << row[10];
      ASSERT_TRUE(found->context.hasSqlMode);
      EXPECT_EQ(MariaDbSqlModeText(found->context.sqlMode), row[6]);
      EXPECT_EQ(found->context.clientCharset, row[7]);
      EXPECT_EQ(found->context.connectionCollation, row[8]);
      EXPECT_EQ(found->context.databaseCollation, row[9]);
      ++triggers;
    }
    EXPECT_GE(triggers, 7u);

    size_t views = 0;
    for (const std::vector<std::string>& row : Rows(expected + "views.tsv")) {
      ASSERT_EQ(row.size(), 9u);
      SCOPED_TRACE(row[0] + "." + row[1]);
      size_t matches = 0;
      for (const std::string& path : catalogue.m_viewFiles) {
        if (ViewNameFromPath(path) != row[1] || DatabaseOf(path.substr(0, path.find_last_of('/'))) != row[0])
          continue;
        ++matches;
        StoredView view;
        ASSERT_TRUE(ReadStoredView(path, &view));
        EXPECT_EQ(view.context.clientCharset, row[5]);
        EXPECT_EQ(view.context.connectionCollation, row[6]);
        EXPECT_EQ(TsvEscape(view.queryUtf8), row[8]);
      }
      EXPECT_EQ(matches, 1u);
      ++views;
    }
    EXPECT_GE(views, 5u);

    size_t databases = 0;
    for (const std::vector<std::string>& row : Rows(expected + "schemata.tsv")) {
      ASSERT_EQ(row.size(), 3u);
      for (const std::string& folder : catalogue.m_databaseFolders) {
        if (DatabaseOf(folder) != row[0]) continue;
        DatabaseOptions options = ReadDatabaseOptions(folder);
        EXPECT_EQ(options.charset, row[1]) << row[0];
        EXPECT_EQ(options.collation, row[2]) << row[0];
        ++databases;
      }
    }
    EXPECT_GE(databases, 3u);
  }
  if (fixtures == 0) GTEST_SKIP() << "no server fixture";
}

}  // namespace
}  // namespace qm
