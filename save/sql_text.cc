#include "save/sql_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/text.h"
#include "values/value_text.h"

namespace qm {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The letter after the backslash of each byte that is escaped in a string
// literal; 0 for the bytes written as they are.
struct EscapeTable {
  char letter[256] = {};
  constexpr EscapeTable() {
    letter[0] = '0';
    letter[static_cast<unsigned char>('\n')] = 'n';
    letter[static_cast<unsigned char>('\r')] = 'r';
    letter[0x1a] = 'Z';
    letter[static_cast<unsigned char>('\\')] = '\\';
    letter[static_cast<unsigned char>('\'')] = '\'';
  }
};
constexpr EscapeTable kEscapes;

// The literals are written straight into their place: each writer below
// puts its text at out, which has room for the bound its comment names, and
// returns the end.

// The characters of a fixed text.
template <size_t N>
char* PutChars(const char (&text)[N], char* out) {
  std::memcpy(out, text, N - 1);
  return out + (N - 1);
}

// False when none of the eight bytes of x is escaped in a string literal.
// True when one may be: every control character is taken for one (the
// escapes are NUL, newline, return and Ctrl-Z), with the quote and the
// backslash.
inline bool MayHaveLiteralEscape(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // The high bit of some byte below 0x20 (exact as a test of any).
  const uint64_t control = (x - kOnes * 0x20) & ~x & kHighs;
  return (control | BytesEqualTo(x, '\\') | BytesEqualTo(x, '\'')) != 0;
}

// Every byte escaped, and the quotes.
size_t QuotedBound(std::string_view text) { return 2 * text.size() + 2; }

// text between single quotes, escaped so that no byte of it can end the
// literal or be taken for anything but itself. Room: QuotedBound.
char* PutQuoted(std::string_view text, char* out) {
  *out++ = '\'';
  // Eight bytes a step are copied while none of them needs an escape (the
  // room for the escapes holds them), the last step overlapping the one
  // before; from the first that may need one on, byte by byte.
  const char* const in = text.data();
  const size_t size = text.size();
  size_t i = 0;
  for (; size - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, in + i, sizeof x);
    if (MayHaveLiteralEscape(x)) break;
    std::memcpy(out + i, &x, sizeof x);
  }
  if (i < size && size >= 8 && size - i < 8) {
    uint64_t x;
    std::memcpy(&x, in + size - 8, sizeof x);
    if (!MayHaveLiteralEscape(x)) {
      std::memcpy(out + size - 8, &x, sizeof x);
      i = size;
    }
  }
  out += i;
  for (; i < size; ++i) {
    const char escaped = kEscapes.letter[static_cast<unsigned char>(in[i])];
    if (escaped) {
      *out++ = '\\';
      *out++ = escaped;
    } else {
      *out++ = in[i];
    }
  }
  *out++ = '\'';
  return out;
}

// X'..' with two hex digits a byte; '' for no bytes (an empty X'' is not
// understood by every client). Room: two bytes a byte, and three.
char* PutHex(std::string_view bytes, char* out) {
  if (bytes.empty()) return PutChars("''", out);
  *out++ = 'X';
  *out++ = '\'';
  for (char c : bytes) {
    unsigned b = static_cast<unsigned char>(c);
    *out++ = kHexDigits[b >> 4];
    *out++ = kHexDigits[b & 0xF];
  }
  *out++ = '\'';
  return out;
}

// A FLOAT's or DOUBLE's text: a sign, 17 digits, a point and an exponent
// of three digits with its sign, with room to spare.
constexpr size_t kRealBound = 32;

