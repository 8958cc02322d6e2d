// The storage rules shared by both engines, on hand-made bytes.
#include "values/field_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

ByteView Bytes(const std::vector<uint8_t>& b) { return ByteView(b); }

TEST(DecimalTest, PackedGroupsToDigits) {
  struct Case {
    uint32_t precision, scale;
    std::vector<uint8_t> bytes;
    const char* text;
    bool ok;
  } cases[] = {
      {10, 2, {0x80, 0x00, 0x00, 0x7B, 0x2D}, "123.45", true},
      {10, 2, {0x7F, 0xFF, 0xFF, 0xFF, 0xCD}, "-0.50", true},
      {10, 2, {0x80, 0x00, 0x00, 0x00, 0x05}, "0.05", true},
      {10, 2, {0x80, 0x00, 0x00, 0x64, 0x00}, "100.00", true},
      {5, 0, {0x80, 0x00, 0x07}, "7", true},
      {5, 0, {0x7F, 0xFF, 0xF8}, "-7", true},
      // Two groups before the point (7 + 9 digits) and four after.
      {20, 4, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x13, 0x88}, "1.5000", true},
      // 1000 does not fit a 3-digit group.
      {3, 0, {0x83, 0xE8}, "0", false},
      // A full group above 999,999,999.
      {18, 0, {0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "0", false},
      // Missing bytes read as zero.
      {10, 2, {0x80}, "0.00", true},
      // No integer digits: the integer part is written as 0.
      {2, 2, {0xB2}, "0.50", true},
      {2, 2, {0x4D}, "-0.50", true},
      // A negative zero (the complement of zero) is written without its sign.
      {10, 2, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, "0.00", true},
      {5, 0, {0x7F, 0xFF, 0xFF}, "0", true},
      // More than 18 integer digits; leading zero groups of a wide column.
      {20, 0, {0x8C, 0x14, 0x9A, 0xA4, 0x35, 0x0D, 0xFB, 0x38, 0xD2}, "12345678901234567890", true},
      {30, 0, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, "1", true},
      // The widest integer and fraction parts that one number holds, both signs.
      {27, 9, {0xBB, 0x9A, 0xC9, 0xFF, 0x3B, 0x9A, 0xC9, 0xFF, 0x3B, 0x9A, 0xC9, 0xFF},
       "999999999999999999.999999999", true},
      {27, 9, {0x44, 0x65, 0x36, 0x00, 0xC4, 0x65, 0x36, 0x00, 0xC4, 0x65, 0x36, 0x00},
       "-999999999999999999.999999999", true},
      // A fraction group out of range: 100 in two digits.
      {4, 2, {0x80, 0x64}, "0", false},
      // Leading zeros of a full group go; the fraction keeps them.
      {18, 9, {0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07}, "1.000000007", true},
      // A precision no server allows (a damaged definition): more bytes and
      // digits than the common case holds, the missing ones zero.
      {80, 2, {0x80, 0x00, 0x00, 0x01},
       "16777216000000000000000000000000000000000000000000000000000000000000000.00",
       true},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(FormatDecimal(Bytes(c.bytes), c.precision, c.scale, &text), c.ok) << c.text;
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(DecimalBinarySize(10, 2), 5u);
  EXPECT_EQ(DecimalBinarySize(20, 4), 10u);
  EXPECT_EQ(DecimalBinarySize(65, 30), 30u);
}

struct Parts {
  bool negative;
  uint32_t year, month, day, hour, minute, second, microsecond;
};

void ExpectParts(const TemporalParts& t, const Parts& p) {
  EXPECT_EQ(t.negative, p.negative);
  EXPECT_EQ(t.year, p.year);
  EXPECT_EQ(t.month, p.month);
  EXPECT_EQ(t.day, p.day);
  EXPECT_EQ(t.hour, p.hour);
  EXPECT_EQ(t.minute, p.minute);
  EXPECT_EQ(t.second, p.second);
  EXPECT_EQ(t.microsecond, p.microsecond);
}

TEST(TemporalTest, Time2WithFractionsAndSign) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t precision;
    Parts parts;
  } cases[] = {
      {{0x80, 0xA1, 0x43}, 0, {false, 0, 0, 0, 10, 5, 3, 0}},
      // -00:00:00.5: the whole part -1 and the fraction byte -50.
      {{0x7F, 0xFF, 0xFF, 0xCE}, 1, {true, 0, 0, 0, 0, 0, 0, 500000}},
      // 12:34:56.789 with 3 digits: 2 fraction bytes of hundreds of microseconds.
      {{0x80, 0xC8, 0xB8, 0x1E, 0xD2}, 3, {false, 0, 0, 0, 12, 34, 56, 789000}},
      // -838:59:59 without fraction.
      {{0x4B, 0x91, 0x05}, 0, {true, 0, 0, 0, 838, 59, 59, 0}},
      // 6 digits: the six bytes form one offset number.
      {{0x80, 0x00, 0x00, 0x00, 0x00, 0x01}, 6, {false, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    TemporalParts t = DecodeTime2(Bytes(c.bytes), c.precision);
    ExpectParts(t, c.parts);
    EXPECT_EQ(t.precision, c.precision);
  }
}

TEST(TemporalTest, DateTime2AndTimestamp2) {
  uint64_t ym = 2021 * 13 + 3;
  uint64_t v = (((ym << 5) | 4) << 17 | (5u << 12) | (6u << 6) | 7u) + 0x8000000000;
  std::vector<uint8_t> b;
  for (int i = 4; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  b.push_back(0x32);  // .50 with 2 digits
  ExpectParts(DecodeDateTime2(Bytes(b), 2), {false, 2021, 3, 4, 5, 6, 7, 500000});
  ExpectParts(DecodeDateTime2(Bytes(b), 0), {false, 2021, 3, 4, 5, 6, 7, 0});

  uint64_t seconds = 0;
  uint32_t micro = 0;
  DecodeTimestamp2(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x0F, 0x42, 0x3F}), 6, &seconds, &micro);
  EXPECT_EQ(seconds, 2147483647u);
  EXPECT_EQ(micro, 999999u);
}

