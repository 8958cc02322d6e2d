#include "innodb/column_desc.h"

#include <algorithm>

#include "myisam/field_decoder.h"

namespace qm {
namespace {

// Fractional digits of a TIME, DATETIME or TIMESTAMP from its display width.
uint32_t FractionDigits(const COLUMNDEF& c, uint32_t base_width) {
  return c.length > base_width + 1 ? std::min<uint32_t>(c.length - base_width - 1, 6) : 0;
}

uint32_t EnumSetLength(const COLUMNDEF& c) {
  size_t n = c.values.size();
  if (c.type == kTypeEnum) return n < 256 ? 1 : 2;
  size_t bytes = (n + 7) / 8;
  return bytes > 4 ? 8 : static_cast<uint32_t>(bytes == 0 ? 1 : bytes);
}

bool IsBinaryCollation(const COLUMNDEF& c) { return c.charset == kBinaryCollation; }
// latin1_swedish_ci, the one collation stored with the plain CHAR/VARCHAR types.
bool IsDefaultLatin1(const COLUMNDEF& c) { return c.charset == 8; }

}  // namespace

uint32_t FixedLengthOf(uint32_t mainType, uint32_t preciseType, uint32_t length, uint32_t minBytes,
                       uint32_t maxBytes) {
  uint32_t fixed = 0;
  switch (mainType) {
    case kMainChar:
    case kMainFixBinary:
    case kMainInt:
    case kMainFloat:
    case kMainDouble:
    case kMainSys:
      fixed = length;
      break;
    case kMainMysql:
      fixed = (preciseType & kPreciseBinaryType) || minBytes == maxBytes ? length : 0;
      break;
    default:
      fixed = 0;
  }
  return fixed <= kMaxFixedLength ? fixed : 0;
}

InnoColumnDesc DescribeColumn(const COLUMNDEF& c, const CollationTable& collations) {
  InnoColumnDesc d;
  d.name = c.name;
  d.definition = c;
  d.precision = c.precision;
  d.position = c.index;
  d.cell = static_cast<int32_t>(c.index);
  uint32_t flags = c.nullable ? 0 : kPreciseNotNull;
  bool is_unsigned = !c.IsSigned();
  uint32_t min_bytes = 1, max_bytes = 1;
  switch (c.type) {
    case kTypeTiny: case kTypeShort: case kTypeInt24: case kTypeLong: case kTypeLongLong: {
      static constexpr uint32_t kSizes[] = {0, 1, 2, 4, 0, 0, 0, 0, 8, 3};
      d.mainType = kMainInt;
      d.length = kSizes[c.type];
      if (is_unsigned) flags |= kPreciseUnsigned;
      break;
    }
    case kTypeFloat: d.mainType = kMainFloat; d.length = 4; break;
    case kTypeDouble: d.mainType = kMainDouble; d.length = 8; break;
    case kTypeNewDecimal:
      d.mainType = kMainFixBinary;
      d.length = static_cast<uint32_t>(DecimalBinarySize(c.precision, c.decimals));
      break;
    case kTypeDecimalOld: d.mainType = kMainDecimal; d.length = c.length; break;
    case kTypeDate: case kTypeNewDate: d.mainType = kMainInt; d.length = 3; break;
    case kTypeTime: d.mainType = kMainInt; d.length = 3; break;
    case kTypeDatetime: d.mainType = kMainInt; d.length = 8; break;
    case kTypeTimestamp: d.mainType = kMainInt; d.length = 4; flags |= kPreciseUnsigned; break;
    case kTypeTime2: d.mainType = kMainFixBinary; d.length = 3 + (FractionDigits(c, 10) + 1) / 2; break;
    case kTypeDatetime2: d.mainType = kMainFixBinary; d.length = 5 + (FractionDigits(c, 19) + 1) / 2; break;
    case kTypeTimestamp2: d.mainType = kMainFixBinary; d.length = 4 + (FractionDigits(c, 19) + 1) / 2; break;
    case kTypeYear: d.mainType = kMainInt; d.length = 1; flags |= kPreciseUnsigned; break;
    case kTypeEnum: case kTypeSet:
      d.mainType = kMainInt;
      d.length = EnumSetLength(c);
      flags |= kPreciseUnsigned;
      break;
    case kTypeBit: d.mainType = kMainFixBinary; d.length = (c.length + 7) / 8; break;
    case kTypeVarchar: case kTypeVarString:
      d.mainType = IsBinaryCollation(c) ? kMainBinary : IsDefaultLatin1(c) ? kMainVarchar : kMainVarMysql;
      d.length = c.length;
      break;
    case kTypeString:
      d.mainType = IsBinaryCollation(c) ? kMainFixBinary : IsDefaultLatin1(c) ? kMainChar : kMainMysql;
      d.length = c.length;
      break;
    case kTypeTinyBlob: case kTypeMediumBlob: case kTypeLongBlob: case kTypeBlob: case kTypeJson:
      d.mainType = kMainBlob;
      d.length = c.length;
      break;
    case kTypeGeometry: d.mainType = kMainGeometry; d.length = c.length; break;
    default: d.mainType = kMainFixBinary; d.length = c.length; break;
  }
  if (d.mainType == kMainMysql || d.mainType == kMainVarMysql || d.mainType == kMainBlob ||
      d.mainType == kMainChar || d.mainType == kMainVarchar) {
    const CHARSETDEF& cs = collations.Lookup(c.charset);
    if (cs.maxBytes) {
      min_bytes = cs.minBytes;
      max_bytes = cs.maxBytes;
    }
  }
  if (IsBinaryCollation(c) || d.mainType == kMainFixBinary) flags |= kPreciseBinaryType;
  // The unsigned flag of the other numeric types, and of the types that are
  // unsigned by nature.
  bool numeric = c.type == kTypeFloat || c.type == kTypeDouble || c.type == kTypeNewDecimal ||
                 c.type == kTypeDecimalOld;
  if ((numeric && is_unsigned) || c.type == kTypeTimestamp2 || c.type == kTypeBit)
    flags |= kPreciseUnsigned;
  d.preciseType = flags | c.type | (c.charset & 0xFF) << 16;
  d.fixedLength = FixedLengthOf(d.mainType, d.preciseType, d.length, min_bytes, max_bytes);
  return d;
}

std::vector<ClusteredKeyPart> ClusteredKeyFromDefinition(const TableDefinition& def) {
  const KEYDEF* chosen = nullptr;
  for (const KEYDEF& key : def.m_keys) {
    std::string upper = key.name;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (upper == "PRIMARY") {
      chosen = &key;
      break;
    }
  }
  for (size_t k = 0; !chosen && k < def.m_keys.size(); ++k) {
    const KEYDEF& key = def.m_keys[k];
    if (!key.IsUnique() || key.parts.empty()) continue;
    bool not_null = true;
    for (const KEYPARTDEF& part : key.parts) {
      size_t f = part.fieldNumber;
      if (f == 0 || f > def.m_columns.size() || def.m_columns[f - 1].nullable) not_null = false;
    }
    if (not_null) chosen = &key;
  }
  std::vector<ClusteredKeyPart> parts;
  if (!chosen) return parts;
  for (const KEYPARTDEF& part : chosen->parts) {
    size_t f = part.fieldNumber;
    if (f == 0 || f > def.m_columns.size()) continue;
    const COLUMNDEF& c = def.m_columns[f - 1];
    bool text = c.type == kTypeVarchar || c.type == kTypeVarString || c.type == kTypeString ||
                (c.type >= kTypeTinyBlob && c.type <= kTypeBlob) || c.type == kTypeGeometry;
    bool blob = (c.type >= kTypeTinyBlob && c.type <= kTypeBlob) || c.type == kTypeGeometry;
    parts.push_back({f - 1, text && (blob || part.length < c.length)});
  }
  return parts;
}

InnoColumnDesc SystemField(FieldRole role) {
  InnoColumnDesc d;
  d.role = role;
  d.mainType = kMainSys;
  d.preciseType = kPreciseNotNull;
  d.length = role == FieldRole::kRollPointer ? 7 : 6;
  d.fixedLength = d.length;
  d.name = role == FieldRole::kRowId ? "DB_ROW_ID" : role == FieldRole::kTrxId ? "DB_TRX_ID" : "DB_ROLL_PTR";
  return d;
}

std::vector<InnoColumnDesc> ArrangePhysicalColumns(const std::vector<InnoColumnDesc>& byDefinition,
                                                   const std::vector<ClusteredKeyPart>& key) {
  std::vector<InnoColumnDesc> out;
  std::vector<bool> taken(byDefinition.size(), false);
  for (const ClusteredKeyPart& part : key) {
    for (size_t i = 0; i < byDefinition.size(); ++i) {
      if (byDefinition[i].cell != static_cast<int32_t>(part.column)) continue;
      InnoColumnDesc d = byDefinition[i];
      if (part.prefix) {
        d.cell = -1;  // the column follows in full among the others
        d.fixedLength = 0;
      } else {
        taken[i] = true;
      }
      out.push_back(d);
      break;
    }
  }
  if (out.empty()) out.push_back(SystemField(FieldRole::kRowId));
  out.push_back(SystemField(FieldRole::kTrxId));
  out.push_back(SystemField(FieldRole::kRollPointer));
  for (size_t i = 0; i < byDefinition.size(); ++i)
    if (!taken[i]) out.push_back(byDefinition[i]);
  return out;
}

size_t KeyFieldCount(const std::vector<InnoColumnDesc>& physical) {
  size_t n = 0;
  while (n < physical.size() && physical[n].role != FieldRole::kTrxId) ++n;
  return n;
}

CompactIndexLayout CompactLayoutOf(const std::vector<InnoColumnDesc>& physical) {
  CompactIndexLayout layout;
  for (const InnoColumnDesc& d : physical)
    layout.fields.push_back({static_cast<uint16_t>(d.fixedLength), d.IsNullable(), d.HasBigLength()});
  layout.coreFields = physical.size();
  layout.keyFields = KeyFieldCount(physical);
  layout.firstUserField = layout.keyFields + 2;
  layout.ComputeCoreNullBytes();
  return layout;
}

}  // namespace qm
