// The record walks and the field decoding against the server's own answers:
// every InnoDB table of the file-per-table fixture (QM_SERVER_FIXTURE) and of
// the shared fixture (QM_SERVER_FIXTURE_SHARED, tables inside ibdata1) is
// read batch by batch, external values in full, and its rows' exact texts
// are compared, as a multiset, with the server's SELECT in the client's batch
// format. The .frm-only path (no ibdata1) must give the same values as the
// dictionary path on the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/damage.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "engine/text.h"
#include "innodb/innodb_rows.h"
#include "innodb/page.h"
#include "innodb/system_tablespace.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/row_source.h"
#include "values/value_text.h"

namespace qm {
namespace {

// VIRTUAL columns have no stored bytes: they are left out of the comparison.
bool IsCompared(const COLUMNDEF& c) { return !c.isVirtual; }

// The compared cells of a row, tab-joined.
std::string Join(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

// The server's rows in the exact forms (expected-exact/: binary strings,
// BLOBs, BIT and spatial values in hexadecimal), escaped as the client's
// batch output escapes them.
std::vector<std::string> ExpectedLines(const std::string& root, const std::string& name,
                                       const std::vector<COLUMNDEF>& columns) {
  std::stringstream in(testing_util::ReadWholeFile(root + "/expected-exact/" + name + ".tsv"));
  std::string line;
  std::getline(in, line);  // the heading
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = testing_util::SplitTabs(line);
    std::vector<std::string> cells;
    for (size_t i = 0; i < columns.size() && i < fields.size(); ++i)
      if (IsCompared(columns[i])) cells.push_back(fields[i]);
    lines.push_back(Join(cells));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> ActualLines(const std::vector<ValueRow>& rows, const std::vector<COLUMNDEF>& columns) {
  std::vector<std::string> lines;
  for (const ValueRow& row : rows) {
    std::vector<std::string> cells;
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i)
      if (IsCompared(columns[i])) cells.push_back(testing_util::TsvEscape(ExactText(row[i])));
    lines.push_back(Join(cells));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  for (size_t i = 0; i < missing.size() && i < 5; ++i) ADD_FAILURE() << "server row not read: " << missing[i].substr(0, 600);
  for (size_t i = 0; i < extra.size() && i < 5; ++i) ADD_FAILURE() << "row the server lacks: " << extra[i].substr(0, 600);
}

struct TableRead {
  std::vector<COLUMNDEF> definition;  // the columns of the .frm
  std::vector<ValueRow> rows;
  size_t batches = 0;
  bool started = false;
  // What the row source chose: the table's own .ibd or ibdata1, and the
  // fields of the clustered index in record order.
  bool inTableFile = false;
  std::vector<InnoColumnDesc> columns;
};

// Reads the .frm of db.table in the data folder of root, opens its rows and
// reads them all, batch by batch through the bookmarks. The fixtures' tables
// are whole: nothing may be reported as damaged.
TableRead ReadAll(const CollationTable& collations, const std::string& root, const std::string& db,
                  const std::string& table, const SystemTablespace* system, ExternalValues externals) {
  TableRead out;
  const std::string base = root + "/data/" + db + "/" + table;
  DamageReport damage;  // outlives the row source that reports to it
  CTableReader reader(collations);
  EXPECT_TRUE(reader.ReadFrmFile(base + ".frm")) << reader.frmError();
  out.definition = reader.definition().m_columns;
  out.started = reader.OpenRows(TableFiles{base, db + "/" + table}, system, externals, &damage);
  EXPECT_TRUE(damage.empty()) << (damage.empty() ? "" : damage.Details().front());
  if (!out.started) return out;
  const auto* source = dynamic_cast<const InnoDbRowSource*>(reader.rows());
  EXPECT_NE(source, nullptr) << "not an InnoDB row source";
  if (source) {
    out.inTableFile = source->InTableFile();
    out.columns = source->columns();
  }
  RowBatch batch;
  RowBookmark from = reader.rows()->First();
  // Each batch moves the bookmark forward; 1000 batches is far more than any fixture table.
  for (out.batches = 1;; ++out.batches) {
    reader.rows()->ReadBatch(from, &batch);
    for (ValueRow& row : batch.rows) out.rows.push_back(std::move(row));
    if (!batch.more || out.batches > 1000) break;
    EXPECT_NE(batch.next, from);
    from = batch.next;
  }
  EXPECT_TRUE(damage.empty()) << (damage.empty() ? "" : damage.Details().front());
  return out;
}

struct Fixture {
  std::string root;
  bool shared;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> out;
  if (const char* p = std::getenv("QM_SERVER_FIXTURE")) out.push_back({p, false});
  if (const char* p = std::getenv("QM_SERVER_FIXTURE_SHARED")) out.push_back({p, true});
  return out;
}

CollationTable LoadCollations() {
  CollationTable collations;
  EXPECT_TRUE(collations.LoadFile(testing_util::SourceDir() + "/engine/" + kCollationFileName));
  return collations;
}

// Every InnoDB table of a fixture: (database, table).
std::vector<std::pair<std::string, std::string>> InnoTables(const Fixture& f, const CollationTable& collations) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const FolderEntry& entry : ListFolder(f.root + "/expected", "*.tsv")) {
    const std::string& name = entry.name;
    size_t dot = name.find('.');
    if (dot == std::string::npos || name.size() < 4 || name.substr(name.size() - 4) != ".tsv") continue;
    std::string db = name.substr(0, dot), table = name.substr(dot + 1, name.size() - dot - 5);
    CTableReader reader(collations);
    if (reader.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm") &&
        reader.definition().m_engineCode == kEngineInnoDB)
      out.push_back({db, table});
  }
  return out;
}

TEST(InnoServer, EveryTableMatchesTheServer) {
  std::vector<Fixture> fixtures = Fixtures();
  if (fixtures.empty()) GTEST_SKIP() << "no server fixture";
  const CollationTable collations = LoadCollations();
  // The system tablespace of each fixture, loaded once as a run does.
  std::vector<SystemTablespace> systems(fixtures.size());
  for (size_t i = 0; i < fixtures.size(); ++i)
    ASSERT_TRUE(systems[i].Load(fixtures[i].root + "/data/ibdata1", collations)) << fixtures[i].root;
  size_t compared_tables = 0, compared_rows = 0;
  for (size_t fi = 0; fi < fixtures.size(); ++fi) {
    const Fixture& f = fixtures[fi];
    const SystemTablespace& system = systems[fi];
    std::vector<std::pair<std::string, std::string>> tables = InnoTables(f, collations);
    EXPECT_GT(tables.size(), 20u) << f.root;
    for (const auto& [db, table] : tables) {
      SCOPED_TRACE(f.root + " " + db + "." + table);
      ASSERT_NE(system.FindTableId(db + "/" + table), 0u);
      TableRead read = ReadAll(collations, f.root, db, table, &system, ExternalValues::kReadInFull);
      ASSERT_TRUE(read.started);
      EXPECT_EQ(read.inTableFile, !f.shared);
      const std::vector<COLUMNDEF>& columns = read.definition;
      std::vector<std::string> actual = ActualLines(read.rows, columns);
      ExpectSameLines(actual, ExpectedLines(f.root, db + "." + table, columns));
      ++compared_tables;
      compared_rows += actual.size();

      if (f.shared) continue;
      // The same files without ibdata1.
      TableRead alone = ReadAll(collations, f.root, db, table, nullptr, ExternalValues::kReadInFull);
      ASSERT_TRUE(alone.started);
      ASSERT_TRUE(alone.inTableFile);
      ASSERT_EQ(alone.rows.size(), read.rows.size());
      ASSERT_EQ(alone.columns.size(), read.columns.size());
      for (size_t i = 0; i < read.columns.size(); ++i) {
        const InnoColumnDesc& a = alone.columns[i];
        const InnoColumnDesc& b = read.columns[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.fixedLength, b.fixedLength) << a.name;
        EXPECT_EQ(a.IsNullable(), b.IsNullable()) << a.name;
        EXPECT_EQ(a.HasBigLength(), b.HasBigLength()) << a.name;
        EXPECT_EQ(a.mainType, b.mainType) << a.name;
        EXPECT_EQ(a.preciseType & kPreciseUnsigned, b.preciseType & kPreciseUnsigned) << a.name;
      }
      for (size_t r = 0; r < read.rows.size(); ++r)
        for (size_t c = 0; c < read.rows[r].size(); ++c) {
          EXPECT_EQ(alone.rows[r][c].kind, read.rows[r][c].kind) << r << " " << c;
          EXPECT_EQ(ExactText(alone.rows[r][c]), ExactText(read.rows[r][c])) << r << " " << c;
        }

      // A dictionary that places the table in another tablespace (files
      // copied in from elsewhere): the .ibd is read through the .frm.
      for (size_t oi = 0; oi < fixtures.size(); ++oi) {
        if (!fixtures[oi].shared) continue;
        TableRead other = ReadAll(collations, f.root, db, table, &systems[oi], ExternalValues::kReadInFull);
        ASSERT_TRUE(other.started);
        EXPECT_TRUE(other.inTableFile);
        EXPECT_EQ(other.rows.size(), read.rows.size());
      }
    }
  }
  std::printf("%zu InnoDB tables, %zu rows compared\n", compared_tables, compared_rows);
}

// As placeholders, values on external pages stay kExternal (the record list
// does not read BLOB pages); read in full, they are whole.
TEST(InnoServer, ExternalValuesAreReadOnlyWhenAsked) {
  std::vector<Fixture> fixtures = Fixtures();
  if (fixtures.empty()) GTEST_SKIP() << "no server fixture";
  const CollationTable collations = LoadCollations();
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.root);
    SystemTablespace system;
    ASSERT_TRUE(system.Load(f.root + "/data/ibdata1", collations));
    for (ExternalValues externals : {ExternalValues::kPlaceholder, ExternalValues::kReadInFull}) {
      const bool load = externals == ExternalValues::kReadInFull;
      TableRead read = ReadAll(collations, f.root, "innodb_rows", "long_dynamic", &system, externals);
      ASSERT_EQ(read.rows.size(), 4u);
      // Row 2: t is REPEAT('ü', 20000), 40000 bytes on BLOB pages.
      const Value& t = read.rows[1][1];
      if (load) {
        EXPECT_EQ(t.kind, ValueKind::kString);
        EXPECT_EQ(t.u, 40000u);
        EXPECT_EQ(ExactText(t).size(), 40000u);
      } else {
        EXPECT_EQ(t.kind, ValueKind::kExternal);
        EXPECT_EQ(t.u, 40000u);
        EXPECT_EQ(PreviewText(t), "Large Size Blob Data");
      }
    }
  }
}

