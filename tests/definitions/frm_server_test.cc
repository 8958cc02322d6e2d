// The .frm reader against the server's own account of its tables: every base
// table of the server fixture (QM_SERVER_FIXTURE, built from
// tests/server/sql/*.sql) is read from its .frm file and compared, column by
// column, with information_schema.COLUMNS and STATISTICS.
//
// What is compared: the column names in order; the type text of the
// structure listing against the server's COLUMN_TYPE (see ExpectedTypeText);
// nullability; the primary and unique flags against the keys; VIRTUAL
// generated columns; the engine code. Sizes: CHARACTER_OCTET_LENGTH for
// character, binary, ENUM and SET columns (the .frm length is in bytes);
// integer display widths from COLUMN_TYPE; NUMERIC_PRECISION and
// NUMERIC_SCALE for DECIMAL and for FLOAT/DOUBLE declared with a scale;
// NUMERIC_PRECISION for BIT; DATETIME_PRECISION for TIME, DATETIME and
// TIMESTAMP (the .frm length is the display width: 10 or 19, plus a point
// and the fractional digits). TEXT, BLOB, JSON and spatial columns have no
// comparable size: their .frm length is not the maximum length the server
// reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/file_name.h"
#include "definitions/frm_reader.h"
#include "definitions/sql_type_name.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using Row = std::map<std::string, std::string>;

// The mariadb client's batch format: a header line, then tab-separated
// values with \t, \n, \\ and \0 escaped.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    char c = field[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == '0' ? '\0' : c;
  }
  return out;
}

