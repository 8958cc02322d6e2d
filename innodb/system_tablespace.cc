// The system tablespace's dictionary, and the descriptions of a table's
// clustered index from its definition or from the dictionary.
#include "innodb/system_tablespace.h"

#include <algorithm>

namespace qm {
namespace {

// Any index whose type has this bit set is taken as clustered.
constexpr uint32_t kIndexClustered = 1;

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

// Close runs first, so loading a second file never mixes its dictionary with the previous one. The
// result is false only when the file cannot be opened, even if LoadDictionaryIndex cannot read all
// of a dictionary index.
bool SystemTablespace::Load(const std::string& path, const CollationTable& collations,
                            const std::atomic<bool>* stop) {
  Close();
  if (!file_.Open(path)) return false;
  pageCount_ = PageCountOf(file_);
  Tablespace s = space();
  LoadDictionaryIndex(s, kSysTablesRoot, DictionaryKind::SysTables, collations, &dictionary_, stop);
  LoadDictionaryIndex(s, kSysColumnsRoot, DictionaryKind::SysColumns, collations, &dictionary_, stop);
  LoadDictionaryIndex(s, kSysIndexesRoot, DictionaryKind::SysIndexes, collations, &dictionary_, stop);
  LoadDictionaryIndex(s, kSysFieldsRoot, DictionaryKind::SysFields, collations, &dictionary_, stop);
  return true;
}

// Resets the file, the page count and the dictionary together, leaving the object as if Load had
// never run.
void SystemTablespace::Close() {
  file_.Close();
  pageCount_ = 0;
  dictionary_ = Dictionary();
}

// Backslashes are turned into slashes before the exact, case-sensitive comparison, so "db\t1"
// finds "db/t1". The first match wins, and 0 stands for no such table.
uint64_t SystemTablespace::FindTableId(const std::string& name) const {
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  for (const SysTableEntry& t : dictionary_.tables)
    if (t.name == wanted) return t.tableId;
  return 0;
}

const SysTableEntry* SystemTablespace::FindSysTable(uint64_t tableId) const {
  for (const SysTableEntry& t : dictionary_.tables)
    if (t.tableId == tableId) return &t;
  return nullptr;
}

// Root page of the first index of the table that has the clustered bit; 0 when there is none.
uint32_t SystemTablespace::FindClusteredIndexRoot(uint64_t tableId) const {
  for (const SysIndexEntry& i : dictionary_.indexes)
    if (i.tableId == tableId && (i.type & kIndexClustered)) return i.rootPage;
  return 0;
}

// Uses the same rule as FindClusteredIndexRoot, so both methods pick the same index; 0 when there
// is none.
uint64_t SystemTablespace::FindClusteredIndexId(uint64_t tableId) const {
  for (const SysIndexEntry& i : dictionary_.indexes)
    if (i.tableId == tableId && (i.type & kIndexClustered)) return i.indexId;
  return 0;
}

// Used when there is no dictionary: the stored columns are taken in definition order, and the key
// is derived from the definition itself.
ClusteredFields DescribeColumnsFromDefinition(const TableDefinition& def, const CollationTable& collations) {
  ClusteredFields out;
  for (const COLUMNDEF& column : def.m_columns) {
    if (column.isVirtual) continue;
    out.byDefinition.push_back(DescribeColumn(column, collations));
  }
  out.physical = ArrangePhysicalColumns(out.byDefinition, ClusteredKeyFromDefinition(def));
  return out;
}

ClusteredFields DescribeColumnsFromDictionary(const TableDefinition& def, const Dictionary& dictionary,
                                              uint64_t tableId, const CollationTable& collations) {
  std::vector<const SysColumnEntry*> table_columns;
  for (const SysColumnEntry& c : dictionary.columns)
    if (c.tableId == tableId) table_columns.push_back(&c);

  // Stored columns in definition order; SYS_COLUMNS numbers them without
  // the VIRTUAL ones.
  ClusteredFields out;
  // The nth stored column is matched to the SYS_COLUMNS row at position n, because VIRTUAL columns
  // get no number there.
  uint32_t stored = 0;
  for (const COLUMNDEF& column : def.m_columns) {
    if (column.isVirtual) continue;
    const SysColumnEntry* found = nullptr;
    for (const SysColumnEntry* c : table_columns)
      if (c->position == stored) {
        found = c;
        break;
      }
    ++stored;
    InnoColumnDesc d = DescribeColumn(column, collations);
    // The dictionary's stored types override the definition's. fixedLength is then recomputed from
    // those types and from the character widths the row carries.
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
    out.byDefinition.push_back(d);
  }

  // The clustered index's key, by the names SYS_FIELDS gives.
  std::vector<ClusteredKeyPart> key;
  bool have_index = false;
  for (const SysIndexEntry& index : dictionary.indexes) {
    if (index.tableId != tableId || !(index.type & kIndexClustered)) continue;
    have_index = true;
    std::vector<const SysFieldEntry*> fields;
    for (const SysFieldEntry& f : dictionary.fields)
      if (f.indexId == index.indexId) fields.push_back(&f);
    // Stable sort by position, so the key parts follow the SYS_FIELDS order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SysFieldEntry* a, const SysFieldEntry* b) { return a->position < b->position; });
    // Fields whose name matches no stored column are skipped, so the key can come out shorter than
    // SYS_FIELDS lists it.
    for (const SysFieldEntry* f : fields) {
      for (const InnoColumnDesc& d : out.byDefinition)
        if (LowerAscii(d.name) == LowerAscii(f->columnName)) {
          key.push_back({static_cast<size_t>(d.cell), f->prefixLength != 0});
          break;
        }
    }
    // Only the first clustered index found is used.
    break;
  }
  // When the dictionary has no clustered index for the table, the key is taken from the
  // definition.
  if (!have_index) key = ClusteredKeyFromDefinition(def);
  out.physical = ArrangePhysicalColumns(out.byDefinition, key);
  return out;
}

}  // namespace qm
