// Tables whose .frm files are lost, against the server: copies of the
// server fixtures' data folders (QM_SERVER_FIXTURE: both engines, InnoDB
// tables in their own .ibd files; QM_SERVER_FIXTURE_SHARED: every InnoDB
// table inside ibdata1) without the .frm file of any base table.
//
// - The catalogue lists every table, marked " (no .frm)".
// - `rows --all --exact --ddl <its SHOW CREATE TABLE>` gives exactly the
//   server's SELECT (expected-exact/), every table of both engines.
// - Without --ddl an InnoDB table is read through the dictionary of
//   ibdata1 and a MyISAM table through its .MYI field definitions: the
//   columns whose type either source tells as the .frm does hold the
//   server's values (the others are of the types each source cannot tell:
//   innodb/dictionary_definition.h, myisam/myi_definition.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "definitions/file_name.h"
#include "definitions/frm_reader.h"
#include "engine/collations.h"
#include "innodb/dictionary_definition.h"
#include "innodb/system_tablespace.h"
#include "myisam/myi_definition.h"
#include "myisam/myisam_rows.h"
#include "tests/test_util.h"
#include "values/sql_type.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing_util::ReadWholeFile;
using testing_util::SplitTabs;
using testing_util::TempDir;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
  return out;
}

// The fields at the given positions of each line, sorted.
std::vector<std::string> Project(const std::vector<std::string>& lines, const std::vector<size_t>& positions) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = SplitTabs(line), kept;
    for (size_t p : positions) kept.push_back(p < fields.size() ? fields[p] : "<missing>");
    out.push_back(Join(kept));
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct FixtureTable {
  std::string db, table, engine;
  std::string folder, stored;  // the database folder's and the table's names as stored
  std::vector<std::string> columns;       // names in order
  std::set<size_t> virtuals;              // positions of VIRTUAL columns
};

class LostFrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
    logs_ = dir_.MakeFolder("logs");
  }

  // Links the fixture's data folder into a copy without the .frm file of
  // any base table; fills tables_.
  void Prepare(const char* variable) {
    const char* fixture = std::getenv(variable);
    ASSERT_NE(fixture, nullptr) << variable << " is not set (run through ctest)";
    root_ = fixture;
    data_ = dir_.MakeFolder(std::string("data-") + variable);
    tables_.clear();
    std::map<std::string, FixtureTable> byName;
    for (const std::string& line : Lines(ReadWholeFile(root_ + "/expected/tables.tsv"))) {
      std::vector<std::string> f = SplitTabs(line);
      if (f.size() >= 4 && f[2] == "BASE TABLE" && (f[3] == "InnoDB" || f[3] == "MyISAM"))
        byName[f[0] + "." + f[1]] = FixtureTable{f[0], f[1], f[3], "", "", {}, {}};
    }
    for (const std::string& line : Lines(ReadWholeFile(root_ + "/expected/columns.tsv"))) {
      std::vector<std::string> f = SplitTabs(line);
      auto t = f.size() >= 16 ? byName.find(f[0] + "." + f[1]) : byName.end();
      if (t == byName.end()) continue;
      if (f[15].find("VIRTUAL") != std::string::npos) t->second.virtuals.insert(t->second.columns.size());
      t->second.columns.push_back(f[3]);
    }
    const std::string source = root_ + "/data";
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
      const fs::path target = fs::path(data_) / e.path().filename();
      if (e.is_regular_file()) fs::create_symlink(e.path(), target);
      if (!e.is_directory()) continue;
      fs::create_directory(target);
      const std::string db = DecodeFileName(e.path().filename().string());
      for (const fs::directory_entry& f : fs::directory_iterator(e.path())) {
        const std::string stem = f.path().stem().string();
        auto t = byName.find(db + "." + DecodeFileName(stem));
        if (t != byName.end()) {
          t->second.stored = stem;
          t->second.folder = e.path().filename().string();
        }
        if (t != byName.end() && f.path().extension() == ".frm") {
          frmFiles_[db + "." + t->second.table] = f.path().string();
          continue;
        }
        fs::create_symlink(f.path(), target / f.path().filename());
      }
    }
    for (auto& [name, t] : byName) tables_.push_back(t);
    ASSERT_GT(tables_.size(), 60u);
  }

  struct Result {
    int status;
    std::string out, err;
  };
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--log-dir", logs_});
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  std::vector<std::string> Expected(const FixtureTable& t) {
    return Lines(ReadWholeFile(root_ + "/expected-exact/" + t.db + "." + t.table + ".tsv"));
  }

  // The definition of t's .frm file in the fixture.
  TableDefinition Frm(const FixtureTable& t) {
    TableDefinition def;
    std::string error;
    EXPECT_TRUE(ReadFrmFile(frmFiles_[t.db + "." + t.table], collations_, &def, &error)) << error;
    return def;
  }

  // Whether column a reads as b does: same type and storage, same sign,
  // scale and collation.
  static bool SameReading(const COLUMNDEF& a, const COLUMNDEF& b) {
    const TypeClass kind = SqlTypeOf(b.type).typeClass;
    const bool textual = kind == TypeClass::kCharacter || kind == TypeClass::kBlob;
    return a.type == b.type && StoredSize(a) == StoredSize(b) && a.decimals == b.decimals &&
           (a.packFlags & kPackFlagZerofill) == (b.packFlags & kPackFlagZerofill) &&
           (kind != TypeClass::kInteger || (a.IsSigned() == b.IsSigned() && a.length == b.length)) &&
           (!textual || a.charset == b.charset) && (kind != TypeClass::kTemporal || a.length == b.length);
  }

  CollationTable collations_;
  TempDir dir_;
  std::string logs_, root_, data_;
  std::vector<FixtureTable> tables_;
  std::map<std::string, std::string> frmFiles_;
};

