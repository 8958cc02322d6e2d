/*
 * Checks decoded values against what the server could store: dates and clocks within their fields'
 * ranges, finite reals, and text without invalid bytes or stray control characters. It also checks
 * ENUM and SET numbers that got a label, and CHAR or VARCHAR character counts within the column's
 * declared length.
 */
#include "values/plausible.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qm {
namespace {

bool PlausibleDate(const TemporalParts& t) { return t.month <= 12 && t.day <= 31; }

bool PlausibleClock(const TemporalParts& t, uint32_t maxHour) {
  return t.hour <= maxHour && t.minute <= 59 && t.second <= 59 && t.microsecond < 1000000;
}

// UTF-8 text without replacement characters (bytes invalid in the column's
// character set) and without control characters other than tab and line
// ends.
bool PlausibleText(std::string_view text) {
  // These three bytes are the UTF-8 form of the replacement character.
  if (text.find("\xEF\xBF\xBD") != std::string_view::npos) return false;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
  }
  return true;
}

}  // namespace

bool PlausibleValue(const Value& v) {
  switch (v.kind) {
    case ValueKind::kDate:
      return PlausibleDate(v.t);
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp:
      return PlausibleDate(v.t) && PlausibleClock(v.t, 23);
    case ValueKind::kTime:
      // TIME hours may pass 23, up to 838.
      return PlausibleClock(v.t, 838);
    case ValueKind::kFloat:
    case ValueKind::kDouble:
      return std::isfinite(v.d);
    case ValueKind::kString:
      return PlausibleText(v.bytes);
    case ValueKind::kEnum:
    case ValueKind::kSet:
      // A member number past the list has no label.
      return v.u == 0 || !v.bytes.empty();
    default:
      return true;
  }
}

bool WithinDeclaredLength(const COLUMNDEF& c, const Value& v, const CollationTable& collations) {
  if (v.kind != ValueKind::kString || (c.type != kTypeString && c.type != kTypeVarchar)) return true;
  const uint32_t width = collations.Lookup(c.charset).maxBytes;
  // A character set whose widest character is unknown is not checked.
  if (width == 0) return true;
  // Characters are counted by their UTF-8 lead bytes, those not of the form 10xxxxxx; e.g. a
  // stored length of 30 with 3-byte characters allows 10 characters.
  const size_t characters = static_cast<size_t>(
      std::count_if(v.bytes.begin(), v.bytes.end(), [](char b) { return (static_cast<uint8_t>(b) & 0xC0) != 0x80; }));
  return characters <= c.length / width;
}

}  // namespace qm
