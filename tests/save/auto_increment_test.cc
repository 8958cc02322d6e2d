// The next AUTO_INCREMENT value of a saved CREATE TABLE, which the table's
// storage keeps (the .MYI state section, the InnoDB clustered index root)
// and its .frm does not: every table the export writes from both server
// fixtures (QM_SERVER_FIXTURE, file per table; QM_SERVER_FIXTURE_SHARED,
// tables in ibdata1) against the AUTO_INCREMENT= of the server's own
// SHOW CREATE TABLE (expected-create/); tests/server/sql/auto_increment.sql
// holds the cases. Cut .MYI images lose the counter, nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/folder.h"
#include "myisam/myi_format.h"
#include "run/catalogue.h"
#include "save/export.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::SourceDir;

// The value of " AUTO_INCREMENT=<n>" in the table options of a CREATE TABLE
// statement (after its last closing parenthesis), "" when there is none.
std::string AutoIncrementOption(const std::string& statement) {
  const std::string key = " AUTO_INCREMENT=";
  size_t close = statement.rfind(')');
  size_t at = statement.find(key, close == std::string::npos ? 0 : close);
  if (at == std::string::npos) return "";
  at += key.size();
  size_t end = statement.find_first_not_of("0123456789", at);
  return statement.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The table name of "CREATE TABLE IF NOT EXISTS `name` (...": backquoted,
// `` for `.
std::string CreatedTable(const std::string& statement) {
  const std::string head = "CREATE TABLE IF NOT EXISTS `";
  if (statement.rfind(head, 0) != 0) return "";
  std::string name;
  // One pass over the statement.
  for (size_t i = head.size(); i < statement.size(); ++i) {
    if (statement[i] != '`') {
      name += statement[i];
    } else if (i + 1 < statement.size() && statement[i + 1] == '`') {
      name += '`';
      ++i;
    } else {
      break;
    }
  }
  return name;
}

// Keeps each CREATE TABLE statement, by "db.table"; the rows go nowhere.
class CreateTableSink : public StatementSink {
 public:
  bool BeginDatabase(const std::string& database, std::string*) override {
    database_ = database;
    return true;
  }
  bool TableExists(const std::string&, const std::string&) override { return false; }
  bool Execute(const std::string& statement, std::string*) override {
    std::string table = CreatedTable(statement);
    if (!table.empty()) creates[database_ + "." + table] = statement;
    return true;
  }
  bool ExecuteTrigger(const std::string&, std::string*) override { return true; }
  void Comment(const std::string& text) override { comments.push_back(text); }
  bool EndDatabase(std::string*) override { return true; }

  std::map<std::string, std::string> creates;
  std::vector<std::string> comments;

 private:
  std::string database_;
};

class NoProgress : public ExportProgress {
 public:
  void Line(const std::string&) override {}
};

struct Fixture {
  const char* variable;
  bool shared;
};

TEST(AutoIncrement, ExportedStatementsCarryTheServersNextValue) {
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/" + kCollationFileName));
  const Fixture fixtures[] = {{"QM_SERVER_FIXTURE", false}, {"QM_SERVER_FIXTURE_SHARED", true}};
  size_t fixturesRead = 0;
  for (const Fixture& f : fixtures) {
    const char* root = std::getenv(f.variable);
    if (!root) continue;
    ++fixturesRead;
    SCOPED_TRACE(root);
    const std::string data = std::string(root) + "/data";
    Catalogue catalogue = testing_util::ScanCatalogue(data);
    SystemTablespace system;
    ASSERT_TRUE(system.Load(JoinPath(data, "ibdata1"), collations));
    ExportRequest request;
    std::string unknown;
    ASSERT_TRUE(RequestFromNames(catalogue, {}, &request, &unknown)) << unknown;
    CreateTableSink sink;
    NoProgress progress;
    RunExport(catalogue, &system, collations, request, ExportOptions(), sink, progress, nullptr);

    size_t compared = 0, withValue = 0;
    std::map<std::string, std::string> cases;  // auto_increment.*: the value written
    for (const FolderEntry& entry : ListFolder(std::string(root) + "/expected-create", "*.sql")) {
      const std::string name = entry.name.substr(0, entry.name.size() - 4);
      if (name.rfind("mysql.", 0) == 0) continue;
      SCOPED_TRACE(name);
      auto it = sink.creates.find(name);
      ASSERT_NE(it, sink.creates.end()) << "not exported";
      const std::string expected = AutoIncrementOption(ReadWholeFile(std::string(root) + "/expected-create/" + entry.name));
      const std::string actual = AutoIncrementOption(it->second);
      EXPECT_EQ(actual, expected) << it->second;
      ++compared;
      if (!actual.empty()) ++withValue;
      if (name.rfind("auto_increment.", 0) == 0) cases[name.substr(15)] = actual;
    }
    EXPECT_GT(compared, 50u);
    EXPECT_GE(withValue, 12u);
    // The cases of auto_increment.sql, in both engines, with and without a
    // counter: all were exported and compared above.
    for (const char* table : {"inno_deleted", "myi_deleted", "inno_option", "myi_option", "inno_option_rows",
                              "myi_option_rows", "inno_empty", "myi_empty", "inno_altered", "myi_altered",
                              "inno_full", "myi_full", "inno_secondary", "myi_grouped"})
      EXPECT_EQ(cases.count(table), 1u) << table;
    EXPECT_EQ(cases["inno_empty"], "");
    EXPECT_EQ(cases["myi_option"], "1000");
  }
  if (fixturesRead == 0) GTEST_SKIP() << "no server fixture";
}

// A .MYI image cut short: the counter needs the first 100 bytes; a shorter
// image reads as no counter, while the header before it still reads.
TEST(AutoIncrement, CutMyiImagesLoseOnlyTheCounter) {
  // Header and state of a MyISAM file whose counter is 0x0102030405060708.
  std::vector<uint8_t> image(kMyiAutoIncrementPos + 8, 0);
  image[0] = 0xFE;
  image[1] = 0xFE;
  image[5] = 0x01;  // variable-length records
  image[12] = 0xFF;  // base information beyond the image
  image[13] = 0xFF;
  for (size_t i = 0; i < 8; ++i) image[kMyiAutoIncrementPos + i] = static_cast<uint8_t>(i + 1);
  struct Case {
    size_t size;
    bool read;
    uint64_t counter;
  };
  const Case cases[] = {
      {kMyiHeaderSize, false, 0},
      {kMyiHeaderSize + 1, true, 0},
      {kMyiAutoIncrementPos + 7, true, 0},
      {kMyiAutoIncrementPos + 8, true, 0x0102030405060708u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MyiImage myi;
    EXPECT_EQ(ParseMyi(ByteView(image.data(), c.size), &myi), c.read);
    EXPECT_EQ(myi.autoIncrement, c.counter);
    if (c.read) {
      EXPECT_EQ(myi.format, RecordFormat::Dynamic);
    }
  }
}

}  // namespace
}  // namespace qm