// The fewest significant digits (from `from` up to 17) whose text reads back
// as the same value: for a FLOAT, read as a double and then narrowed to a
// float, the way the server stores a number into a FLOAT column. Room:
// kRealBound.
char* PutRoundTrip(double d, bool singlePrecision, char* out) {
  char buf[kRealBound];
  // Fewer digits than `from` can only round trip when the text with `from`
  // digits ends in zeros, which %g leaves out; so the first success is the
  // shortest text. At most 17 - from + 1 tries.
  int length = 0;
  for (int digits = singlePrecision ? 6 : 15; digits <= 17; ++digits) {
    length = std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    double back = std::strtod(buf, nullptr);
    bool same = singlePrecision ? static_cast<float>(back) == static_cast<float>(d) : back == d;
    if (same) break;
  }
  // snprintf writes no more than the buffer holds, whatever count it gives.
  const size_t written = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof buf - 1);
  std::memcpy(out, buf, written);
  return out + written;
}

// What each byte may be in a DECIMAL's text: 1 a digit, 2 the point, 0
// anything else (the sign is looked at first).
struct DecimalChars {
  uint8_t kind[256] = {};
  constexpr DecimalChars() {
    for (char c = '0'; c <= '9'; ++c) kind[static_cast<unsigned char>(c)] = 1;
    kind[static_cast<unsigned char>('.')] = 2;
  }
};
constexpr DecimalChars kDecimalChars;

// DECIMAL digits as the decoder gives them: [-]digits[.digits]. Anything
// else (a damaged value) is no number.
bool IsDecimalText(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    const uint8_t kind = kDecimalChars.kind[static_cast<unsigned char>(text[i])];
    if (kind == 0) return false;
    digits += kind & 1;
    points += kind >> 1;
  }
  return digits > 0 && points <= 1;
}

// n in decimal. Room: 20.
char* PutNumber(uint64_t n, char* out) { return std::to_chars(out, out + 20, n).ptr; }

// The most bytes PutSqlLiteral writes for a value, less two for each byte
// of its `bytes` (a byte of text escaped, of a binary string in hex, of
// DECIMAL digits as it is): by kind, so that the bound of a row is summed
// without a branch per value.
struct LiteralBounds {
  static constexpr size_t kKinds = static_cast<size_t>(ValueKind::kUnknown) + 1;
  uint8_t fixed[kKinds] = {};
  constexpr LiteralBounds() {
    for (size_t k = 0; k < kKinds; ++k) {
      switch (static_cast<ValueKind>(k)) {
        case ValueKind::kSigned: fixed[k] = 21; break;
        case ValueKind::kUnsigned:
        case ValueKind::kYear: fixed[k] = 20; break;
        case ValueKind::kFloat:
        case ValueKind::kDouble: fixed[k] = kRealBound; break;
        case ValueKind::kDate:
        case ValueKind::kTime:
        case ValueKind::kDateTime:
        case ValueKind::kTimestamp: fixed[k] = kTemporalTextBound + 2; break;
        case ValueKind::kEnum:
        case ValueKind::kString:
        case ValueKind::kSet: fixed[k] = 2; break;  // the quotes
        case ValueKind::kBinary:
        case ValueKind::kGeometry: fixed[k] = 3; break;  // X''
        case ValueKind::kBit: fixed[k] = 2 * 8 + 3; break;  // at most 8 stored bytes
        default: fixed[k] = 4; break;  // NULL, and DECIMAL's NULL or digits
      }
    }
  }
};
constexpr LiteralBounds kLiteralBounds;

// The most bytes PutSqlLiteral writes for v.
size_t SqlLiteralBound(const Value& v) {
  const size_t kind = static_cast<size_t>(v.kind);
  return (kind < LiteralBounds::kKinds ? kLiteralBounds.fixed[kind] : 4) + 2 * v.bytes.size();
}

