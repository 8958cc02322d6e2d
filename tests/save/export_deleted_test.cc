// The export's deleted rows (ExportOptions::deletedRows) over the shared
// server fixture's deleted_rows.shelf (MyISAM, 300 live rows, 1200 deleted
// ones), copied into a folder of its own beside a copy named shelf_deleted
// and a table without deleted rows: each table's deleted rows go into a
// table of their own under a name no table of the database has, made only
// when there are some; a target that has that table already, and one that
// refuses to make it, get no rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/folder.h"
#include "run/catalogue.h"
#include "save/export.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::SourceDir;
using testing_util::TempDir;

// Records the statements; refuses those that start with `failing`.
class Sink : public StatementSink {
 public:
  bool BeginDatabase(const std::string&, std::string*) override { return true; }
  bool TableExists(const std::string& database, const std::string& table) override {
    return std::find(existing.begin(), existing.end(), database + "." + table) != existing.end();
  }
  bool Execute(const std::string& statement, std::string* error) override {
    statements.push_back(statement);
    if (!failing.empty() && statement.rfind(failing, 0) == 0) {
      *error = "refused";
      return false;
    }
    return true;
  }
  bool ExecuteTrigger(const std::string& statement, std::string* error) override { return Execute(statement, error); }
  void Comment(const std::string&) override {}
  bool EndDatabase(std::string*) override { return true; }

  // The statements that start with prefix.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : statements)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  std::vector<std::string> statements;
  std::vector<std::string> existing;
  std::string failing;
};

class Lines : public ExportProgress {
 public:
  void Line(const std::string& text) override { lines.push_back(text); }
  bool Has(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  std::vector<std::string> lines;
};

// Rows in the INSERT statements of a table: one tuple each.
size_t InsertedRows(const Sink& sink, const std::string& table) {
  size_t rows = 0;
  for (const std::string& insert : sink.Starting("INSERT INTO `" + table + "` "))
    for (size_t at = insert.find(" VALUES ("); at != std::string::npos; at = insert.find("),(", at + 1)) ++rows;
  return rows;
}

TEST(ExportDeletedRows, IntoTablesOfTheirOwn) {
  const char* fixture = std::getenv("QM_SERVER_FIXTURE_SHARED");
  if (!fixture) GTEST_SKIP() << "QM_SERVER_FIXTURE_SHARED is not set";
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/collation (2)"));
  TempDir dir;
  const std::string data = dir.MakeFolder("data");
  dir.MakeFolder("data/d");
  const std::string from = std::string(fixture) + "/data/";
  struct Copy {
    const char* source;
    const char* name;
  } copies[] = {{"deleted_rows/shelf", "shelf"},
                {"deleted_rows/shelf", "shelf_deleted"},
                {"auto_increment/myi_option_rows", "plain"}};
  for (const Copy& c : copies)
    for (const char* ext : {".frm", ".MYD", ".MYI"})
      std::filesystem::copy_file(from + c.source + ext, data + "/d/" + c.name + ext);
  Catalogue catalogue = testing_util::ScanCatalogue(data);
  ExportRequest request;
  std::string unknown;
  ASSERT_TRUE(RequestFromNames(catalogue, {"d"}, &request, &unknown)) << unknown;
  ASSERT_EQ(request.tables.size(), 3u);

  struct Case {
    const char* what;
    bool deletedRows;
    std::vector<std::string> existing;
    std::string failing;
    size_t deletedTables;
    size_t errors;
    size_t skipped;
    std::vector<const char*> lines;
  } cases[] = {
      {"without the option", false, {}, "", 0, 0, 0, {"d.shelf: 300 rows"}},
      {"into free names",
       true,
       {},
       "",
       2,
       0,
       0,
       {"d.shelf, deleted rows: 1200 rows into shelf_deleted2",
        "d.shelf_deleted, deleted rows: 1200 rows into shelf_deleted_deleted", "d.plain, deleted rows: none found"}},
      {"the target has the table",
       true,
       {"d.shelf_deleted2"},
       "",
       1,
       0,
       1,
       {"d.shelf_deleted2: exists on the server, skipped"}},
      {"the table is refused",
       true,
       {},
       "CREATE TABLE IF NOT EXISTS `shelf_deleted2`",
       1,
       1,
       0,
       {"d.shelf, deleted rows: not saved: shelf_deleted2 cannot be made"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sink sink;
    sink.existing = c.existing;
    sink.failing = c.failing;
    Lines progress;
    ExportOptions options;
    options.deletedRows = c.deletedRows;
    ExportTotals totals = RunExport(catalogue, nullptr, collations, request, options, sink, progress, nullptr);
    for (const char* line : c.lines) EXPECT_TRUE(progress.Has(line)) << line;
    EXPECT_EQ(totals.deletedTables, c.deletedTables);
    EXPECT_EQ(totals.deletedRows, 1200u * c.deletedTables);
    EXPECT_EQ(totals.errors, c.errors);
    EXPECT_EQ(totals.tablesSkipped, c.skipped);
    // The live rows are written as without the option.
    EXPECT_EQ(totals.rows, 600u + 2u);
    EXPECT_EQ(InsertedRows(sink, "shelf"), 300u);
    // No rows into a table not made here, none of a table without any.
    const bool into2 = c.deletedRows && c.existing.empty() && c.failing.empty();
    EXPECT_EQ(InsertedRows(sink, "shelf_deleted2"), into2 ? 1200u : 0u);
    EXPECT_EQ(InsertedRows(sink, "shelf_deleted_deleted"), c.deletedRows ? 1200u : 0u);
    EXPECT_TRUE(sink.Starting("CREATE TABLE IF NOT EXISTS `plain_deleted`").empty());
    // Nothing in the deleted rows' tables may turn a row away.
    for (const std::string& create : sink.Starting("CREATE TABLE IF NOT EXISTS `shelf_deleted_deleted`")) {
      EXPECT_EQ(create,
                "CREATE TABLE IF NOT EXISTS `shelf_deleted_deleted` (`slot` CHAR(10) CHARACTER SET latin1 COLLATE "
                "latin1_swedish_ci NULL, `id` INT NULL, `name` CHAR(12) CHARACTER SET latin1 COLLATE "
                "latin1_swedish_ci NULL, `qty` SMALLINT NULL) ENGINE=MyISAM COMMENT='rows deleted from "
                "shelf_deleted, read back from its files'");
    }
  }
}

}  // namespace
}  // namespace qm
