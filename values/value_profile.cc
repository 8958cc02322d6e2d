#include "values/value_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {
namespace {

// The kinds of bytes a string holds, a bit each.
enum ByteKind : uint32_t {
  kDigit = 1, kLower = 2, kUpper = 4, kSpace = 8, kPunctuation = 16, kControl = 32, kHigh = 64,
};

uint32_t KindOf(uint8_t b) {
  if (b >= '0' && b <= '9') return kDigit;
  if (b >= 'a' && b <= 'z') return kLower;
  if (b >= 'A' && b <= 'Z') return kUpper;
  if (b == ' ') return kSpace;
  if (b >= 0x80) return kHigh;
  if (b < 0x20 || b == 0x7F) return kControl;
  return kPunctuation;
}

uint32_t KindsOf(const std::string& bytes) {
  uint32_t kinds = 0;
  for (char b : bytes) kinds |= KindOf(static_cast<uint8_t>(b));
  return kinds;
}

// A value as one number, ordered as the values are, when it has one.
bool NumberOf(const Value& v, double* out) {
  const TemporalParts& t = v.t;
  const double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.microsecond / 1e6;
  switch (v.kind) {
    case ValueKind::kSigned: *out = static_cast<double>(v.i); return true;
    case ValueKind::kUnsigned:
    case ValueKind::kYear:
    case ValueKind::kTimestamp:
    case ValueKind::kEnum:
    case ValueKind::kSet:
    case ValueKind::kBit: *out = static_cast<double>(v.u); return true;
    case ValueKind::kFloat:
    case ValueKind::kDouble: *out = v.d; return std::isfinite(v.d);
    case ValueKind::kDecimal: *out = std::strtod(v.bytes.c_str(), nullptr); return true;
    case ValueKind::kDate:
    case ValueKind::kDateTime:
      // Months of 32 days, years of 13 months: ordered, if not evenly.
      *out = ((t.year * 13.0 + t.month) * 32.0 + t.day) * 86400.0 + seconds;
      return true;
    case ValueKind::kTime: *out = t.negative ? -seconds : seconds; return true;
    default: return false;
  }
}

bool IsFloating(const Value& v) { return v.kind == ValueKind::kFloat || v.kind == ValueKind::kDouble; }

bool IsString(const Value& v) { return v.kind == ValueKind::kString || v.kind == ValueKind::kBinary; }

int ExponentOf(double d) {
  int e = 0;
  std::frexp(d, &e);
  return e;
}

}  // namespace

void ValueProfile::Add(const ValueRow& row) {
  ++rows_;
  for (size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
    const Value& v = row[i];
    Column& c = columns_[i];
    if (v.kind == ValueKind::kUnknown) continue;
    if (v.kind == ValueKind::kNull) {
      c.nulls = true;
      continue;
    }
    ++c.values;
    double n = 0;
    if (NumberOf(v, &n)) {
      c.least = c.numbers ? std::min(c.least, n) : n;
      c.most = c.numbers ? std::max(c.most, n) : n;
      c.numbers = true;
      c.negative = c.negative || n < 0;
      c.zero = c.zero || n == 0;
      if (IsFloating(v) && n != 0) {
        const int e = ExponentOf(n);
        c.leastExponent = c.magnitudes ? std::min(c.leastExponent, e) : e;
        c.mostExponent = c.magnitudes ? std::max(c.mostExponent, e) : e;
        c.magnitudes = true;
      }
    }
    if (IsString(v)) {
      c.shortest = c.strings ? std::min(c.shortest, v.bytes.size()) : v.bytes.size();
      c.longest = c.strings ? std::max(c.longest, v.bytes.size()) : v.bytes.size();
      c.strings = true;
      c.byteKinds |= KindsOf(v.bytes);
    }
  }
}

bool ValueProfile::Fits(const ValueRow& row) const {
  if (!Informative()) return true;
  for (size_t i = 0; i < row.size() && i < columns_.size(); ++i)
    if (!ColumnFits(columns_[i], row[i])) return false;
  return true;
}

bool ValueProfile::ColumnFits(const Column& c, const Value& v) const {
  if (v.kind == ValueKind::kUnknown) return true;
  // A NULL in a column that held none among many rows.
  if (v.kind == ValueKind::kNull) return c.nulls || c.values < kMinRows;
  if (c.values < kMinRows) return true;
  double n = 0;
  if (c.numbers && NumberOf(v, &n)) {
    // Widened by the range's own span (by the value when all were equal).
    const double span = c.most - c.least;
    const double margin = span > 0 ? span : std::max(1.0, std::fabs(c.most));
    if (n < c.least - margin || n > c.most + margin) return false;
    if (n < 0 && !c.negative) return false;
    if (IsFloating(v) && c.magnitudes) {
      if (n == 0) return c.zero;
      // Binary exponents, widened by their span and at least by 4 (16
      // times smaller or larger).
      const int e = ExponentOf(n);
      const int widen = std::max(4, c.mostExponent - c.leastExponent);
      if (e < c.leastExponent - widen || e > c.mostExponent + widen) return false;
    }
  }
  if (c.strings && IsString(v)) {
    // Lengths from half the shortest to half as long again as the longest.
    const size_t length = v.bytes.size();
    if (length < c.shortest / 2 || length > c.longest + c.longest / 2 + 1) return false;
    if ((KindsOf(v.bytes) & ~c.byteKinds) != 0) return false;
  }
  return true;
}

}  // namespace qm
