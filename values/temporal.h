// Temporal values from their stored forms: the old integer forms of DATE,
// TIME and DATETIME, the 3-byte DATE, the binary TIME2, DATETIME2 and
// TIMESTAMP2 (big-endian, then the fraction bytes), the high-resolution
// forms of the old TIME, DATETIME and TIMESTAMP codes, and timestamps as
// seconds since 1970. Sizes and fractional digits are rules of
// values/sql_type.h.
#ifndef QUARRIMEND_VALUES_TEMPORAL_H_
#define QUARRIMEND_VALUES_TEMPORAL_H_

#include <cstdint>

#include "engine/byte_view.h"
#include "values/value.h"

namespace qm {

// DATE, 3 bytes: day in bits 0-4, month in 5-8, year from bit 9.
inline TemporalParts DecodeDate(uint32_t value) {
  TemporalParts t;
  t.day = value & 0x1F;
  t.month = (value >> 5) & 0xF;
  t.year = (value >> 9) & 0x3FFF;
  return t;
}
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
// The high-resolution forms of the old TIME, DATETIME and TIMESTAMP codes
// (precision 1..6), sized by HiresTemporalBytes:
// TIME: one big-endian integer, the signed time in units of the last
// fractional digit plus the offset of 838:59:59 and one second.
TemporalParts DecodeTimeHires(ByteView b, uint32_t precision);
// DATETIME: one big-endian integer in units of the last fractional digit:
// ((((year*13+month)*32+day)*24+hour)*60+minute)*60+second, then the
// microseconds; 0 is the zero date.
TemporalParts DecodeDateTimeHires(ByteView b, uint32_t precision);
// TIMESTAMP: 4 big-endian bytes of seconds since 1970, then the fraction
// in units of its last digit (HiresFractionBytes big-endian bytes).
void DecodeTimestampHires(ByteView b, uint32_t precision, uint64_t* seconds, uint32_t* microsecond);
// A kTimestamp value: seconds since 1970 (0 = the zero timestamp) and its
// calendar parts in UTC.
Value TimestampValue(uint32_t fieldType, uint64_t seconds, uint32_t microsecond, uint32_t precision);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_TEMPORAL_H_
