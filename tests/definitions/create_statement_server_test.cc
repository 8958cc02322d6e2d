// Definitions from CREATE TABLE statements against those of the .frm files:
// every base table of the server fixtures (QM_SERVER_FIXTURE and the case
// tables of QM_CREATE_TABLE_FIXTURE) is read twice, from the server's SHOW
// CREATE TABLE (expected-create/<db>.<table>.sql) and from its .frm file,
// and the two definitions must agree on everything the row readers use:
// each column's name, type code, length, collation, nullability, sign and
// ZEROFILL, precision and scale, ENUM/SET members, geometry kind, where
// its field lies in the server's record and how long its length prefix
// is; the keys (name, uniqueness, columns, part lengths and prefixes); the
// engine, the table's collation, the row format, null-flag bytes and
// record length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "definitions/create_statement.h"
#include "definitions/file_name.h"
#include "definitions/frm_reader.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "tests/test_util.h"
#include "values/sql_type.h"

namespace qm {
namespace {

struct FixtureTable {
  std::string fixture, db, table, frmPath;
};

std::vector<FixtureTable> TablesOf(const std::string& fixture) {
  std::vector<FixtureTable> tables;
  for (const FolderEntry& folder : ListFolder(fixture + "/data")) {
    if (!folder.is_directory) continue;
    std::string db = DecodeFileName(folder.name);
    if (db == "mysql" || db == "performance_schema" || db == "sys") continue;
    for (const FolderEntry& file : ListFolder(fixture + "/data/" + folder.name, "*.frm")) {
      std::string path = fixture + "/data/" + folder.name + "/" + file.name;
      std::vector<uint8_t> head;
      if (!ReadFilePrefix(path, 9, &head) || std::string(head.begin(), head.end()) == "TYPE=VIEW") continue;
      tables.push_back({fixture, db, DecodeFileName(file.name.substr(0, file.name.size() - 4)), path});
    }
  }
  return tables;
}

bool Textual(const COLUMNDEF& c) {
  TypeClass k = SqlTypeOf(c.type).typeClass;
  return k == TypeClass::kCharacter || k == TypeClass::kBlob || k == TypeClass::kEnum || k == TypeClass::kSet;
}

TEST(CreateStatementServerTest, EveryFixtureTableGivesTheDefinitionOfItsFrm) {
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  std::vector<FixtureTable> tables;
  for (const char* variable : {"QM_SERVER_FIXTURE", "QM_CREATE_TABLE_FIXTURE"}) {
    const char* fixture = std::getenv(variable);
    ASSERT_NE(fixture, nullptr) << variable << " is not set (run through ctest)";
    for (FixtureTable& t : TablesOf(fixture)) tables.push_back(std::move(t));
  }
  size_t compared = 0, columns = 0, keys = 0;
  for (const FixtureTable& t : tables) {
    const std::string name = t.db + "." + t.table;
    TableDefinition frm;
    std::string error;
    if (!ReadFrmFile(t.frmPath, collations, &frm, &error)) continue;
    const std::string sql = testing_util::ReadWholeFile(t.fixture + "/expected-create/" + name + ".sql");
    ASSERT_FALSE(sql.empty()) << name;
    std::vector<StatementTable> parsed;
    ASSERT_TRUE(ParseCreateStatements(sql, collations, &parsed, &error)) << name << ": " << error;
    ASSERT_EQ(parsed.size(), 1u) << name;
    EXPECT_EQ(parsed[0].name, t.table);
    const TableDefinition& d = parsed[0].definition;
    SCOPED_TRACE(name);
    ++compared;
    EXPECT_EQ(d.m_engineCode, frm.m_engineCode);
    EXPECT_EQ(d.m_tableCharset, frm.m_tableCharset);
    EXPECT_EQ(d.m_rowFormat, frm.m_rowFormat);
    EXPECT_EQ(d.m_createOptions & 1, frm.m_createOptions & 1);
    EXPECT_EQ(d.m_nullBytes, frm.m_nullBytes);
    EXPECT_EQ(d.m_recordLength, frm.m_recordLength);
    ASSERT_EQ(d.m_columns.size(), frm.m_columns.size());
    for (size_t i = 0; i < d.m_columns.size(); ++i) {
      const COLUMNDEF& a = d.m_columns[i];
      const COLUMNDEF& b = frm.m_columns[i];
      SCOPED_TRACE(b.name);
      ++columns;
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.type, b.type);
      if (!IsStoredAsBlob(b.type)) {
        EXPECT_EQ(a.length, b.length);
      }
      if (Textual(b)) {
        EXPECT_EQ(a.charset, b.charset);
      }
      EXPECT_EQ(a.nullable, b.nullable);
      const TypeClass kind = SqlTypeOf(b.type).typeClass;
      if (kind == TypeClass::kInteger || kind == TypeClass::kFloat || kind == TypeClass::kDecimal) {
        EXPECT_EQ(a.IsSigned(), b.IsSigned());
      }
      EXPECT_EQ(a.packFlags & kPackFlagZerofill, b.packFlags & kPackFlagZerofill);
      EXPECT_EQ(a.packFlags & kPackFlagBitAsChars, b.packFlags & kPackFlagBitAsChars);
      EXPECT_EQ(a.precision, b.precision);
      EXPECT_EQ(a.decimals, b.decimals);
      EXPECT_EQ(a.values, b.values);
      EXPECT_EQ(a.geometryKind, b.geometryKind);
      EXPECT_EQ(a.isVirtual, b.isVirtual);
      EXPECT_EQ(a.isGenerated, b.isGenerated);
      EXPECT_EQ(a.autoIncrement, b.autoIncrement);
      EXPECT_EQ(a.visibility, b.visibility);
      EXPECT_EQ(a.primary, b.primary);
      EXPECT_EQ(a.RecordOffset(), b.RecordOffset());
      EXPECT_EQ(StoredSize(a), StoredSize(b));
      EXPECT_EQ(LengthPrefixBytes(a), LengthPrefixBytes(b));
    }
    ASSERT_EQ(d.m_keys.size(), frm.m_keys.size());
    for (size_t k = 0; k < d.m_keys.size(); ++k) {
      const KEYDEF& a = d.m_keys[k];
      const KEYDEF& b = frm.m_keys[k];
      SCOPED_TRACE(b.name);
      ++keys;
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.IsUnique(), b.IsUnique());
      EXPECT_EQ(a.IsFulltext(), b.IsFulltext());
      EXPECT_EQ(a.IsSpatial(), b.IsSpatial());
      ASSERT_EQ(a.parts.size(), b.parts.size());
      for (size_t p = 0; p < a.parts.size(); ++p) {
        EXPECT_EQ(a.parts[p].fieldNumber, b.parts[p].fieldNumber);
        EXPECT_EQ(a.parts[p].length, b.parts[p].length);
        EXPECT_EQ(a.parts[p].prefixLength, b.parts[p].prefixLength);
        EXPECT_EQ(a.parts[p].IsDescending(), b.parts[p].IsDescending());
      }
    }
  }
  EXPECT_GT(compared, 100u);
  EXPECT_GT(columns, 400u);
  EXPECT_GT(keys, 60u);
}

