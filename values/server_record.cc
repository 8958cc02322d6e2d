#include "values/server_record.h"

#include "values/sql_type.h"

namespace qm {
namespace {

// A BLOB's field holds its length and a pointer to its bytes.
constexpr uint32_t kBlobPointerBytes = 8;

bool BitInNullBytes(const COLUMNDEF& c) { return c.type == kTypeBit && !(c.packFlags & kPackFlagBitAsChars); }

}  // namespace

uint16_t BlobPrefixPackFlags(uint32_t type) {
  switch (type) {
    case kTypeTinyBlob: return kTypeTiny << 3;
    case kTypeBlob: return kTypeShort << 3;
    case kTypeMediumBlob: return kTypeInt24 << 3;
    case kTypeLongBlob:
    case kTypeJson:
    case kTypeGeometry: return kTypeLong << 3;
    default: return 0;
  }
}

uint32_t ServerFieldBytes(const COLUMNDEF& c) {
  if (BitInNullBytes(c)) return c.length / 8;
  switch (ColumnSqlType(c).size) {
    case SizeRule::kVarLength: return LengthPrefixBytes(c) + StoredSize(c);
    case SizeRule::kBlob: return LengthPrefixBytes(c) + kBlobPointerBytes;
    default: return StoredSize(c);
  }
}

void LayOutServerRecord(TableDefinition* def) {
  uint32_t bits = (def->m_createOptions & kCreateOptionPackRecord) ? 0 : 1;
  for (const COLUMNDEF& c : def->m_columns) {
    if (c.nullable) ++bits;
    if (BitInNullBytes(c)) bits += c.length % 8;
  }
  def->m_nullBytes = (bits + 7) / 8;
  uint32_t offset = def->m_nullBytes;
  // Stored columns first; the VIRTUAL ones follow them (their values are
  // computed into the record, never written).
  for (int pass = 0; pass < 2; ++pass) {
    for (COLUMNDEF& c : def->m_columns) {
      if (c.isVirtual != (pass == 1)) continue;
      c.position = offset + 1;
      offset += ServerFieldBytes(c);
    }
  }
  def->m_recordLength = offset;
  def->m_nullFlagsLead = true;
}

}  // namespace qm