// The fields of a line of the server's batch output, escapes undone.
std::vector<std::string> SplitUnescaped(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(Unescape(field));
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

std::vector<Row> ReadTsv(const std::string& path) {
  std::stringstream in(testing_util::ReadWholeFile(path));
  std::string line;
  std::vector<Row> rows;
  if (!std::getline(in, line)) return rows;
  std::vector<std::string> header = SplitUnescaped(line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields = SplitUnescaped(line);
    Row row;
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

// The text between the first '(' and the last ')' of a COLUMN_TYPE.
std::string Arguments(const std::string& column_type) {
  size_t open = column_type.find('(');
  size_t close = column_type.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return column_type.substr(open + 1, close - open - 1);
}

// 'a','it''s','' to the labels a, it's and the empty one.
std::vector<std::string> Labels(const std::string& list) {
  std::vector<std::string> labels;
  size_t i = 0;
  while (i < list.size() && list[i] == '\'') {
    std::string label;
    for (++i; i < list.size(); ++i) {
      if (list[i] == '\'' && i + 1 < list.size() && list[i + 1] == '\'') {
        label += '\'';
        ++i;
      } else if (list[i] == '\'') {
        break;
      } else {
        label += list[i];
      }
    }
    labels.push_back(label);
    i += 2;  // the closing quote and the comma
  }
  return labels;
}

// The structure listing's type text for the server's COLUMN_TYPE: upper-case
// names; no display width, UNSIGNED or ZEROFILL for integers; no fractional
// digits for temporal types; no length for TEXT and BLOB types; FLOAT and
// DOUBLE with (p,s) only when declared with a scale; ENUM/SET labels as they
// are, quotes unescaped, empty labels left out. JSON is LONGTEXT to both.
std::string ExpectedTypeText(std::string column_type) {
  size_t comment = column_type.find(" /*");
  if (comment != std::string::npos) column_type.erase(comment);
  std::string base = column_type.substr(0, column_type.find_first_of("( "));
  std::string upper = ToUpperAscii(base);
  std::string args = Arguments(column_type);
  if (base == "enum" || base == "set") {
    std::string text;
    for (const std::string& label : Labels(args)) {
      if (label.empty()) continue;
      text += (text.empty() ? "'" : ",'") + label + "'";
    }
    return text.empty() ? upper : upper + "(" + text + ")";
  }
  static const std::set<std::string> kWithLength = {"decimal", "char", "varchar", "binary",
                                                    "varbinary", "bit"};
  if (kWithLength.count(base)) return upper + "(" + args + ")";
  if ((base == "float" || base == "double") && args.find(',') != std::string::npos)
    return upper + "(" + args + ")";
  return upper;
}

uint8_t EngineCode(const std::string& engine) {
  if (engine == "MyISAM") return kEngineMyISAM;
  if (engine == "InnoDB") return kEngineInnoDB;
  if (engine == "Aria") return 42;
  return 0;
}

class FrmServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
    root_ = fixture;
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
    columns_ = ReadTsv(root_ + "/expected/columns.tsv");
    statistics_ = ReadTsv(root_ + "/expected/statistics.tsv");
    for (const Row& t : ReadTsv(root_ + "/expected/tables.tsv"))
      if (t.at("TABLE_TYPE") == "BASE TABLE") tables_.push_back(t);
    ASSERT_FALSE(tables_.empty());
  }

  // The .frm file of db.table: the entry of the database folder whose
  // decoded name is the table's.
  std::string FrmPath(const std::string& db, const std::string& table) const {
    std::string folder;
    for (const FolderEntry& e : ListFolder(root_ + "/data"))
      if (e.is_directory && DecodeFileName(e.name) == db) folder = root_ + "/data/" + e.name;
    for (const FolderEntry& e : ListFolder(folder, "*.frm"))
      if (DecodeFileName(e.name.substr(0, e.name.size() - 4)) == table) return folder + "/" + e.name;
    return "";
  }

  bool Read(const std::string& db, const std::string& table, TableDefinition* def) const {
    std::vector<uint8_t> image;
    std::string path = FrmPath(db, table);
    if (!ReadFilePrefix(path, 1 << 24, &image)) {
      ADD_FAILURE() << "no .frm for " << db << "." << table;
      return false;
    }
    std::string error;
    bool ok = ParseFrm(ByteView(image), collations_, def, &error);
    EXPECT_TRUE(ok) << db << "." << table << ": " << error;
    return ok;
  }

  std::vector<Row> ColumnsOf(const Row& table) const {
    std::vector<Row> rows;
    for (const Row& c : columns_)
      if (c.at("TABLE_SCHEMA") == table.at("TABLE_SCHEMA") && c.at("TABLE_NAME") == table.at("TABLE_NAME"))
        rows.push_back(c);
    return rows;
  }

  // Columns of the table in its PRIMARY key, and in its other unique keys.
  void KeyColumns(const Row& table, std::set<std::string>* primary, std::set<std::string>* unique) const {
    for (const Row& s : statistics_) {
      if (s.at("TABLE_SCHEMA") != table.at("TABLE_SCHEMA") || s.at("TABLE_NAME") != table.at("TABLE_NAME"))
        continue;
      if (s.at("INDEX_NAME") == "PRIMARY")
        primary->insert(s.at("COLUMN_NAME"));
      else if (s.at("NON_UNIQUE") == "0")
        unique->insert(s.at("COLUMN_NAME"));
    }
  }

  std::string root_;
  CollationTable collations_;
  std::vector<Row> columns_, statistics_, tables_;
};

void ExpectComparableSize(const COLUMNDEF& c, const Row& row, const std::string& where) {
  const std::string& type = row.at("DATA_TYPE");
  static const std::set<std::string> kBytes = {"char", "varchar", "binary", "varbinary", "enum", "set"};
  static const std::set<std::string> kIntegers = {"tinyint", "smallint", "mediumint", "int", "bigint",
                                                  "year"};
  static const std::map<std::string, uint32_t> kTemporalWidth = {
      {"time", 10}, {"datetime", 19}, {"timestamp", 19}};
  std::string args = Arguments(row.at("COLUMN_TYPE"));
  if (kBytes.count(type)) {
    EXPECT_EQ(std::to_string(c.length), row.at("CHARACTER_OCTET_LENGTH")) << where;
  } else if (kIntegers.count(type) && !args.empty()) {
    EXPECT_EQ(std::to_string(c.length), args) << where;
  } else if (type == "decimal" || ((type == "float" || type == "double") && c.decimals != 0)) {
    EXPECT_EQ(std::to_string(c.precision), row.at("NUMERIC_PRECISION")) << where;
    EXPECT_EQ(std::to_string(c.decimals), row.at("NUMERIC_SCALE")) << where;
  } else if (type == "float" || type == "double") {
    EXPECT_EQ(c.precision, 0u) << where;
  } else if (type == "bit") {
    EXPECT_EQ(std::to_string(c.length), row.at("NUMERIC_PRECISION")) << where;
  } else if (kTemporalWidth.count(type)) {
    uint32_t digits = static_cast<uint32_t>(std::stoul(row.at("DATETIME_PRECISION")));
    EXPECT_EQ(c.length, kTemporalWidth.at(type) + (digits ? digits + 1 : 0)) << where;
  }
}

TEST_F(FrmServerTest, EveryColumnMatchesTheServer) {
  size_t compared = 0;
  for (const Row& table : tables_) {
    const std::string name = table.at("TABLE_SCHEMA") + "." + table.at("TABLE_NAME");
    TableDefinition def;
    if (!Read(table.at("TABLE_SCHEMA"), table.at("TABLE_NAME"), &def)) continue;
    EXPECT_EQ(def.m_engineCode, EngineCode(table.at("ENGINE"))) << name;
    EXPECT_NE(def.m_tableCharset, 0u) << name;
    std::vector<Row> rows = ColumnsOf(table);
    ASSERT_EQ(def.m_columns.size(), rows.size()) << name;
    std::set<std::string> primary, unique;
    KeyColumns(table, &primary, &unique);
    for (size_t i = 0; i < rows.size(); ++i) {
      const COLUMNDEF& c = def.m_columns[i];
      const Row& row = rows[i];
      const std::string where = name + "." + row.at("COLUMN_NAME") + " (" + row.at("COLUMN_TYPE") + ")";
      EXPECT_EQ(c.name, row.at("COLUMN_NAME")) << where;
      EXPECT_EQ(GetSqlTypeName(c, def.m_tableCharset, collations_), ExpectedTypeText(row.at("COLUMN_TYPE")))
          << where;
      EXPECT_EQ(c.nullable == 1, row.at("IS_NULLABLE") == "YES") << where;
      EXPECT_EQ(c.primary == 1, primary.count(c.name) == 1) << where;
      EXPECT_EQ(c.unique == 1, unique.count(c.name) == 1) << where;
      EXPECT_EQ(c.isVirtual, row.at("EXTRA") == "VIRTUAL GENERATED") << where;
      ExpectComparableSize(c, row, where);
      ++compared;
    }
  }
  EXPECT_GT(compared, 100u);
}

// The parts of each key, in key order, are the server's SEQ_IN_INDEX order.
TEST_F(FrmServerTest, KeysAndTheirParts) {
  for (const Row& table : tables_) {
    TableDefinition def;
    if (!Read(table.at("TABLE_SCHEMA"), table.at("TABLE_NAME"), &def)) continue;
    std::map<std::string, std::vector<std::string>> expected;
    for (const Row& s : statistics_)
      if (s.at("TABLE_SCHEMA") == table.at("TABLE_SCHEMA") && s.at("TABLE_NAME") == table.at("TABLE_NAME"))
        expected[s.at("INDEX_NAME")].push_back(s.at("COLUMN_NAME"));  // rows come in SEQ_IN_INDEX order
    std::map<std::string, std::vector<std::string>> read;
    for (const KEYDEF& key : def.m_keys)
      for (const KEYPARTDEF& part : key.parts)
        read[key.name].push_back(def.m_columns.at(part.fieldNumber - 1u).name);
    EXPECT_EQ(read, expected) << table.at("TABLE_SCHEMA") << "." << table.at("TABLE_NAME");
  }
}

// Things about the fixture's own tables that the comparison above does not
// show.
TEST_F(FrmServerTest, FrmTypesDetails) {
  TableDefinition strings;
  ASSERT_TRUE(Read("frm_types", "strings_myisam", &strings));
  std::map<std::string, const COLUMNDEF*> by_name;
  for (const COLUMNDEF& c : strings.m_columns) by_name[c.name] = &c;
  ASSERT_TRUE(by_name.count("prix_\xE2\x82\xAC"));
  EXPECT_EQ(by_name["prix_\xE2\x82\xAC"]->comment, "prix en \xE2\x82\xAC, taxe incluse");
  EXPECT_EQ(by_name["e_ucs2"]->values, (std::vector<std::string>{"\xC3\xA4", "b"}));
  EXPECT_EQ(by_name["e_l1"]->values, (std::vector<std::string>{"\xC3\xA9", "a"}));
  EXPECT_EQ(by_name["e_quote"]->values, (std::vector<std::string>{"it's", "plain", ""}));
  EXPECT_EQ(strings.m_frmVersion, 10);

  // Format 11 (generated columns, a DEFAULT expression, a CHECK, JSON): the
  // VIRTUAL columns come last in the record, after every stored column.
  for (const char* table : {"exprs_myisam", "exprs_dynamic", "exprs_redundant"}) {
    TableDefinition exprs;
    ASSERT_TRUE(Read("frm_types", table, &exprs));
    EXPECT_EQ(exprs.m_frmVersion, 11) << table;
    size_t last_stored = 0, first_virtual = SIZE_MAX;
    for (const COLUMNDEF& c : exprs.m_columns) {
      if (c.isVirtual)
        first_virtual = std::min(first_virtual, c.RecordOffset());
      else
        last_stored = std::max(last_stored, c.RecordOffset());
    }
    EXPECT_LT(last_stored, first_virtual) << table;
    EXPECT_LT(first_virtual, exprs.m_recordLength) << table;
  }

  TableDefinition old_temporal;
  ASSERT_TRUE(Read("frm_types", "old_temporal", &old_temporal));
  ASSERT_EQ(old_temporal.m_columns.size(), 3u);
  EXPECT_EQ(old_temporal.m_columns[0].type, kTypeTime);
  EXPECT_EQ(old_temporal.m_columns[1].type, kTypeDatetime);
  EXPECT_EQ(old_temporal.m_columns[2].type, kTypeTimestamp);
}

}  // namespace
}  // namespace qm
