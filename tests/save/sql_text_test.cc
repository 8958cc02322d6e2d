// SQL literals and identifiers of recovered values: the exact text of each
// kind of value, and for hostile bytes that nothing read from a file can end
// a literal or an identifier early.
#include "save/sql_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace qm {
namespace {

// Builds a Value with only its kind set and every other field left at its default; each helper
// below starts from it.
Value Of(ValueKind kind) {
  Value v;
  v.kind = kind;
  return v;
}
Value Signed(int64_t i) {
  Value v = Of(ValueKind::kSigned);
  v.i = i;
  return v;
}
Value Unsigned(uint64_t u) {
  Value v = Of(ValueKind::kUnsigned);
  v.u = u;
  return v;
}
// For kFloat the number is narrowed through a float first, so the value holds what a FLOAT column
// stores. For example, 0.1 becomes 0.100000001490116…, yet the expected literal is "0.1", so the
// literal must be the shortest text that narrows back to the same float.
Value Real(ValueKind kind, double d, uint32_t decimals = 0) {
  Value v = Of(kind);
  v.d = kind == ValueKind::kFloat ? static_cast<double>(static_cast<float>(d)) : d;
  v.decimals = decimals;
  return v;
}
// The second number rides in u. The cases pass 70000 and 9000 with kExternal, 2 and 0 with kEnum
// (0 gives the bare literal 0), and 5 and 0 with kSet.
Value Bytes(ValueKind kind, std::string bytes, uint64_t u = 0) {
  Value v = Of(kind);
  v.bytes = std::move(bytes);
  v.u = u;
  return v;
}
Value Temporal(ValueKind kind, TemporalParts t) {
  Value v = Of(kind);
  v.t = t;
  return v;
}
// Every part after the day defaults to zero, so date cases pass only three numbers.
TemporalParts Parts(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0,
                    uint32_t second = 0, uint32_t microsecond = 0, uint8_t precision = 0, bool negative = false) {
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
// The width sets how many bytes the hex literal has. BIT(9) needs two bytes, so a zero value gives
// X'0000', and BIT(10) with 0x3FF gives X'03FF'.
Value Bit(uint64_t u, uint32_t width) {
  Value v = Of(ValueKind::kBit);
  v.u = u;
  v.width = width;
  return v;
}

// The text starts as "x" to check that AppendSqlLiteral appends and keeps what was there; the
// marker is cut off before returning.
std::string Literal(const Value& v) {
  std::string out = "x";  // appends: what was there stays
  AppendSqlLiteral(v, &out);
  EXPECT_EQ(out[0], 'x');
  return out.substr(1);
}

// The bytes a quoted literal stands for, read the way the server reads a
// string with backslash escapes; false when the text is not exactly one
// closed literal.
bool ReadBack(const std::string& literal, std::string* bytes) {
  bytes->clear();
  // The shortest closed literal is '' with two characters; anything shorter, or not quoted at both
  // ends, is not one literal.
  if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') return false;
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\'') return false;  // an unescaped quote would end the literal
    if (c != '\\') {
      bytes->push_back(c);
      continue;
    }
    if (i + 2 >= literal.size()) return false;  // the backslash would escape the closing quote
    char e = literal[++i];
    switch (e) {
      case '0': bytes->push_back('\0'); break;
      case 'n': bytes->push_back('\n'); break;
      case 'r': bytes->push_back('\r'); break;
      case 'Z': bytes->push_back('\x1a'); break;
      default: bytes->push_back(e); break;
    }
  }
  return true;
}

