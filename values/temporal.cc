/*
 * Decodes each stored form of DATE, TIME, DATETIME and TIMESTAMP into TemporalParts, or into
 * seconds and microseconds for the timestamps. The byte counts come from values/sql_type.h
 * (FractionBytes, HiresTemporalBytes, HiresFractionBytes). A few shared helpers do the unpacking:
 * packed hour/minute/second fields, fraction bytes scaled to microseconds, and counts of
 * fractional units split into seconds. TimestampValue turns seconds since 1970 into UTC calendar
 * parts through CivilFromDays; no state is kept between calls.
 */
#include "values/temporal.h"

#include <cstdint>

#include "values/sql_type.h"

namespace qm {
namespace {

// Fraction bytes after a TIME2/DATETIME2/TIMESTAMP2 value, in microseconds.
uint32_t FractionMicroseconds(ByteView b, uint32_t precision) {
  // One fraction byte holds hundredths and two bytes hold ten-thousandths, so each is scaled up to
  // microseconds; for example one byte of 45 gives 450000. Three bytes already hold microseconds,
  // and precision 0 has no fraction bytes.
  switch (FractionBytes(precision)) {
    case 1: return uint32_t{b.u8(0)} * 10000u;
    case 2: return uint32_t{b.u16be(0)} * 100u;
    case 3: return b.u24be(0);
    default: return 0;
  }
}

// The hour is in bits 12-21, the minute in bits 6-11 and the second in bits 0-5; for example
// (13<<12)|(5<<6)|9 gives 13:05:09.
void SplitTimeOfDay(uint64_t hms, TemporalParts* t) {
  t->hour = static_cast<uint32_t>((hms >> 12) & 0x3FF);
  t->minute = static_cast<uint32_t>((hms >> 6) & 0x3F);
  t->second = static_cast<uint32_t>(hms & 0x3F);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(int64_t days, TemporalParts* t) {
  // Shifts the count so that it starts on a 1 March and works in 400-year eras of 146097 days.
  // Counting months from March puts the leap day at the end of the year, so January and February
  // (mp 10 and 11) move to the next year. The negative branch makes the division round down for
  // days before the shifted start.
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  t->year = static_cast<uint32_t>(year);
  t->month = static_cast<uint32_t>(month);
  t->day = static_cast<uint32_t>(day);
}

// The largest number of fractional digits; ClampDigits and PowerOfTen both stop at it.
constexpr uint32_t kMaxDigits = 6;
// 838:59:59 plus one second: the offset of a high-resolution TIME.
constexpr uint64_t kTimeHiresOffsetSeconds = 838ull * 3600 + 59 * 60 + 59 + 1;

uint32_t ClampDigits(uint32_t precision) { return precision > kMaxDigits ? kMaxDigits : precision; }

// 10^exponent for exponent 0..6.
uint64_t PowerOfTen(uint32_t exponent) {
  uint64_t v = 1;
  for (uint32_t i = 0; i < exponent && i < kMaxDigits; ++i) v *= 10;
  return v;
}

// A count of units of the last of `digits` fractional digits: its
// microseconds, and the whole seconds it leaves.
uint64_t SplitFraction(uint64_t units, uint32_t digits, TemporalParts* t) {
  // With units 12345 and 2 digits, perSecond is 100, the microseconds are 45 * 10^4 = 450000, and
  // the result is 123 seconds.
  uint64_t perSecond = PowerOfTen(digits);
  t->microsecond = static_cast<uint32_t>(units % perSecond * PowerOfTen(kMaxDigits - digits));
  return units / perSecond;
}

}  // namespace

TemporalParts DecodeDateNumber(uint32_t yyyymmdd) {
  TemporalParts t;
  t.year = yyyymmdd / 10000;
  t.month = yyyymmdd / 100 % 100;
  t.day = yyyymmdd % 100;
  return t;
}

TemporalParts DecodeTimeNumber(int32_t hhmmss) {
  TemporalParts t;
  t.negative = hhmmss < 0;
  // The negation is done in 64 bits so that the smallest int32 does not overflow; -123456 gives
  // negative 12:34:56.
  uint32_t v = static_cast<uint32_t>(t.negative ? -static_cast<int64_t>(hhmmss) : hhmmss);
  t.hour = v / 10000;
  t.minute = v / 100 % 100;
  t.second = v % 100;
  return t;
}

TemporalParts DecodeDateTimeNumber(uint64_t v) {
  TemporalParts t;
  // The last six decimal digits are HHMMSS and the digits before them are YYYYMMDD.
  uint64_t date = v / 1000000, time = v % 1000000;
  t.year = static_cast<uint32_t>(date / 10000 % 1000000);
  t.month = static_cast<uint32_t>(date / 100 % 100);
  t.day = static_cast<uint32_t>(date % 100);
  t.hour = static_cast<uint32_t>(time / 10000);
  t.minute = static_cast<uint32_t>(time / 100 % 100);
  t.second = static_cast<uint32_t>(time % 100);
  return t;
}

TemporalParts DecodeTime2(ByteView b, uint32_t precision) {
  constexpr int64_t kIntOffset = 0x800000;
  constexpr int64_t kFullOffset = 0x800000000000;
  int64_t packed = 0;  // (whole seconds part << 24) + microseconds, signed
  int64_t whole = static_cast<int64_t>(b.u24be(0)) - kIntOffset;
  size_t n = FractionBytes(precision);
  // With three fraction bytes, the six bytes read as one integer minus 2^47 are already (hms <<
  // 24) + microseconds, sign included.
  if (n == 3) {
    packed = static_cast<int64_t>(b.u48be(0)) - kFullOffset;
  } else if (n == 0) {
    packed = whole * (int64_t{1} << 24);
  } else {
    int64_t frac = static_cast<int64_t>(n == 1 ? b.u8(3) : b.u16be(3));
    // A negative value keeps its fraction as a complement of the next second.
    if (whole < 0 && frac != 0) {
      ++whole;
      frac -= n == 1 ? 0x100 : 0x10000;
    }
    packed = whole * (int64_t{1} << 24) + frac * (n == 1 ? 10000 : 100);
  }
  TemporalParts t;
  t.precision = static_cast<uint8_t>(precision);
  t.negative = packed < 0;
  uint64_t magnitude = t.negative ? static_cast<uint64_t>(-packed) : static_cast<uint64_t>(packed);
  SplitTimeOfDay(magnitude >> 24, &t);
  t.microsecond = static_cast<uint32_t>(magnitude & 0xFFFFFF);
  return t;
}

TemporalParts DecodeDateTime2(ByteView b, uint32_t precision) {
  constexpr int64_t kIntOffset = 0x8000000000;
  int64_t whole = static_cast<int64_t>(b.uint_be(0, 5)) - kIntOffset;
  // Stored values below the offset are treated as 0, giving all-zero parts.
  uint64_t v = whole < 0 ? 0 : static_cast<uint64_t>(whole);
  TemporalParts t;
  t.precision = static_cast<uint8_t>(precision);
  uint64_t ymd = v >> 17;
  uint64_t ym = ymd >> 5;
  t.day = static_cast<uint32_t>(ymd & 0x1F);
  t.month = static_cast<uint32_t>(ym % 13);
  t.year = static_cast<uint32_t>(ym / 13);
  SplitTimeOfDay(v & 0x1FFFF, &t);
  // SplitTimeOfDay reads 10 hour bits, but in this layout the day starts at bit 17, so only 5 bits
  // belong to the hour.
  t.hour &= 0x1F;
  t.microsecond = FractionMicroseconds(b.sub(5), precision);
  return t;
}

void DecodeTimestamp2(ByteView b, uint32_t precision, uint64_t* seconds, uint32_t* microsecond) {
  *seconds = b.u32be(0);
  *microsecond = FractionMicroseconds(b.sub(4), precision);
}

TemporalParts DecodeTimeHires(ByteView b, uint32_t precision) {
  uint32_t digits = ClampDigits(precision);
  size_t n = HiresTemporalBytes(kTypeTime, digits);
  // The offset is scaled into units of the last digit. A stored value 15 below the offset with 1
  // digit gives -15 units, which is negative 00:00:01 with 500000 microseconds.
  int64_t offset = static_cast<int64_t>(kTimeHiresOffsetSeconds * PowerOfTen(digits));
  int64_t units = static_cast<int64_t>(b.uint_be(0, n)) - offset;
  TemporalParts t;
  t.precision = static_cast<uint8_t>(digits);
  t.negative = units < 0;
  uint64_t seconds = SplitFraction(t.negative ? static_cast<uint64_t>(-units) : static_cast<uint64_t>(units), digits, &t);
  t.second = static_cast<uint32_t>(seconds % 60);
  t.minute = static_cast<uint32_t>(seconds / 60 % 60);
  // At most 6 bytes: the hours fit 32 bits.
  t.hour = static_cast<uint32_t>(seconds / 3600);
  return t;
}

TemporalParts DecodeDateTimeHires(ByteView b, uint32_t precision) {
  uint32_t digits = ClampDigits(precision);
  TemporalParts t;
  t.precision = static_cast<uint8_t>(digits);
  // The integer is read as a mixed-radix number: after the fraction come the seconds, minutes,
  // hours, days of 32, months of 13, and then the years. A stored 0 gives all-zero parts.
  uint64_t rest = SplitFraction(b.uint_be(0, HiresTemporalBytes(kTypeDatetime, digits)), digits, &t);
  t.second = static_cast<uint32_t>(rest % 60);
  rest /= 60;
  t.minute = static_cast<uint32_t>(rest % 60);
  rest /= 60;
  t.hour = static_cast<uint32_t>(rest % 24);
  rest /= 24;
  t.day = static_cast<uint32_t>(rest % 32);
  rest /= 32;
  t.month = static_cast<uint32_t>(rest % 13);
  t.year = static_cast<uint32_t>(rest / 13);
  return t;
}

void DecodeTimestampHires(ByteView b, uint32_t precision, uint64_t* seconds, uint32_t* microsecond) {
  // The fraction counts units of the last digit; multiplying by 10^(6-digits) turns it into
  // microseconds.
  uint32_t digits = ClampDigits(precision);
  *seconds = b.u32be(0);
  *microsecond = static_cast<uint32_t>(b.uint_be(4, HiresFractionBytes(digits)) * PowerOfTen(kMaxDigits - digits));
}

Value TimestampValue(uint32_t fieldType, uint64_t seconds, uint32_t microsecond, uint32_t precision) {
  Value v;
  v.kind = ValueKind::kTimestamp;
  v.fieldType = fieldType;
  v.u = seconds;
  v.t.precision = static_cast<uint8_t>(precision);
  // The parts stay zero, so the formatters print the zero timestamp.
  if (seconds == 0) return v;  // the zero timestamp 0000-00-00 00:00:00
  // The whole days go to CivilFromDays and the remainder is the time of day; for example 90061
  // seconds gives day 1 and 3661 seconds, which is 01:01:01.
  CivilFromDays(static_cast<int64_t>(seconds / 86400), &v.t);
  uint64_t rest = seconds % 86400;
  v.t.hour = static_cast<uint32_t>(rest / 3600);
  v.t.minute = static_cast<uint32_t>(rest / 60 % 60);
  v.t.second = static_cast<uint32_t>(rest % 60);
  v.t.microsecond = microsecond;
  return v;
}

}  // namespace qm