TEST_F(LostFrmTest, TheCatalogueListsAndMarksEveryTable) {
  for (const char* fixture : {"QM_SERVER_FIXTURE", "QM_SERVER_FIXTURE_SHARED"}) {
    SCOPED_TRACE(fixture);
    Prepare(fixture);
    Result r = Run({"catalogue", data_});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> labels;
    for (const std::string& line : Lines(r.out)) labels.insert(line.substr(line.find_first_not_of(' ')));
    for (const FixtureTable& t : tables_) EXPECT_TRUE(labels.count(t.table + " (no .frm)")) << t.db << "." << t.table;
    // Only those: the tables of other engines keep their .frm files.
    size_t marked = 0;
    for (const std::string& line : Lines(r.out)) marked += line.find(" (no .frm)") != std::string::npos;
    EXPECT_EQ(marked, tables_.size());
  }
}

TEST_F(LostFrmTest, CreateStatementsGiveTheServersRows) {
  for (const char* fixture : {"QM_SERVER_FIXTURE", "QM_SERVER_FIXTURE_SHARED"}) {
    SCOPED_TRACE(fixture);
    Prepare(fixture);
    size_t rows = 0;
    for (const FixtureTable& t : tables_) {
      SCOPED_TRACE(t.db + "." + t.table);
      const std::string ddl = root_ + "/expected-create/" + t.db + "." + t.table + ".sql";
      Result r = Run({"rows", data_, t.db, t.table, "--all", "--exact", "--ddl", ddl});
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<std::string> actual = Lines(r.out);
      std::vector<std::string> expected = Expected(t);
      ASSERT_FALSE(actual.empty());
      EXPECT_EQ(actual.front(), Join(t.columns));
      std::vector<size_t> stored;
      for (size_t i = 0; i < t.columns.size(); ++i)
        if (!t.virtuals.count(i)) stored.push_back(i);
      if (expected.empty()) continue;
      actual.erase(actual.begin());
      expected.erase(expected.begin());
      EXPECT_EQ(Project(actual, stored), Project(expected, stored));
      rows += actual.size();
    }
    EXPECT_GT(rows, 10000u);
    std::printf("%s: %zu tables, %zu rows read through their statements\n", fixture, tables_.size(), rows);
  }
}

