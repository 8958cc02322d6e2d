// The row operations of CTableReader: describing a table from its .frm,
// finding the leftmost leaf, reading the metadata of an instantly altered
// table, and reading batches of rows.
#include <string>

#include "engine/table_reader.h"
#include "innodb/btree.h"
#include "innodb/external_value.h"
#include "innodb/field_value.h"
#include "innodb/page_records.h"

namespace qm {
namespace {

// A metadata BLOB (a field map) is a few bytes per column; anything longer
// is not one.
constexpr uint64_t kMaxFieldMapBytes = 4 + 2 * 4096;

std::string ReadWholeExternal(const Tablespace& space, ByteView field) {
  std::string out(field.chars(0, field.size() - kExternalReferenceSize));
  ExternalReference ref = ReadExternalReference(field);
  if (ref.length > kMaxFieldMapBytes) return std::string();
  ReadExternalValue(space, ref, [&out](ByteView part) {
    out.append(part.chars());
    return true;
  });
  return out;
}

// Where the metadata BLOB reference of a compact metadata record starts:
// after the key fields, DB_TRX_ID and DB_ROLL_PTR. The key's variable
// lengths lie below the NULL bitmap, whose size depends on the field map
// still to be read; each possible size is tried until the reference names a
// field map.
bool FindFieldMap(const Tablespace& space, ByteView page, uint16_t origin, const CompactIndexLayout& layout,
                  std::vector<uint16_t>* map) {
  size_t top = origin - 5u;
  uint8_t added = page.u8(--top);
  if (added >= 0x80) --top;
  // A record has at most 1023 fields: 128 bitmap bytes.
  for (size_t null_bytes = 0; null_bytes <= 128 && null_bytes < top; ++null_bytes) {
    size_t lengths = top - null_bytes;
    size_t data = origin;
    bool ok = true;
    for (size_t i = 0; i < layout.firstUserField && i < layout.fields.size(); ++i) {
      const CompactField& f = layout.fields[i];
      size_t length = f.fixedLength;
      if (length == 0) {
        if (lengths < 2) { ok = false; break; }
        length = page.u8(--lengths);
        if (f.bigLength && (length & 0x80)) length = ((length << 8) | page.u8(--lengths)) & 0x3FFF;
      }
      data += length;
    }
    if (!ok || !page.has(data, kExternalReferenceSize)) continue;
    std::string blob = ReadWholeExternal(space, page.sub(data, kExternalReferenceSize));
    if (ParseFieldMap(ByteView(blob), map) && !map->empty()) return true;
    bool all_fixed = true;
    for (size_t i = 0; i < layout.firstUserField && i < layout.fields.size(); ++i)
      if (layout.fields[i].fixedLength == 0) all_fixed = false;
    if (all_fixed) return false;  // the bitmap size did not matter
  }
  return false;
}

}  // namespace

bool CTableReader::OpenTableTablespace(const std::string& path) {
  m_tableFile.Close();
  m_tablePageCount = 0;
  if (!m_tableFile.Open(path)) return false;
  m_tablePageCount = PageCountOf(m_tableFile);
  return true;
}

uint32_t CTableReader::TableFileSpaceId() const {
  std::vector<uint8_t> page;
  Tablespace(&m_tableFile, m_tablePageCount).ReadPage(0, &page);
  return ReadFilHeader(ByteView(page)).spaceId;
}

bool CTableReader::DescribeColumnsFromDefinition() {
  m_innoColumnsByDefinition.clear();
  for (const COLUMNDEF& def : m_definition.m_columns) {
    if (def.isVirtual) continue;
    m_innoColumnsByDefinition.push_back(DescribeColumn(def, m_app.m_collations));
  }
  m_innoColumns = ArrangePhysicalColumns(m_innoColumnsByDefinition, ClusteredKeyFromDefinition(m_definition));
  m_innoLayout = CompactLayoutOf(m_innoColumns);
  m_innoDefaults.assign(m_innoColumns.size(), InnoDefault());
  return true;
}

namespace {

// Reads the metadata record that leads the leftmost leaf of an instantly
// altered clustered index: applies its field map and keeps the default
// values of the fields older records lack.
void ReadInstantMetadata(const Tablespace& space, uint32_t root, uint32_t leaf,
                         const std::vector<InnoColumnDesc>& byDefinition, std::vector<InnoColumnDesc>* columns,
                         CompactIndexLayout* layout, std::vector<InnoDefault>* defaults) {
  std::vector<uint8_t> buffer;
  space.ReadPage(root, &buffer);
  ByteView root_page(buffer);
  if (ReadFilHeader(root_page).pageType != kPageTypeInstant) return;
  size_t core = ReadIndexPageHeader(root_page).instantCoreFields;
  if (core == 0 || core > columns->size()) return;
  layout->coreFields = core;
  layout->ComputeCoreNullBytes();

  space.ReadPage(leaf, &buffer);
  ByteView page(buffer);
  InnoRecordFormat format = DetectRecordFormat(page);
  std::vector<uint16_t> origins = ListRecordOrigins(page, format);
  if (origins.empty()) return;
  const uint16_t origin = origins.front();
  std::vector<FieldSlice> fields;
  RecordHeader header;
  std::vector<uint16_t> map;
  bool have_map = false;
  if (format == InnoRecordFormat::kCompact) {
    header = ReadCompactHeader(page, origin);
    if (!(header.infoBits & kInfoMinRecord)) return;
    if (IsAlterMetadata(header)) have_map = FindFieldMap(space, page, origin, *layout, &map);
  } else {
    if (!SplitRedundantRecord(page, origin, &fields, &header) || !(header.infoBits & kInfoMinRecord)) return;
    if (IsAlterMetadata(header) && layout->firstUserField < fields.size()) {
      const FieldSlice& f = fields[layout->firstUserField];
      ByteView bytes = page.sub(f.start, f.length);
      std::string blob = f.external ? ReadWholeExternal(space, bytes) : std::string(bytes.chars());
      have_map = ParseFieldMap(ByteView(blob), &map);
    }
  }
  if (have_map) {
    std::vector<InnoColumnDesc> mapped;
    if (ApplyFieldMap(*columns, layout->firstUserField, byDefinition, map, &mapped)) {
      *columns = mapped;
      *layout = CompactLayoutOf(mapped);
      layout->coreFields = std::min(core, mapped.size());
      layout->ComputeCoreNullBytes();
    }
  }
  if (format == InnoRecordFormat::kCompact && !SplitCompactRecord(page, origin, *layout, &fields, &header)) return;
  if (IsAlterMetadata(header) && layout->firstUserField < fields.size())
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(layout->firstUserField));
  defaults->assign(columns->size(), InnoDefault());
  for (size_t i = core; i < fields.size() && i < columns->size(); ++i) {
    InnoDefault& d = (*defaults)[i];
    d.known = !fields[i].missing;
    d.null = fields[i].null;
    if (!d.null && !fields[i].external) d.bytes = std::string(page.chars(fields[i].start, fields[i].length));
  }
}

}  // namespace

