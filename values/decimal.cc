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

}  // namespace

bool FormatDecimal(const ByteView& packed, uint32_t precision, uint32_t scale, std::string* text) {
  const size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return text->assign(1, '0'), scale <= precision;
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
  const uint32_t flip = negative ? 0xFFFFFFFFu : 0;
  size_t pos = 0;
  // Reads the next group of `digits` digits (1 to 4 bytes) into v; false
  // when out of range.
  auto group = [&](uint32_t digits, uint32_t* v) {
    const size_t p = pos;
    uint32_t bits = 0;
    size_t n = DecimalGroupBytes(digits);
    switch (n) {
      case 1: bits = value.u8(p); break;
      case 2: bits = value.u16be(p); break;
      case 3: bits = value.u24be(p); break;
      case 4: bits = value.u32be(p); break;
      default: return *v = 0, true;
    }
    bits ^= flip >> (32 - 8 * n);
    if (pos == 0) bits ^= 0x80u << (8 * (n - 1));
    pos += n;
    *v = bits;
    return bits < kPowers10[digits];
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
