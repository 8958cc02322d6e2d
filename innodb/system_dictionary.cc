// The dictionary operations of CTableReader: loading ibdata1's dictionary
// and describing a table from it.
#include <algorithm>

#include "engine/table_reader.h"

namespace qm {
namespace {

// Bit of SysIndexEntry::type that marks the clustered index; an index counts as clustered whenever
// this bit is set, whatever other bits it carries.
constexpr uint32_t kIndexClustered = 1;

// Folds only the ASCII letters A to Z, leaving other bytes unchanged, so column names match
// regardless of ASCII case.
std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

// The old file is closed and the count zeroed first, so a failed Open leaves the reader with no
// system file and 0 pages rather than stale state.
bool CTableReader::OpenSystemTablespace(const std::string& path) {
  m_systemFile.Close();
  m_systemPageCount = 0;
  if (!m_systemFile.Open(path)) return false;
  m_systemPageCount = PageCountOf(m_systemFile);
  return true;
}

// The four dictionary indexes are read from their fixed root pages in this order into
// m_dictionary. What LoadDictionaryIndex returns is not checked, so this is true whenever the file
// opens.
bool CTableReader::LoadSystemDictionary(const std::string& path, const std::atomic<bool>* stop) {
  if (!OpenSystemTablespace(path)) return false;
  Tablespace space(&m_systemFile, m_systemPageCount);
  const CollationTable& c = m_app.m_collations;
  LoadDictionaryIndex(space, kSysTablesRoot, DictionaryKind::SysTables, c, &m_dictionary, stop);
  LoadDictionaryIndex(space, kSysColumnsRoot, DictionaryKind::SysColumns, c, &m_dictionary, stop);
  LoadDictionaryIndex(space, kSysIndexesRoot, DictionaryKind::SysIndexes, c, &m_dictionary, stop);
  LoadDictionaryIndex(space, kSysFieldsRoot, DictionaryKind::SysFields, c, &m_dictionary, stop);
  return true;
}

// Backslashes become slashes, so "db\t1" is looked up as "db/t1". The match is exact and
// case-sensitive, and the first hit wins; 0 means no table of that name.
uint64_t CTableReader::FindTableId(const std::string& name) const {
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  for (const SysTableEntry& t : m_dictionary.tables)
    if (t.name == wanted) return t.tableId;
  return 0;
}

// The pointer refers into m_dictionary.tables and stays valid only while that vector is unchanged.
const SysTableEntry* CTableReader::FindSysTable(uint64_t tableId) const {
  for (const SysTableEntry& t : m_dictionary.tables)
    if (t.tableId == tableId) return &t;
  return nullptr;
}

// Root page of the first clustered index of the table; 0 when the dictionary lists none.
uint32_t CTableReader::FindClusteredIndexRoot(uint64_t tableId) const {
  for (const SysIndexEntry& i : m_dictionary.indexes)
    if (i.tableId == tableId && (i.type & kIndexClustered)) return i.rootPage;
  return 0;
}

bool CTableReader::DescribeColumnsFromDictionary(uint64_t tableId) {
  std::vector<const SysColumnEntry*> table_columns;
  for (const SysColumnEntry& c : m_dictionary.columns)
    if (c.tableId == tableId) table_columns.push_back(&c);

  // Stored columns in definition order; SYS_COLUMNS numbers them without
  // the VIRTUAL ones.
  m_innoColumnsByDefinition.clear();
  // Counts only the stored columns, so for the columns a, v (VIRTUAL), b, column b is matched to
  // the SYS_COLUMNS position 1.
  uint32_t stored = 0;
  for (const COLUMNDEF& def : m_definition.m_columns) {
    if (def.isVirtual) continue;
    const SysColumnEntry* found = nullptr;
    for (const SysColumnEntry* c : table_columns)
      if (c->position == stored) {
        found = c;
        break;
      }
    ++stored;
    InnoColumnDesc d = DescribeColumn(def, m_app.m_collations);
    // Without a SYS_COLUMNS row, the description from the definition alone is kept.
    if (found) {
      d.mainType = found->mainType;
      d.preciseType = found->preciseType;
      d.length = found->length;
      d.precision = found->precision;
      d.position = found->position;
      d.multiByteLengths = found->multiByteLengths;
      d.fixedLength = FixedLengthOf(d.mainType, d.preciseType, d.length, found->minBytesPerChar,
                                    found->maxBytesPerChar);
    }
    m_innoColumnsByDefinition.push_back(d);
  }

  // The clustered index's key, by the names SYS_FIELDS gives.
  std::vector<ClusteredKeyPart> key;
  bool have_index = false;
  // Only the first clustered index of the table is used; the break below ends the loop after it.
  for (const SysIndexEntry& index : m_dictionary.indexes) {
    if (index.tableId != tableId || !(index.type & kIndexClustered)) continue;
    have_index = true;
    std::vector<const SysFieldEntry*> fields;
    for (const SysFieldEntry& f : m_dictionary.fields)
      if (f.indexId == index.indexId) fields.push_back(&f);
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SysFieldEntry* a, const SysFieldEntry* b) { return a->position < b->position; });
    for (const SysFieldEntry* f : fields) {
      // A SYS_FIELDS name that matches no stored column adds no key part.
      for (const InnoColumnDesc& d : m_innoColumnsByDefinition)
        if (LowerAscii(d.name) == LowerAscii(f->columnName)) {
          key.push_back({static_cast<size_t>(d.cell), f->prefixLength != 0});
          break;
        }
    }
    break;
  }
  // When no clustered index is listed, the key comes from the definition instead.
  if (!have_index) key = ClusteredKeyFromDefinition(m_definition);
  m_innoColumns = ArrangePhysicalColumns(m_innoColumnsByDefinition, key);
  m_innoLayout = CompactLayoutOf(m_innoColumns);
  // One default per physical column, all reset; the method always returns true.
  m_innoDefaults.assign(m_innoColumns.size(), InnoDefault());
  return true;
}

}  // namespace qm