uint32_t CTableReader::FindLeftmostLeafInTableFile(uint32_t root) {
  Tablespace space(&m_tableFile, m_tablePageCount);
  m_innoLayout = CompactLayoutOf(m_innoColumns);
  uint32_t leaf = FindLeftmostLeaf(space, root, &m_innoLayout, &m_pageHeader);
  if (leaf)
    ReadInstantMetadata(space, root, leaf, m_innoColumnsByDefinition, &m_innoColumns, &m_innoLayout,
                        &m_innoDefaults);
  return leaf;
}

uint32_t CTableReader::FindLeftmostLeafInSystemFile(uint32_t root) {
  Tablespace space(&m_systemFile, m_systemPageCount);
  m_innoLayout = CompactLayoutOf(m_innoColumns);
  uint32_t leaf = FindLeftmostLeaf(space, root, &m_innoLayout, &m_pageHeader);
  if (leaf)
    ReadInstantMetadata(space, root, leaf, m_innoColumnsByDefinition, &m_innoColumns, &m_innoLayout,
                        &m_innoDefaults);
  return leaf;
}

namespace {

// An external field read in full from its BLOB pages: the local prefix,
// then the chain's parts (one page of the chain held at a time).
std::string ReadExternalInFull(const Tablespace& space, ByteView field) {
  std::string out(field.chars(0, field.size() - kExternalReferenceSize));
  ReadExternalValue(space, ReadExternalReference(field), [&out](ByteView part) {
    out.append(part.chars());
    return true;
  });
  return out;
}

// externals: where external fields are read in full from; null leaves them
// as kExternal values.
ValueRow MakeRow(const TableDefinition& def, const std::vector<InnoColumnDesc>& columns,
                 const std::vector<InnoDefault>& defaults, const LeafRecord& record,
                 const CollationTable& collations, const Tablespace* externals) {
  ValueRow row(def.m_columns.size());
  for (size_t c = 0; c < row.size(); ++c) {
    row[c].kind = ValueKind::kNone;
    row[c].fieldType = def.m_columns[c].type;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    const InnoColumnDesc& desc = columns[i];
    if (desc.cell < 0 || static_cast<size_t>(desc.cell) >= row.size()) continue;
    InnoField field;
    if (i >= record.fields.size() || record.fields[i].missing) {
      const InnoDefault* d = i < defaults.size() ? &defaults[i] : nullptr;
      field.null = !d || !d->known || d->null;
      if (!field.null) field.bytes = ByteView(d->bytes);
    } else {
      const FieldSlice& f = record.fields[i];
      field.null = f.null;
      field.external = f.external;
      field.bytes = record.pageBytes.sub(f.start, f.length);
    }
    std::string whole;
    if (field.external && externals && field.bytes.size() >= kExternalReferenceSize) {
      whole = ReadExternalInFull(*externals, field.bytes);
      field.bytes = ByteView(whole);
      field.external = false;
    }
    row[static_cast<size_t>(desc.cell)] = DecodeInnoField(desc, field, collations);
  }
  return row;
}

}  // namespace

