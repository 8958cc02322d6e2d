/*
 * Maps a table definition's columns onto the bytes of a MyISAM unpacked record and decodes records
 * through that map. BuildMyisamLayout places null flags and BIT high bits in the leading flag
 * bytes, sizes each column, and compares them with the .MYI field definitions, taking the .MYI's
 * null flags where it gives them and counting disagreements. DecodeMyisamRecord reads each column
 * through the layout, taking VARCHAR bytes after their prefix and BLOB bytes from the data
 * gathered when the record was unpacked. DecodeDeletedRecord first marks the columns whose bytes a
 * deletion wrote over as unknown, then decodes the rest the same way.
 */
#include "myisam/record_layout.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "values/field_decoder.h"
#include "values/sql_type.h"

namespace qm {
namespace {

// Size of the data pointer that follows a BLOB's length prefix in the record.
constexpr uint32_t kBlobPointerBytes = 8;

// BIT columns not stored as characters keep their top length % 8 bits among the null-flag bytes
// and only their whole bytes in the field.
bool BitInNullBytes(const COLUMNDEF& c) {
  return c.type == kTypeBit && !(c.packFlags & kPackFlagBitAsChars);
}

// The null flags in column order after the reserved first bit (of records
// that are not packed), each BIT column's high bits right after its own flag.
void AssignNullBits(const TableDefinition& def, MyisamLayout* layout) {
  // Records that are not packed reserve bit 0 of the first byte, so flags begin at bit 1.
  uint32_t position = 0, bit = (def.m_createOptions & kMyiOptionPackRecord) ? 0 : 1;
  // Carries bits over into bytes: at bit 7, advancing by 3 gives the next byte, bit 2.
  auto advance = [&](uint32_t bits) {
    bit += bits;
    position += bit / 8;
    bit %= 8;
  };
  // Unpacked record with a nullable INT then a nullable BIT(10): the INT flag is bit 1, the BIT
  // flag bit 2, and its two high bits are bits 3 and 4 (bitShift 3).
  for (size_t i = 0; i < def.m_columns.size(); ++i) {
    const COLUMNDEF& c = def.m_columns[i];
    MyisamColumn& col = layout->columns[i];
    if (c.nullable) {
      col.nullPosition = static_cast<uint16_t>(position);
      col.nullBit = static_cast<uint8_t>(1u << bit);
      advance(1);
    }
    if (BitInNullBytes(c)) {
      col.bitPosition = static_cast<uint16_t>(position);
      col.bitShift = static_cast<uint8_t>(bit);
      col.bitHighBits = static_cast<uint8_t>(c.length % 8);
      advance(c.length % 8);
    }
  }
}

// The .MYI field definitions by their offset in the unpacked record.
std::map<uint32_t, const MyiFieldDef*> FieldsByOffset(const std::vector<MyiFieldDef>& fields) {
  std::map<uint32_t, const MyiFieldDef*> byOffset;
  uint32_t offset = 0;
  for (const MyiFieldDef& f : fields) {
    // Zero-length fields take no bytes and would share the next field's offset, so they are left
    // out; emplace keeps the first field found at an offset.
    if (f.length) byOffset.emplace(offset, &f);
    offset += f.length;
  }
  return byOffset;
}

uint64_t HighBits(ByteView record, const MyisamColumn& col) {
  if (col.bitHighBits == 0) return 0;
  uint32_t v = record.u8(col.bitPosition);
  // High bits that cross a byte boundary take the next byte as well: shift 7 with 2 bits reads bit
  // 7 of the first byte and bit 0 of the second.
  if (col.bitShift + col.bitHighBits > 8) v |= uint32_t{record.u8(col.bitPosition + 1u)} << 8;
  return (v >> col.bitShift) & ((1u << col.bitHighBits) - 1);
}

ByteView BlobBytes(const std::vector<BlobData>& blobs, uint32_t offset, uint64_t length) {
  for (const BlobData& b : blobs)
    if (b.offset == offset) return b.data.sub(0, static_cast<size_t>(length));
  return ByteView();
}

void DecodeColumn(const COLUMNDEF& c, const MyisamColumn& col, const ByteView& record, const std::vector<BlobData>& blobs,
                  const CollationTable& collations, Value* out) {
  ByteView b = record.sub(col.offset, col.length);
  uint64_t highBits = 0;
  switch (SqlTypeOf(c.type).size) {
    case SizeRule::kBits:
      highBits = HighBits(record, col);
      break;
    case SizeRule::kVarLength:
      // The value is the bytes after the little-endian length prefix, as many as the prefix says.
      b = b.sub(col.prefixBytes, static_cast<size_t>(b.uint_le(0, col.prefixBytes)));
      break;
    case SizeRule::kBlob:
      // The record holds the length and a pointer; the bytes were gathered
      // when the record was unpacked.
      b = BlobBytes(blobs, col.offset, b.uint_le(0, col.prefixBytes));
      break;
    default:
      break;
  }
  DecodeFieldValueInto(c, b, c.IsSigned(), highBits, collations, IntegerEncoding(), out);
}

}  // namespace

// BIT(10) kept in the null bytes takes 1 record byte (its other 2 bits sit with the flags); a BLOB
// takes its length prefix plus an 8-byte pointer; *prefixBytes is set in every case.
uint32_t MyisamColumnLength(const COLUMNDEF& c, uint32_t* prefixBytes) {
  *prefixBytes = LengthPrefixBytes(c);
  if (BitInNullBytes(c)) return c.length / 8;
  switch (SqlTypeOf(c.type).size) {
    case SizeRule::kVarLength: return *prefixBytes + StoredSize(c);
    case SizeRule::kBlob: return *prefixBytes + kBlobPointerBytes;
    default: return StoredSize(c);
  }
}

MyisamLayout BuildMyisamLayout(const TableDefinition& def, const std::vector<MyiFieldDef>& fields) {
  MyisamLayout layout;
  layout.columns.resize(def.m_columns.size());
  AssignNullBits(def, &layout);
  std::map<uint32_t, const MyiFieldDef*> byOffset = FieldsByOffset(fields);
  for (size_t i = 0; i < def.m_columns.size(); ++i) {
    const COLUMNDEF& c = def.m_columns[i];
    MyisamColumn& col = layout.columns[i];
    col.stored = !c.isVirtual;
    col.offset = static_cast<uint32_t>(c.RecordOffset());
    col.length = MyisamColumnLength(c, &col.prefixBytes);
    // Virtual and zero-length columns take no record bytes and are not matched with the .MYI.
    if (!col.stored || col.length == 0) continue;
    auto it = byOffset.find(col.offset);
    if (it == byOffset.end()) continue;
    const MyiFieldDef& f = *it->second;
    // A disagreement in length or null flag is counted, not fatal; columns with no .MYI field at
    // their offset keep the computed values and are not counted.
    bool sameNull = !c.nullable || (f.nullBit == col.nullBit && f.nullPosition == col.nullPosition);
    if (f.length != col.length || !sameNull) ++layout.mismatches;
    if (c.nullable && f.nullBit) {
      col.nullBit = f.nullBit;
      col.nullPosition = f.nullPosition;
    }
  }
  return layout;
}

void DecodeMyisamRecord(const ByteView& record, const std::vector<BlobData>& blobs, const MyisamLayout& layout,
                        const TableDefinition& def, const CollationTable& collations, ValueRow* row) {
  // The values of the row before are written over: their memory is reused.
  row->resize(std::min(def.m_columns.size(), layout.columns.size()));
  // Read once, not again after every value written.
  const size_t count = row->size();
  Value* const values = row->data();
  const COLUMNDEF* const defs = def.m_columns.data();
  const MyisamColumn* const cols = layout.columns.data();
  for (size_t i = 0; i < count; ++i) {
    const COLUMNDEF& c = defs[i];
    const MyisamColumn& col = cols[i];
    Value& v = values[i];
    // Virtual columns are not in the record: they get kNone instead of being read.
    if (!col.stored) {
      v.Reset(c.type);
      v.kind = ValueKind::kNone;
    } else if (col.nullBit && (record.u8(col.nullPosition) & col.nullBit)) {
      v.Reset(c.type);
    } else {
      DecodeColumn(c, col, record, blobs, collations, &v);
    }
  }
}

// lost marks each record byte the deletion wrote over; bytes past its size count as kept.
void DecodeDeletedRecord(ByteView record, const std::vector<BlobData>& blobs, const std::vector<bool>& lost,
                         const MyisamLayout& layout, const TableDefinition& def, const CollationTable& collations,
                         std::vector<uint8_t>* scratch, ValueRow* row) {
  const size_t columns = std::min(def.m_columns.size(), layout.columns.size());
  auto isLost = [&lost](size_t from, size_t length) {
    for (size_t i = from; i < from + length && i < lost.size(); ++i)
      if (lost[i]) return true;
    return false;
  };
  // Works on a copy, so a null flag can be cleared without changing the caller's bytes.
  scratch->assign(record.chars().begin(), record.chars().end());
  ByteView defaults(def.m_defaultRecord);
  std::vector<bool> unknown(columns, false);
  // One turn per column of the definition.
  for (size_t i = 0; i < columns; ++i) {
    const MyisamColumn& col = layout.columns[i];
    if (!col.stored) continue;
    // Any lost byte of the field, or of the two bytes that may hold the BIT high bits, makes the
    // column unknown.
    if (isLost(col.offset, col.length) || (col.bitHighBits && isLost(col.bitPosition, 2))) {
      unknown[i] = true;
      continue;
    }
    // Only a lost null flag needs more: data bytes that are all zero or equal the default record
    // cannot be told apart from a null, so the column is unknown; other bytes are taken as a value
    // by clearing the flag.
    if (!col.nullBit || !isLost(col.nullPosition, 1)) continue;
    ByteView bytes = record.sub(col.offset, col.length);
    bool allZero = std::all_of(bytes.chars().begin(), bytes.chars().end(), [](char b) { return b == 0; });
    ByteView asDefault = defaults.sub(col.offset, col.length);
    bool isDefault = asDefault.size() == bytes.size() && asDefault.chars() == bytes.chars();
    if (allZero || isDefault) {
      unknown[i] = true;
    } else if (col.nullPosition < scratch->size()) {
      (*scratch)[col.nullPosition] = static_cast<uint8_t>((*scratch)[col.nullPosition] & ~col.nullBit);
    }
  }
  // Unknown columns are decoded along with the rest and then overwritten with kUnknown, whatever
  // was decoded for them.
  DecodeMyisamRecord(ByteView(*scratch), blobs, layout, def, collations, row);
  for (size_t i = 0; i < columns && i < row->size(); ++i) {
    if (!unknown[i]) continue;
    (*row)[i].Reset(def.m_columns[i].type);
    (*row)[i].kind = ValueKind::kUnknown;
  }
}

}  // namespace qm
