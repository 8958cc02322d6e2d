/*
 * Builds a TableDefinition from a parsed .MYI image alone. DefinitionFromMyi first sizes the
 * null-flag bytes, then picks a default text collation from the key segments. It turns each field
 * after the null-flag field into a column with ColumnOf, and ApplyKeySegment refines a column with
 * each key segment that starts at its offset. Columns are named c1, c2, … in order and placed at
 * 1-based byte offsets. ReadMyiDefinition only reads the file and delegates.
 */
#include "myisam/myi_definition.h"

#include <algorithm>
#include <map>

#include "myisam/myisam_rows.h"
#include "values/server_record.h"
#include "values/sql_type.h"

namespace qm {
namespace {

// A BLOB field holds its length prefix and an 8-byte pointer.
constexpr uint32_t kBlobPointerBytes = 8;

// Signed display widths; any other type, BIGINT among them, gives 20.
uint32_t DisplayWidth(uint32_t type) {
  switch (type) {
    case kTypeTiny: return 4;
    case kTypeShort: return 6;
    case kTypeInt24: return 9;
    case kTypeLong: return 11;
    default: return 20;
  }
}

// The column of a field definition (see the header).
COLUMNDEF ColumnOf(const MyiFieldDef& f, uint32_t text) {
  COLUMNDEF c;
  c.nullable = f.nullBit ? 1 : 0;
  c.charset = kBinaryCollation;
  switch (f.type) {
    case kMyiBlob: {
      // A 10-byte field has a 2-byte prefix; a field of 8 bytes or fewer is taken as a 4-byte
      // prefix.
      const uint32_t prefix = f.length > kBlobPointerBytes ? f.length - kBlobPointerBytes : 4;
      c.type = BlobTypeOfPrefix(prefix);
      c.length = kBlobPointerBytes;
      c.packFlags |= BlobPrefixPackFlags(c.type);
      break;
    }
    case kMyiVarchar:
      c.type = kTypeVarchar;
      c.charset = text;
      // The length prefix takes one byte up to 255 bytes of data.
      c.length = f.length > 256 ? f.length - 2u : f.length - 1u;
      break;
    case kMyiEndSpace:
      c.type = kTypeString;
      c.length = f.length;
      c.charset = text;
      break;
    default:
      // A nonzero result picks a signed integer; any other width reads as BINARY.
      if (uint32_t integer = IntegerTypeOfWidth(f.length)) {
        c.type = integer;
        c.length = DisplayWidth(integer);
        c.packFlags |= kPackFlagSigned;
      } else {
        c.type = kTypeString;
        c.length = f.length;
      }
  }
  if (c.nullable) c.packFlags |= kPackFlagNullable;
  return c;
}

// A key segment over a field tells its type and collation.
void ApplyKeySegment(const MyiKeySegment& seg, uint32_t fieldLength, const CollationTable& collations,
                     COLUMNDEF* c) {
  const bool isUnsigned = seg.type == kMyiKeyUShort || seg.type == kMyiKeyULong || seg.type == kMyiKeyULongLong ||
                          seg.type == kMyiKeyUInt24;
  uint32_t integer = 0;
  switch (seg.type) {
    case kMyiKeyInt8: integer = kTypeTiny; break;
    case kMyiKeyShort: case kMyiKeyUShort: integer = kTypeShort; break;
    case kMyiKeyInt24: case kMyiKeyUInt24: integer = kTypeInt24; break;
    case kMyiKeyLong: case kMyiKeyULong: integer = kTypeLong; break;
    case kMyiKeyLongLong: case kMyiKeyULongLong: integer = kTypeLongLong; break;
    default: break;
  }
  const bool blob = IsBlobType(c->type);
  // Only when the integer width matches the field and the column is neither BLOB nor VARCHAR; the
  // flags then keep just the nullable bit.
  if (integer && IntegerWidth(integer) == fieldLength && !blob && c->type != kTypeVarchar) {
    c->type = integer;
    c->charset = 0;
    c->packFlags = static_cast<uint16_t>((c->packFlags & kPackFlagNullable) | (isUnsigned ? 0 : kPackFlagSigned));
    // An unsigned column has no sign to show: unsigned INT is 11 - 1 = 10 wide, while BIGINT stays
    // at 20 either way.
    c->length = isUnsigned ? DisplayWidth(integer) - (integer == kTypeLongLong ? 0 : 1) : DisplayWidth(integer);
    return;
  }
  if ((seg.type == kMyiKeyFloat || seg.type == kMyiKeyDouble) && fieldLength == (seg.type == kMyiKeyFloat ? 4u : 8u) &&
      !blob && c->type != kTypeVarchar) {
    c->type = seg.type == kMyiKeyFloat ? kTypeFloat : kTypeDouble;
    c->charset = 0;
    c->length = c->type == kTypeFloat ? 12 : 22;
    c->packFlags = static_cast<uint16_t>((c->packFlags & kPackFlagNullable) | kPackFlagSigned | (31u << 8));
    return;
  }
  const bool text = seg.type == kMyiKeyText || seg.type == kMyiKeyVarText1 || seg.type == kMyiKeyVarText2;
  const bool binary = seg.type == kMyiKeyVarBinary1 || seg.type == kMyiKeyVarBinary2;
  // A collation the table does not know is ignored; a text key over a plain field also makes it
  // CHAR.
  if (text && collations.Contains(seg.collation)) {
    c->charset = seg.collation;
    if (seg.type == kMyiKeyText && !blob && c->type != kTypeVarchar) c->type = kTypeString;
  } else if (binary && (blob || c->type == kTypeVarchar)) {
    c->charset = kBinaryCollation;
  }
}

}  // namespace

bool DefinitionFromMyi(const MyiImage& myi, const CollationTable& collations, TableDefinition* def,
                       std::string* error) {
  *def = TableDefinition();
  if (myi.fields.empty()) {
    *error = "no .frm file, and the .MYI file holds no field definitions";
    return false;
  }
  def->m_engineName = "MyISAM";
  def->m_engineCode = kEngineMyISAM;
  // The null-flag bytes come first, as a plain field without a null flag
  // of its own: always in records that are not packed (they keep the
  // deleted mark), else when some field has a null flag.
  const bool packed = myi.format != RecordFormat::Fixed;
  uint32_t nullBytes = 0;
  for (const MyiFieldDef& f : myi.fields)
    if (f.nullBit) nullBytes = std::max<uint32_t>(nullBytes, f.nullPosition + 1u);
  size_t first = 0;
  const MyiFieldDef& lead = myi.fields.front();
  // The lead field is the null-flag bytes when it is plain without a null bit: always in a fixed
  // record, else only when its length matches the flag bytes counted. It then gives no column, and
  // its length is the count of flag bytes.
  if (lead.type == kMyiPlain && lead.nullBit == 0 && (!packed || (nullBytes && lead.length == nullBytes))) {
    nullBytes = lead.length;
    first = 1;
  }
  // Text keys name their collation: the likeliest one of the table's other
  // text columns too.
  std::map<uint16_t, size_t> textCollations;
  for (const MyiKeySegment& seg : myi.keySegments)
    if ((seg.type == kMyiKeyText || seg.type == kMyiKeyVarText1 || seg.type == kMyiKeyVarText2) &&
        collations.Contains(seg.collation))
      ++textCollations[seg.collation];
  uint32_t text = collations.FindCollation("utf8mb4_general_ci");
  size_t most = 0;
  // The map iterates in ascending collation order and only a strictly higher count wins, so ties
  // go to the lowest collation id.
  for (const auto& [collation, count] : textCollations)
    if (count > most) {
      most = count;
      text = collation;
    }
  def->m_tableCharset = text;
  if (packed) def->m_createOptions |= kCreateOptionPackRecord;
  // Each column lies where its field does: the fields follow each other in
  // the record.
  uint32_t offset = 0;
  for (size_t i = 0; i < myi.fields.size(); ++i) {
    const MyiFieldDef& f = myi.fields[i];
    // Zero-length fields give no column.
    if (i >= first && f.length > 0) {
      COLUMNDEF c = ColumnOf(f, text);
      c.index = static_cast<uint32_t>(def->m_columns.size());
      c.name = "c" + std::to_string(def->m_columns.size() + 1);
      c.position = offset + 1;
      for (const MyiKeySegment& seg : myi.keySegments)
        if (seg.start == offset) ApplyKeySegment(seg, f.length, collations, &c);
      def->m_columns.push_back(std::move(c));
    }
    offset += f.length;
  }
  if (def->m_columns.empty()) {
    *error = "no .frm file, and the .MYI file describes no column";
    return false;
  }
  def->m_nullBytes = nullBytes;
  // The record length includes the null-flag bytes.
  def->m_recordLength = offset;
  def->m_nullFlagsLead = true;
  return true;
}

bool ReadMyiDefinition(const std::string& path, const CollationTable& collations, TableDefinition* def,
                       std::string* error) {
  MyiImage myi;
  if (!ReadMyiFile(path, &myi)) {
    *error = "no .frm file, and the .MYI file cannot be read";
    return false;
  }
  return DefinitionFromMyi(myi, collations, def, error);
}

}  // namespace qm