// The dictionary of ibdata1 lists every InnoDB table with its columns, its
// tablespace and the root of its clustered index.
TEST(InnoServer, DictionaryListsEveryTable) {
  std::vector<Fixture> fixtures = Fixtures();
  if (fixtures.empty()) GTEST_SKIP() << "no server fixture";
  const CollationTable collations = LoadCollations();
  for (const Fixture& f : fixtures) {
    SystemTablespace system;
    ASSERT_TRUE(system.Load(f.root + "/data/ibdata1", collations));
    EXPECT_TRUE(system.IsOpen());
    EXPECT_EQ(system.path(), f.root + "/data/ibdata1");
    for (const auto& [db, table] : InnoTables(f, collations)) {
      SCOPED_TRACE(f.root + " " + db + "." + table);
      CTableReader reader(collations);
      ASSERT_TRUE(reader.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
      uint64_t id = system.FindTableId(db + "/" + table);
      ASSERT_NE(id, 0u);
      // Either separator names the table.
      EXPECT_EQ(system.FindTableId(db + "\\" + table), id);
      const SysTableEntry* entry = system.FindSysTable(id);
      ASSERT_NE(entry, nullptr);
      size_t stored = 0, listed = 0;
      for (const COLUMNDEF& c : reader.definition().m_columns) stored += c.isVirtual ? 0 : 1;
      for (const SysColumnEntry& c : system.dictionary().columns)
        if (c.tableId == id && c.position < 0x10000) ++listed;  // virtual columns have positions above
      EXPECT_EQ(listed, stored);
      EXPECT_EQ(entry->columnCount & 0xFFFF, stored);
      uint32_t root = system.FindClusteredIndexRoot(id);
      if (f.shared) {
        EXPECT_EQ(entry->spaceId, 0u);
        EXPECT_GT(root, 12u);
        EXPECT_LT(root, system.pageCount());
      } else {
        EXPECT_EQ(root, 3u);
        // The space id in the FIL header of the .ibd's first page.
        File ibd;
        ASSERT_TRUE(ibd.Open(f.root + "/data/" + db + "/" + table + ".ibd"));
        std::vector<uint8_t> page;
        ASSERT_TRUE(Tablespace(&ibd, PageCountOf(ibd)).ReadPage(0, &page));
        EXPECT_EQ(entry->spaceId, ReadFilHeader(ByteView(page)).spaceId);
      }
    }
    system.Close();
    EXPECT_FALSE(system.IsOpen());
    EXPECT_EQ(system.FindTableId("innodb_rows/long_dynamic"), 0u);
  }
}

}  // namespace
}  // namespace qm