// Statements as users paste them: several in one file, qualified names,
// comments, IF NOT EXISTS, other statements between them.
TEST(CreateStatementTest, ReadsEveryStatementOfAFile) {
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  const std::string text =
      "-- dump\nSET NAMES utf8mb4;\n"
      "CREATE TABLE `shop`.`a``b` (\n  `id` int(11) NOT NULL, /* note */\n  `n` varchar(10) DEFAULT 'x;y',\n"
      "  PRIMARY KEY (`id`)\n) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
      "DROP TABLE IF EXISTS c;\n"
      "CREATE TABLE IF NOT EXISTS c (x bigint unsigned, e enum('it''s','b') CHARACTER SET latin1)\n"
      "CREATE TABLE d (x int";
  std::vector<StatementTable> tables;
  std::string error;
  EXPECT_FALSE(ParseCreateStatements(text, collations, &tables, &error));
  EXPECT_NE(error.find("CREATE TABLE d"), std::string::npos) << error;
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].database, "shop");
  EXPECT_EQ(tables[0].name, "a`b");
  const TableDefinition& a = tables[0].definition;
  EXPECT_EQ(a.m_engineCode, kEngineMyISAM);
  ASSERT_EQ(a.m_columns.size(), 2u);
  EXPECT_EQ(a.m_columns[1].length, 40u);  // 10 characters of up to 4 bytes
  EXPECT_EQ(a.m_columns[1].charset, collations.FindCollation("utf8mb4_general_ci"));
  const TableDefinition& c = tables[1].definition;
  EXPECT_EQ(c.m_engineCode, kEngineInnoDB);  // the server's default
  ASSERT_EQ(c.m_columns.size(), 2u);
  EXPECT_FALSE(c.m_columns[0].IsSigned());
  EXPECT_EQ(c.m_columns[0].length, 20u);
  EXPECT_EQ(c.m_columns[1].values, (std::vector<std::string>{"it's", "b"}));
  EXPECT_EQ(c.m_columns[1].charset, collations.FindCollation("latin1_swedish_ci"));
  EXPECT_EQ(FindStatementTable(tables, "shop", "A`B"), &tables[0]);
  EXPECT_EQ(FindStatementTable(tables, "other", "a`b"), nullptr);
  EXPECT_EQ(FindStatementTable(tables, "any", "c"), &tables[1]);

  for (const char* bad : {"CREATE TABLE t (x widget)", "CREATE TABLE t (x int, KEY (y))", "CREATE TABLE t ()"}) {
    tables.clear();
    EXPECT_FALSE(ParseCreateStatements(bad, collations, &tables, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // A table option whose value is a sign that ends the text: read as far
  // as it goes, never past it.
  tables.clear();
  EXPECT_TRUE(ParseCreateStatements("CREATE TABLE t (x int) AUTO_INCREMENT=-", collations, &tables, &error)) << error;
  ASSERT_EQ(tables.size(), 1u);
}

}  // namespace
}  // namespace qm
