#include "engine/value_text.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/text.h"

namespace qm {

namespace {

// Field types that choose the placeholders.
bool IsBlobType(uint32_t type) { return type >= 249 && type <= 252; }

// Below these stored sizes a binary string / a BLOB or TEXT is formatted in
// full by the preview.
constexpr uint64_t kBinaryPreviewLimit = 100;
constexpr uint64_t kBlobPreviewLimit = 1000;

// "0x" and two upper-case hex digits per byte; "0x" alone for no bytes.
std::string ExactHexForm(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  out.reserve(2 + 2 * bytes.size());
  for (char c : bytes) {
    unsigned b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// The record list's hexadecimal form: as the exact one, but empty for no bytes.
std::string HexForm(std::string_view bytes) {
  return bytes.empty() ? std::string() : ExactHexForm(bytes);
}

// A ZEROFILL number: leading zeros (after a sign) up to width characters.
std::string ZeroFilled(std::string text, uint32_t width) {
  if (text.size() >= width) return text;
  size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  text.insert(at, width - text.size(), '0');
  return text;
}

// "%d" with at least two digits (7 becomes 07, -1 stays -1).
std::string Padded(long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", n);
  return buf;
}

std::string Year4(long long year) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld", year);
  return buf;
}

// "." and the first `precision` digits of the microseconds; nothing for 0.
std::string Fraction(const TemporalParts& t) {
  unsigned precision = t.precision > 6 ? 6 : t.precision;
  if (precision == 0) return std::string();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06u", static_cast<unsigned>(t.microsecond % 1000000));
  return "." + std::string(buf, precision);
}

std::string DateText(const TemporalParts& t) {
  return Year4(t.year) + "-" + Padded(t.month) + "-" + Padded(t.day);
}

std::string ClockText(const TemporalParts& t) {
  return Padded(t.hour) + ":" + Padded(t.minute) + ":" + Padded(t.second);
}

std::string TimeText(const TemporalParts& t) {
  return (t.negative ? "-" : "") + ClockText(t) + Fraction(t);
}

std::string FormatDateTime(const TemporalParts& t) {
  return DateText(t) + " " + ClockText(t) + Fraction(t);
}

// A TIMESTAMP in the computer's local time zone; 0 is the zero timestamp.
std::string LocalTimestampText(const Value& v) {
  if (v.u == 0) return "0000-00-00 00:00:00" + Fraction(v.t);
  std::time_t seconds = static_cast<std::time_t>(v.u);
  std::tm tm{};
  if (localtime_r(&seconds, &tm) == nullptr) {
    return "0000-00-00 -1:-1:-1";  // the conversion failed
  }
  TemporalParts local = v.t;
  local.year = static_cast<uint32_t>(tm.tm_year + 1900);
  local.month = static_cast<uint32_t>(tm.tm_mon + 1);
  local.day = static_cast<uint32_t>(tm.tm_mday);
  local.hour = static_cast<uint32_t>(tm.tm_hour);
  local.minute = static_cast<uint32_t>(tm.tm_min);
  local.second = static_cast<uint32_t>(tm.tm_sec);
  return FormatDateTime(local);
}

std::string YearText(uint64_t year) { return year == 0 ? "0000" : Year4(static_cast<long long>(year)); }

// BIT(m) as m characters '0'/'1', the highest bit first.
std::string BitCharacters(uint64_t bits, uint32_t width) {
  std::string out;
  out.reserve(width);
  for (uint32_t k = width; k-- > 0;) out += (k < 64 && ((bits >> k) & 1)) ? '1' : '0';
  return out;
}

// BIT(m) as the (m + 7) / 8 bytes the server returns, big-endian.
std::string BitBytes(uint64_t bits, uint32_t width) {
  uint32_t n = (width + 7) / 8;
  if (n == 0) n = 1;
  if (n > 8) n = 8;
  std::string out;
  for (uint32_t i = n; i-- > 0;) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

std::string Printf(const char* format, double d) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, format, d);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(&big[0], big.size(), format, d);
  big.resize(static_cast<size_t>(n));
  return big;
}

// The significant digits of |x| (no trailing zeros) and the position of the
// decimal point relative to them: x = 0.DIGITS * 10^point.
struct Digits {
  std::string digits;
  int point = 0;
};

// Parses the scientific form "d[.ddd]e[+-]xx" of std::to_chars.
Digits FromScientific(std::string_view s) {
  Digits out;
  size_t e = s.find('e');
  for (size_t i = 0; i < e && i < s.size(); ++i)
    if (s[i] >= '0' && s[i] <= '9') out.digits += s[i];
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view ex = s.substr(e + 1);
    if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.point = exponent + 1;
  return out;
}

// The shortest digits that read back to x; when that takes more than
// maxDigits, x rounded to maxDigits significant digits.
Digits SignificantDigits(double x, int maxDigits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  Digits shortest = FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  if (static_cast<int>(shortest.digits.size()) <= maxDigits) return shortest;
  r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, maxDigits - 1);
  return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Beyond these powers of ten the server writes FLOAT and DOUBLE with an
// exponent: numbers below 1e-15, and integers of 16 digits or more.
constexpr int kMaxPointForPlainForm = 15;

// The server's text of a FLOAT or DOUBLE without fixed decimals: at most 6
// (FLOAT) or 17 (DOUBLE) significant digits, the shortest that reads back,
// written plainly or as d.ddde[-]x by the size of the exponent. Negative zero
// shows as 0; the server shows infinities and NaN (which no statement
// stores) as 0 too.
std::string ServerReal(double x, bool singlePrecision) {
  if (x == 0 || !std::isfinite(x)) return "0";
  Digits d = SignificantDigits(std::fabs(x), singlePrecision ? 6 : 17);
  const int len = static_cast<int>(d.digits.size());
  const int point = d.point;
  std::string out = x < 0 ? "-" : "";
  bool plain = point >= 1 - kMaxPointForPlainForm &&
               (point <= kMaxPointForPlainForm || len > point);
  if (plain) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-point), '0');
      out += d.digits;
    } else if (len > point) {
      out += d.digits.substr(0, static_cast<size_t>(point));
      out += '.';
      out += d.digits.substr(static_cast<size_t>(point));
    } else {
      out += d.digits;
      out.append(static_cast<size_t>(point - len), '0');
    }
    return out;
  }
  out += d.digits[0];
  if (len > 1) out += "." + d.digits.substr(1);
  out += 'e';
  out += std::to_string(point - 1);
  return out;
}

