#include "values/decimal.h"

#include <charconv>
#include <vector>


#include "values/sql_type.h"

namespace qm {
namespace {

constexpr uint32_t kPowers10[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr uint32_t kDigitsPerGroup = 9;

// Writes v as exactly `digits` decimal digits (v < 10^digits) at out;
// returns the end.
char* PutPadded(uint32_t v, uint32_t digits, char* out) {
  for (uint32_t i = digits; i-- > 0; v /= 10) out[i] = static_cast<char>('0' + v % 10);
  return out + digits;
}

// A sign, 65 digits and a point.
constexpr size_t kLongestText = 68;

}  // namespace

bool FormatDecimal(ByteView packed, uint32_t precision, uint32_t scale, std::string* text) {
  size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return text->assign(1, '0'), scale <= precision;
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

  // The text is put together here and handed over at once: on the stack for
  // the precisions a server allows (at most 65), else (a damaged
  // definition) on the heap.
  char local[kLongestText];
  std::vector<char> heap;
  char* buffer = local;
  size_t capacity = sizeof local;
  if (size_t{precision} + 3 > capacity) {
    heap.resize(size_t{precision} + 3);
    buffer = heap.data();
    capacity = heap.size();
  }
  char* out = buffer;
  if (negative) *out++ = '-';
  const char* integerStart = out;
  const uint32_t intg = precision - scale;
  uint32_t v = 0;
  // The integer part without its leading zeros: the first group that is not
  // zero as it is, the ones after it padded; "0" when all are zero. The
  // groups are the partial one, then full ones.
  bool started = false;
  const uint32_t groups = intg / kDigitsPerGroup + (intg % kDigitsPerGroup ? 1 : 0);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t digits = g == 0 && intg % kDigitsPerGroup ? intg % kDigitsPerGroup : kDigitsPerGroup;
    if (!group(digits, &v)) return text->assign(1, '0'), false;
    if (started) {
      out = PutPadded(v, digits, out);
    } else if (v != 0) {
      out = std::to_chars(out, buffer + capacity, v).ptr;
      started = true;
    }
  }
  if (!started) *out++ = '0';
  bool zero = !started;
  if (scale > 0) {
    *out++ = '.';
    const char* fractionStart = out;
    for (uint32_t g = 0; g < scale / kDigitsPerGroup; ++g) {
      if (!group(kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      out = PutPadded(v, kDigitsPerGroup, out);
    }
    if (scale % kDigitsPerGroup) {
      if (!group(scale % kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      out = PutPadded(v, scale % kDigitsPerGroup, out);
    }
    for (const char* c = fractionStart; zero && c < out; ++c) zero = *c == '0';
  }
  // Minus zero is written as zero.
  const char* begin = negative && zero ? integerStart : buffer;
  text->assign(begin, static_cast<size_t>(out - begin));
  return true;
}

}  // namespace qm
