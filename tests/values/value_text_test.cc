// The preview and exact texts of hand-built values. The exact texts expected
// here are what MariaDB 10.11's SELECT returned for the rows of
// tests/server/sql/value_text.sql (mariadb --batch, time zone UTC).
#include "values/value_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm {
namespace {

// Of sets only the kind and the raw fieldType; the tests pass type codes as plain numbers, and
// every other field keeps its default.
Value Of(ValueKind kind, uint32_t type) {
  Value v;
  v.kind = kind;
  v.fieldType = type;
  return v;
}

Value Float(double literal) {
  Value v = Of(ValueKind::kFloat, 4);
  // The literal goes through float first, so d holds what a FLOAT column would store. For example,
  // 16777217 becomes 16777216, which the exact text writes with six significant digits as
  // "16777200".
  v.d = static_cast<double>(static_cast<float>(literal));
  return v;
}

Value Double(double d) {
  Value v = Of(ValueKind::kDouble, 5);
  v.d = d;
  return v;
}

Value Temporal(ValueKind kind, uint32_t type, TemporalParts t) {
  Value v = Of(kind, type);
  v.t = t;
  return v;
}

TemporalParts Parts(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                    uint32_t second, uint32_t microsecond = 0, uint8_t precision = 0,
                    bool negative = false) {
  TemporalParts t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.microsecond = microsecond;
  t.precision = precision;
  t.negative = negative;
  return t;
}

TemporalParts Clock(uint32_t hour, uint32_t minute, uint32_t second, uint32_t microsecond = 0,
                    uint8_t precision = 0, bool negative = false) {
  return Parts(0, 0, 0, hour, minute, second, microsecond, precision, negative);
}

Value Bytes(ValueKind kind, uint32_t type, std::string bytes, uint32_t collation = 63) {
  Value v = Of(kind, type);
  v.bytes = std::move(bytes);
  // u is set to the byte count here. The latin case later sets u apart from the bytes, to show
  // that the preview thresholds read u.
  v.u = v.bytes.size();
  v.collation = collation;
  return v;
}

// The bits are held in u and their count in width; the width alone decides how many hex bytes or
// binary digits are written.
Value Bit(uint64_t bits, uint32_t width) {
  Value v = Of(ValueKind::kBit, 16);
  v.u = bits;
  v.width = width;
  return v;
}

// FLOAT and DOUBLE columns of fixture_value_text.reals.
TEST(ExactText, RealsAsTheServerWritesThem) {
  // A FLOAT is written with six significant digits (123456.7 gives "123457") and a DOUBLE with the
  // shortest digits that read back. Both switch to exponent form from 1e15 upward and below 1e-15:
  // 1e-15 stays plain while 1e-16 gives "1e-16".
  struct Case {
    double literal;
    const char* asFloat;
    const char* asDouble;
  } cases[] = {
      {1.5, "1.5", "1.5"},
      {0.1, "0.1", "0.1"},
      {1e30, "1e30", "1e30"},
      {0.0000000001, "0.0000000001", "0.0000000001"},
      {1.23456789e-10, "0.000000000123457", "0.000000000123456789"},
      {100, "100", "100"},
      {16777217, "16777200", "16777217"},
      {123456789, "123457000", "123456789"},
      {1e15, "1e15", "1e15"},
      {1e16, "1e16", "1e16"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "0.00001", "0.00001"},
      {1e-14, "0.00000000000001", "0.00000000000001"},
      {1e-15, "0.000000000000001", "0.000000000000001"},
      {1.5e-15, "0.0000000000000015", "0.0000000000000015"},
      {1e-16, "1e-16", "1e-16"},
      {-1e-16, "-1e-16", "-1e-16"},
      {-3.25, "-3.25", "-3.25"},
      {123456.7, "123457", "123456.7"},
      {0.3333333333333333, "0.333333", "0.3333333333333333"},
      {2e15, "2e15", "2e15"},
      {0.5, "0.5", "0.5"},
      {1e-5, "0.00001", "0.00001"},
      {0, "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactText(Float(c.literal)), c.asFloat) << c.literal;
    EXPECT_EQ(ExactText(Double(c.literal)), c.asDouble) << c.literal;
  }

  // These cases cover the edges. Both signs of zero give "0". A float rounding up across a power
  // of ten carries over: 999999.5 gives "1000000" and 9.999999e14 gives "1e15". The limits and
  // subnormals of both widths appear, and infinity and NaN give "0".
  struct One {
    Value v;
    const char* text;
  } singles[] = {
      {Float(3.4028234663852886e38), "3.40282e38"},
      {Float(-3.4028234663852886e38), "-3.40282e38"},
      {Float(1.17549435e-38), "1.17549e-38"},
      {Float(1.4e-45), "1.4013e-45"},
      {Float(1234567), "1234570"},
      {Float(99999.95), "100000"},
      {Float(-1.2345678e-20), "-1.23457e-20"},
      {Float(0.000123456), "0.000123456"},
      {Float(12345678901234567890.0), "1.23457e19"},
      {Float(1e6), "1000000"},
      {Float(999999.5), "1000000"},
      {Float(9.999999e14), "1e15"},
      {Float(65536.25), "65536.2"},  // a tie rounds to the even digit
      {Float(7e-7), "0.0000007"},
      {Float(1e38), "1e38"},
      {Float(-0.0), "0"},
      {Double(1.7976931348623157e308), "1.7976931348623157e308"},
      {Double(-1.7976931348623157e308), "-1.7976931348623157e308"},
      {Double(2.2250738585072014e-308), "2.2250738585072014e-308"},
      {Double(4.9e-324), "5e-324"},
      {Double(1234567.125), "1234567.125"},
      {Double(1e100), "1e100"},
      {Double(-1.2345678e-200), "-1.2345678e-200"},
      {Double(1234567890123456), "1.234567890123456e15"},
      {Double(12345678901234567.0), "1.2345678901234568e16"},
      {Double(1e17), "1e17"},
      {Double(0.1234567890123456789), "0.12345678901234568"},
      {Double(1000000000000000.5), "1000000000000000.5"},
      {Double(999999999999999), "999999999999999"},
      {Double(123456789012345.6), "123456789012345.6"},
      {Double(-1.5e-15), "-0.0000000000000015"},
      {Double(123456789012345678.0), "1.2345678901234568e17"},
      {Double(3.141592653589793), "3.141592653589793"},
      {Double(2.718281828459045e-7), "0.0000002718281828459045"},
      {Double(1e-300), "1e-300"},
      {Double(-0.0), "0"},
      // No statement stores these; the server writes 0 for them.
      {Double(std::numeric_limits<double>::infinity()), "0"},
      {Double(std::numeric_limits<double>::quiet_NaN()), "0"},
  };
  for (const One& c : singles) EXPECT_EQ(ExactText(c.v), c.text) << c.v.d;
}

// FLOAT(7,2) and DOUBLE(10,3) columns of fixture_value_text.fixed_reals.
TEST(ExactText, RealsWithFixedDecimals) {
  // ServerFixedRealText writes exactly `decimals` digits after the point. -0.0004 at three
  // decimals rounds to "0.000" with no minus sign, and 7.0 at zero decimals gives "7" with no
  // point.
  struct Case {
    double x;
    unsigned decimals;
    const char* text;
  } cases[] = {
      {static_cast<float>(1.5), 2, "1.50"},
      {static_cast<float>(12345.67), 2, "12345.67"},
      {static_cast<float>(99999.99), 2, "99999.99"},
      {static_cast<float>(-12.35), 2, "-12.35"},
      {static_cast<float>(0.5), 2, "0.50"},
      {0.0, 2, "0.00"},
      {-0.0, 3, "0.000"},
      {-0.0004, 3, "0.000"},
      {2.25, 3, "2.250"},
      {1e6, 3, "1000000.000"},
      {1234567.125, 3, "1234567.125"},
      {0.125, 2, "0.12"},  // an exact tie goes to the even digit
      {7.0, 0, "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerFixedRealText(c.x, c.decimals), c.text) << c.x;

  // A value that carries its column's scale is written in that form.
  Value f;
  // This value is built without Float, so d is exactly 1.5. With decimals 2 it takes the fixed
  // form "1.50"; with decimals 0 it falls back to the shortest form "1.5".
  f.kind = ValueKind::kFloat;
  f.d = 1.5;
  f.decimals = 2;
  EXPECT_EQ(ExactText(f), "1.50");
  f.kind = ValueKind::kDouble;
  f.decimals = 0;
  EXPECT_EQ(ExactText(f), "1.5");
}

// The shortest text reads back to the same number.
TEST(ExactText, DoubleTextReadsBack) {
  // Each sample's text is read back with strtod and compared exactly. The samples include a sum
  // with rounding error, DBL_MIN, DBL_EPSILON and 2^52 + 1.
  const double samples[] = {0.1 + 0.2, 1.0 / 3, 2.0 / 3 * 1e-200, 6.02214076e23, DBL_MIN,
                            DBL_EPSILON, 4503599627370497.0};
  for (double d : samples) {
    std::string text = ExactText(Double(d));
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
  }
}

// The temporal columns of fixture_value_text.temporals, YEAR and TIMESTAMP.
TEST(ExactText, TemporalForms) {
  // Dates are written as stored, without validation, so February 30 passes through. The year is
  // zero-padded to four digits. Fractions show exactly `precision` digits of the microseconds:
  // 999900 at precision 4 gives ".9999" and 1 at precision 6 gives ".000001". A negative TIME puts
  // its sign before even zero hours, and hours above 99 are written in full.
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {Temporal(ValueKind::kDate, 14, Parts(2021, 3, 4, 0, 0, 0)), "2021-03-04"},
      {Temporal(ValueKind::kDate, 14, Parts(0, 0, 0, 0, 0, 0)), "0000-00-00"},
      {Temporal(ValueKind::kDate, 14, Parts(9, 7, 5, 0, 0, 0)), "0009-07-05"},
      {Temporal(ValueKind::kDate, 14, Parts(2024, 2, 30, 0, 0, 0)), "2024-02-30"},
      {Temporal(ValueKind::kTime, 19, Clock(10, 5, 3)), "10:05:03"},
      {Temporal(ValueKind::kTime, 19, Clock(10, 5, 3, 500000, 3)), "10:05:03.500"},
      {Temporal(ValueKind::kTime, 19, Clock(10, 5, 3, 1, 6)), "10:05:03.000001"},
      {Temporal(ValueKind::kTime, 19, Clock(0, 0, 0, 0, 3)), "00:00:00.000"},
      {Temporal(ValueKind::kTime, 19, Clock(0, 0, 0, 500000, 6, true)), "-00:00:00.500000"},
      {Temporal(ValueKind::kTime, 11, Clock(838, 59, 59, 0, 0, true)), "-838:59:59"},
      {Temporal(ValueKind::kTime, 19, Clock(838, 59, 59, 999000, 3)), "838:59:59.999"},
      {Temporal(ValueKind::kTime, 19, Clock(12, 0, 0, 5, 6, true)), "-12:00:00.000005"},
      {Temporal(ValueKind::kTime, 19, Clock(0, 0, 1, 0, 0, true)), "-00:00:01"},
      {Temporal(ValueKind::kTime, 19, Clock(100, 0, 0, 1000, 3)), "100:00:00.001"},
      {Temporal(ValueKind::kDateTime, 12, Parts(2021, 3, 4, 5, 6, 7)), "2021-03-04 05:06:07"},
      {Temporal(ValueKind::kDateTime, 18, Parts(2021, 3, 4, 5, 6, 7, 250000, 2)),
       "2021-03-04 05:06:07.25"},
      {Temporal(ValueKind::kDateTime, 18, Parts(2021, 3, 4, 5, 6, 7, 123456, 6)),
       "2021-03-04 05:06:07.123456"},
      {Temporal(ValueKind::kDateTime, 18, Parts(0, 0, 0, 0, 0, 0, 0, 2)),
       "0000-00-00 00:00:00.00"},
      {Temporal(ValueKind::kDateTime, 12, Parts(9, 7, 5, 1, 2, 3)), "0009-07-05 01:02:03"},
      {Temporal(ValueKind::kDateTime, 18, Parts(1000, 1, 1, 0, 0, 0, 1, 6)),
       "1000-01-01 00:00:00.000001"},
      {Temporal(ValueKind::kDateTime, 18, Parts(2000, 2, 29, 12, 0, 0, 500000, 6)),
       "2000-02-29 12:00:00.500000"},
      {Temporal(ValueKind::kTimestamp, 17, Parts(2038, 1, 19, 3, 14, 7, 999900, 4)),
       "2038-01-19 03:14:07.9999"},
      {Temporal(ValueKind::kTimestamp, 17, Parts(0, 0, 0, 0, 0, 0, 0, 4)),
       "0000-00-00 00:00:00.0000"},
      {Temporal(ValueKind::kTimestamp, 7, Parts(1970, 1, 1, 0, 0, 1)), "1970-01-01 00:00:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExactText(c.v), c.text) << c.text;

  // YEAR is read from u and padded to four digits, and the exact and preview texts agree.
  struct Year {
    uint64_t u;
    const char* text;
  } years[] = {{0, "0000"}, {1901, "1901"}, {2021, "2021"}, {2155, "2155"}};
  for (const Year& y : years) {
    Value v = Of(ValueKind::kYear, 13);
    v.u = y.u;
    EXPECT_EQ(ExactText(v), y.text);
    EXPECT_EQ(PreviewText(v), y.text);
  }
}

// BIT as the bytes the server returns (HEX(CONCAT(b)) of fixture_value_text.bits).
TEST(ExactText, BitBytesInHex) {
  // The exact text is the hex of width rounded up to whole bytes, so 12 bits give two bytes,
  // "0x0A05". The preview writes exactly `width` binary digits with leading zeros, so 2 in three
  // bits gives "010".
  struct Case {
    uint64_t bits;
    uint32_t width;
    const char* exact;
    const char* preview;
  } cases[] = {
      {1, 1, "0x01", "1"},
      {0, 1, "0x00", "0"},
      {5, 3, "0x05", "101"},
      {2, 3, "0x02", "010"},
      {0x81, 8, "0x81", "10000001"},
      {0xA05, 12, "0x0A05", "101000000101"},
      {0, 12, "0x0000", "000000000000"},
      {0xFFF, 12, "0x0FFF", "111111111111"},
      {256, 64, "0x0000000000000100",
       "0000000000000000000000000000000000000000000000000000000100000000"},
      {~uint64_t{0}, 64, "0xFFFFFFFFFFFFFFFF",
       "1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactText(Bit(c.bits, c.width)), c.exact) << c.exact;
    EXPECT_EQ(PreviewText(Bit(c.bits, c.width)), c.preview) << c.exact;
  }
}

// NULL gives "NULL" and kNone gives an empty text. Both 64-bit extremes are written in full.
// Decimal and SET bytes pass through as stored, and strings pass through raw, NUL, tab and
// backslash included. Binary and geometry become uppercase hex after "0x", with no length limit.
// kExternal gives its placeholder whatever u holds.
TEST(ExactText, OtherKinds) {
  Value neg = Of(ValueKind::kSigned, 8);
  neg.i = std::numeric_limits<int64_t>::min();
  Value big = Of(ValueKind::kUnsigned, 8);
  big.u = std::numeric_limits<uint64_t>::max();
  Value decimal = Bytes(ValueKind::kDecimal, 246, "-0.50");
  Value set = Bytes(ValueKind::kSet, 248, "a,c");
  Value external = Of(ValueKind::kExternal, 252);
  external.u = 70000;
  // This builds the expected text for 2000 bytes of 0xAB: "0x" followed by 4000 hex digits,
  // checking that the exact text does no cutting.
  std::string hex2000 = "0x";
  for (int k = 0; k < 2000; ++k) hex2000 += "AB";
  struct Case {
    Value v;
    std::string text;
  } cases[] = {
      {Value::Null(3), "NULL"},
      {Of(ValueKind::kNone, 6), ""},
      {neg, "-9223372036854775808"},
      {big, "18446744073709551615"},
      {decimal, "-0.50"},
      {set, "a,c"},
      {Bytes(ValueKind::kString, 253, "gr\xC3\xBCn\tx\\", 45), "gr\xC3\xBCn\tx\\"},
      {Bytes(ValueKind::kString, 253, std::string("a\0b", 3), 45), std::string("a\0b", 3)},
      {Bytes(ValueKind::kString, 252, std::string(1000, 'x'), 45), std::string(1000, 'x')},
      {Bytes(ValueKind::kBinary, 254, "\x01\x80\xFF"), "0x0180FF"},
      {Bytes(ValueKind::kBinary, 252, ""), "0x"},  // an empty value: CONCAT('0x', HEX(''))
      {Bytes(ValueKind::kBinary, 252, std::string(2000, '\xAB')), hex2000},
      {Bytes(ValueKind::kGeometry, 255, ""), "0x"},
      {Bytes(ValueKind::kGeometry, 255, std::string("\0\0\0\0\x01", 5)), "0x0000000001"},
      {external, "Large Size Blob Data"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExactText(c.v), c.text) << c.v.fieldType;
}

// ZEROFILL numbers: the text padded with zeros to the display width, as
// MariaDB 10.11 showed the rows of tests/server/sql/zerofill.sql; a longer
// text stays whole. The preview shows them plainly.
TEST(ExactText, ZerofillPadsToTheDisplayWidth) {
  // The Value is taken by copy, so each case gets its own width without touching u5, f72 or the
  // others.
  auto filled = [](Value v, uint32_t width) {
    v.width = width;
    return v;
  };
  Value u5 = Of(ValueKind::kUnsigned, 3);
  u5.u = 5;
  Value wide = Of(ValueKind::kUnsigned, 3);
  wide.u = 123456;
  Value f72 = Float(1.5);
  f72.decimals = 2;
  Value d103 = Double(1234567.891);
  d103.decimals = 3;
  Value negative = Of(ValueKind::kSigned, 3);  // not stored by the server; the sign stays first
  negative.i = -7;
  // Zeros fill up to the width after any sign, and a longer text stays whole. For example, 123456
  // at width 3 stays "123456", and the largest double is already 22 characters at width 22.
  // Exponent texts are padded like the others ("003.40282e38"), a kept scale counts toward the
  // width ("0001.50"), and NULL is never padded.
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {filled(u5, 3), "005"},
      {filled(u5, 20), "00000000000000000005"},
      {filled(wide, 3), "123456"},
      {filled(u5, 0), "5"},
      {filled(Float(1.5), 12), "0000000001.5"},
      {filled(Float(3.40282e38), 12), "003.40282e38"},
      {filled(Float(0), 12), "000000000000"},
      {filled(f72, 7), "0001.50"},
      {filled(Double(1e-300), 22), "00000000000000001e-300"},
      {filled(Double(1.7976931348623157e308), 22), "1.7976931348623157e308"},
      {filled(d103, 10), "1234567.891"},
      {filled(Bytes(ValueKind::kDecimal, 246, "1.500"), 9), "00001.500"},
      {filled(Bytes(ValueKind::kDecimal, 246, "0.500000000"), 10), "0.500000000"},
      {filled(negative, 4), "-007"},
      {filled(Value::Null(3), 5), "NULL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactText(c.v), c.text) << c.text;
    // The preview must be the same with or without the width, so ZEROFILL shows only in the exact
    // text.
    EXPECT_EQ(PreviewText(c.v), PreviewText(filled(c.v, 0))) << c.text;
  }
}

// The preview writes FLOAT and DOUBLE with six fixed decimals, 1e20 in full and 0.1 as "0.100000"
// despite float rounding. Decimal and ENUM bytes appear as stored, and temporal fractions keep
// `precision` digits.
TEST(PreviewText, NumbersAndTemporalForms) {
  Value neg = Of(ValueKind::kSigned, 1);
  neg.i = -1;
  Value big = Of(ValueKind::kUnsigned, 3);
  big.u = 4294967295u;
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {Value::Null(10), "NULL"},
      {Of(ValueKind::kNone, 6), ""},
      {neg, "-1"},
      {big, "4294967295"},
      {Float(1.5), "1.500000"},
      {Float(0.1), "0.100000"},
      {Double(-2.25), "-2.250000"},
      {Double(1e20), "100000000000000000000.000000"},
      {Bytes(ValueKind::kDecimal, 246, "1.5000"), "1.5000"},
      {Bytes(ValueKind::kEnum, 247, "b"), "b"},
      {Temporal(ValueKind::kDate, 10, Parts(9, 7, 5, 0, 0, 0)), "0009-07-05"},
      {Temporal(ValueKind::kTime, 11, Clock(10, 5, 3)), "10:05:03"},
      {Temporal(ValueKind::kTime, 19, Clock(838, 0, 0, 120000, 2, true)), "-838:00:00.12"},
      {Temporal(ValueKind::kDateTime, 12, Parts(2021, 3, 4, 5, 6, 7)), "2021-03-04 05:06:07"},
      {Temporal(ValueKind::kDateTime, 18, Parts(2021, 3, 4, 5, 6, 7, 120000, 3)),
       "2021-03-04 05:06:07.120"},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewText(c.v), c.text) << c.text;
}

// A TIMESTAMP previews in the computer's time zone; 0 is the zero timestamp.
TEST(PreviewText, TimestampInLocalTime) {
  // TZ is saved because setenv and tzset change the whole process; it is put back or unset at the
  // end so later tests see the zone they started with.
  const char* saved = std::getenv("TZ");
  std::string savedTz = saved ? saved : "";
  struct Case {
    const char* tz;
    uint64_t seconds;
    uint32_t micro;
    uint8_t precision;
    const char* text;
  } cases[] = {
      {"UTC0", 0, 0, 0, "0000-00-00 00:00:00"},
      {"UTC0", 0, 0, 2, "0000-00-00 00:00:00.00"},
      {"UTC0", 1, 0, 0, "1970-01-01 00:00:01"},
      {"UTC0", 1614834367, 250000, 2, "2021-03-04 05:06:07.25"},
      {"EST5", 1614834367, 0, 0, "2021-03-04 00:06:07"},
      {"UTC0", 4294967295u, 0, 0, "2106-02-07 06:28:15"},
  };
  // Seconds of 0 give the zero timestamp at any precision. EST5 shows the same instant five hours
  // earlier. 4294967295, above the 32-bit signed range, must still reach the year 2106.
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    Value v = Of(ValueKind::kTimestamp, 7);
    v.u = c.seconds;
    v.t.microsecond = c.micro;
    v.t.precision = c.precision;
    EXPECT_EQ(PreviewText(v), c.text) << c.tz << " " << c.seconds;
  }
  if (saved) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The placeholders and their thresholds, and what a save mode shows instead.
TEST(PreviewText, PlaceholdersAndSaveMode) {
  // Under fieldType 253, binary data is shown as hex up to 99 bytes and as a placeholder at 100.
  // Under 252, 100 bytes stay hex and 1000 become "Large Blob Data". Save mode shows the full data
  // instead.
  std::string b99(99, '\x01'), b100(100, '\x01');
  std::string hex99 = "0x";
  for (int k = 0; k < 99; ++k) hex99 += "01";
  std::string hex100 = hex99 + "01";
  std::string t999(999, 'x'), t1000(1000, 'x');
  Value text1000 = Bytes(ValueKind::kString, 252, t1000, 45);
  // A TEXT of 1000 stored bytes whose UTF-8 text is shorter still counts its
  // stored bytes.
  Value latin = Bytes(ValueKind::kString, 252, std::string(998, 'x'), 8);
  // u says 1000 while only 998 bytes are held, and the preview gives the placeholder, so the limit
  // is applied to u.
  latin.u = 1000;
  Value external = Of(ValueKind::kExternal, 251);
  external.u = 1u << 20;
  // A fieldType-254 string stops at its first NUL ("ab"). Geometry previews as "Spatial Data". In
  // save mode it is shown with each NUL written as "\0" and byte 0xE9 turned into the two bytes C3
  // A9; empty geometry, or 25 zero bytes, shows "NULL". External data gives its placeholder in
  // both modes.
  struct Case {
    Value v;
    bool save;
    std::string text;
  } cases[] = {
      {Bytes(ValueKind::kBinary, 254, "\x01\x80\xFF"), false, "0x0180FF"},
      {Bytes(ValueKind::kBinary, 253, ""), false, ""},
      {Bytes(ValueKind::kBinary, 253, b99), false, hex99},
      {Bytes(ValueKind::kBinary, 253, b100), false, "0x<Binarydata>"},
      {Bytes(ValueKind::kBinary, 15, b100), true, hex100},
      {Bytes(ValueKind::kBinary, 252, b100), false, hex100},
      {Bytes(ValueKind::kBinary, 252, std::string(1000, '\x01')), false, "Large Blob Data"},
      {Bytes(ValueKind::kString, 252, t999, 45), false, t999},
      {text1000, false, "Large Blob Data"},
      {text1000, true, t1000},
      {latin, false, "Large Blob Data"},
      {Bytes(ValueKind::kString, 253, t1000, 45), false, t1000},
      {Bytes(ValueKind::kString, 254, std::string("ab\0cd", 5), 8), false, "ab"},
      {Bytes(ValueKind::kGeometry, 255, "\x01\x02"), false, "Spatial Data"},
      {Bytes(ValueKind::kGeometry, 255, std::string("\0\x01\0A\xE9", 5)), true,
       "\\0\x01\\0A\xC3\xA9"},
      {Bytes(ValueKind::kGeometry, 255, std::string(25, '\0')), true, "NULL"},
      {Bytes(ValueKind::kGeometry, 255, ""), true, "NULL"},
      {external, false, "Large Size Blob Data"},
      {external, true, "Large Size Blob Data"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewText(c.v, c.save), c.text) << c.v.fieldType << " " << c.v.bytes.size();
}

// A text output escapes only what is not plain: the old DECIMAL form and
// texts keep their stored characters, tab included.
TEST(ExactText, PlainKinds) {
  // ExactTextIsPlain says whether the exact text needs no escaping for text output. Decimals of
  // fieldType 246, binary (as hex), integers and NULL are plain. A decimal of fieldType 0, strings
  // and ENUM are not, even when their bytes hold nothing that needs escaping.
  const struct {
    Value v;
    bool plain;
  } cases[] = {
      {Bytes(ValueKind::kDecimal, 246, "-0.50"), true},
      {Bytes(ValueKind::kDecimal, 0, "1\t2"), false},
      {Bytes(ValueKind::kString, 254, "a\tb"), false},
      {Bytes(ValueKind::kEnum, 247, "x"), false},
      {Bytes(ValueKind::kBinary, 254, "\t"), true},
      {Of(ValueKind::kSigned, 8), true},
      {Of(ValueKind::kNull, 8), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExactTextIsPlain(c.v), c.plain) << ExactText(c.v);
    if (c.plain) {
      // The set has an explicit length of 4 so that NUL is one of the characters a plain text must
      // not contain.
      EXPECT_EQ(ExactText(c.v).find_first_of(std::string("\t\n\\\0", 4)), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qm
