/*
 * Rebuilds a server table definition for one table from the dictionary entries of the system
 * tablespace. DefinitionFromDictionary looks the table up by name, collects its stored SYS_COLUMNS
 * entries in position order, and turns each into a COLUMNDEF through ColumnOf. It then picks the
 * table collation and the row format. Keys come after the columns, because key parts find their
 * columns by name in the list just built. Last, the pack-record option is set and
 * LayOutServerRecord runs on the finished definition.
 */
#include "innodb/dictionary_definition.h"

#include <algorithm>

#include "engine/folder.h"
#include "innodb/column_desc.h"
#include "values/server_record.h"
#include "values/sql_type.h"

namespace qm {
namespace {

// The server's type code kept in the low byte of the precise type.
constexpr uint32_t kPreciseServerTypeMask = 0xFF;
// A VIRTUAL column of SYS_COLUMNS.
constexpr uint32_t kPreciseVirtual = 0x2000;
// SYS_INDEXES types.
constexpr uint32_t kIndexClusteredType = 1;
constexpr uint32_t kIndexUniqueType = 2;
constexpr uint32_t kIndexFulltextType = 32;
constexpr uint32_t kIndexSpatialType = 64;
// SYS_TABLES types: the compact-format flag, the compressed page size and
// the flag of BLOBs kept wholly off the page (DYNAMIC).
constexpr uint32_t kTableZipSizeMask = 0x1E;
constexpr uint32_t kTableAtomicBlobs = 0x20;

// The default display width of an integer type.
uint32_t DisplayWidth(uint32_t type, bool isUnsigned) {
  // The signed widths are one larger than the unsigned ones, for the sign; for example, a signed
  // kTypeLong gets 11 and an unsigned one gets 10. Any other type gets 20.
  switch (type) {
    case kTypeTiny: return isUnsigned ? 3 : 4;
    case kTypeShort: return isUnsigned ? 5 : 6;
    case kTypeInt24: return isUnsigned ? 8 : 9;
    case kTypeLong: return isUnsigned ? 10 : 11;
    default: return 20;
  }
}

// Fractional digits of a TIME2/DATETIME2/TIMESTAMP2 field of that many
// bytes past its whole part: the larger count the bytes hold.
uint32_t FractionDigits(uint32_t fractionBytes) { return std::min<uint32_t>(fractionBytes * 2, 6); }

// Used wherever a field is shown as its raw bytes: the binary collation means no character
// conversion is applied.
void SetBinary(COLUMNDEF* c, uint32_t type, uint32_t length) {
  c->type = type;
  c->length = length;
  c->charset = kBinaryCollation;
}

// The column of a SYS_COLUMNS entry.
COLUMNDEF ColumnOf(const SysColumnEntry& e, const CollationTable& collations) {
  COLUMNDEF c;
  c.name = e.name;
  c.nullable = (e.preciseType & kPreciseNotNull) ? 0 : 1;
  const bool isUnsigned = (e.preciseType & kPreciseUnsigned) != 0;
  const uint32_t serverType = e.preciseType & kPreciseServerTypeMask;
  const uint32_t collation = (e.preciseType >> 16) & 0xFF;
  const CHARSETDEF& charset = collations.Lookup(collation);
  // Bytes per widest character; a binary or unknown collation counts 1. It is used for the
  // rounding at the end of the function.
  const uint32_t width = collation == kBinaryCollation || charset.maxBytes == 0 ? 1 : charset.maxBytes;
  switch (e.mainType) {
    case kMainInt:
      switch (serverType) {
        case kTypeDate:
          // A 3-byte DATE is given kTypeNewDate; any other stored length keeps kTypeDate.
          c.type = e.length == 3 ? kTypeNewDate : kTypeDate;
          c.length = 10;
          break;
        case kTypeYear:
          c.type = kTypeYear;
          c.length = 4;
          break;
        case kTypeTime:
          c.type = kTypeTime;
          c.length = 10;
          break;
        case kTypeDatetime:
          c.type = kTypeDatetime;
          c.length = 19;
          break;
        case kTypeTimestamp:
          c.type = kTypeTimestamp;
          c.length = 19;
          break;
        default:
          // The integer types, and ENUM and SET (stored as unsigned
          // integers, their members not kept); an integer of another width
          // is no type of the server's: its bytes.
          if (e.length != 1 && e.length != 2 && e.length != 3 && e.length != 4 && e.length != 8) {
            SetBinary(&c, kTypeString, e.length);
            break;
          }
          c.type = IntegerTypeOfWidth(e.length);
          if (!isUnsigned) c.packFlags |= kPackFlagSigned;
          c.length = DisplayWidth(c.type, isUnsigned);
      }
      break;
    case kMainFloat:
    case kMainDouble:
      c.type = e.mainType == kMainFloat ? kTypeFloat : kTypeDouble;
      c.length = c.type == kTypeFloat ? 12 : 22;
      c.packFlags |= static_cast<uint16_t>(31u << 8);  // no scale
      if (!isUnsigned) c.packFlags |= kPackFlagSigned;
      break;
    case kMainFixBinary:
      switch (serverType) {
        case kTypeTime:
          c.type = kTypeTime2;
          c.length = 10;
          // For example, a 5-byte TIME has 2 fraction bytes, so 4 digits: length 10 + 4 + 1 (the
          // point) = 15.
          if (e.length > 3) c.length += FractionDigits(e.length - 3) + 1;
          break;
        case kTypeDatetime:
          c.type = kTypeDatetime2;
          c.length = 19;
          if (e.length > 5) c.length += FractionDigits(e.length - 5) + 1;
          break;
        case kTypeTimestamp:
          c.type = kTypeTimestamp2;
          c.length = 19;
          if (e.length > 4) c.length += FractionDigits(e.length - 4) + 1;
          break;
        case kTypeBit:
          c.type = kTypeBit;
          // For example, 2 stored bytes give BIT(16).
          c.length = e.length * 8;
          c.packFlags |= kPackFlagBitAsChars;
          break;
        default:
          // BINARY(n), and DECIMAL, whose precision and scale are not kept:
          // its stored bytes.
          SetBinary(&c, kTypeString, e.length);
      }
      break;
    case kMainChar:
    case kMainMysql:
      c.type = kTypeString;
      c.length = e.length;
      c.charset = collation;
      break;
    case kMainVarchar:
    case kMainVarMysql:
      c.type = kTypeVarchar;
      c.length = e.length;
      c.charset = collation;
      break;
    case kMainBinary:
      SetBinary(&c, kTypeVarchar, e.length);
      break;
    case kMainBlob:
    case kMainGeometry: {
      // The field holds a length prefix and an 8-byte pointer.
      const uint32_t prefix = e.length > 8 ? e.length - 8 : 4;
      if (e.mainType == kMainGeometry || serverType == kTypeGeometry) {
        c.type = kTypeGeometry;
        c.charset = kBinaryCollation;
      } else {
        c.type = BlobTypeOfPrefix(prefix);
        // The binary-type flag selects the binary collation, which makes a BLOB type; any other
        // collation makes TEXT.
        c.charset = (e.preciseType & kPreciseBinaryType) ? kBinaryCollation : collation;
      }
      // A prefix of 1 gives 255, 2 gives 65535 and 3 gives 16777215; 4 or more is capped at
      // 4294967295 to avoid shifting by 32.
      c.length = prefix >= 4 ? 4294967295u : (1u << (8 * prefix)) - 1;
      c.packFlags |= BlobPrefixPackFlags(c.type);
      break;
    }
    default:
      SetBinary(&c, kTypeString, e.length);
  }
  // Rounds the byte length down to a whole number of widest characters; for example, 100 with
  // width 3 becomes 99.
  if (c.type == kTypeString || c.type == kTypeVarchar) c.length = c.length / width * width;
  if (c.nullable) c.packFlags |= kPackFlagNullable;
  return c;
}

}  // namespace

bool DefinitionFromDictionary(const SystemTablespace& system, const std::string& dictionaryName,
                              const CollationTable& collations, TableDefinition* def, std::string* error) {
  *def = TableDefinition();
  // A table id of 0 means the name was not found, so the SYS_TABLES lookup is skipped.
  const uint64_t tableId = system.FindTableId(dictionaryName);
  const SysTableEntry* table = tableId ? system.FindSysTable(tableId) : nullptr;
  if (!table) {
    *error = "no .frm file, and the InnoDB dictionary does not list the table";
    return false;
  }
  const Dictionary& dictionary = system.dictionary();
  std::vector<const SysColumnEntry*> columns;
  for (const SysColumnEntry& c : dictionary.columns)
    if (c.tableId == tableId && !(c.preciseType & kPreciseVirtual) && c.position < 0x10000) columns.push_back(&c);
  // The stable sort keeps dictionary order among entries with equal positions.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const SysColumnEntry* a, const SysColumnEntry* b) { return a->position < b->position; });
  if (columns.empty()) {
    *error = "no .frm file, and the InnoDB dictionary lists no column of the table";
    return false;
  }
  def->m_engineName = "InnoDB";
  def->m_engineCode = kEngineInnoDB;
  for (const SysColumnEntry* e : columns) {
    COLUMNDEF c = ColumnOf(*e, collations);
    c.index = static_cast<uint32_t>(def->m_columns.size());
    // The table collation is the first non-binary collation among the columns; if there is none,
    // latin1_swedish_ci is used.
    if (!def->m_tableCharset && c.charset && c.charset != kBinaryCollation) def->m_tableCharset = c.charset;
    def->m_columns.push_back(std::move(c));
  }
  if (!def->m_tableCharset) def->m_tableCharset = collations.FindCollation("latin1_swedish_ci");
  // Checked in order: no compact flag gives redundant, zip-size bits give compressed, and
  // otherwise the atomic-BLOB bit chooses dynamic over compact.
  if (!table->compactFormat) {
    def->m_rowFormat = kRowFormatRedundant;
  } else if (table->type & kTableZipSizeMask) {
    def->m_rowFormat = kRowFormatCompressed;
  } else {
    def->m_rowFormat = (table->type & kTableAtomicBlobs) ? kRowFormatDynamic : kRowFormatCompact;
  }

  // The keys: the clustered one first (unless the server made it), the
  // others in the order of their ids.
  std::vector<const SysIndexEntry*> indexes;
  // GEN_CLUST_INDEX and FTS_DOC_ID_INDEX are skipped, as are empty names and names starting with
  // byte 0xFF.
  for (const SysIndexEntry& i : dictionary.indexes)
    if (i.tableId == tableId && i.name != "GEN_CLUST_INDEX" && i.name != "FTS_DOC_ID_INDEX" &&
        !i.name.empty() && i.name[0] != '\xFF')
      indexes.push_back(&i);
  // The clustered index sorts first; all others are ordered by ascending indexId.
  std::stable_sort(indexes.begin(), indexes.end(), [](const SysIndexEntry* a, const SysIndexEntry* b) {
    bool ac = a->type & kIndexClusteredType, bc = b->type & kIndexClusteredType;
    return ac != bc ? ac : a->indexId < b->indexId;
  });
  for (const SysIndexEntry* index : indexes) {
    KEYDEF key;
    key.name = index->name;
    // A clustered index is marked unique even without the unique bit.
    if (index->type & (kIndexUniqueType | kIndexClusteredType)) key.flags |= kKeyFlagUnique;
    if (index->type & kIndexFulltextType) key.flags |= kKeyFlagFulltext;
    if (index->type & kIndexSpatialType) key.flags |= kKeyFlagSpatial;
    std::vector<const SysFieldEntry*> fields;
    for (const SysFieldEntry& f : dictionary.fields)
      if (f.indexId == index->indexId) fields.push_back(&f);
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SysFieldEntry* a, const SysFieldEntry* b) { return a->position < b->position; });
    // A key is treated as PRIMARY by name alone, compared case-insensitively.
    const bool primary = ToUpperAscii(key.name) == "PRIMARY";
    for (const SysFieldEntry* f : fields) {
      size_t number = 0;
      // Columns are matched by name, ignoring ASCII case. number is 1-based, so 0 means no match,
      // and that field is dropped from the key.
      for (size_t i = 0; i < def->m_columns.size() && number == 0; ++i)
        if (ToLowerAscii(def->m_columns[i].name) == ToLowerAscii(f->columnName)) number = i + 1;
      if (number == 0) continue;
      COLUMNDEF& column = def->m_columns[number - 1];
      KEYPARTDEF part;
      part.fieldNumber = static_cast<uint16_t>(number);
      // A key part's length is the prefix bytes when there is a prefix, else the column's full
      // stored size.
      part.length = static_cast<uint16_t>(f->prefixLength ? f->prefixLength : StoredSize(column));
      if (f->prefixLength) {
        const CHARSETDEF& charset = collations.Lookup(column.charset);
        // The prefix is converted to characters; for example, 30 bytes under a 3-byte collation
        // gives prefixLength 10.
        uint32_t width = column.charset == kBinaryCollation || charset.maxBytes == 0 ? 1 : charset.maxBytes;
        part.prefixLength = static_cast<uint16_t>(f->prefixLength / width);
      }
      // The sum is kept in 16 bits, so it wraps past 65535.
      key.keyLength = static_cast<uint16_t>(key.keyLength + part.length);
      key.parts.push_back(part);
      // A PRIMARY key marks its columns primary; any other unique key, including a clustered one
      // with another name, marks them unique.
      if (primary) column.primary = 1;
      else if (key.IsUnique()) column.unique = 1;
    }
    key.partCount = static_cast<uint8_t>(key.parts.size());
    // A key none of whose fields matched a column is not added.
    if (!key.parts.empty()) def->m_keys.push_back(std::move(key));
  }
  for (const COLUMNDEF& c : def->m_columns) {
    const SizeRule rule = SqlTypeOf(c.type).size;
    // A single variable-length or BLOB column sets the pack-record option for the whole table.
    if (rule == SizeRule::kVarLength || rule == SizeRule::kBlob) def->m_createOptions |= kCreateOptionPackRecord;
  }
  LayOutServerRecord(def);
  return true;
}

}  // namespace qm
