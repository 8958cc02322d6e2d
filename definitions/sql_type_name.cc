/*
 * Turns a column's type code and stored sizes into the SQL type text shown in a structure listing.
 * Character lengths are stored in bytes and divided by the charset's bytes per character. DECIMAL,
 * and FLOAT or DOUBLE with a scale, show their precision and scale, and ENUM and SET print their
 * quoted label list. A binary collation picks the BINARY and BLOB spellings over CHAR and TEXT,
 * and integer names carry no display width or sign.
 */
#include "definitions/sql_type_name.h"

namespace qm {

namespace {

// Kinds 1 to 7 name a geometry subtype; 0 or any other kind prints GEOMETRY.
const char* GeometryName(int32_t kind) {
  switch (kind) {
    case 1: return "POINT";
    case 2: return "LINESTRING";
    case 3: return "POLYGON";
    case 4: return "MULTIPOINT";
    case 5: return "MULTILINESTRING";
    case 6: return "MULTIPOLYGON";
    case 7: return "GEOMETRYCOLLECTION";
    default: return "GEOMETRY";
  }
}

// Bytes per character for dividing stored lengths: 0 (do not divide) when
// the table has no collation or the column's collation is unknown.
uint32_t CharacterWidth(const COLUMNDEF& column, uint32_t tableCharset,
                        const CollationTable& collations) {
  if (tableCharset == 0) return 0;
  return collations.Lookup(column.charset).maxBytes;
}

std::string InParentheses(uint32_t n) { return "(" + std::to_string(n) + ")"; }

// Length 200 with width 4 prints (50). A width of 0 or a length of 0 prints the stored number
// unchanged, as (200) or (0).
std::string Characters(uint32_t length, uint32_t width) {
  return InParentheses(width != 0 && length != 0 ? length / width : length);
}

std::string WithValueList(const char* name, const COLUMNDEF& column) {
  std::string text = name;
  if (!column.valueListText.empty()) text += "(" + column.valueListText + ")";
  return text;
}

// A scale is shown only when one is set: decimals 0 gives a plain FLOAT, while precision 7 with
// decimals 3 gives FLOAT(7,3).
std::string Scaled(const char* name, const COLUMNDEF& column) {
  std::string text = name;
  if (column.decimals != 0)
    text += "(" + std::to_string(column.precision) + "," + std::to_string(column.decimals) + ")";
  return text;
}

}  // namespace

std::string GetSqlTypeName(const COLUMNDEF& column, uint32_t tableCharset,
                           const CollationTable& collations) {
  const uint32_t w = CharacterWidth(column, tableCharset, collations);
  const bool binary = column.charset == kBinaryCollation;
  switch (column.type) {
    case kTypeDecimalOld:
    case kTypeNewDecimal:
      // DECIMAL always shows both numbers, so a scale of 0 prints as DECIMAL(10,0).
      return "DECIMAL(" + std::to_string(column.precision) + "," + std::to_string(column.decimals) + ")";
    case kTypeTiny: return "TINYINT";
    case kTypeShort: return "SMALLINT";
    case kTypeLong: return "INT";
    case kTypeFloat: return Scaled("FLOAT", column);
    case kTypeDouble: return Scaled("DOUBLE", column);
    case kTypeTimestamp:
    case kTypeTimestamp2: return "TIMESTAMP";
    case kTypeLongLong: return "BIGINT";
    case kTypeInt24: return "MEDIUMINT";
    case kTypeDate:
    case kTypeNewDate: return "DATE";
    case kTypeTime:
    case kTypeTime2: return "TIME";
    case kTypeDatetime:
    case kTypeDatetime2: return "DATETIME";
    case kTypeYear: return "YEAR";
    case kTypeVarchar: return (binary ? "VARBINARY" : "VARCHAR") + Characters(column.length, w);
    case kTypeBit: return "BIT" + InParentheses(column.length);
    case kTypeJson: return "JSON";
    case kTypeEnum: return WithValueList("ENUM", column);
    case kTypeSet: return WithValueList("SET", column);
    case kTypeTinyBlob: return binary ? "TINYBLOB" : "TINYTEXT";
    case kTypeMediumBlob: return binary ? "MEDIUMBLOB" : "MEDIUMTEXT";
    case kTypeLongBlob: return binary ? "LONGBLOB" : "LONGTEXT";
    case kTypeBlob: return binary ? "BLOB" : "TEXT";
    // kTypeVarString divides its length by the width for BINARY and CHAR alike, while kTypeString
    // below shows a BINARY length as stored.
    case kTypeVarString: return (binary ? "BINARY" : "CHAR") + Characters(column.length, w);
    case kTypeString:
      return binary ? "BINARY" + InParentheses(column.length) : "CHAR" + Characters(column.length, w);
    case kTypeGeometry: return GeometryName(column.geometryKind);
    default: return "UNKNOWN DATATYPE";
  }
}

}  // namespace qm
