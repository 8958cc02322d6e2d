// The .frm reader and BuildCreateTable against what the server said of its
// own tables: every table of the server fixture (QM_SERVER_FIXTURE, from
// tests/server/sql/*.sql) and of the CREATE TABLE cases
// (QM_CREATE_TABLE_FIXTURE, from tests/save/create_table_cases.sql), each
// with its SHOW CREATE TABLE recorded in expected-create/.
//
// Offline, the statement's key and CHECK constraint lines must be the
// server's own, and each column line must start with the server's name and
// type. create_table_roundtrip.sh recreates the tables on a server and
// compares whole statements; the test below names what the reader finds in
// the case tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "definitions/file_name.h"
#include "definitions/frm_reader.h"
#include "engine/collations.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "save/create_table.h"
#include "tests/test_util.h"

namespace qm {
namespace {

// One base table of a fixture. The fixture folder holds data/ with the tables and expected-create/
// with the server's statements. db and table are decoded from the folder and file names.
struct FixtureTable {
  std::string fixture;  // the fixture's folder
  std::string db;
  std::string table;
  // Full path of the table's .frm, which Read parses.
  std::string frmPath;
};

// A view's .frm is text starting with the nine bytes TYPE=VIEW. A file that is shorter or cannot
// be read counts as a table.
bool IsView(const std::string& path) {
  std::vector<uint8_t> head;
  return ReadFilePrefix(path, 9, &head) && std::string(head.begin(), head.end()) == "TYPE=VIEW";
}

// The base tables of a fixture's data folder, by their .frm files.
std::vector<FixtureTable> TablesOf(const std::string& fixture) {
  std::vector<FixtureTable> tables;
  for (const FolderEntry& folder : ListFolder(fixture + "/data")) {
    if (!folder.is_directory) continue;
    std::string db = DecodeFileName(folder.name);
    // The server's own databases are not part of the comparison.
    if (db == "mysql" || db == "performance_schema" || db == "sys") continue;
    for (const FolderEntry& file : ListFolder(fixture + "/data/" + folder.name, "*.frm")) {
      std::string path = fixture + "/data/" + folder.name + "/" + file.name;
      if (IsView(path)) continue;
      // Dropping the last four characters removes .frm before the name is decoded.
      tables.push_back({fixture, db, DecodeFileName(file.name.substr(0, file.name.size() - 4)), path});
    }
  }
  return tables;
}

// Splits on newlines. A text ending in a newline gives no empty last element, so the statement's
// closing line is always the last element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // One pass over the text.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string WithoutComma(std::string line) {
  // The last line before the closing one has no comma, so commas are dropped to compare lines
  // wherever they fall.
  if (!line.empty() && line.back() == ',') line.pop_back();
  return line;
}

// rfind from position 0 can only match at the very start.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Key and CHECK constraint lines are told apart by their two-space indented start. Column lines
// start with a back-quoted name instead.
bool IsKeyOrCheckLine(const std::string& line) {
  for (const char* start : {"  PRIMARY KEY ", "  UNIQUE KEY ", "  KEY ", "  FULLTEXT KEY ", "  SPATIAL KEY ",
                            "  CONSTRAINT "})
    if (StartsWith(line, start)) return true;
  return false;
}

// A column line up to the end of its type and collation: where NULL, NOT
// NULL, GENERATED or INVISIBLE starts. Quotes written as \' become '' (the
// server's way), and the old-format mark of temporal types goes.
std::string NameAndType(std::string line) {
  // The earliest of the words ends the type. " NOT NULL" starts four characters before the " NULL"
  // inside it, so it wins.
  size_t end = line.size();
  for (const char* word : {" NOT NULL", " NULL", " GENERATED ALWAYS", " INVISIBLE", " DEFAULT"}) {
    size_t at = line.find(word);
    if (at != std::string::npos && at < end) end = at;
  }
  line = line.substr(0, end);
  // Each replacement swaps two characters for two, so the search resumes just past it.
  for (size_t at = line.find("\\'"); at != std::string::npos; at = line.find("\\'", at + 2))
    line.replace(at, 2, "''");
  size_t mark = line.find(" /* mariadb-5.3 */");
  // 18 is the marker's length, its leading space included.
  if (mark != std::string::npos) line.erase(mark, 18);
  return line;
}

class CreateTableServerTest : public ::testing::Test {
 protected:
  // Both fixture variables must be set. Their tables are pooled so that each test runs over all of
  // them.
  void SetUp() override {
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
    for (const char* variable : {"QM_SERVER_FIXTURE", "QM_CREATE_TABLE_FIXTURE"}) {
      const char* fixture = std::getenv(variable);
      ASSERT_NE(fixture, nullptr) << variable << " is not set (run through ctest)";
      for (FixtureTable& t : TablesOf(fixture)) tables_.push_back(std::move(t));
    }
    ASSERT_FALSE(tables_.empty());
  }

