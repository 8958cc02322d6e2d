#include "save/sql_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// text between single quotes, escaped so that no byte of it can end the
// literal or be taken for anything but itself.
void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('\'');
  size_t plain = 0;
  // One pass over the text; runs of bytes that need no escape are copied whole.
  for (size_t i = 0; i < text.size(); ++i) {
    const char escaped = kEscapes.letter[static_cast<unsigned char>(text[i])];
    if (escaped == 0) continue;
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

// n in decimal.
void AppendNumber(uint64_t n, std::string* out) {
  char buf[24];  // 20 digits at most
  const char* end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out->append(buf, static_cast<size_t>(end - buf));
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
    case ValueKind::kUnknown:   // lost
      out->append("NULL");
      return;
    case ValueKind::kSigned:
      if (v.i < 0) out->push_back('-');
      // The magnitude of the smallest int64 fits a uint64.
      AppendNumber(v.i < 0 ? 0 - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i), out);
      return;
    case ValueKind::kUnsigned:
      AppendNumber(v.u, out);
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
    case ValueKind::kTime:
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      // TIMESTAMP parts are in UTC (0 seconds: the zero timestamp, all parts
      // zero); a script sets its session's time zone to UTC.
      out->push_back('\'');
      AppendTemporalText(v, out);
      out->push_back('\'');
      return;
    case ValueKind::kYear:
      // A number: 0000 stores the zero year (the text '0' would be 2000);
      // the other years have four digits.
      if (v.u == 0) {
        out->append("0000");
      } else {
        AppendNumber(v.u, out);
      }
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
      AppendHex(BitStoredBytes(v.u, v.width), out);
      return;
  }
  out->append("NULL");
}

}  // namespace qm