// The literal of v. Room: SqlLiteralBound(v).
__attribute__((always_inline)) inline char* PutSqlLiteral(const Value& v, char* out) {
  switch (v.kind) {
    case ValueKind::kNull:
    case ValueKind::kNone:
    case ValueKind::kExternal:  // never read: no value to give
    case ValueKind::kUnknown:   // lost
      return PutChars("NULL", out);
    case ValueKind::kSigned:
      if (v.i < 0) *out++ = '-';
      // The magnitude of the smallest int64 fits a uint64.
      return PutNumber(v.i < 0 ? 0 - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i), out);
    case ValueKind::kUnsigned:
      return PutNumber(v.u, out);
    case ValueKind::kFloat:
    case ValueKind::kDouble:
      // No column holds an infinity or a NaN; a damaged value gives NULL.
      if (!std::isfinite(v.d)) return PutChars("NULL", out);
      // A negative zero: a literal "-0" loses its sign on the way in. A
      // FLOAT gets it back from a double too small for a float; a DOUBLE
      // column stores no negative zero from any SQL text.
      if (v.d == 0 && std::signbit(v.d))
        return v.kind == ValueKind::kFloat ? PutChars("-1e-60", out) : PutChars("-0e0", out);
      return PutRoundTrip(v.d, v.kind == ValueKind::kFloat, out);
    case ValueKind::kDecimal:
      if (!IsDecimalText(v.bytes)) return PutChars("NULL", out);
      std::memcpy(out, v.bytes.data(), v.bytes.size());
      return out + v.bytes.size();
    case ValueKind::kDate:
    case ValueKind::kTime:
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      // TIMESTAMP parts are in UTC (0 seconds: the zero timestamp, all parts
      // zero); a script sets its session's time zone to UTC.
      *out++ = '\'';
      out = PutTemporalText(v, out);
      *out++ = '\'';
      return out;
    case ValueKind::kYear:
      // A number: 0000 stores the zero year (the text '0' would be 2000);
      // the other years have four digits.
      if (v.u == 0) return PutChars("0000", out);
      return PutNumber(v.u, out);
    case ValueKind::kEnum:
      // Member 0 is the value of no member; '' would name an empty member
      // the list may have.
      if (v.u == 0) return PutChars("0", out);
      return PutQuoted(v.bytes, out);
    case ValueKind::kString:
    case ValueKind::kSet:
      return PutQuoted(v.bytes, out);
    case ValueKind::kBinary:
    case ValueKind::kGeometry:
      return PutHex(v.bytes, out);
    case ValueKind::kBit:
      return PutHex(BitStoredBytes(v.u, v.width), out);
  }
  return PutChars("NULL", out);
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  for (char c : name) {
    out.push_back(c);
    if (c == '`') out.push_back('`');
  }
  out.push_back('`');
  return out;
}

std::string QuoteString(std::string_view text) {
  std::string out(QuotedBound(text), '\0');
  out.resize(static_cast<size_t>(PutQuoted(text, out.data()) - out.data()));
  return out;
}

// The text grows once by the literal's bound and is cut back to what the
// literal took.
void AppendSqlLiteral(const Value& v, std::string* out) {
  const size_t at = out->size();
  out->resize(at + SqlLiteralBound(v));
  char* const begin = out->data();
  out->resize(static_cast<size_t>(PutSqlLiteral(v, begin + at) - begin));
}

bool AppendSqlTuple(const ValueRow& row, const std::vector<size_t>& columns, std::string* out) {
  // The vectors' bounds in locals: the text written through p could be
  // anything to the compiler, which would read them again after each byte.
  const Value* const values = row.data();
  const size_t count = row.size();
  const size_t* const chosen = columns.data();
  const size_t chosenCount = columns.size();
  size_t bound = chosenCount + 2;  // the commas and the parentheses
  for (size_t k = 0; k < chosenCount; ++k) bound += chosen[k] < count ? SqlLiteralBound(values[chosen[k]]) : 4;
  const size_t at = out->size();
  out->resize(at + bound);
  char* const begin = out->data();
  char* p = begin + at;
  bool allRead = true;
  *p++ = '(';
  for (size_t k = 0; k < chosenCount; ++k) {
    if (k) *p++ = ',';
    const size_t c = chosen[k];
    if (c < count) {
      allRead = allRead && values[c].kind != ValueKind::kExternal;
      p = PutSqlLiteral(values[c], p);
    } else {
      p = PutChars("NULL", p);
    }
  }
  *p++ = ')';
  out->resize(static_cast<size_t>(p - begin));
  return allRead;
}

}  // namespace qm
