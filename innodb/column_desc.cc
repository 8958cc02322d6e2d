/*
 * Turns the columns of a table definition into the InnoDB column descriptions that records are
 * read with: each column gets a main type, a precise type (flag bits, type code and charset), a
 * stored length and a fixed length. ClusteredKeyFromDefinition picks the key that orders the
 * clustered index. ArrangePhysicalColumns then puts that key's columns first, the system fields
 * next and the remaining columns last. CompactLayoutOf turns that physical order into the compact
 * record layout, so descriptions are built first, then arranged, then laid out.
 */
#include "innodb/column_desc.h"

#include "values/sql_type.h"

namespace qm {
namespace {

bool IsBinaryCollation(const COLUMNDEF& c) { return c.charset == kBinaryCollation; }
// latin1_swedish_ci, the one collation stored with the plain CHAR/VARCHAR types.
bool IsDefaultLatin1(const COLUMNDEF& c) { return c.charset == 8; }

// The main type InnoDB stores a column of the definition with.
uint32_t MainTypeOf(const COLUMNDEF& c) {
  const SqlType& t = ColumnSqlType(c);
  if (t.integerStored) return kMainInt;
  switch (t.typeClass) {
    // Within the float class only the DOUBLE code gets the double main type; every other code is
    // stored as a float.
    case TypeClass::kFloat: return c.type == kTypeDouble ? kMainDouble : kMainFloat;
    case TypeClass::kDecimal: return c.type == kTypeDecimalOld ? kMainDecimal : kMainFixBinary;
    case TypeClass::kCharacter:
      // kTypeString is the fixed-length form, stored as a fixed binary, a plain char or a mysql
      // type by collation; every other character code takes the matching variable-length type.
      if (c.type == kTypeString)
        return IsBinaryCollation(c) ? kMainFixBinary : IsDefaultLatin1(c) ? kMainChar : kMainMysql;
      return IsBinaryCollation(c) ? kMainBinary : IsDefaultLatin1(c) ? kMainVarchar : kMainVarMysql;
    case TypeClass::kBlob:
    case TypeClass::kJson: return kMainBlob;
    case TypeClass::kGeometry: return kMainGeometry;
    default: return kMainFixBinary;  // TIME2, DATETIME2, TIMESTAMP2, the high-resolution forms, BIT, codes without a rule
  }
}

// The numeric types are unsigned as the definition says; some types are
// unsigned whatever it says.
bool IsUnsignedColumn(const COLUMNDEF& c) {
  const SqlType& t = ColumnSqlType(c);
  bool numeric = t.typeClass == TypeClass::kInteger || t.typeClass == TypeClass::kFloat ||
                 t.typeClass == TypeClass::kDecimal;
  return (numeric && !c.IsSigned()) || t.alwaysUnsigned;
}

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
      // A mysql-typed column is fixed only when it is binary or its charset has one width per
      // character; with widths of 1 to 4 bytes the stored length varies, so it gives 0.
      fixed = (preciseType & kPreciseBinaryType) || minBytes == maxBytes ? length : 0;
      break;
    default:
      fixed = 0;
  }
  // A length above kMaxFixedLength counts as variable, so the result is 0 for it.
  return fixed <= kMaxFixedLength ? fixed : 0;
}

InnoColumnDesc DescribeColumn(const COLUMNDEF& c, const CollationTable& collations) {
  InnoColumnDesc d;
  d.name = c.name;
  d.definition = c;
  d.precision = c.precision;
  d.position = c.index;
  // cell starts as the definition index; ArrangePhysicalColumns matches key parts against it and
  // sets it to -1 on prefix copies.
  d.cell = static_cast<int32_t>(c.index);
  uint32_t flags = c.nullable ? 0 : kPreciseNotNull;
  // The 1/1 widths stay for types without a charset and when the lookup gives a zero maxBytes, so
  // such columns count as one byte per character.
  uint32_t min_bytes = 1, max_bytes = 1;
  d.mainType = MainTypeOf(c);
  // A code without a rule keeps the definition's length.
  d.length = ColumnSqlType(c).size == SizeRule::kNone ? c.length : StoredSize(c);
  if (d.mainType == kMainMysql || d.mainType == kMainVarMysql || d.mainType == kMainBlob ||
      d.mainType == kMainChar || d.mainType == kMainVarchar) {
    const CHARSETDEF& cs = collations.Lookup(c.charset);
    if (cs.maxBytes) {
      min_bytes = cs.minBytes;
      max_bytes = cs.maxBytes;
    }
  }
  if (IsBinaryCollation(c) || d.mainType == kMainFixBinary) flags |= kPreciseBinaryType;
  if (IsUnsignedColumn(c)) flags |= kPreciseUnsigned;
  // The charset's low 8 bits go above bit 16: charset 8 adds 0x80000 to the flags and type code.
  d.preciseType = flags | c.type | (c.charset & 0xFF) << 16;
  d.fixedLength = FixedLengthOf(d.mainType, d.preciseType, d.length, min_bytes, max_bytes);
  return d;
}

std::vector<ClusteredKeyPart> ClusteredKeyFromDefinition(const TableDefinition& def) {
  const KEYDEF* chosen = nullptr;
  for (const KEYDEF& key : def.m_keys) {
    std::string upper = key.name;
    // ASCII upper-casing, so a key named "primary" or "Primary" matches as well.
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (upper == "PRIMARY") {
      chosen = &key;
      break;
    }
  }
  // Without a PRIMARY key, the first unique key with parts whose columns all exist and are NOT
  // NULL is chosen; one bad field number rules the key out.
  for (size_t k = 0; !chosen && k < def.m_keys.size(); ++k) {
    const KEYDEF& key = def.m_keys[k];
    if (!key.IsUnique() || key.parts.empty()) continue;
    bool not_null = true;
    for (const KEYPARTDEF& part : key.parts) {
      size_t f = part.fieldNumber;
      // fieldNumber counts from 1; 0 or a number past the columns names no column.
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
    bool blob = IsStoredAsBlob(c.type);
    bool text = blob || SqlTypeOf(c.type).typeClass == TypeClass::kCharacter;
    // A blob part is always a prefix; a character part is one when its length is below the
    // column's. Other types are never prefixes.
    parts.push_back({f - 1, text && (blob || part.length < c.length)});
  }
  return parts;
}

InnoColumnDesc SystemField(FieldRole role) {
  InnoColumnDesc d;
  d.role = role;
  d.mainType = kMainSys;
  d.preciseType = kPreciseNotNull;
  // The roll pointer takes 7 bytes; the row id and transaction id take 6.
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
      // A prefix part is left unmarked, so the column also follows in full after the system
      // fields.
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
  // When no key part matched a column, the hidden row id becomes the key.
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
  for (const InnoColumnDesc& d : physical) {
    layout.fields.push_back(
        {static_cast<uint16_t>(d.fixedLength), d.IsNullable(), d.HasBigLength(), d.versionAdded, d.versionDropped});
    if (d.versionAdded != 0 || d.versionDropped != 0 || d.addedByV1) layout.mysqlInstant = true;
  }
  layout.coreFields = physical.size();
  if (layout.mysqlInstant) {
    // The fields there before the first instant change come first: new
    // ones are put at the end of the record.
    size_t core = 0;
    while (core < physical.size() && physical[core].versionAdded == 0 && !physical[core].addedByV1) ++core;
    layout.coreFields = core;
  }
  layout.keyFields = KeyFieldCount(physical);
  // The 2 skips the transaction id and the roll pointer.
  layout.firstUserField = layout.keyFields + 2;
  layout.ComputeCoreNullBytes();
  return layout;
}

}  // namespace qm
