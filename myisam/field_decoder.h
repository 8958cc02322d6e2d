// Storage rules shared by the row readers of both engines: each turns the
// bytes of one stored value into the parts of a qm::Value. The callers cut
// the bytes out of their own record layouts.
#ifndef QUARRIMEND_MYISAM_FIELD_DECODER_H_
#define QUARRIMEND_MYISAM_FIELD_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "engine/value.h"

namespace qm {

// ---- DECIMAL (packed binary: groups of nine digits, big-endian) ----

// Bytes of a packed DECIMAL(precision, scale).
size_t DecimalBinarySize(uint32_t precision, uint32_t scale);
// "[-]digits[.digits]" with exactly scale fraction digits. False (and "0")
// when a digit group is out of range.
bool FormatDecimal(ByteView packed, uint32_t precision, uint32_t scale, std::string* text);

// ---- temporal values ----

// Bytes of fractional seconds after TIME2/DATETIME2/TIMESTAMP2 for 0..6 digits.
size_t FractionBytes(uint32_t precision);
// Fractional digits of a TIME, DATETIME or TIMESTAMP column, from its
// display length (10 or 19, plus a point and the digits).
uint32_t TemporalPrecision(const COLUMNDEF& c);

// DATE, 3 bytes: day in bits 0-4, month in 5-8, year from bit 9.
TemporalParts DecodeDate(uint32_t value);
// Old DATE (type 10): the integer YYYYMMDD.
TemporalParts DecodeDateNumber(uint32_t yyyymmdd);
// Old TIME: the signed integer [-]HHMMSS.
TemporalParts DecodeTimeNumber(int32_t hhmmss);
// Old DATETIME: the integer YYYYMMDDHHMMSS.
TemporalParts DecodeDateTimeNumber(uint64_t yyyymmddhhmmss);
// TIME2: 3 big-endian bytes offset by 0x800000, then the fraction bytes.
TemporalParts DecodeTime2(ByteView b, uint32_t precision);
// DATETIME2: 5 big-endian bytes offset by 2^39 (year*13+month, day, hour,
// minute, second), then the fraction bytes.
TemporalParts DecodeDateTime2(ByteView b, uint32_t precision);
// TIMESTAMP2: 4 big-endian bytes of seconds, then the fraction bytes.
void DecodeTimestamp2(ByteView b, uint32_t precision, uint64_t* seconds, uint32_t* microsecond);
// A kTimestamp value: seconds since 1970 (0 = the zero timestamp) and its
// calendar parts in UTC.
Value TimestampValue(uint32_t fieldType, uint64_t seconds, uint32_t microsecond, uint32_t precision);

// ---- character data ----

// Character data of a character set (by its name in the collation table) as
// UTF-8: utf8/utf8mb3/utf8mb4 as they are, latin1 as Windows-1252, ucs2,
// utf16 and utf32 big-endian, utf16le, other sets through iconv; an unknown
// set: valid UTF-8 as it is, else Windows-1252.
std::string DecodeStoredText(std::string_view bytes, const std::string& charsetName);
// A character or binary value of column c: kBinary for collation 63, else
// kString in UTF-8 (padded CHAR loses its trailing spaces when stripPad).
Value StringValue(const COLUMNDEF& c, ByteView bytes, const CollationTable& collations, bool stripPad);

// ---- ENUM, SET, BIT ----

size_t EnumPackLength(size_t members);
size_t SetPackLength(size_t members);
Value EnumValue(const COLUMNDEF& c, uint64_t number);
Value SetValue(const COLUMNDEF& c, uint64_t mask);
Value BitValue(const COLUMNDEF& c, uint64_t bits);

// Sign-extends the low width bytes of v.
int64_t SignExtend(uint64_t v, size_t width);

// ---- One field of either engine ----

// The value of column c from its field bytes in the form both storage
// engines share: integers, YEAR, ENUM, SET, DATE and the old temporal
// numbers little-endian (InnoDB's big-endian, sign-flipped integers
// normalized first); FLOAT/DOUBLE as stored; DECIMAL, TIME2, DATETIME2,
// TIMESTAMP2 and BIT big-endian; for VARCHAR, the BLOB family, JSON and
// GEOMETRY the value's bytes without their length prefix. isSigned decides
// integer columns; bitHighBits are the bits of a BIT column kept outside its
// field (MyISAM keeps them among the null flags), above the field's bits.
Value DecodeFieldValue(const COLUMNDEF& c, ByteView b, bool isSigned, uint64_t bitHighBits,
                       const CollationTable& collations);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_FIELD_DECODER_H_