bool CTableReader::ReadRowsFromTableFile(uint64_t page, uint64_t offset) {
  m_innoRowsInTableFile = true;
  ReadInnoDbBatch(Tablespace(&m_tableFile, m_tablePageCount), page, offset);
  return true;
}

bool CTableReader::ReadRowsFromSystemFile(uint64_t page, uint64_t offset) {
  m_innoRowsInTableFile = false;
  ReadInnoDbBatch(Tablespace(&m_systemFile, m_systemPageCount), page, offset);
  return true;
}

void CTableReader::ReadInnoDbBatch(const Tablespace& space, uint64_t page, uint64_t offset) {
  m_moreRows = false;
  if (page >= kFilNull || offset >= kInnoPageSize) return;
  LeafWalk walk(space, &m_innoLayout);
  walk.Start(static_cast<uint32_t>(page), static_cast<uint16_t>(offset));
  LeafRecord record;
  size_t read = 0;
  // At most maxRowsPerBatch rows; the walk visits each page once.
  while (read < maxRowsPerBatch && walk.Next(&record)) {
    m_rows.push_back(MakeRow(m_definition, m_innoColumns, m_innoDefaults, record, m_app.m_collations,
                             m_loadExternalValues ? &space : nullptr));
    ++read;
  }
  if (read == maxRowsPerBatch && walk.Next(&record)) {
    m_moreRows = true;
    if (!m_suppressBookmarks) m_bookmarks.push_back(RowBookmark{record.page, record.origin});
  }
  m_pageHeader = walk.lastHeader();
}

bool CTableReader::StartInnoDbTable(const std::string& dictionaryName) {
  const bool in_table_file = m_tableFile.IsOpen();
  uint64_t id = m_systemFile.IsOpen() ? FindTableId(dictionaryName) : 0;
  const SysTableEntry* entry = id ? FindSysTable(id) : nullptr;
  uint32_t root = 0;
  if (entry && entry->spaceId == (in_table_file ? TableFileSpaceId() : 0)) root = FindClusteredIndexRoot(id);
  if (root != 0) {
    DescribeColumnsFromDictionary(id);
  } else if (in_table_file) {
    DescribeColumnsFromDefinition();
    root = 3;  // the clustered index root of a file-per-table tablespace
  } else {
    return false;
  }
  m_blobsFromTableFile = in_table_file;
  uint32_t leaf = in_table_file ? FindLeftmostLeafInTableFile(root) : FindLeftmostLeafInSystemFile(root);
  if (leaf == 0) return false;
  m_bookmarks.push_back(RowBookmark{leaf, 0});
  return in_table_file ? ReadRowsFromTableFile(leaf, 0) : ReadRowsFromSystemFile(leaf, 0);
}

}  // namespace qm
