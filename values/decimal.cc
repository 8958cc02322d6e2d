#include "values/decimal.h"

#include <charconv>


#include "values/sql_type.h"

namespace qm {
namespace {

constexpr uint32_t kPowers10[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr uint32_t kDigitsPerGroup = 9;

// Appends v as exactly `digits` decimal digits (v < 10^digits).
void AppendPadded(uint32_t v, uint32_t digits, std::string* out) {
  char buffer[kDigitsPerGroup];
  for (uint32_t i = digits; i-- > 0; v /= 10) buffer[i] = static_cast<char>('0' + v % 10);
  out->append(buffer, digits);
}

}  // namespace

bool FormatDecimal(ByteView packed, uint32_t precision, uint32_t scale, std::string* text) {
  text->assign(1, '0');
  size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return scale <= precision;
  // Bytes beyond the value read as zero. The sign bit is flipped; a negative
  // value is stored as the complement of its bytes.
  const bool negative = (packed.u8(0) & 0x80) == 0;
  const uint8_t flip = negative ? 0xFF : 0;
  auto byteAt = [&](size_t i) -> uint32_t {
    return static_cast<uint8_t>(packed.u8(i) ^ (i == 0 ? 0x80 : 0) ^ flip);
  };
  size_t pos = 0;
  // Reads the next group of `digits` digits into v; false when out of range.
  auto group = [&](uint32_t digits, uint32_t* v) {
    size_t n = DecimalGroupBytes(digits);
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value = (value << 8) | byteAt(pos + i);
    pos += n;
    *v = value;
    return value < kPowers10[digits];
  };

  text->clear();
  if (negative) text->push_back('-');
  const size_t integerStart = text->size();
  const uint32_t intg = precision - scale;
  uint32_t v = 0;
  // The integer part without its leading zeros: the first group that is not
  // zero as it is, the ones after it padded; "0" when all are zero. The
  // groups are the partial one, then full ones (at most 65 / 9: precision
  // comes from the column definition).
  bool started = false;
  const uint32_t groups = intg / kDigitsPerGroup + (intg % kDigitsPerGroup ? 1 : 0);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t digits = g == 0 && intg % kDigitsPerGroup ? intg % kDigitsPerGroup : kDigitsPerGroup;
    if (!group(digits, &v)) return text->assign(1, '0'), false;
    if (started) {
      AppendPadded(v, digits, text);
    } else if (v != 0) {
      char buffer[kDigitsPerGroup + 1];
      text->append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
      started = true;
    }
  }
  if (!started) text->push_back('0');
  bool zero = text->size() == integerStart + 1 && (*text)[integerStart] == '0';
  if (scale > 0) {
    text->push_back('.');
    const size_t fractionStart = text->size();
    for (uint32_t g = 0; g < scale / kDigitsPerGroup; ++g) {
      if (!group(kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      AppendPadded(v, kDigitsPerGroup, text);
    }
    if (scale % kDigitsPerGroup) {
      if (!group(scale % kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      AppendPadded(v, scale % kDigitsPerGroup, text);
    }
    zero = zero && text->find_first_not_of('0', fractionStart) == std::string::npos;
  }
  // Minus zero is written as zero.
  if (negative && zero) text->erase(0, 1);
  return true;
}

}  // namespace qm
