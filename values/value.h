// Value: one column value of one row, decoded from its stored bytes but not
// yet turned into text. The row readers of both storage engines produce
// values; the preview texts of the record list, the exact texts of the
// command-line tool and the SQL literals of a saved script are formatters
// over them, so each storage rule is decoded in one place only.
#ifndef QUARRIMEND_VALUES_VALUE_H_
#define QUARRIMEND_VALUES_VALUE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

enum class ValueKind : uint8_t {
  kNull,      // SQL NULL
  kNone,      // no stored value to show (a type without a rule, a VIRTUAL column)
  kSigned,    // integer: i
  kUnsigned,  // integer: u
  kFloat,     // FLOAT (single precision): d holds the float's value exactly
  kDouble,    // DOUBLE: d
  kDecimal,   // DECIMAL: text holds [-]digits[.digits] with exactly the column's scale
  kDate,      // temporal parts: t
  kTime,
  kDateTime,
  kTimestamp,  // seconds since 1970 in u (UTC), and t its calendar parts in UTC
  kYear,       // u: 0 (the zero year) or 1901..2155
  kString,     // character data: bytes holds the text in UTF-8 (CHAR without its
               // pad spaces), u the stored length in bytes
  kBinary,     // binary string or BLOB (collation 63): bytes
  kEnum,       // u: member number (0 = the empty member); text: its label in UTF-8
  kSet,        // u: member mask; text: the members' labels joined by ","
  kBit,        // u: the value; width: its bit count
  kGeometry,   // bytes: the stored geometry (SRID + WKB)
  kExternal,   // a value stored outside the record and not read: length in u
  kUnknown,    // a value whose stored bytes are lost (the part of a deleted
               // record the free-space links were written over): shown as
               // NULL, flagged
};

struct TemporalParts {
  bool negative = false;  // TIME only
  uint32_t year = 0, month = 0, day = 0;
  uint32_t hour = 0, minute = 0, second = 0;  // hour may exceed 23 for TIME
  uint32_t microsecond = 0;
  uint8_t precision = 0;  // digits of fractional seconds to show (0..6)
};

struct Value {
  ValueKind kind = ValueKind::kNull;
  // The column's type code (FieldType): the formatters choose placeholders by it.
  uint32_t fieldType = 0;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  // kBit: number of bits. kSigned, kUnsigned, kFloat, kDouble, kDecimal: the
  // ZEROFILL display width (the exact text is padded with leading zeros to
  // that many characters), 0 without ZEROFILL.
  uint32_t width = 0;
  uint32_t decimals = 0;   // kFloat, kDouble: the scale of FLOAT(M,D) / DOUBLE(M,D); 0 without one
  uint32_t collation = 0;  // kString, kBinary: the column's collation number
  TemporalParts t;
  // kDecimal, kEnum, kSet: the text; kString, kBinary, kGeometry: the bytes.
  std::string bytes;

  // Back to a NULL of type `type`, keeping the memory of `bytes`: the row
  // readers decode into the values of the row before.
  void Reset(uint32_t type) {
    kind = ValueKind::kNull;
    fieldType = type;
    i = 0;
    u = 0;
    d = 0;
    width = 0;
    decimals = 0;
    collation = 0;
    t = TemporalParts();
    bytes.clear();
  }

  static Value Null(uint32_t type) {
    Value v;
    v.fieldType = type;
    return v;
  }
  // Shown as NULL: SQL NULL, or a value whose bytes are lost.
  bool IsNull() const { return kind == ValueKind::kNull || kind == ValueKind::kUnknown; }
  bool IsUnknown() const { return kind == ValueKind::kUnknown; }
};

// One row: the values of every column, in column order.
using ValueRow = std::vector<Value>;

}  // namespace qm

#endif  // QUARRIMEND_VALUES_VALUE_H_