// Preview of a binary string or a binary BLOB.
std::string BinaryPreview(const Value& v, bool saveMode) {
  if (saveMode) return HexForm(v.bytes);
  uint64_t n = v.bytes.size();
  if (IsBlobType(v.fieldType)) return n >= kBlobPreviewLimit ? "Large Blob Data" : HexForm(v.bytes);
  return n >= kBinaryPreviewLimit ? "0x<Binarydata>" : HexForm(v.bytes);
}

// Preview of character data: the text up to a zero character; BLOB-family
// texts of 1000 stored bytes or more give their placeholder.
std::string StringPreview(const Value& v, bool saveMode) {
  if (!saveMode && IsBlobType(v.fieldType) && v.u >= kBlobPreviewLimit) return "Large Blob Data";
  size_t zero = v.bytes.find('\0');
  return zero == std::string::npos ? v.bytes : v.bytes.substr(0, zero);
}

// Preview of a spatial value: a placeholder, or in a save mode its bytes with
// every zero byte written as backslash and digit zero.
std::string GeometryPreview(const Value& v, bool saveMode) {
  if (!saveMode) return "Spatial Data";
  if (v.bytes.find_first_not_of('\0') == std::string::npos) return "NULL";
  std::string escaped;
  for (char c : v.bytes) {
    if (c == '\0') {
      escaped += "\\0";
    } else {
      escaped += c;
    }
  }
  return Cp1252ToUtf8(escaped);
}

}  // namespace

std::string ServerRealText(double x, bool singlePrecision) { return ServerReal(x, singlePrecision); }

std::string ServerFixedRealText(double x, unsigned decimals) {
  if (!std::isfinite(x)) return "0";
  // The column's scale is at most 30 digits.
  if (decimals > 30) decimals = 30;
  char buf[400];  // 309 integer digits at most, the point and 30 decimals
  int n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), x);
  std::string text(buf, n > 0 && static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : 0);
  if (!text.empty() && text[0] == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string PreviewText(const Value& v, bool saveMode) {
  switch (v.kind) {
    case ValueKind::kNull:
      return "NULL";
    case ValueKind::kNone:
      return std::string();
    case ValueKind::kSigned:
      return std::to_string(v.i);
    case ValueKind::kUnsigned:
      return std::to_string(v.u);
    case ValueKind::kFloat:
    case ValueKind::kDouble:
      return Printf("%f", v.d);
    case ValueKind::kDecimal:
    case ValueKind::kEnum:
    case ValueKind::kSet:
      return v.bytes;
    case ValueKind::kDate:
      return DateText(v.t);
    case ValueKind::kTime:
      return TimeText(v.t);
    case ValueKind::kDateTime:
      return FormatDateTime(v.t);
    case ValueKind::kTimestamp:
      return LocalTimestampText(v);
    case ValueKind::kYear:
      return YearText(v.u);
    case ValueKind::kString:
      return StringPreview(v, saveMode);
    case ValueKind::kBinary:
      return BinaryPreview(v, saveMode);
    case ValueKind::kBit:
      return BitCharacters(v.u, v.width);
    case ValueKind::kGeometry:
      return GeometryPreview(v, saveMode);
    case ValueKind::kExternal:
      return "Large Size Blob Data";
  }
  return std::string();
}

namespace {

// The exact text of a number before any ZEROFILL padding.
std::string ExactNumberText(const Value& v) {
  switch (v.kind) {
    case ValueKind::kSigned:
      return std::to_string(v.i);
    case ValueKind::kUnsigned:
      return std::to_string(v.u);
    case ValueKind::kFloat:
      return v.decimals ? ServerFixedRealText(v.d, v.decimals) : ServerReal(v.d, true);
    case ValueKind::kDouble:
      return v.decimals ? ServerFixedRealText(v.d, v.decimals) : ServerReal(v.d, false);
    default:
      return v.bytes;  // kDecimal
  }
}

}  // namespace

std::string ExactText(const Value& v) {
  switch (v.kind) {
    case ValueKind::kNull:
      return "NULL";
    case ValueKind::kNone:
      return std::string();
    case ValueKind::kSigned:
    case ValueKind::kUnsigned:
    case ValueKind::kFloat:
    case ValueKind::kDouble:
    case ValueKind::kDecimal:
      return ZeroFilled(ExactNumberText(v), v.width);
    case ValueKind::kEnum:
    case ValueKind::kSet:
    case ValueKind::kString:
      return v.bytes;
    case ValueKind::kDate:
      return DateText(v.t);
    case ValueKind::kTime:
      return TimeText(v.t);
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      return FormatDateTime(v.t);
    case ValueKind::kYear:
      return YearText(v.u);
    case ValueKind::kBinary:
    case ValueKind::kGeometry:
      return ExactHexForm(v.bytes);
    case ValueKind::kBit:
      return ExactHexForm(BitBytes(v.u, v.width));
    case ValueKind::kExternal:
      return "Large Size Blob Data";
  }
  return std::string();
}

}  // namespace qm
