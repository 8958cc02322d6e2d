/*
 * Describes each SQL type code by one table row and derives from that row a column's stored size
 * and length prefix. TypesByCode spreads kTypes at compile time into an array indexed by code.
 * Codes without a row keep only their code. The old TIME, DATETIME and TIMESTAMP codes switch to
 * the kHiresTypes rows when their declared length is longer than their display width plus one,
 * because the extra characters are fractional digits. StoredSize picks a byte count by the row's
 * size rule, and LengthPrefixBytes gives the prefix that VARCHAR and BLOB-like values carry.
 */
#include "values/sql_type.h"

#include <array>

namespace qm {
namespace {

constexpr uint8_t kNoWidth = 0;
// TemporalPrecision subtracts these display widths from a column's length; whatever lies beyond
// the width and the point counts as fraction digits.
constexpr uint8_t kTimeWidth = 10;      // HH:MM:SS with up to 3 hour digits
constexpr uint8_t kDateTimeWidth = 19;  // YYYY-MM-DD HH:MM:SS

// One line per type code: class, size rule, bytes, display width, stored as
// an integer, always unsigned.
constexpr SqlType kTypes[] = {
    {kTypeDecimalOld, TypeClass::kDecimal, SizeRule::kLength, 0, kNoWidth, false, false},
    {kTypeTiny, TypeClass::kInteger, SizeRule::kFixed, 1, kNoWidth, true, false},
    {kTypeShort, TypeClass::kInteger, SizeRule::kFixed, 2, kNoWidth, true, false},
    {kTypeLong, TypeClass::kInteger, SizeRule::kFixed, 4, kNoWidth, true, false},
    {kTypeFloat, TypeClass::kFloat, SizeRule::kFixed, 4, kNoWidth, false, false},
    {kTypeDouble, TypeClass::kFloat, SizeRule::kFixed, 8, kNoWidth, false, false},
    {kTypeNull, TypeClass::kNull, SizeRule::kNone, 0, kNoWidth, false, false},
    {kTypeTimestamp, TypeClass::kTemporal, SizeRule::kFixed, 4, kDateTimeWidth, true, true},
    {kTypeLongLong, TypeClass::kInteger, SizeRule::kFixed, 8, kNoWidth, true, false},
    {kTypeInt24, TypeClass::kInteger, SizeRule::kFixed, 3, kNoWidth, true, false},
    {kTypeDate, TypeClass::kTemporal, SizeRule::kFixed, 4, kNoWidth, true, false},
    {kTypeTime, TypeClass::kTemporal, SizeRule::kFixed, 3, kTimeWidth, true, false},
    {kTypeDatetime, TypeClass::kTemporal, SizeRule::kFixed, 8, kDateTimeWidth, true, false},
    {kTypeYear, TypeClass::kTemporal, SizeRule::kFixed, 1, kNoWidth, true, true},
    {kTypeNewDate, TypeClass::kTemporal, SizeRule::kFixed, 3, kNoWidth, true, false},
    {kTypeVarchar, TypeClass::kCharacter, SizeRule::kVarLength, 0, kNoWidth, false, false},
    {kTypeBit, TypeClass::kBit, SizeRule::kBits, 0, kNoWidth, false, true},
    {kTypeTimestamp2, TypeClass::kTemporal, SizeRule::kFraction, 4, kDateTimeWidth, false, true},
    {kTypeDatetime2, TypeClass::kTemporal, SizeRule::kFraction, 5, kDateTimeWidth, false, false},
    {kTypeTime2, TypeClass::kTemporal, SizeRule::kFraction, 3, kTimeWidth, false, false},
    {kTypeJson, TypeClass::kJson, SizeRule::kBlob, 4, kNoWidth, false, false},
    {kTypeNewDecimal, TypeClass::kDecimal, SizeRule::kDecimal, 0, kNoWidth, false, false},
    {kTypeEnum, TypeClass::kEnum, SizeRule::kEnum, 0, kNoWidth, true, true},
    {kTypeSet, TypeClass::kSet, SizeRule::kSet, 0, kNoWidth, true, true},
    {kTypeTinyBlob, TypeClass::kBlob, SizeRule::kBlob, 1, kNoWidth, false, false},
    {kTypeMediumBlob, TypeClass::kBlob, SizeRule::kBlob, 3, kNoWidth, false, false},
    {kTypeLongBlob, TypeClass::kBlob, SizeRule::kBlob, 4, kNoWidth, false, false},
    {kTypeBlob, TypeClass::kBlob, SizeRule::kBlob, 2, kNoWidth, false, false},
    {kTypeVarString, TypeClass::kCharacter, SizeRule::kLength, 0, kNoWidth, false, false},
    {kTypeString, TypeClass::kCharacter, SizeRule::kLength, 0, kNoWidth, false, false},
    {kTypeGeometry, TypeClass::kGeometry, SizeRule::kBlob, 4, kNoWidth, false, false},
};

// The high-resolution forms of the old TIME, DATETIME and TIMESTAMP codes.
constexpr SqlType kHiresTypes[] = {
    {kTypeTimestamp, TypeClass::kTemporal, SizeRule::kHires, 0, kDateTimeWidth, false, true},
    {kTypeTime, TypeClass::kTemporal, SizeRule::kHires, 0, kTimeWidth, false, false},
    {kTypeDatetime, TypeClass::kTemporal, SizeRule::kHires, 0, kDateTimeWidth, false, false},
};

// Every type code's entry: those of kTypes, class kUnknown for the others.
constexpr std::array<SqlType, kSqlTypeCodes> TypesByCode() {
  std::array<SqlType, kSqlTypeCodes> out{};
  // Each slot first gets its own code, so a code without a row still reports the code that was
  // asked for.
  for (size_t code = 0; code < kSqlTypeCodes; ++code) out[code].code = static_cast<uint32_t>(code);
  // A later kTypes row overwrites an earlier row with the same code.
  for (const SqlType& t : kTypes) out[t.code] = t;
  return out;
}

// Fractional digits are capped at 6 (microseconds) in every size function below.
constexpr uint32_t kMaxFractionDigits = 6;
// Sizes of the high-resolution forms by fractional digits (0..6): TIME and
// DATETIME are one packed integer of microseconds shifted to the column's
// digits, TIMESTAMP is 4 bytes of seconds and then the fraction.
constexpr uint8_t kHiresTimeBytes[kMaxFractionDigits + 1] = {3, 4, 4, 5, 5, 5, 6};
constexpr uint8_t kHiresDateTimeBytes[kMaxFractionDigits + 1] = {5, 6, 6, 7, 7, 7, 8};
// E.g. DATETIME(3) takes 7 bytes and TIMESTAMP(3) takes 4 + 2 = 6.
constexpr uint8_t kHiresFractionBytes[kMaxFractionDigits + 1] = {0, 1, 1, 2, 2, 3, 3};
constexpr uint32_t kTimestampSecondsBytes = 4;
// A VARCHAR of up to this many bytes has a one-byte length prefix.
constexpr uint32_t kShortVarcharLength = 255;

// The pack flags name the length prefix of a value stored like a BLOB by
// the integer type of that size (bits 3-6); 0 when they name none.
uint32_t PrefixFromPackFlags(const COLUMNDEF& c) {
  // Bits 3 to 6 hold an integer type code; e.g. kTypeShort << 3, which BlobPrefixPackFlags gives
  // for BLOB, yields a 2-byte prefix.
  switch ((c.packFlags >> 3) & 15u) {
    case kTypeTiny: return 1;
    case kTypeShort: return 2;
    case kTypeInt24: return 3;
    case kTypeLong: return 4;
    default: return 0;
  }
}

}  // namespace

namespace sql_type_tables {
// Filled when the program is compiled: no guard on the readers' paths.
constexpr std::array<SqlType, kSqlTypeCodes> kByCodeArray = TypesByCode();
const SqlType* const kByCode = kByCodeArray.data();
const SqlType kUnknown{};
}  // namespace sql_type_tables

bool IsHiresTemporal(const COLUMNDEF& c) {
  // Only the old codes switch. E.g. a TIME column of length 14 has precision 14 - 10 - 1 = 3, so
  // it is high-resolution.
  bool oldCode = c.type == kTypeTime || c.type == kTypeDatetime || c.type == kTypeTimestamp;
  return oldCode && TemporalPrecision(c) > 0;
}

const SqlType& HiresOrCodeSqlType(const COLUMNDEF& c) {
  if (IsHiresTemporal(c))
    for (const SqlType& t : kHiresTypes)
      if (t.code == c.type) return t;
  // Columns that are not high-resolution, and every other code, take the plain row.
  return SqlTypeOf(c.type);
}

// JSON and GEOMETRY are stored like BLOBs (size rule kBlob) but are not of the BLOB class, so this
// test and the next disagree for them.
bool IsBlobType(uint32_t code) { return SqlTypeOf(code).typeClass == TypeClass::kBlob; }

bool IsStoredAsBlob(uint32_t code) { return SqlTypeOf(code).size == SizeRule::kBlob; }

// 0 for widths that have no integer type: 0, 5 to 7, and over 8.
uint32_t IntegerTypeOfWidth(uint32_t bytes) {
  switch (bytes) {
    case 1: return kTypeTiny;
    case 2: return kTypeShort;
    case 3: return kTypeInt24;
    case 4: return kTypeLong;
    case 8: return kTypeLongLong;
    default: return 0;
  }
}

// Any other prefix, 0 included, maps to LONGBLOB.
uint32_t BlobTypeOfPrefix(uint32_t prefix) {
  switch (prefix) {
    case 1: return kTypeTinyBlob;
    case 2: return kTypeBlob;
    case 3: return kTypeMediumBlob;
    default: return kTypeLongBlob;
  }
}

// Two digits per byte, rounded up: precision 3 gives 2 bytes and precision 6 gives 3.
size_t FractionBytes(uint32_t precision) { return (precision + 1) / 2; }

size_t HiresFractionBytes(uint32_t precision) {
  // A precision above 6 is clamped so the lookup stays inside the table.
  return kHiresFractionBytes[precision > kMaxFractionDigits ? kMaxFractionDigits : precision];
}

uint32_t HiresTemporalBytes(uint32_t code, uint32_t precision) {
  uint32_t digits = precision > kMaxFractionDigits ? kMaxFractionDigits : precision;
  switch (code) {
    case kTypeTime: return kHiresTimeBytes[digits];
    case kTypeDatetime: return kHiresDateTimeBytes[digits];
    // TIMESTAMP keeps 4 bytes of seconds, and the fraction bytes follow them.
    case kTypeTimestamp: return kTimestampSecondsBytes + kHiresFractionBytes[digits];
    default: return 0;
  }
}

uint32_t TemporalPrecision(const COLUMNDEF& c) {
  // E.g. a DATETIME of length 23 has 23 - 19 - 1 = 3 digits, while length 20 or less has none.
  // Types without a display width never have fractional digits.
  uint32_t base = SqlTypeOf(c.type).displayWidth;
  if (base == 0 || c.length <= base + 1) return 0;
  uint32_t digits = c.length - base - 1;
  return digits > kMaxFractionDigits ? kMaxFractionDigits : digits;
}

// Up to 255 members fit in one byte; more members take two.
size_t EnumPackLength(size_t members) { return members < 256 ? 1 : 2; }

size_t SetPackLength(size_t members) {
  // One bit per member, in whole bytes: 20 members take 3 bytes and 40 take 8, since sizes of 5 to
  // 7 bytes round up to 8. No members still take 1 byte.
  size_t n = (members + 7) / 8;
  if (n == 0) return 1;
  return n > 4 ? 8 : n;
}

// Whole bytes for the bits: 10 bits take 2.
uint32_t BitBytes(uint32_t bits) { return bits / 8 + (bits % 8 ? 1 : 0); }

uint32_t StoredSize(const COLUMNDEF& c) {
  const SqlType& t = ColumnSqlType(c);
  switch (t.size) {
    case SizeRule::kNone: return 0;
    case SizeRule::kFixed: return t.bytes;
    // Fraction types add the fraction bytes to their fixed part: DATETIME2(4) takes 5 + 2 = 7.
    case SizeRule::kFraction: return t.bytes + static_cast<uint32_t>(FractionBytes(TemporalPrecision(c)));
    case SizeRule::kDecimal: return static_cast<uint32_t>(DecimalBinarySize(c.precision, c.decimals));
    case SizeRule::kLength:
    case SizeRule::kVarLength:
    // These rules take the column's length field as it stands; for VARCHAR that is the longest
    // value, without its prefix.
    case SizeRule::kBlob: return c.length;
    case SizeRule::kEnum: return static_cast<uint32_t>(EnumPackLength(c.values.size()));
    case SizeRule::kSet: return static_cast<uint32_t>(SetPackLength(c.values.size()));
    case SizeRule::kBits: return BitBytes(c.length);
    case SizeRule::kHires: return HiresTemporalBytes(c.type, TemporalPrecision(c));
  }
  return 0;
}

uint32_t LengthPrefixBytes(const COLUMNDEF& c) {
  const SqlType& t = SqlTypeOf(c.type);
  switch (t.size) {
    // E.g. a VARCHAR of length 256 has a 2-byte prefix.
    case SizeRule::kVarLength: return c.length <= kShortVarcharLength ? 1 : 2;
    case SizeRule::kBlob: {
      // A prefix named in the pack flags wins; otherwise the type's own bytes apply, e.g. 2 for
      // BLOB and 4 for JSON.
      uint32_t named = PrefixFromPackFlags(c);
      return named ? named : t.bytes;
    }
    default: return 0;
  }
}

}  // namespace qm
