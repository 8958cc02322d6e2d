// The record walks against the server's own answers: every InnoDB table of
// the file-per-table fixture (QM_SERVER_FIXTURE) and of the shared fixture
// (QM_SERVER_FIXTURE_SHARED, tables inside ibdata1) is read batch by batch
// and compared with the server's SELECT: the same number of rows and, as
// multisets, the same NULLs, integers and raw strings (external values read
// from their page chains). The .frm-only path (no ibdata1) must give the same
// rows as the dictionary path on the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/folder.h"
#include "engine/table_reader.h"
#include "engine/text.h"
#include "innodb/external_value.h"
#include "innodb/field_value.h"
#include "tests/test_util.h"

namespace qm {
namespace {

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

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The data rows of a server answer (the header line dropped).
std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
  std::stringstream in(testing_util::ReadWholeFile(path));
  std::string line;
  std::vector<std::vector<std::string>> rows;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(SplitTabs(line));
  return rows;
}

bool IsIntegerType(uint32_t t) {
  return t == kTypeTiny || t == kTypeShort || t == kTypeInt24 || t == kTypeLong || t == kTypeLongLong;
}
bool IsTextType(uint32_t t) {
  return t == kTypeVarchar || t == kTypeVarString || t == kTypeString || (t >= kTypeTinyBlob && t <= kTypeBlob);
}

// A value as the server's batch output writes it, for the types the raw
// field bytes can be compared in; "?" for the others (only NULL is checked).
std::string Render(const CTableReader& reader, const COLUMNDEF& c, const Value& v) {
  if (v.kind == ValueKind::kNull) return "NULL";
  std::string bytes = v.bytes;
  if (v.kind == ValueKind::kExternal) {
    const Tablespace space = reader.m_blobsFromTableFile ? Tablespace(&reader.m_tableFile, reader.m_tablePageCount)
                                                          : Tablespace(&reader.m_systemFile, reader.m_systemPageCount);
    ByteView field(v.bytes);
    bytes.resize(bytes.size() - kExternalReferenceSize);
    ReadExternalValue(space, ReadExternalReference(field), [&bytes](ByteView part) {
      bytes.append(part.chars());
      return true;
    });
  }
  if (IsIntegerType(c.type)) {
    InnoColumnDesc desc = DescribeColumn(c, reader.m_app.m_collations);
    std::string le = NormalizeIntegerBytes(desc, ByteView(bytes));
    uint64_t u = ByteView(le).uint_le(0, le.size());
    if (c.IsSigned() && !le.empty() && (static_cast<uint8_t>(le.back()) & 0x80))
      return std::to_string(static_cast<int64_t>(u | (~uint64_t{0} << (8 * le.size() - 1) << 1)));
    return std::to_string(u);
  }
  if (IsTextType(c.type)) {
    if (c.type == kTypeString && c.charset != kBinaryCollation)
      bytes.erase(bytes.find_last_not_of(' ') + 1);
    if (c.charset == 8 || c.charset == 5 || c.charset == 47 || c.charset == 48 || c.charset == 49)
      return Cp1252ToUtf8(bytes);  // latin1
    return bytes;
  }
  return "?";
}

std::vector<std::string> Lines(const CTableReader& reader, const std::vector<ValueRow>& rows,
                               const std::vector<std::vector<std::string>>* expected) {
  std::vector<std::string> lines;
  const std::vector<COLUMNDEF>& columns = reader.m_definition.m_columns;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < columns.size() && i < rows[r].size(); ++i) {
      if (columns[i].isVirtual) continue;
      std::string text = Render(reader, columns[i], rows[r][i]);
      line += text + "\t";
    }
    lines.push_back(line);
  }
  (void)expected;
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> ExpectedLines(const CTableReader& reader, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> lines;
  const std::vector<COLUMNDEF>& columns = reader.m_definition.m_columns;
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
      if (columns[i].isVirtual) continue;
      const std::string& text = row[i];
      bool comparable = IsIntegerType(columns[i].type) || IsTextType(columns[i].type);
      line += (text == "NULL" || comparable ? text : "?") + "\t";
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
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
      TableRead read = ReadAll(reader, db + "\\" + table);
      std::vector<std::vector<std::string>> expected = ReadTsv(f.root + "/expected/" + db + "." + table + ".tsv");
      EXPECT_EQ(read.rows.size(), expected.size());
      EXPECT_EQ(Lines(reader, read.rows, &expected), ExpectedLines(reader, expected));

      if (f.shared) continue;
      // The same files without ibdata1.
      CTableReader frm_only(app);
      ASSERT_TRUE(frm_only.ReadFrmFile(f.root + "/data/" + db + "/" + table + ".frm"));
      ASSERT_TRUE(frm_only.OpenTableTablespace(ibd));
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
          EXPECT_EQ(alone.rows[r][c].bytes, read.rows[r][c].bytes) << r << " " << c;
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