  // A failed read is a test failure, but it returns false so the caller can skip that table and go
  // on.
  bool Read(const FixtureTable& t, TableDefinition* def) const {
    std::string error;
    bool ok = ReadFrmFile(t.frmPath, collations_, def, &error);
    EXPECT_TRUE(ok) << t.db << "." << t.table << ": " << error;
    return ok;
  }

  // Only the ddl_cases database is searched; the case checks name its tables.
  const FixtureTable* Find(const std::string& table) const {
    for (const FixtureTable& t : tables_)
      if (t.db == "ddl_cases" && t.table == table) return &t;
    return nullptr;
  }

  CollationTable collations_;
  std::vector<FixtureTable> tables_;
};

// For each table, the first line (CREATE TABLE) and the last (the closing line with options) are
// left out. The rest is split into key lines and column lines. Key and CHECK lines must equal the
// server's, in order. Column lines are paired by position and compared by name and type only.
TEST_F(CreateTableServerTest, KeysChecksAndColumnTypesAreTheServers) {
  size_t columns = 0, keys = 0;
  for (const FixtureTable& t : tables_) {
    const std::string name = t.db + "." + t.table;
    TableDefinition def;
    if (!Read(t, &def)) continue;
    std::string expected_path = t.fixture + "/expected-create/" + name + ".sql";
    ASSERT_TRUE(PathExists(expected_path)) << expected_path;
    std::vector<std::string> expected = Lines(testing_util::ReadWholeFile(expected_path));
    std::vector<std::string> built = Lines(BuildCreateTable(def, t.table, collations_));
    ASSERT_GE(expected.size(), 2u) << name;
    ASSERT_GE(built.size(), 2u) << name;

    std::vector<std::string> expected_keys, built_keys, expected_columns, built_columns;
    for (size_t i = 1; i + 1 < expected.size(); ++i) {
      std::string line = WithoutComma(expected[i]);
      (IsKeyOrCheckLine(line) ? expected_keys : expected_columns).push_back(line);
    }
    for (size_t i = 1; i + 1 < built.size(); ++i) {
      std::string line = WithoutComma(built[i]);
      (IsKeyOrCheckLine(line) ? built_keys : built_columns).push_back(line);
    }
    EXPECT_EQ(built_keys, expected_keys) << name;
    keys += expected_keys.size();
    ASSERT_EQ(built_columns.size(), expected_columns.size()) << name;
    for (size_t i = 0; i < built_columns.size(); ++i) {
      std::string type = NameAndType(built_columns[i]);
      // The built name and type must be a prefix of the server's, so the server's line may carry
      // more before its NULL or DEFAULT than the built one does.
      EXPECT_TRUE(StartsWith(NameAndType(expected_columns[i]), type))
          << name << ": built " << built_columns[i] << "\nserver " << expected_columns[i];
      ++columns;
    }
  }
  // The totals make the test fail when the fixtures yield too few tables to prove much.
  EXPECT_GT(columns, 300u);
  EXPECT_GT(keys, 40u);
}

// What the reader finds in the tables of tests/save/create_table_cases.sql.
TEST_F(CreateTableServerTest, WhatTheReaderFindsInTheCaseTables) {
  // A missing column or key is a failure, but a static empty one is returned so that the case's
  // other checks still run.
  auto column = [](const TableDefinition& def, const std::string& name) -> const COLUMNDEF& {
    for (const COLUMNDEF& c : def.m_columns)
      if (c.name == name) return c;
    static const COLUMNDEF kNone;
    ADD_FAILURE() << "no column " << name;
    return kNone;
  };
  auto key = [](const TableDefinition& def, const std::string& name) -> const KEYDEF& {
    for (const KEYDEF& k : def.m_keys)
      if (k.name == name) return k;
    static const KEYDEF kNone;
    ADD_FAILURE() << "no key " << name;
    return kNone;
  };
  using Check = std::function<void(const TableDefinition&)>;
  const std::vector<std::pair<std::string, Check>> cases = {
      {"defaults_myisam",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_defaultRecord.size(), d.m_recordLength);
         EXPECT_FALSE(column(d, "i").noDefault);
         EXPECT_TRUE(column(d, "nodef").noDefault);
         EXPECT_EQ(column(d, "txt").defaultExpression, "'hello'");
         EXPECT_EQ(d.m_engineName, "MyISAM");
       }},
      {"now_defaults",
       [&](const TableDefinition& d) {
         EXPECT_TRUE(column(d, "ts").defaultNow && column(d, "ts").onUpdateNow);
         EXPECT_TRUE(column(d, "ts3").defaultNow && !column(d, "ts3").onUpdateNow);
         EXPECT_TRUE(!column(d, "ts_upd").defaultNow && column(d, "ts_upd").onUpdateNow);
         EXPECT_TRUE(column(d, "dt6").defaultNow && column(d, "dt6").onUpdateNow);
         EXPECT_EQ(column(d, "d_expr").defaultExpression, "curdate() + interval 1 day");
         EXPECT_EQ(column(d, "n").defaultExpression, "`id` * 2 + 1");
         EXPECT_TRUE(column(d, "id").noDefault);
       }},
      {"auto_inc",
       [&](const TableDefinition& d) {
         EXPECT_TRUE(column(d, "id").autoIncrement);
         EXPECT_FALSE(column(d, "label").autoIncrement);
         EXPECT_EQ(d.m_autoIncrement, 0u);  // not in the .frm file
       }},
      {"keys_myisam",
       [&](const TableDefinition& d) {
         ASSERT_EQ(d.m_columns.size(), 9u);
         EXPECT_EQ(d.m_columns.back().visibility, kInvisibleFull);  // the hash of uq_hash
         EXPECT_TRUE(key(d, "PRIMARY").parts.at(0).IsDescending());
         EXPECT_EQ(key(d, "vc_prefix").parts.at(0).prefixLength, 10u);
         EXPECT_EQ(key(d, "vc_prefix").parts.at(1).prefixLength, 0u);
         EXPECT_EQ(key(d, "u8_prefix").parts.at(0).prefixLength, 5u);
         EXPECT_EQ(key(d, "u8_prefix").comment, "five characters");
         EXPECT_EQ(key(d, "tx_prefix").parts.at(0).prefixLength, 20u);
         EXPECT_EQ(key(d, "bl_prefix").parts.at(0).prefixLength, 16u);
         EXPECT_EQ(key(d, "vc_full").parts.at(0).prefixLength, 0u);
         EXPECT_EQ(key(d, "vc_full").algorithm, kKeyAlgorithmBtree);
         EXPECT_EQ(key(d, "uq_hash").algorithm, kKeyAlgorithmLongHash);
         EXPECT_TRUE(key(d, "body_ft").IsFulltext());
         EXPECT_TRUE(key(d, "pt_sp").IsSpatial());
         EXPECT_EQ(key(d, "id_block").blockSize, 2048u);
       }},
      {"keys_innodb",
       [&](const TableDefinition& d) {
         EXPECT_TRUE(key(d, "tx_ignored").ignored);
         EXPECT_FALSE(key(d, "vc_desc").ignored);
         EXPECT_TRUE(key(d, "vc_desc").parts.at(0).IsDescending());
         EXPECT_EQ(key(d, "vc_tx").parts.at(1).prefixLength, 30u);
       }},
      {"keys_memory",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_engineName, "MEMORY");
         EXPECT_EQ(key(d, "v_hash").algorithm, kKeyAlgorithmHash);
       }},
      {"checks_and_generated",
       [&](const TableDefinition& d) {
         EXPECT_EQ(column(d, "price").checkExpression, "`price` >= 0");
         EXPECT_TRUE(column(d, "total").isGenerated);
         EXPECT_FALSE(column(d, "total").isVirtual);
         EXPECT_EQ(column(d, "total").generatedExpression, "`price` * `qty`");
         EXPECT_TRUE(column(d, "label").isVirtual);
         // The expression keeps its backslash escapes as they are stored.
         EXPECT_EQ(column(d, "label").generatedExpression, "concat('n\\'',`id`,'\\\\')");
         EXPECT_EQ(column(d, "doc").checkExpression, "json_valid(`doc`)");
         EXPECT_EQ(column(d, "hidden").visibility, kInvisibleUser);
         ASSERT_EQ(d.m_checks.size(), 2u);
         EXPECT_EQ(d.m_checks[0].name, "qty positive");
         EXPECT_EQ(d.m_checks[0].expression, "`qty` > 0");
         // Table-level checks keep the order the file gives them.
         EXPECT_EQ(d.m_checks[1].name, "CONSTRAINT_1");
       }},
      {"aria_dynamic",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_engineName, "Aria");
         EXPECT_EQ(d.m_rowFormat, kRowFormatDynamic);
         EXPECT_EQ(d.m_transactional, kChoiceNo);
         EXPECT_EQ(d.m_pageChecksum, kChoiceYes);
       }},
      {"myisam_fixed",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_rowFormat, kRowFormatFixed);
         EXPECT_EQ(d.m_maxRows, 1000u);
         EXPECT_EQ(d.m_minRows, 10u);
         EXPECT_EQ(d.m_avgRowLength, 50u);
       }},
      {"innodb_compressed",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_rowFormat, kRowFormatCompressed);
         EXPECT_EQ(d.m_keyBlockSize, 8u);
         EXPECT_EQ(d.m_statsSamplePages, 25u);
         EXPECT_EQ(d.m_statsAutoRecalc, 1u);
       }},
      {"innodb_page_compressed",
       [&](const TableDefinition& d) {
         ASSERT_EQ(d.m_options.size(), 2u);
         EXPECT_EQ(d.m_options[0].name, "PAGE_COMPRESSED");
         EXPECT_EQ(d.m_options[0].value, "1");
         EXPECT_EQ(d.m_options[1].name, "PAGE_COMPRESSION_LEVEL");
         EXPECT_EQ(d.m_options[1].value, "3");
       }},
      {"long_comment",
       [&](const TableDefinition& d) {
         EXPECT_EQ(d.m_comment,
                   "A table comment longer than sixty characters, so that it is stored in the extra "
                   "section: it's \\ done */");
         // Comments are held unescaped: the quote, backslash, comment end and double quotes are
         // plain characters in the definition.
         EXPECT_EQ(column(d, "id").comment, "id's \\ */ \"x\"");
       }},
      {"short_comment", [&](const TableDefinition& d) { EXPECT_EQ(d.m_comment, "short 'one'"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Every case table must be in the fixture, or the case stops here.
    const FixtureTable* t = Find(c.first);
    ASSERT_NE(t, nullptr);
    TableDefinition def;
    if (Read(*t, &def)) c.second(def);
  }
}

// Whether a statement ends outside every quoted string and identifier.
bool EndsOutsideQuotes(const std::string& statement) {
  // open is the quote character of the string or identifier being read, and 0 outside.
  char open = 0;
  // One pass over the statement.
  for (size_t i = 0; i < statement.size(); ++i) {
    char ch = statement[i];
    // Inside single quotes a backslash escapes the next character. Identifiers in back quotes have
    // no escapes.
    if (open == '\'' && ch == '\\') {
      ++i;
    } else if (open && ch == open) {
      // A doubled closing character is a literal one and keeps the quote open.
      if (i + 1 < statement.size() && statement[i + 1] == open)
        ++i;
      else
        open = 0;
    } else if (!open && (ch == '\'' || ch == '`')) {
      open = ch;
    }
  }
  return open == 0;
}

// Copies of case tables cut short at every length and with single bytes
// changed: the reader takes what it can and the statement stays well formed.
TEST_F(CreateTableServerTest, DamagedCopiesGiveWellFormedStatements) {
  // Each table listed is cut to every length from 0 to its full size. Separately, each byte is set
  // to 0xFF, or to 0x00 where it already is 0xFF. Copies that ParseFrm rejects are skipped. Each
  // copy it accepts must give a statement that opens with CREATE TABLE and ends outside every
  // quote.
  size_t parsed = 0;
  for (const char* table : {"keys_myisam", "checks_and_generated", "long_comment", "innodb_page_compressed",
                            "defaults_innodb"}) {
    SCOPED_TRACE(table);
    const FixtureTable* t = Find(table);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> image;
    // At most 1 << 20 bytes of the file are read.
    ASSERT_TRUE(ReadFilePrefix(t->frmPath, 1 << 20, &image));
    auto check = [&](const std::vector<uint8_t>& bytes, size_t at) {
      TableDefinition def;
      std::string error;
      if (!ParseFrm(ByteView(bytes), collations_, &def, &error)) return;
      ++parsed;
      std::string statement = BuildCreateTable(def, "t", collations_);
      EXPECT_TRUE(StartsWith(statement, "CREATE TABLE IF NOT EXISTS `t` (\n")) << at;
      EXPECT_TRUE(EndsOutsideQuotes(statement)) << at << "\n" << statement;
    };
    // At most a few thousand lengths and bytes each.
    for (size_t length = 0; length <= image.size(); ++length)
      check(std::vector<uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length)), length);
    for (size_t i = 0; i < image.size(); ++i) {
      std::vector<uint8_t> changed = image;
      changed[i] = static_cast<uint8_t>(changed[i] == 0xFF ? 0x00 : 0xFF);
      check(changed, i);
    }
  }
  // More than 1000 accepted copies are required, so a reader that rejects almost every damaged
  // copy fails here.
  EXPECT_GT(parsed, 1000u);
}

}  // namespace
}  // namespace qm