// Values of the high-resolution forms a server does not write: past the
// TIME range, or cut short (missing bytes read as zero).
TEST(TemporalTest, HighResolutionFormsOutOfRange) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t precision;
    Parts parts;
  } cases[] = {
      // TIME(1): 0xFFFFFFFF tenths less the offset 30204000.
      {{0xFF, 0xFF, 0xFF, 0xFF}, 1, {false, 0, 0, 0, 118465, 38, 49, 500000}},
      // TIME(6) without its bytes: minus the offset, 839 hours.
      {{}, 6, {true, 0, 0, 0, 839, 0, 0, 0}},
  };
  for (const Case& c : cases) ExpectParts(DecodeTimeHires(Bytes(c.bytes), c.precision), c.parts);
  uint64_t seconds = 0;
  uint32_t micro = 7;
  DecodeTimestampHires(Bytes({0x00, 0x00, 0x00, 0x01}), 6, &seconds, &micro);
  EXPECT_EQ(seconds, 1u);
  EXPECT_EQ(micro, 0u);
}

TEST(TemporalTest, TimestampsInUtc) {
  struct Case {
    uint64_t seconds;
    Parts parts;
  } cases[] = {
      {0, {false, 0, 0, 0, 0, 0, 0, 0}},  // the zero timestamp
      {1, {false, 1970, 1, 1, 0, 0, 1, 0}},
      {951782400, {false, 2000, 2, 29, 0, 0, 0, 0}},
      {2147483647, {false, 2038, 1, 19, 3, 14, 7, 0}},
      {4294967295, {false, 2106, 2, 7, 6, 28, 15, 0}},
  };
  for (const Case& c : cases) {
    Value v = TimestampValue(kTypeTimestamp2, c.seconds, 0, 0);
    EXPECT_EQ(v.kind, ValueKind::kTimestamp);
    EXPECT_EQ(v.u, c.seconds);
    ExpectParts(v.t, c.parts);
  }
}

TEST(TemporalTest, OldFormatsAndDates) {
  ExpectParts(DecodeDate(2021 * 512 + 3 * 32 + 4), {false, 2021, 3, 4, 0, 0, 0, 0});
  ExpectParts(DecodeDate(9 * 512 + 7 * 32 + 5), {false, 9, 7, 5, 0, 0, 0, 0});
  ExpectParts(DecodeDateNumber(20210304), {false, 2021, 3, 4, 0, 0, 0, 0});
  ExpectParts(DecodeDateTimeNumber(20210304050607ull), {false, 2021, 3, 4, 5, 6, 7, 0});
  ExpectParts(DecodeDateTimeNumber(0), {false, 0, 0, 0, 0, 0, 0, 0});
  ExpectParts(DecodeTimeNumber(-8385959), {true, 0, 0, 0, 838, 59, 59, 0});
  ExpectParts(DecodeTimeNumber(100503), {false, 0, 0, 0, 10, 5, 3, 0});
}

