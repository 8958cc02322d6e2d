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

// A sign, 65 digits and a point.
constexpr size_t kLongestText = 68;

// The widest integer part that fits one uint64 (18 digits: two groups).
constexpr uint32_t kSmallIntegerDigits = 18;

// The big-endian number of the n bytes (1 to 4) at pos, with the stored
// sign bit put back when pos is 0 and every bit flipped for a negative value.
inline uint32_t GroupBits(const ByteView& value, size_t pos, size_t n, bool negative) {
  uint32_t bits = static_cast<uint32_t>(value.uint_be(pos, n));
  if (negative) bits = ~bits & (0xFFFFFFFFu >> (32 - 8 * n));
  if (pos == 0) bits ^= 0x80u << (8 * (n - 1));
  return bits;
}

// The common shapes, at most 18 integer and 9 fraction digits, whose whole
// value has at most 4 groups: the integer part is put together as one
// number and written at once. value holds all the bytes of the DECIMAL;
// negative: its sign bit is clear.
bool FormatSmallDecimal(const ByteView& value, uint32_t intg, uint32_t scale, bool negative, std::string* text) {
  uint64_t integer = 0;
  size_t pos = 0;
  const uint32_t partial = intg % kDigitsPerGroup;
  if (partial) {
    const size_t n = DecimalGroupBytes(partial);
    const uint32_t bits = GroupBits(value, pos, n, negative);
    if (bits >= kPowers10[partial]) return text->assign(1, '0'), false;
    integer = bits;
    pos += n;
  }
  for (uint32_t g = 0; g < intg / kDigitsPerGroup; ++g) {
    const uint32_t bits = GroupBits(value, pos, 4, negative);
    if (bits >= kPowers10[kDigitsPerGroup]) return text->assign(1, '0'), false;
    integer = integer * kPowers10[kDigitsPerGroup] + bits;
    pos += 4;
  }
  uint32_t fraction = 0;
  if (scale) {
    const size_t n = DecimalGroupBytes(scale);
    fraction = GroupBits(value, pos, n, negative);
    if (fraction >= kPowers10[scale]) return text->assign(1, '0'), false;
  }
  // A sign, 18 digits, a point and 9 digits.
  char buffer[32];
  char* out = buffer;
  // Minus zero is written as zero.
  if (negative && (integer != 0 || fraction != 0)) *out++ = '-';
  out = std::to_chars(out, buffer + sizeof buffer, integer).ptr;
  if (scale) {
    *out++ = '.';
    out = PutPaddedDigits(fraction, scale, out);
  }
  text->clear();
  text->append(buffer, static_cast<size_t>(out - buffer));
  return true;
}

}  // namespace

bool FormatDecimal(const ByteView& packed, uint32_t precision, uint32_t scale, std::string* text) {
  const size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return text->assign(1, '0'), scale <= precision;
  const uint32_t intg = precision - scale;
  if (intg <= kSmallIntegerDigits && scale <= kDigitsPerGroup && packed.has(0, size))
    return FormatSmallDecimal(packed, intg, scale, (packed.u8(0) & 0x80) == 0, text);
  // The text is put together here and handed over at once: on the stack for
  // the precisions a server allows (at most 65), else (a damaged
  // definition) on the heap.
  char localText[kLongestText];
  std::vector<char> heapText;
  char* buffer = localText;
  size_t capacity = sizeof localText;
  if (size_t{precision} + 3 > capacity) {
    heapText.resize(size_t{precision} + 3);
    buffer = heapText.data();
    capacity = heapText.size();
  }
  // The groups are read in place when the view holds the whole value; a
  // shorter one (a damaged record) is read as if the missing bytes were zero.
  ByteView value = packed;
  std::vector<uint8_t> padded;
  if (!packed.has(0, size)) {
    const std::string_view stored = packed.chars(0, size);
    padded.assign(size, 0);
    if (!stored.empty()) std::memcpy(padded.data(), stored.data(), stored.size());
    value = ByteView(padded);
  }
  // The sign bit is flipped; a negative value is stored as the complement
  // of its bytes.
  const bool negative = (value.u8(0) & 0x80) == 0;
  size_t pos = 0;
  // Reads the next group of `digits` digits (1 to 4 bytes) into v; false
  // when out of range.
  auto group = [&](uint32_t digits, uint32_t* v) {
    const size_t n = DecimalGroupBytes(digits);
    if (n == 0) return *v = 0, true;
    *v = GroupBits(value, pos, n, negative);
    pos += n;
    return *v < kPowers10[digits];
  };

  char* out = buffer;
  if (negative) *out++ = '-';
  const char* integerStart = out;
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