// Some cases are worth tracing. 16777217/3 is about 5592405.67, and floats between 2^22 and 2^23
// are 0.5 apart, so it narrows to 5592405.5 and needs eight digits. Negative zero keeps its sign
// through "-0e0" for DOUBLE and "-1e-60" for FLOAT. Infinity, NaN and DECIMAL text that is no
// number all give NULL.
TEST(SqlLiteral, EveryKind) {
  struct Case {
    const char* what;
    Value value;
    std::string literal;
  } cases[] = {
      {"NULL", Of(ValueKind::kNull), "NULL"},
      {"a value without a rule", Of(ValueKind::kNone), "NULL"},
      {"an external value never read", Bytes(ValueKind::kExternal, "abc", 70000), "NULL"},
      {"negative integer", Signed(-128), "-128"},
      {"smallest BIGINT", Signed(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {"largest BIGINT UNSIGNED", Unsigned(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {"ZEROFILL is no part of the literal", [] { Value v = Signed(7); v.width = 5; return v; }(), "7"},
      {"FLOAT 0.1", Real(ValueKind::kFloat, 0.1), "0.1"},
      {"FLOAT needs 8 digits", Real(ValueKind::kFloat, 16777217.0 / 3), "5592405.5"},
      {"largest FLOAT", Real(ValueKind::kFloat, FLT_MAX), "3.4028235e+38"},
      {"FLOAT(7,3)", Real(ValueKind::kFloat, 1234.5, 3), "1234.5"},
      {"DOUBLE 0.1", Real(ValueKind::kDouble, 0.1), "0.1"},
      {"DOUBLE of 17 digits", Real(ValueKind::kDouble, 0.1 + 0.2), "0.30000000000000004"},
      {"DOUBLE 1/3", Real(ValueKind::kDouble, 1.0 / 3), "0.3333333333333333"},
      {"DOUBLE with exponent", Real(ValueKind::kDouble, -1e300), "-1e+300"},
      {"largest DOUBLE", Real(ValueKind::kDouble, DBL_MAX), "1.7976931348623157e+308"},
      {"DOUBLE negative zero", Real(ValueKind::kDouble, -0.0), "-0e0"},
      {"FLOAT negative zero: a double that narrows to it", Real(ValueKind::kFloat, -0.0), "-1e-60"},
      {"DOUBLE zero", Real(ValueKind::kDouble, 0.0), "0"},
      {"DOUBLE infinity (damage)", Real(ValueKind::kDouble, HUGE_VAL), "NULL"},
      {"DOUBLE NaN (damage)", Real(ValueKind::kDouble, std::nan("")), "NULL"},
      {"DECIMAL", Bytes(ValueKind::kDecimal, "-12.50"), "-12.50"},
      {"DECIMAL integer", Bytes(ValueKind::kDecimal, "99999999999999999999999999999999999"),
       "99999999999999999999999999999999999"},
      {"DECIMAL text that is no number", Bytes(ValueKind::kDecimal, "1);DROP TABLE t;--"), "NULL"},
      {"DECIMAL empty", Bytes(ValueKind::kDecimal, ""), "NULL"},
      {"DECIMAL two points", Bytes(ValueKind::kDecimal, "1.2.3"), "NULL"},
      {"DATE", Temporal(ValueKind::kDate, Parts(2024, 2, 29)), "'2024-02-29'"},
      {"zero DATE", Temporal(ValueKind::kDate, Parts(0, 0, 0)), "'0000-00-00'"},
      {"DATE with a zero day", Temporal(ValueKind::kDate, Parts(2020, 5, 0)), "'2020-05-00'"},
      {"TIME", Temporal(ValueKind::kTime, Parts(0, 0, 0, 12, 34, 56)), "'12:34:56'"},
      {"TIME(3)", Temporal(ValueKind::kTime, Parts(0, 0, 0, 1, 2, 3, 450000, 3)), "'01:02:03.450'"},
      {"smallest TIME", Temporal(ValueKind::kTime, Parts(0, 0, 0, 838, 59, 59, 0, 0, true)), "'-838:59:59'"},
      {"negative TIME under a second",
       Temporal(ValueKind::kTime, Parts(0, 0, 0, 0, 0, 0, 500000, 6, true)), "'-00:00:00.500000'"},
      {"DATETIME(6)", Temporal(ValueKind::kDateTime, Parts(9999, 12, 31, 23, 59, 59, 999999, 6)),
       "'9999-12-31 23:59:59.999999'"},
      {"zero DATETIME", Temporal(ValueKind::kDateTime, Parts(0, 0, 0)), "'0000-00-00 00:00:00'"},
      {"TIMESTAMP in UTC", Temporal(ValueKind::kTimestamp, Parts(2038, 1, 19, 3, 14, 7, 120000, 2)),
       "'2038-01-19 03:14:07.12'"},
      {"zero TIMESTAMP", Temporal(ValueKind::kTimestamp, Parts(0, 0, 0)), "'0000-00-00 00:00:00'"},
      {"damaged DATETIME, every part at its widest",
       Temporal(ValueKind::kDateTime, Parts(4294967295u, 4294967295u, 4294967295u, 4294967295u, 4294967295u,
                                            4294967295u, 4294967295u, 255)),
       "'4294967295-4294967295-4294967295 4294967295:4294967295:4294967295.967295'"},
      {"damaged negative TIME", Temporal(ValueKind::kTime, Parts(0, 0, 0, 4294967295u, 99, 100, 0, 0, true)),
       "'-4294967295:99:100'"},
      {"zero YEAR", [] { Value v = Of(ValueKind::kYear); v.u = 0; return v; }(), "0000"},
      {"YEAR 1901", [] { Value v = Of(ValueKind::kYear); v.u = 1901; return v; }(), "1901"},
      {"text", Bytes(ValueKind::kString, "plain"), "'plain'"},
      {"empty text", Bytes(ValueKind::kString, ""), "''"},
      {"UTF-8 text", Bytes(ValueKind::kString, "caf\xC3\xA9 \xF0\x9F\x98\x80"), "'caf\xC3\xA9 \xF0\x9F\x98\x80'"},
      {"quote and backslash", Bytes(ValueKind::kString, "it's a \\"), "'it\\'s a \\\\'"},
      {"NUL, line breaks, ^Z", Bytes(ValueKind::kString, std::string("a\0b\nc\rd\x1a", 8)),
       "'a\\0b\\nc\\rd\\Z'"},
      {"a backslash before the closing quote", Bytes(ValueKind::kString, "\\"), "'\\\\'"},
      {"text that spells SQL", Bytes(ValueKind::kString, "'); DROP TABLE t; -- */"),
       "'\\'); DROP TABLE t; -- */'"},
      {"binary", Bytes(ValueKind::kBinary, std::string("\x00\xFF'\\", 4)), "X'00FF275C'"},
      {"empty binary", Bytes(ValueKind::kBinary, ""), "''"},
      {"geometry", Bytes(ValueKind::kGeometry, std::string("\x00\x00\x00\x00\x01", 5)), "X'0000000001'"},
      {"BIT(1)", Bit(1, 1), "X'01'"},
      {"BIT(10)", Bit(0x3FF, 10), "X'03FF'"},
      {"BIT(64)", Bit(std::numeric_limits<uint64_t>::max(), 64), "X'FFFFFFFFFFFFFFFF'"},
      {"BIT(9) zero", Bit(0, 9), "X'0000'"},
      {"ENUM member", Bytes(ValueKind::kEnum, "b'c", 2), "'b\\'c'"},
      {"ENUM value of no member", Bytes(ValueKind::kEnum, "", 0), "0"},
      {"SET", Bytes(ValueKind::kSet, "a,c", 5), "'a,c'"},
      {"empty SET", Bytes(ValueKind::kSet, "", 0), "''"},
  };
  // Each literal is compared as the whole text appended, not as a prefix.
  for (const Case& c : cases) EXPECT_EQ(Literal(c.value), c.literal) << c.what;
}

// A row's tuple: the chosen columns in their order, NULL past the row's
// end, appended to what the text holds; false when a value stored outside
// its record was never read.
TEST(SqlLiteral, Tuples) {
  // Column 2 is an external value never read, so it is written as NULL and makes AppendSqlTuple
  // return false. Column 7 lies past the row's three values and also gives NULL, but it still
  // counts as read.
  const ValueRow row = {Signed(-1), Bytes(ValueKind::kString, "a'b"), Bytes(ValueKind::kExternal, "x", 9000)};
  struct Case {
    std::vector<size_t> columns;
    std::string tuple;
    bool allRead;
  } cases[] = {
      {{0, 1}, "INSERT (-1,'a\\'b')", true},
      {{1, 0, 7}, "INSERT ('a\\'b',-1,NULL)", true},
      {{2, 0}, "INSERT (NULL,-1)", false},
      {{}, "INSERT ()", true},
  };
  for (const Case& c : cases) {
    // The text starts with "INSERT " so each expected tuple also shows that the call appends.
    std::string text = "INSERT ";
    EXPECT_EQ(AppendSqlTuple(row, c.columns, &text), c.allRead) << c.tuple;
    EXPECT_EQ(text, c.tuple);
  }
}

// Every byte, alone and between others, reads back as itself, and the
// literal holds no byte that a client or the server could take for the end
// of a line or of the statement.
TEST(SqlLiteral, HostileBytesReadBack) {
  std::vector<std::string> texts;
  for (int b = 0; b < 256; ++b) {
    texts.push_back(std::string(1, static_cast<char>(b)));
    // Each byte also goes after an "a" and after a backslash, so a backslash stands next to every
    // byte value, the quote and the backslash itself included.
    texts.push_back("a" + std::string(1, static_cast<char>(b)) + "\\" + std::string(1, static_cast<char>(b)));
  }
  texts.push_back("\\'");
  texts.push_back("''");
  texts.push_back("\\\\\\");
  texts.push_back("*/ ; DELIMITER $$\nUSE mysql;");
  // Escaped bytes, and bytes next to them, at every place of texts around
  // the eight-byte steps.
  for (char b : {'\0', '\n', '\r', '\x1a', '\\', '\'', '\t', '\x1f', ' ', '\x7f', '\x80'})
    for (size_t size : {7, 8, 9, 15, 16, 17, 21})
      for (size_t at = 0; at < size; ++at) {
        std::string text(size, 'x');
        text[at] = b;
        texts.push_back(text);
      }
  // A fixed seed makes every run build the same texts.
  std::mt19937 random(20261212);
  for (int n = 0; n < 200; ++n) {
    std::string s(random() % 40, '\0');
    // The alphabet holds ten characters with an embedded NUL, and indexing modulo 10 reaches each
    // of them: quotes, backslash, line breaks, ^Z and the delimiters a statement could be split
    // on.
    for (char& c : s) c = "'\\\0\n\r\x1a\"`;a"[random() % 10];
    texts.push_back(s);
  }
  for (const std::string& text : texts) {
    // SET values go through the same escaping as strings, so both kinds must read back and hold no
    // raw NUL, LF, CR or ^Z.
    for (ValueKind kind : {ValueKind::kString, ValueKind::kSet}) {
      std::string literal = Literal(Bytes(kind, text)), back;
      ASSERT_TRUE(ReadBack(literal, &back)) << literal;
      EXPECT_EQ(back, text);
      EXPECT_EQ(literal.find_first_of(std::string("\0\n\r\x1a", 4)), std::string::npos) << literal;
    }
    // QuoteString must give exactly the string literal of the same bytes, so both ways of quoting
    // stay interchangeable.
    EXPECT_EQ(QuoteString(text), Literal(Bytes(ValueKind::kString, text)));
    std::string binary = Literal(Bytes(ValueKind::kBinary, text));
    // A binary literal may hold only X, quotes and upper-case hex digits. An empty binary gives
    // '', which passes too.
    EXPECT_EQ(binary.find_first_not_of("X'0123456789ABCDEF"), std::string::npos) << binary;
  }
}

// FLOAT and DOUBLE texts read back as the same number: a FLOAT through a
// double narrowed to a float, as the server stores it.
TEST(SqlLiteral, RealNumbersReadBack) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 20000; ++n) {
    // Random 64-bit patterns cover every exponent, subnormals included. Infinities and NaNs among
    // them are skipped by the isfinite checks.
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // The float takes 32 of the same random bits (bits 17 to 48), so it gets its own spread of
    // exponents.
    uint32_t fbits = static_cast<uint32_t>(bits >> 17);
    float f;
    std::memcpy(&f, &fbits, sizeof f);
    if (std::isfinite(d)) {
      std::string text = Literal(Real(ValueKind::kDouble, d));
      // Zeros have their own texts, checked in EveryKind. The continue also skips the float check
      // for that draw.
      if (d == 0) continue;
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
      // 24 characters is the widest a shortest DOUBLE text needs: sign, 17 digits, the point and a
      // four-character exponent, as in "-1.7976931348623157e+308".
      EXPECT_LE(text.size(), 24u) << text;
    }
    if (std::isfinite(f) && f != 0) {
      std::string text = Literal(Real(ValueKind::kFloat, f));
      // The parsed double is narrowed to float before comparing, as the server does when it stores
      // a FLOAT.
      EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), f) << text;
      // 15 characters allows a sign, nine significant digits, the point and a four-character
      // exponent, e.g. "-1.17549435e-38".
      EXPECT_LE(text.size(), 15u) << text;
    }
  }
}

// Only backticks are doubled. Quotes, semicolons and UTF-8 bytes stay as they are, since nothing
// but a backtick can end a backtick-quoted name.
TEST(SqlIdentifier, Quoting) {
  struct Case {
    std::string name, quoted;
  } cases[] = {
      {"t", "`t`"},
      {"", "``"},
      {"a`b", "`a``b`"},
      {"``", "``````"},
      {"it's a table; DROP", "`it's a table; DROP`"},
      {"caf\xC3\xA9", "`caf\xC3\xA9`"},
  };
  // An empty name gives `` and is not refused.
  for (const Case& c : cases) EXPECT_EQ(QuoteIdentifier(c.name), c.quoted) << c.name;
}

}  // namespace
}  // namespace qm
