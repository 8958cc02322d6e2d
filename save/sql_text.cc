#include "save/sql_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// text between single quotes, escaped so that no byte of it can end the
// literal or be taken for anything but itself.
void AppendQuoted(std::string_view text, std::string* out) {
  out->reserve(out->size() + text.size() + 2);
  out->push_back('\'');
  size_t plain = 0;
  // One pass over the text; runs of bytes that need no escape are copied whole.
  for (size_t i = 0; i < text.size(); ++i) {
    char escaped = 0;
    switch (text[i]) {
      case '\0': escaped = '0'; break;
      case '\n': escaped = 'n'; break;
      case '\r': escaped = 'r'; break;
      case '\x1a': escaped = 'Z'; break;
      case '\\': escaped = '\\'; break;
      case '\'': escaped = '\''; break;
      default: continue;
    }
    out->append(text.data() + plain, i - plain);
    out->push_back('\\');
    out->push_back(escaped);
    plain = i + 1;
  }
  out->append(text.data() + plain, text.size() - plain);
  out->push_back('\'');
}

// X'..' with two hex digits a byte; '' for no bytes (an empty X'' is not
// understood by every client).
void AppendHex(std::string_view bytes, std::string* out) {
  if (bytes.empty()) {
    out->append("''");
    return;
  }
  out->reserve(out->size() + 2 * bytes.size() + 3);
  out->append("X'");
  for (char c : bytes) {
    unsigned b = static_cast<unsigned char>(c);
    out->push_back(kHexDigits[b >> 4]);
    out->push_back(kHexDigits[b & 0xF]);
  }
  out->push_back('\'');
}

// The fewest significant digits (from `from` up to 17) whose text reads back
// as the same value: for a FLOAT, read as a double and then narrowed to a
// float, the way the server stores a number into a FLOAT column.
std::string RoundTripText(double d, bool singlePrecision) {
  char buf[64];
  // Fewer digits than `from` can only round trip when the text with `from`
  // digits ends in zeros, which %g leaves out; so the first success is the
  // shortest text. At most 17 - from + 1 tries.
  for (int digits = singlePrecision ? 6 : 15; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    double back = std::strtod(buf, nullptr);
    bool same = singlePrecision ? static_cast<float>(back) == static_cast<float>(d) : back == d;
    if (same) break;
  }
  return buf;
}

// DECIMAL digits as the decoder gives them: [-]digits[.digits]. Anything
// else (a damaged value) is no number.
bool IsDecimalText(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// n in decimal, with leading zeros up to minDigits (at most 20) digits.
void AppendNumber(uint64_t n, unsigned minDigits, std::string* out) {
  char buf[24];
  size_t at = sizeof buf;
  // At most 20 digits in a 64-bit number.
  do {
    buf[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  // The padding stays inside the buffer: minDigits is at most 20.
  while (sizeof buf - at < minDigits && at > 0) buf[--at] = '0';
  out->append(buf + at, sizeof buf - at);
}

// 'YYYY-MM-DD'-style parts; the caller adds the quotes.
void AppendDate(const TemporalParts& t, std::string* out) {
  AppendNumber(t.year, 4, out);
  out->push_back('-');
  AppendNumber(t.month, 2, out);
  out->push_back('-');
  AppendNumber(t.day, 2, out);
}

// HH:MM:SS and the fraction of the value's precision; hours may pass 99.
void AppendClock(const TemporalParts& t, std::string* out) {
  AppendNumber(t.hour, 2, out);
  out->push_back(':');
  AppendNumber(t.minute, 2, out);
  out->push_back(':');
  AppendNumber(t.second, 2, out);
  unsigned precision = t.precision > 6 ? 6 : t.precision;
  if (precision == 0) return;
  out->push_back('.');
  std::string fraction;
  AppendNumber(t.microsecond % 1000000, 6, &fraction);
  out->append(fraction, 0, precision);
}

// BIT(m) as its stored bytes, big-endian: (m + 7) / 8 of them, 1 to 8.
std::string BitBytes(uint64_t bits, uint32_t width) {
  uint32_t n = (width + 7) / 8;
  if (n == 0) n = 1;
  if (n > 8) n = 8;
  std::string out;
  for (uint32_t i = n; i-- > 0;) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return out;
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
  std::string out;
  AppendQuoted(text, &out);
  return out;
}

void AppendSqlLiteral(const Value& v, std::string* out) {
  switch (v.kind) {
    case ValueKind::kNull:
    case ValueKind::kNone:
    case ValueKind::kExternal:  // never read: no value to give
      out->append("NULL");
      return;
    case ValueKind::kSigned:
      if (v.i < 0) out->push_back('-');
      // The magnitude of the smallest int64 fits a uint64.
      AppendNumber(v.i < 0 ? 0 - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i), 1, out);
      return;
    case ValueKind::kUnsigned:
      AppendNumber(v.u, 1, out);
      return;
    case ValueKind::kFloat:
    case ValueKind::kDouble:
      // No column holds an infinity or a NaN; a damaged value gives NULL.
      if (!std::isfinite(v.d)) {
        out->append("NULL");
      } else if (v.d == 0 && std::signbit(v.d)) {
        // A negative zero: a literal "-0" loses its sign on the way in. A
        // FLOAT gets it back from a double too small for a float; a DOUBLE
        // column stores no negative zero from any SQL text.
        out->append(v.kind == ValueKind::kFloat ? "-1e-60" : "-0e0");
      } else {
        out->append(RoundTripText(v.d, v.kind == ValueKind::kFloat));
      }
      return;
    case ValueKind::kDecimal:
      if (IsDecimalText(v.bytes)) {
        out->append(v.bytes);
      } else {
        out->append("NULL");
      }
      return;
    case ValueKind::kDate:
      out->push_back('\'');
      AppendDate(v.t, out);
      out->push_back('\'');
      return;
    case ValueKind::kTime:
      out->push_back('\'');
      if (v.t.negative) out->push_back('-');
      AppendClock(v.t, out);
      out->push_back('\'');
      return;
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      // TIMESTAMP parts are in UTC (0 seconds: the zero timestamp, all parts
      // zero); a script sets its session's time zone to UTC.
      out->push_back('\'');
      AppendDate(v.t, out);
      out->push_back(' ');
      AppendClock(v.t, out);
      out->push_back('\'');
      return;
    case ValueKind::kYear:
      // A number: 0 stores the zero year 0000 (the text '0' would be 2000).
      AppendNumber(v.u, 4, out);
      return;
    case ValueKind::kEnum:
      // Member 0 is the value of no member; '' would name an empty member
      // the list may have.
      if (v.u == 0) {
        out->push_back('0');
        return;
      }
      AppendQuoted(v.bytes, out);
      return;
    case ValueKind::kString:
    case ValueKind::kSet:
      AppendQuoted(v.bytes, out);
      return;
    case ValueKind::kBinary:
    case ValueKind::kGeometry:
      AppendHex(v.bytes, out);
      return;
    case ValueKind::kBit:
      AppendHex(BitBytes(v.u, v.width), out);
      return;
  }
  out->append("NULL");
}

}  // namespace qm
