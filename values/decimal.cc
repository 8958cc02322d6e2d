#include "values/decimal.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "values/digits.h"
#include "values/sql_type.h"

namespace qm {
namespace {

constexpr uint32_t kPowers10[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr uint32_t kDigitsPerGroup = 9;

// A sign, 65 digits and a point; the bytes of 65 digits.
constexpr size_t kLongestText = 68;
constexpr size_t kLongestPacked = 32;

}  // namespace

bool FormatDecimal(const ByteView& packed, uint32_t precision, uint32_t scale, std::string* text) {
  const size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return text->assign(1, '0'), scale <= precision;
  // The bytes with the sign bit flipped back and, for a negative value (stored
  // as the complement of its bytes), complemented again; bytes beyond the
  // value read as zero. On the stack for the precisions a server allows (at
  // most 65), else (a damaged definition) on the heap.
  const bool negative = (packed.u8(0) & 0x80) == 0;
  const uint8_t flip = negative ? 0xFF : 0;
  uint8_t localBytes[kLongestPacked];
  char localText[kLongestText];
  std::vector<uint8_t> heapBytes;
  std::vector<char> heapText;
  uint8_t* bytes = localBytes;
  char* buffer = localText;
  size_t capacity = sizeof localText;
  if (size > sizeof localBytes || size_t{precision} + 3 > capacity) {
    heapBytes.resize(size);
    heapText.resize(size_t{precision} + 3);
    bytes = heapBytes.data();
    buffer = heapText.data();
    capacity = heapText.size();
  }
  const std::string_view stored = packed.chars(0, size);
  if (!stored.empty()) std::memcpy(bytes, stored.data(), stored.size());
  std::memset(bytes + stored.size(), 0, size - stored.size());
  for (size_t i = 0; i < size; ++i) bytes[i] ^= flip;
  bytes[0] ^= 0x80;
  size_t pos = 0;
  // Reads the next group of `digits` digits (1 to 4 bytes) into v; false
  // when out of range.
  auto group = [&](uint32_t digits, uint32_t* v) {
    const uint8_t* p = bytes + pos;
    uint32_t value = 0;
    switch (DecimalGroupBytes(digits)) {
      case 1: value = p[0], pos += 1; break;
      case 2: value = uint32_t{p[0]} << 8 | p[1], pos += 2; break;
      case 3: value = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], pos += 3; break;
      case 4: value = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3], pos += 4; break;
      default: break;
    }
    *v = value;
    return value < kPowers10[digits];
  };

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
      out = PutPaddedDigits(v, digits, out);
    } else if (v != 0) {
      out = std::to_chars(out, buffer + capacity, v).ptr;
      started = true;
    }
  }
  if (!started) *out++ = '0';
  bool zero = !started;
  if (scale > 0) {
    *out++ = '.';
    for (uint32_t g = 0; g < scale / kDigitsPerGroup; ++g) {
      if (!group(kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      zero = zero && v == 0;
      out = PutPaddedDigits(v, kDigitsPerGroup, out);
    }
    if (scale % kDigitsPerGroup) {
      if (!group(scale % kDigitsPerGroup, &v)) return text->assign(1, '0'), false;
      zero = zero && v == 0;
      out = PutPaddedDigits(v, scale % kDigitsPerGroup, out);
    }
  }
  // Minus zero is written as zero.
  const char* begin = negative && zero ? integerStart : buffer;
  text->clear();
  text->append(begin, static_cast<size_t>(out - begin));
  return true;
}

}  // namespace qm
