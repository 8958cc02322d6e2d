#include "values/value_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/text.h"
#include "values/digits.h"
#include "values/sql_type.h"

namespace qm {

namespace {

// Below these stored sizes a binary string / a BLOB or TEXT is formatted in
// full by the preview.
constexpr uint64_t kBinaryPreviewLimit = 100;
constexpr uint64_t kBlobPreviewLimit = 1000;

// "0x" and two upper-case hex digits per byte; "0x" alone for no bytes.
void AppendExactHex(std::string_view bytes, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  out->reserve(out->size() + 2 + 2 * bytes.size());
  out->append("0x");
  for (char c : bytes) {
    unsigned b = static_cast<unsigned char>(c);
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 0xF]);
  }
}

std::string ExactHexForm(std::string_view bytes) {
  std::string out;
  AppendExactHex(bytes, &out);
  return out;
}

// The record list's hexadecimal form: as the exact one, but empty for no bytes.
std::string HexForm(std::string_view bytes) {
  return bytes.empty() ? std::string() : ExactHexForm(bytes);
}

std::string Year4(long long year) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld", year);
  return buf;
}

// n in decimal at out, with leading zeros up to minDigits (at most 20)
// digits; returns the end.
char* PutNumber(uint64_t n, unsigned minDigits, char* out) {
  char buf[24];
  size_t at = sizeof buf;
  // At most 20 digits in a 64-bit number.
  do {
    buf[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  // The padding stays inside the buffer: minDigits is at most 20.
  while (sizeof buf - at < minDigits && at > 0) buf[--at] = '0';
  std::memcpy(out, buf + at, sizeof buf - at);
  return out + (sizeof buf - at);
}

void AppendNumber(uint64_t n, unsigned minDigits, std::string* out) {
  char buf[24];
  out->append(buf, static_cast<size_t>(PutNumber(n, minDigits, buf) - buf));
}

// YYYY-MM-DD at out (a part too wide for its place in full); returns the end.
char* PutDate(const TemporalParts& t, char* out) {
  if (t.year < 10000 && t.month < 100 && t.day < 100) {
    PutTwoDigits(t.year / 100, out);
    PutTwoDigits(t.year % 100, out + 2);
    out[4] = '-';
    PutTwoDigits(t.month, out + 5);
    out[7] = '-';
    PutTwoDigits(t.day, out + 8);
    return out + 10;
  }
  out = PutNumber(t.year, 4, out);
  *out++ = '-';
  out = PutNumber(t.month, 2, out);
  *out++ = '-';
  return PutNumber(t.day, 2, out);
}

// HH:MM:SS, then "." and the first `precision` digits of the microseconds
// (nothing for precision 0); hours may pass 99.
char* PutClock(const TemporalParts& t, char* out) {
  const unsigned precision = t.precision > 6 ? 6 : t.precision;
  if (t.hour < 100 && t.minute < 100 && t.second < 100) {
    PutTwoDigits(t.hour, out);
    out[2] = ':';
    PutTwoDigits(t.minute, out + 3);
    out[5] = ':';
    PutTwoDigits(t.second, out + 6);
    out += 8;
  } else {
    out = PutNumber(t.hour, 2, out);
    *out++ = ':';
    out = PutNumber(t.minute, 2, out);
    *out++ = ':';
    out = PutNumber(t.second, 2, out);
  }
  if (precision == 0) return out;
  *out++ = '.';
  char fraction[6];
  PutPaddedDigits(t.microsecond % 1000000, 6, fraction);
  std::memcpy(out, fraction, precision);
  return out + precision;
}

void AppendDate(const TemporalParts& t, std::string* out) {
  char text[kTemporalTextBound];
  out->append(text, static_cast<size_t>(PutDate(t, text) - text));
}

void AppendClock(const TemporalParts& t, std::string* out) {
  char text[kTemporalTextBound];
  out->append(text, static_cast<size_t>(PutClock(t, text) - text));
}

std::string DateText(const TemporalParts& t) {
  std::string out;
  AppendDate(t, &out);
  return out;
}

std::string TimeText(const TemporalParts& t) {
  std::string out = t.negative ? "-" : "";
  AppendClock(t, &out);
  return out;
}

std::string FormatDateTime(const TemporalParts& t) {
  std::string out;
  AppendDate(t, &out);
  out.push_back(' ');
  AppendClock(t, &out);
  return out;
}

// A TIMESTAMP in the computer's local time zone; 0 is the zero timestamp.
std::string LocalTimestampText(const Value& v) {
  if (v.u == 0) {
    TemporalParts zero;
    zero.microsecond = v.t.microsecond;
    zero.precision = v.t.precision;
    return FormatDateTime(zero);
  }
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

std::string BitStoredBytes(uint64_t bits, uint32_t width) {
  uint32_t n = BitBytes(width);
  if (n == 0) n = 1;
  if (n > 8) n = 8;
  std::string out;
  for (uint32_t i = n; i-- > 0;) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

char* PutTemporalText(const Value& v, char* out) {
  switch (v.kind) {
    case ValueKind::kDate:
      return PutDate(v.t, out);
    case ValueKind::kTime:
      if (v.t.negative) *out++ = '-';
      return PutClock(v.t, out);
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      out = PutDate(v.t, out);
      *out++ = ' ';
      return PutClock(v.t, out);
    default:
      return out;
  }
}

void AppendTemporalText(const Value& v, std::string* out) {
  char text[kTemporalTextBound];
  out->append(text, static_cast<size_t>(PutTemporalText(v, text) - text));
}

std::string PreviewText(const Value& v, bool saveMode) {
  switch (v.kind) {
    case ValueKind::kNull:
    case ValueKind::kUnknown:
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
void AppendExactNumber(const Value& v, std::string* out) {
  switch (v.kind) {
    case ValueKind::kSigned:
      if (v.i < 0) out->push_back('-');
      // The magnitude of the smallest int64 fits a uint64.
      AppendNumber(v.i < 0 ? 0 - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i), 1, out);
      return;
    case ValueKind::kUnsigned:
      AppendNumber(v.u, 1, out);
      return;
    case ValueKind::kFloat:
      out->append(v.decimals ? ServerFixedRealText(v.d, v.decimals) : ServerRealText(v.d, true));
      return;
    case ValueKind::kDouble:
      out->append(v.decimals ? ServerFixedRealText(v.d, v.decimals) : ServerRealText(v.d, false));
      return;
    default:
      out->append(v.bytes);  // kDecimal
      return;
  }
}

}  // namespace

void AppendExactText(const Value& v, std::string* out) {
  switch (v.kind) {
    case ValueKind::kNull:
    case ValueKind::kUnknown:
      out->append("NULL");
      return;
    case ValueKind::kNone:
      return;
    case ValueKind::kSigned:
    case ValueKind::kUnsigned:
    case ValueKind::kFloat:
    case ValueKind::kDouble:
    case ValueKind::kDecimal: {
      // ZEROFILL: leading zeros (after a sign) up to the display width.
      const size_t start = out->size();
      AppendExactNumber(v, out);
      const size_t length = out->size() - start;
      if (length < v.width) out->insert(start + ((*out)[start] == '-' ? 1 : 0), v.width - length, '0');
      return;
    }
    case ValueKind::kEnum:
    case ValueKind::kSet:
    case ValueKind::kString:
      out->append(v.bytes);
      return;
    case ValueKind::kDate:
    case ValueKind::kTime:
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      AppendTemporalText(v, out);
      return;
    case ValueKind::kYear:
      out->append(YearText(v.u));
      return;
    case ValueKind::kBinary:
    case ValueKind::kGeometry:
      AppendExactHex(v.bytes, out);
      return;
    case ValueKind::kBit:
      AppendExactHex(BitStoredBytes(v.u, v.width), out);
      return;
    case ValueKind::kExternal:
      out->append("Large Size Blob Data");
      return;
  }
}

bool ExactTextIsPlain(const Value& v) {
  switch (v.kind) {
    case ValueKind::kNull:
    case ValueKind::kUnknown:
    case ValueKind::kSigned:
    case ValueKind::kUnsigned:
    case ValueKind::kFloat:
    case ValueKind::kDouble:
    case ValueKind::kDate:
    case ValueKind::kTime:
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
    case ValueKind::kYear:
    case ValueKind::kBinary:
    case ValueKind::kGeometry:
    case ValueKind::kBit:
      return true;
    case ValueKind::kDecimal:
      return v.fieldType != kTypeDecimalOld;
    default:
      return false;
  }
}

std::string ExactText(const Value& v) {
  std::string out;
  AppendExactText(v, &out);
  return out;
}

}  // namespace qm