TEST(TemporalTest, PrecisionFromDisplayLength) {
  struct Case {
    uint32_t type, length, precision;
  } cases[] = {{kTypeTime2, 10, 0}, {kTypeTime2, 17, 6},     {kTypeDatetime2, 19, 0},
               {kTypeDatetime2, 21, 1}, {kTypeTimestamp2, 26, 6}, {kTypeNewDate, 10, 0}};
  for (const Case& c : cases) {
    COLUMNDEF col;
    col.type = c.type;
    col.length = c.length;
    EXPECT_EQ(TemporalPrecision(col), c.precision) << c.type << " " << c.length;
  }
  EXPECT_EQ(FractionBytes(0), 0u);
  EXPECT_EQ(FractionBytes(1), 1u);
  EXPECT_EQ(FractionBytes(4), 2u);
  EXPECT_EQ(FractionBytes(6), 3u);
}

TEST(CharsetTest, EncodingsToUtf8) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"utf8mb4", "Gr\xC3\xBC\xC3\x9F" "e", "Grüße"},
      {"latin1", "\xE9\x80\x81", "é€\xC2\x81"},  // Windows-1252, 0x81 a C1 control
      {"ucs2", std::string("\x03\xA9\x00" "a", 4), "Ωa"},
      {"utf16", std::string("\xD8\x3D\xDE\x00", 4), "😀"},
      {"utf16", "\xD8\x3D", "\xEF\xBF\xBD"},  // a lone surrogate
      {"utf16le", std::string("\x3D\xD8\x00\xDE", 4), "😀"},
      {"utf32", std::string("\x00\x01\xF6\x00", 4), "😀"},
      {"utf32", std::string("\x00\x00", 2), "\xEF\xBF\xBD"},  // cut short
      {"cp1251", "\xCF\xF0\xE8", "При"},
      {"koi8r", "\xF0\xD2", "Пр"},
      {"nosuchset", "\xC3\xA9", "é"},  // valid UTF-8 stays
      {"nosuchset", "\xE9", "é"},      // else Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeStoredText(c.bytes, c.charset), c.utf8) << c.charset;
}

TEST(CharsetTest, CharPadAndBinaryBytes) {
  CollationTable collations;
  collations.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  collations.Add(35, {2, 2, "ucs2_general_ci", "ucs2"});
  COLUMNDEF latin1, ucs2, binary;
  latin1.charset = 8;
  latin1.type = ucs2.type = binary.type = kTypeString;
  ucs2.charset = 35;
  binary.charset = kBinaryCollation;

  Value v = StringValue(latin1, ByteView(std::string_view(" a\xE9  ")), collations, true);
  EXPECT_EQ(v.kind, ValueKind::kString);
  EXPECT_EQ(v.bytes, " aé");
  v = StringValue(ucs2, ByteView(std::string_view("\x00q\x00 \x00 ", 6)), collations, true);
  EXPECT_EQ(v.bytes, "q");
  v = StringValue(binary, ByteView(std::string_view("a\0 \0", 4)), collations, true);
  EXPECT_EQ(v.kind, ValueKind::kBinary);
  EXPECT_EQ(v.bytes, std::string("a\0 \0", 4));
  v = StringValue(latin1, ByteView(std::string_view("x  ")), collations, false);
  EXPECT_EQ(v.bytes, "x  ");  // VARCHAR keeps its spaces
}

