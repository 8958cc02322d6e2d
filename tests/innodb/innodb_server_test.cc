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
#include <vector>

#include "engine/file.h"
#include "engine/folder.h"
#include "engine/table_reader.h"
#include "engine/text.h"
#include "engine/value_text.h"
#include "tests/test_util.h"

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
  std::vector<ValueRow> rows;
  size_t batches = 0;
  bool started = false;
};

// Reads the whole table batch by batch through the bookmarks.
TableRead ReadAll(CTableReader& reader, const std::string& dictionaryName) {
  TableRead out;
  reader.m_rows.clear();
  out.started = reader.StartInnoDbTable(dictionaryName);
  // Each batch moves the bookmark forward; 1000 batches is far more than any fixture table.
  for (out.batches = 1; out.started; ++out.batches) {
    out.rows.insert(out.rows.end(), reader.m_rows.begin(), reader.m_rows.end());
    if (!reader.m_moreRows || out.batches > 1000) break;
    RowBookmark next = reader.m_bookmarks.back();
    reader.m_rows.clear();
    if (reader.m_innoRowsInTableFile)
      reader.ReadRowsFromTableFile(next.page, next.offset);
    else
      reader.ReadRowsFromSystemFile(next.page, next.offset);
  }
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

void LoadCollations(AppValues* app) {
  app->m_collations.LoadFile(testing_util::SourceDir() + "/engine/collation (2)");
}

// Every InnoDB table of a fixture: (database, table).
std::vector<std::pair<std::string, std::string>> InnoTables(const Fixture& f, const AppValues& app) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const FolderEntry& entry : ListFolder(f.root + "/expected", "*.tsv")) {
    const std::string& name = entry.name;
    size_t dot = name.find('.');
    if (dot == std::string::npos || name.size() < 4 || name.substr(name.size() - 4) != ".tsv") continue;
    std::string db = name.substr(0, dot), table = name.substr(dot + 1, name.size() - dot - 5);
    AppValues copy;
    copy.m_collations = app.m_collations;
    CTableReader reader(copy);
    if (reader.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm") &&
        reader.m_definition.m_engineCode == kEngineInnoDB)
      out.push_back({db, table});
  }
  return out;
}

TEST(InnoServer, EveryTableMatchesTheServer) {
  std::vector<Fixture> fixtures = Fixtures();
  if (fixtures.empty()) GTEST_SKIP() << "no server fixture";
  AppValues app;
  LoadCollations(&app);
  size_t compared_tables = 0, compared_rows = 0;
  for (const Fixture& f : fixtures) {
    std::vector<std::pair<std::string, std::string>> tables = InnoTables(f, app);
    EXPECT_GT(tables.size(), 20u) << f.root;
    for (const auto& [db, table] : tables) {
      SCOPED_TRACE(f.root + " " + db + "." + table);
      CTableReader reader(app);
      ASSERT_TRUE(reader.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
      ASSERT_TRUE(reader.LoadSystemDictionary(f.root + "/data/ibdata1"));
      std::string ibd = f.root + "/data/" + db + "/" + table + ".ibd";
      EXPECT_EQ(reader.OpenTableTablespace(ibd), !f.shared);
      ASSERT_NE(reader.FindTableId(db + "\\" + table), 0u);
      reader.m_loadExternalValues = true;
      TableRead read = ReadAll(reader, db + "\\" + table);
      const std::vector<COLUMNDEF>& columns = reader.m_definition.m_columns;
      std::vector<std::string> actual = ActualLines(read.rows, columns);
      ExpectSameLines(actual, ExpectedLines(f.root, db + "." + table, columns));
      ++compared_tables;
      compared_rows += actual.size();

      if (f.shared) continue;
      // The same files without ibdata1.
      CTableReader frm_only(app);
      ASSERT_TRUE(frm_only.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
      ASSERT_TRUE(frm_only.OpenTableTablespace(ibd));
      frm_only.m_loadExternalValues = true;
      TableRead alone = ReadAll(frm_only, db + "\\" + table);
      ASSERT_EQ(alone.rows.size(), read.rows.size());
      ASSERT_EQ(frm_only.m_innoColumns.size(), reader.m_innoColumns.size());
      for (size_t i = 0; i < reader.m_innoColumns.size(); ++i) {
        const InnoColumnDesc& a = frm_only.m_innoColumns[i];
        const InnoColumnDesc& b = reader.m_innoColumns[i];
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
      for (const Fixture& other : fixtures) {
        if (!other.shared) continue;
        CTableReader foreign(app);
        ASSERT_TRUE(foreign.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
        ASSERT_TRUE(foreign.LoadSystemDictionary(other.root + "/data/ibdata1"));
        ASSERT_TRUE(foreign.OpenTableTablespace(ibd));
        EXPECT_EQ(ReadAll(foreign, db + "\\" + table).rows.size(), read.rows.size());
      }
    }
  }
  std::printf("%zu InnoDB tables, %zu rows compared\n", compared_tables, compared_rows);
}

// Without the switch, values on external pages stay placeholders (the record
// list does not read BLOB pages); with it they are read in full.
TEST(InnoServer, ExternalValuesAreReadOnlyWhenAsked) {
  std::vector<Fixture> fixtures = Fixtures();
  if (fixtures.empty()) GTEST_SKIP() << "no server fixture";
  AppValues app;
  LoadCollations(&app);
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.root);
    for (bool load : {false, true}) {
      CTableReader reader(app);
      ASSERT_TRUE(reader.ReadFrmFile(f.root + "/data/innodb_rows/long_dynamic.frm"));
      ASSERT_TRUE(reader.LoadSystemDictionary(f.root + "/data/ibdata1"));
      reader.OpenTableTablespace(f.root + "/data/innodb_rows/long_dynamic.ibd");
      reader.m_loadExternalValues = load;
      TableRead read = ReadAll(reader, "innodb_rows\\long_dynamic");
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
  AppValues app;
  LoadCollations(&app);
  for (const Fixture& f : fixtures) {
    CTableReader reader(app);
    ASSERT_TRUE(reader.LoadSystemDictionary(f.root + "/data/ibdata1"));
    for (const auto& [db, table] : InnoTables(f, app)) {
      SCOPED_TRACE(f.root + " " + db + "." + table);
      ASSERT_TRUE(reader.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
      uint64_t id = reader.FindTableId(db + "\\" + table);
      ASSERT_NE(id, 0u);
      const SysTableEntry* entry = reader.FindSysTable(id);
      ASSERT_NE(entry, nullptr);
      size_t stored = 0, listed = 0;
      for (const COLUMNDEF& c : reader.m_definition.m_columns) stored += c.isVirtual ? 0 : 1;
      for (const SysColumnEntry& c : reader.m_dictionary.columns)
        if (c.tableId == id && c.position < 0x10000) ++listed;  // virtual columns have positions above
      EXPECT_EQ(listed, stored);
      EXPECT_EQ(entry->columnCount & 0xFFFF, stored);
      uint32_t root = reader.FindClusteredIndexRoot(id);
      if (f.shared) {
        EXPECT_EQ(entry->spaceId, 0u);
        EXPECT_GT(root, 12u);
        EXPECT_LT(root, reader.m_systemPageCount);
      } else {
        EXPECT_EQ(root, 3u);
        ASSERT_TRUE(reader.OpenTableTablespace(f.root + "/data/" + db + "/" + table + ".ibd"));
        EXPECT_EQ(entry->spaceId, reader.TableFileSpaceId());
      }
      reader.ClearTableLists();
    }
  }
}

}  // namespace
}  // namespace qm