// A table the catalogue does not list (a fixed-length MyISAM table whose
// .MYI is lost too) is read through --ddl from its .MYD; a table the file
// holds no statement of, a statement that cannot be read and --ddl with
// another command are refused.
TEST_F(LostFrmTest, CreateStatementsOfTablesTheCatalogueDoesNotList) {
  Prepare("QM_SERVER_FIXTURE");
  FixtureTable numbers;
  for (const FixtureTable& t : tables_)
    if (t.db == "myisam_rows" && t.table == "numbers") numbers = t;
  ASSERT_FALSE(numbers.stored.empty());
  fs::remove(data_ + "/myisam_rows/" + numbers.stored + ".MYI");
  Result r = Run({"catalogue", data_});
  // The lines of the database's subtree: none names the table.
  bool inDatabase = false;
  size_t depth = 0;
  for (const std::string& line : Lines(r.out)) {
    const size_t indent = line.find_first_not_of(' ');
    if (inDatabase && indent <= depth) break;
    if (inDatabase) {
      EXPECT_NE(line.substr(indent).rfind("numbers", 0), 0u) << line;
    }
    if (line.substr(indent) == "myisam_rows") {
      inDatabase = true;
      depth = indent;
    }
  }
  EXPECT_TRUE(inDatabase);
  const std::string ddl = root_ + "/expected-create/myisam_rows.numbers.sql";
  r = Run({"rows", data_, "myisam_rows", "numbers", "--all", "--exact", "--ddl", ddl});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = Expected(numbers), actual = Lines(r.out);
  ASSERT_GT(expected.size(), 3u);
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual, expected);

  r = Run({"rows", data_, "myisam_rows", "no_such_table", "--ddl", ddl});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no CREATE TABLE statement of no_such_table"), std::string::npos) << r.err;
  r = Run({"rows", data_, "myisam_rows", "numbers", "--ddl", dir_.WriteFile("bad.sql", "CREATE TABLE numbers (x widget)")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown column type widget"), std::string::npos) << r.err;
  r = Run({"rows", data_, "myisam_rows", "numbers", "--ddl", dir_.Path("missing.sql")});
  EXPECT_EQ(r.status, 1);
  r = Run({"catalogue", data_, "--ddl", ddl});
  EXPECT_EQ(r.status, 2);
}

TEST_F(LostFrmTest, TheDictionaryGivesTheServersValues) {
  for (const char* fixture : {"QM_SERVER_FIXTURE", "QM_SERVER_FIXTURE_SHARED"}) {
    SCOPED_TRACE(fixture);
    Prepare(fixture);
    SystemTablespace system;
    ASSERT_TRUE(system.Load(data_ + "/ibdata1", collations_));
    size_t columns = 0, values = 0;
    for (const FixtureTable& t : tables_) {
      if (t.engine != "InnoDB") continue;
      SCOPED_TRACE(t.db + "." + t.table);
      TableDefinition dictionary;
      std::string error;
      ASSERT_TRUE(DefinitionFromDictionary(system, t.folder + "/" + t.stored, collations_, &dictionary, &error))
          << error;
      const TableDefinition frm = Frm(t);
      Result r = Run({"rows", data_, t.db, t.table, "--all", "--exact"});
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<std::string> actual = Lines(r.out);
      std::vector<std::string> expected = Expected(t);
      ASSERT_FALSE(actual.empty());
      std::vector<std::string> headings = SplitTabs(actual.front());
      // The stored columns, by name.
      std::vector<std::string> storedNames;
      for (size_t i = 0; i < t.columns.size(); ++i)
        if (!t.virtuals.count(i)) storedNames.push_back(t.columns[i]);
      EXPECT_EQ(headings, storedNames);
      if (expected.empty()) continue;
      std::vector<size_t> ours, theirs;
      for (size_t i = 0; i < dictionary.m_columns.size(); ++i) {
        const COLUMNDEF& c = dictionary.m_columns[i];
        for (size_t k = 0; k < t.columns.size(); ++k) {
          if (t.columns[k] != c.name || k >= frm.m_columns.size()) continue;
          if (SameReading(c, frm.m_columns[k])) {
            ours.push_back(i);
            theirs.push_back(k);
          }
        }
      }
      columns += ours.size();
      actual.erase(actual.begin());
      expected.erase(expected.begin());
      EXPECT_EQ(Project(actual, ours), Project(expected, theirs));
      values += ours.size() * actual.size();
    }
    EXPECT_GT(columns, 150u);
    EXPECT_GT(values, 20000u);
    std::printf("%s: %zu columns, %zu values read through the dictionary as the server's\n", fixture, columns, values);
  }
}

TEST_F(LostFrmTest, TheMyiGivesTheServersValues) {
  Prepare("QM_SERVER_FIXTURE");
  size_t columns = 0, tables = 0;
  for (const FixtureTable& t : tables_) {
    if (t.engine != "MyISAM") continue;
    SCOPED_TRACE(t.db + "." + t.table);
    TableDefinition myi;
    std::string error;
    ASSERT_TRUE(ReadMyiDefinition(data_ + "/" + t.folder + "/" + t.stored + ".MYI", collations_, &myi, &error)) << error;
    const TableDefinition frm = Frm(t);
    Result r = Run({"rows", data_, t.db, t.table, "--all", "--exact"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> actual = Lines(r.out);
    std::vector<std::string> expected = Expected(t);
    ASSERT_FALSE(actual.empty());
    std::vector<std::string> headings = SplitTabs(actual.front());
    ASSERT_EQ(headings.size(), myi.m_columns.size());
    for (size_t i = 0; i < headings.size(); ++i) EXPECT_EQ(headings[i], "c" + std::to_string(i + 1));
    // The .MYI fields follow the stored columns in order, but for BIT
    // columns (whose odd bits the null-flag bytes keep, and whose field may
    // take no byte at all): those tables are not compared.
    std::vector<size_t> stored;
    bool bits = false;
    for (size_t k = 0; k < frm.m_columns.size(); ++k) {
      if (!frm.m_columns[k].isVirtual) stored.push_back(k);
      bits = bits || frm.m_columns[k].type == kTypeBit;
    }
    if (expected.empty() || bits) continue;
    ++tables;
    std::vector<size_t> ours, theirs;
    for (size_t i = 0; i < myi.m_columns.size() && i < stored.size(); ++i) {
      const COLUMNDEF& f = frm.m_columns[stored[i]];
      EXPECT_EQ(myi.m_columns[i].RecordOffset(), f.RecordOffset()) << f.name;
      EXPECT_EQ(myi.m_columns[i].nullable, f.nullable) << f.name;
      if (stored[i] < t.columns.size() && SameReading(myi.m_columns[i], f)) {
        ours.push_back(i);
        theirs.push_back(stored[i]);
      }
    }
    columns += ours.size();
    actual.erase(actual.begin());
    expected.erase(expected.begin());
    EXPECT_EQ(Project(actual, ours), Project(expected, theirs));
  }
  EXPECT_GT(tables, 15u);
  EXPECT_GT(columns, 30u);
  std::printf("%zu tables, %zu columns read through the .MYI as the server's\n", tables, columns);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The fields a key covers read by the key segment: integers with their
// sign, and the collation of text columns, as the .frm gives them, for
// every keyed column of the MyISAM tables of both fixtures that a segment
// can tell (not TINYINT UNSIGNED, whose segments compare bytes).
TEST(LostFrmMyiKeysTest, KeySegmentsTellIntegersAndCollations) {
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  size_t checked = 0, texts = 0;
  for (const char* variable : {"QM_SERVER_FIXTURE", "QM_CREATE_TABLE_FIXTURE"}) {
    const char* fixture = std::getenv(variable);
    ASSERT_NE(fixture, nullptr) << variable;
    for (const fs::directory_entry& folder : fs::directory_iterator(std::string(fixture) + "/data")) {
      if (!folder.is_directory()) continue;
      for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
        if (file.path().extension() != ".MYI") continue;
        fs::path frmPath = file.path();
        frmPath.replace_extension(".frm");
        TableDefinition frm, myi;
        std::string error;
        if (!ReadFrmFile(frmPath.string(), collations, &frm, &error)) continue;
        if (!ReadMyiDefinition(file.path().string(), collations, &myi, &error)) continue;
        MyiImage image;
        ASSERT_TRUE(ReadMyiFile(file.path().string(), &image));
        SCOPED_TRACE(file.path().string());
        for (const COLUMNDEF& f : frm.m_columns) {
          if (f.isVirtual) continue;
          const MyiKeySegment* seg = nullptr;
          for (const MyiKeySegment& s : image.keySegments)
            if (s.start == f.RecordOffset()) seg = &s;
          const COLUMNDEF* m = nullptr;
          for (const COLUMNDEF& c : myi.m_columns)
            if (c.RecordOffset() == f.RecordOffset()) m = &c;
          if (!seg || !m) continue;
          const TypeClass kind = SqlTypeOf(f.type).typeClass;
          if (kind == TypeClass::kInteger && (f.type != kTypeTiny || f.IsSigned())) {
            EXPECT_EQ(m->type, f.type) << f.name;
            EXPECT_EQ(m->IsSigned(), f.IsSigned()) << f.name;
            ++checked;
          } else if ((kind == TypeClass::kCharacter || kind == TypeClass::kBlob) && f.charset != kBinaryCollation &&
                     seg->type != kMyiKeyBinary) {
            EXPECT_EQ(m->charset, f.charset) << f.name;
            ++texts;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 20u);
  EXPECT_GT(texts, 3u);
  std::printf("%zu integer and %zu text columns typed by their key segments\n", checked, texts);
}

}  // namespace
}  // namespace qm
