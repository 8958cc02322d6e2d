/*
 * Decodes the records of the four dictionary trees into plain entries. LoadDictionaryIndex walks
 * one tree's leaves from its leftmost leaf and wraps each redundant-format record in a
 * FieldReader. The decoder chosen by kind reads fields by their index in the record and appends
 * one entry to the matching list of the Dictionary. A field that is missing, null or of an
 * unexpected width leaves the entry's default in place.
 */
#include "innodb/dictionary.h"

#include "engine/text.h"
#include "innodb/btree.h"

namespace qm {
namespace {

// Reads typed values out of one record's fields; it holds a reference to the record's field list,
// so it must not outlive that record.
struct FieldReader {
  ByteView page;
  const std::vector<FieldSlice>& fields;

  bool Has(size_t k, size_t length) const {
    // A field counts only at exactly the expected width, so U32 on an 8-byte field yields 0 rather
    // than part of the value.
    return k < fields.size() && !fields[k].null && fields[k].length == length;
  }
  uint32_t U32(size_t k) const { return Has(k, 4) ? page.u32be(fields[k].start) : 0; }
  uint64_t U64(size_t k) const { return Has(k, 8) ? page.u64be(fields[k].start) : 0; }
  std::string Text(size_t k) const {
    if (k >= fields.size() || fields[k].null) return std::string();
    std::string_view bytes = page.chars(fields[k].start, fields[k].length);
    // Cuts at the first NUL byte before converting, so zero-padded text comes back without the
    // padding.
    return Utf8OrCp1252(bytes.substr(0, bytes.find('\0')));
  }
  void TrxId(size_t k, uint8_t* out) const {
    if (!Has(k, 6)) return;
    for (size_t i = 0; i < 6; ++i) out[i] = page.u8(fields[k].start + i);
  }
  RollPointer Roll(size_t k) const {
    RollPointer r;
    if (!Has(k, 7)) return r;
    size_t s = fields[k].start;
    // Of the seven bytes, the first carries the insert flag in its top bit and the segment in its
    // low seven bits; then come a 4-byte page and a 2-byte offset, big-endian.
    r.insert = (page.u8(s) & 0x80) != 0;
    r.segment = page.u8(s) & 0x7F;
    r.page = page.u32be(s + 1);
    r.offset = page.u16be(s + 5);
    return r;
  }
};

constexpr uint32_t kCompactFlag = 0x80000000u;
constexpr uint32_t kPreciseBinary = 0x400;

SysTableEntry DecodeSysTable(const FieldReader& r) {
  SysTableEntry e;
  e.name = r.Text(0);
  r.TrxId(1, e.trxId);
  e.rollPointer = r.Roll(2);
  e.tableId = r.U64(3);
  uint32_t n_cols = r.U32(4);
  // For example, N_COLS 0x80000005 gives columnCount 5 and compactFormat true.
  e.columnCount = n_cols & ~kCompactFlag;
  e.compactFormat = (n_cols & kCompactFlag) != 0;
  e.type = r.U32(5);
  e.mixId = r.U64(6);
  e.mixLength = r.U32(7);
  e.spaceId = r.U32(9);
  return e;
}

// Main types whose precise type carries a collation.
bool HasCollation(uint32_t main_type) { return main_type <= 5 || main_type == 12 || main_type == 13; }

SysColumnEntry DecodeSysColumn(const FieldReader& r, const CollationTable& collations) {
  SysColumnEntry e;
  e.tableId = r.U64(0);
  e.position = r.U32(1);
  r.TrxId(2, e.trxId);
  e.rollPointer = r.Roll(3);
  e.name = r.Text(4);
  e.mainType = r.U32(5);
  e.preciseType = r.U32(6);
  e.length = r.U32(7);
  e.precision = r.U32(8);
  if (HasCollation(e.mainType)) {
    // A zero collation byte is given a default before the lookup: 63 for FixBinary, Binary, or a
    // Blob with the binary flag, and 8 otherwise. The default is written back into preciseType.
    if (((e.preciseType >> 16) & 0xFF) == 0) {
      bool binary = e.mainType == 3 || e.mainType == 4 || (e.mainType == 5 && (e.preciseType & kPreciseBinary));
      e.preciseType |= (binary ? 63u : 8u) << 16;
    }
    LookupCollation(collations, (e.preciseType >> 16) & 0xFF, &e.minBytesPerChar, &e.maxBytesPerChar);
  }
  // For example, 1 to 3 bytes per character gives 1 + 15 = 16; a main type without a collation
  // keeps 0.
  e.multiByteLengths = e.minBytesPerChar + 5 * e.maxBytesPerChar;
  return e;
}

SysIndexEntry DecodeSysIndex(const FieldReader& r) {
  SysIndexEntry e;
  e.tableId = r.U64(0);
  e.indexId = r.U64(1);
  r.TrxId(2, e.trxId);
  e.rollPointer = r.Roll(3);
  e.name = r.Text(4);
  e.fieldCount = r.U32(5);
  e.type = r.U32(6);
  e.spaceId = r.U32(7);
  e.rootPage = r.U32(8);
  return e;
}

SysFieldEntry DecodeSysField(const FieldReader& r) {
  SysFieldEntry e;
  e.indexId = r.U64(0);
  // POS holds a prefix length in its high half when some field of the index
  // is a column prefix.
  uint32_t pos = r.U32(1);
  e.position = pos & 0xFFFF;
  // A POS below 0x10000 gives prefixLength 0, the whole column.
  e.prefixLength = pos >> 16;
  e.columnName = r.Text(4);
  return e;
}

}  // namespace

void LookupCollation(const CollationTable& collations, uint32_t collation, uint32_t* minimum,
                     uint32_t* maximum) {
  const CHARSETDEF& c = collations.Lookup(collation);
  *minimum = c.minBytes;
  *maximum = c.maxBytes;
}

void LoadDictionaryIndex(const Tablespace& space, uint32_t root, DictionaryKind kind,
                         const CollationTable& collations, Dictionary* dictionary,
                         const std::atomic<bool>* stop) {
  uint32_t leaf = FindLeftmostLeaf(space, root, nullptr);
  // A zero leaf means none was reached, and nothing is appended.
  if (leaf == 0) return;
  LeafWalk walk(space, nullptr, stop);
  walk.Start(leaf);
  LeafRecord record;
  // The walk visits each page at most once.
  while (walk.Next(&record)) {
    // Records of any other format are skipped, because the decoders read redundant-format fields.
    if (record.format != InnoRecordFormat::kRedundant) continue;
    FieldReader r{record.pageBytes, record.fields};
    switch (kind) {
      case DictionaryKind::SysTables: dictionary->tables.push_back(DecodeSysTable(r)); break;
      case DictionaryKind::SysColumns: dictionary->columns.push_back(DecodeSysColumn(r, collations)); break;
      case DictionaryKind::SysIndexes: dictionary->indexes.push_back(DecodeSysIndex(r)); break;
      case DictionaryKind::SysFields: dictionary->fields.push_back(DecodeSysField(r)); break;
    }
  }
}

}  // namespace qm