// The row readers decode each row into the values of the row before: a
// value written over holds nothing of what it held.
TEST(DecodeIntoTest, ReusedValueEqualsAFreshOne) {
  CollationTable collations;
  collations.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  collations.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
  collations.Add(35, {2, 2, "ucs2_general_ci", "ucs2"});
  auto column = [](uint32_t type, uint32_t charset) {
    COLUMNDEF c;
    c.type = type;
    c.charset = charset;
    c.length = 40;
    return c;
  };
  COLUMNDEF decimal = column(kTypeNewDecimal, 0);
  decimal.precision = 10;
  decimal.decimals = 2;
  COLUMNDEF zerofill = column(kTypeLong, 0);
  zerofill.length = 8;
  zerofill.packFlags |= kPackFlagZerofill;
  COLUMNDEF set = column(kTypeSet, 0);
  set.values = {"a", "b"};
  const std::string longText(100, 'x');
  struct Case {
    COLUMNDEF c;
    std::string bytes;
  } cases[] = {
      {column(kTypeVarchar, 45), longText},
      {zerofill, std::string("\x07\0\0\0", 4)},
      {column(kTypeString, 8), "\xE9  "},
      {decimal, std::string("\x80\x00\x00\x7B\x2D", 5)},
      {column(kTypeBlob, kBinaryCollation), std::string("\0\1", 2)},
      {set, std::string("\x03", 1)},
      {column(kTypeString, 35), std::string("\x00q\x00 ", 4)},
      {column(kTypeVarchar, 45), "short"},
      {column(kTypeGeometry, kBinaryCollation), longText},
      {column(kTypeNewDecimal, 0), ""},  // DECIMAL(0,0)
  };
  Value reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c.type);
    ByteView b{std::string_view(c.bytes)};
    DecodeFieldValueInto(c.c, b, true, 0, collations, IntegerEncoding(), &reused);
    Value fresh = DecodeFieldValue(c.c, b, true, 0, collations);
    EXPECT_EQ(reused.kind, fresh.kind);
    EXPECT_EQ(reused.fieldType, fresh.fieldType);
    EXPECT_EQ(reused.i, fresh.i);
    EXPECT_EQ(reused.u, fresh.u);
    EXPECT_EQ(reused.width, fresh.width);
    EXPECT_EQ(reused.decimals, fresh.decimals);
    EXPECT_EQ(reused.collation, fresh.collation);
    EXPECT_EQ(reused.bytes, fresh.bytes);
  }
}

// A collation table changed after use is looked up again.
TEST(CharsetTest, ChangedCollationTableIsReadAgain) {
  CollationTable collations;
  collations.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  COLUMNDEF c;
  c.type = kTypeVarchar;
  c.charset = 8;
  ByteView e9{std::string_view("\xE9")};
  EXPECT_EQ(StringValue(c, e9, collations, false).bytes, "é");
  collations.Add(8, {1, 1, "cp1251_general_ci", "cp1251"});
  EXPECT_EQ(StringValue(c, e9, collations, false).bytes, "й");
}

TEST(MemberTest, EnumSetAndBit) {
  COLUMNDEF e;
  e.type = kTypeEnum;
  e.values = {"a", "b", "c"};
  EXPECT_EQ(EnumValue(e, 2).bytes, "b");
  EXPECT_EQ(EnumValue(e, 0).bytes, "");
  EXPECT_EQ(EnumValue(e, 4).bytes, "");
  EXPECT_EQ(EnumValue(e, 4).u, 4u);
  COLUMNDEF s = e;
  s.type = kTypeSet;
  EXPECT_EQ(SetValue(s, 5).bytes, "a,c");
  EXPECT_EQ(SetValue(s, 0).bytes, "");
  EXPECT_EQ(SetValue(s, 0xF0).bytes, "");  // bits beyond the members

  struct PackCase {
    size_t members, enumBytes, setBytes;
  } packs[] = {{3, 1, 1}, {8, 1, 1}, {9, 1, 2}, {17, 1, 3}, {25, 1, 4}, {33, 1, 8}, {64, 1, 8}, {256, 2, 32}};
  for (const PackCase& p : packs) {
    EXPECT_EQ(EnumPackLength(p.members), p.enumBytes) << p.members;
    if (p.members <= 64) {
      EXPECT_EQ(SetPackLength(p.members), p.setBytes) << p.members;
    }
  }

  COLUMNDEF bit;
  bit.type = kTypeBit;
  bit.length = 10;
  Value v = BitValue(bit, 0xFFFF);
  EXPECT_EQ(v.width, 10u);
  EXPECT_EQ(v.u, 0x3FFu);
  bit.length = 64;
  EXPECT_EQ(BitValue(bit, ~uint64_t{0}).u, ~uint64_t{0});
  EXPECT_EQ(SignExtend(0xFF, 1), -1);
  EXPECT_EQ(SignExtend(0x7FFFFF, 3), 8388607);
  EXPECT_EQ(SignExtend(0x800000, 3), -8388608);
}

}  // namespace
}  // namespace qm
