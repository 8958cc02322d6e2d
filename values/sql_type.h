// The storage rules of each SQL type code (FieldType): the class of data it
// holds, how many bytes its field takes (a fixed count, or one computed from
// the column's precision, fractional digits, member count or bit count), and
// the length prefix of the variable-length types. The record layouts of both
// storage engines, the decoders and the text formatters take these rules from
// here only.
#ifndef QUARRIMEND_VALUES_SQL_TYPE_H_
#define QUARRIMEND_VALUES_SQL_TYPE_H_

#include <cstddef>
#include <cstdint>

#include "engine/table_definition.h"

namespace qm {

// What a type holds.
enum class TypeClass : uint8_t {
  kUnknown,    // a code this program has no rule for
  kNull,       // the NULL type: no data
  kInteger,    // TINYINT, SMALLINT, MEDIUMINT, INT, BIGINT
  kFloat,      // FLOAT, DOUBLE
  kDecimal,    // DECIMAL, packed and in the old character form
  kTemporal,   // DATE, TIME, DATETIME, TIMESTAMP (old and new forms), YEAR
  kCharacter,  // CHAR, VARCHAR and the binary strings
  kBlob,       // the BLOB family: TINYBLOB..LONGBLOB and the TEXT types
  kJson,
  kGeometry,
  kEnum,
  kSet,
  kBit,
};

// How the stored size of a field follows from its column.
enum class SizeRule : uint8_t {
  kNone,       // no bytes of its own
  kFixed,      // always `bytes`
  kFraction,   // `bytes`, then the fraction bytes of the column's fractional digits
  kDecimal,    // the packed size of DECIMAL(precision, decimals)
  kLength,     // the column's length (CHAR, the old DECIMAL and VARCHAR forms)
  kVarLength,  // at most the column's length, after a 1- or 2-byte length prefix
  kBlob,       // a length prefix of `bytes` bytes; the value lies outside the field
  kEnum,       // 1 or 2 bytes by the member count
  kSet,        // 1 to 4, or 8, bytes by the member count
  kBits,       // one byte per 8 bits, rounded up
  kHires,      // the high-resolution forms of the old TIME, DATETIME and
               // TIMESTAMP codes: a size per type and fractional digits
};

struct SqlType {
  uint32_t code = 0;  // FieldType
  TypeClass typeClass = TypeClass::kUnknown;
  SizeRule size = SizeRule::kNone;
  // kFixed: the size; kFraction: the bytes before the fraction; kBlob: the
  // length prefix the type names.
  uint8_t bytes = 0;
  // TIME, DATETIME, TIMESTAMP: the display length without fractional
  // seconds (a longer length holds a point and the fractional digits).
  uint8_t displayWidth = 0;
  // Stored as an integer of the field's size: the integer types, YEAR,
  // ENUM, SET and the old temporal forms (DATE, TIME, DATETIME, TIMESTAMP).
  bool integerStored = false;
  // The server marks the type's fields unsigned whatever the definition says.
  bool alwaysUnsigned = false;
};

// Type codes fit a byte.
constexpr size_t kSqlTypeCodes = 256;
namespace sql_type_tables {
extern const SqlType* const kByCode;  // kSqlTypeCodes entries
extern const SqlType kUnknown;
// Bytes of a packed group of 0..9 decimal digits.
constexpr uint32_t kDigitsPerGroup = 9;
constexpr size_t kDigitBytes[kDigitsPerGroup + 1] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
}  // namespace sql_type_tables

// The rules of a type code; an entry of class kUnknown for codes without one.
inline const SqlType& SqlTypeOf(uint32_t code) {
  return code < kSqlTypeCodes ? sql_type_tables::kByCode[code] : sql_type_tables::kUnknown;
}
// The rules of a column: those of its type code, except for the old TIME,
// DATETIME and TIMESTAMP codes (11, 12, 7) declared with fractional
// seconds. Those are stored in their high-resolution forms (MariaDB 5.3's,
// still made when the 5.6 formats are switched off): big-endian packed
// values of a size set by the fractional digits, not integers.
const SqlType& HiresOrCodeSqlType(const COLUMNDEF& c);
inline const SqlType& ColumnSqlType(const COLUMNDEF& c) {
  const bool oldTemporal = c.type == kTypeTime || c.type == kTypeDatetime || c.type == kTypeTimestamp;
  return oldTemporal ? HiresOrCodeSqlType(c) : SqlTypeOf(c.type);
}
// The old TIME, DATETIME or TIMESTAMP code with fractional digits.
bool IsHiresTemporal(const COLUMNDEF& c);

// The BLOB family (TINYBLOB, BLOB, MEDIUMBLOB, LONGBLOB and their TEXT twins).
bool IsBlobType(uint32_t code);
// Stored like a BLOB: a length prefix in the record, the value elsewhere
// (the BLOB family, JSON and GEOMETRY).
bool IsStoredAsBlob(uint32_t code);
// The bytes of a type stored as an integer of fixed size (the integer
// types, YEAR and the old temporal forms); 0 for other types.
inline size_t IntegerWidth(uint32_t code) {
  const SqlType& t = SqlTypeOf(code);
  return t.integerStored && t.size == SizeRule::kFixed ? t.bytes : 0;
}
// The integer type stored in that many bytes (1, 2, 3, 4 or 8); 0 for
// other widths.
uint32_t IntegerTypeOfWidth(uint32_t bytes);
// The BLOB type whose length prefix takes that many bytes (1 to 4).
uint32_t BlobTypeOfPrefix(uint32_t prefix);

// Bytes of fractional seconds after TIME2/DATETIME2/TIMESTAMP2 for 0..6 digits.
size_t FractionBytes(uint32_t precision);
// Bytes of the fraction after the seconds of a high-resolution TIMESTAMP:
// the fraction, counted in units of its last digit, as a big-endian integer.
size_t HiresFractionBytes(uint32_t precision);
// Bytes of a high-resolution TIME, DATETIME or TIMESTAMP (type code 11,
// 12 or 7) of 0..6 fractional digits; 0 for other codes.
uint32_t HiresTemporalBytes(uint32_t code, uint32_t precision);
// Fractional digits of a TIME, DATETIME or TIMESTAMP column, from its
// display length (10 or 19, plus a point and the digits); 0 for other types.
uint32_t TemporalPrecision(const COLUMNDEF& c);
// Bytes of a packed group of 0..9 decimal digits.
inline size_t DecimalGroupBytes(uint32_t digits) {
  return digits <= sql_type_tables::kDigitsPerGroup ? sql_type_tables::kDigitBytes[digits] : 0;
}
// Bytes of a packed DECIMAL(precision, scale); 0 when scale > precision.
inline size_t DecimalBinarySize(uint32_t precision, uint32_t scale) {
  using sql_type_tables::kDigitBytes;
  using sql_type_tables::kDigitsPerGroup;
  if (scale > precision) return 0;
  const uint32_t intg = precision - scale;
  return (intg / kDigitsPerGroup) * 4 + kDigitBytes[intg % kDigitsPerGroup] + (scale / kDigitsPerGroup) * 4 +
         kDigitBytes[scale % kDigitsPerGroup];
}
// Bytes of an ENUM or SET value of that many members. A SET whose member
// list is missing from its definition still takes one byte.
size_t EnumPackLength(size_t members);
size_t SetPackLength(size_t members);
// Bytes of a BIT(bits) value: one per 8 bits, rounded up.
uint32_t BitBytes(uint32_t bits);

// Bytes of a field of column c: the type's fixed or computed size; for
// VARCHAR and the types stored like a BLOB the longest value the column
// holds (its length), the length prefix aside; 0 for a type without stored
// bytes or without a rule.
uint32_t StoredSize(const COLUMNDEF& c);
// The length prefix in front of a VARCHAR value (1 byte up to 255 bytes of
// data, else 2) or of a value stored like a BLOB (the size the pack flags
// name, else the type's own); 0 for other types.
uint32_t LengthPrefixBytes(const COLUMNDEF& c);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_SQL_TYPE_H_
