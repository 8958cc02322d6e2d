#include "values/decimal.h"

#include <vector>

#include "values/sql_type.h"

namespace qm {
namespace {

constexpr uint32_t kPowers10[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr uint32_t kDigitsPerGroup = 9;

std::string Padded(uint32_t v, size_t digits) {
  std::string s = std::to_string(v);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

}  // namespace

bool FormatDecimal(ByteView packed, uint32_t precision, uint32_t scale, std::string* text) {
  *text = "0";
  size_t size = DecimalBinarySize(precision, scale);
  if (size == 0) return scale <= precision;
  // A copy as long as the packed size; bytes beyond the value read as zero.
  std::vector<uint8_t> buf(size, 0);
  for (size_t i = 0; i < size; ++i) buf[i] = packed.u8(i);
  bool negative = (buf[0] & 0x80) == 0;
  buf[0] ^= 0x80;
  if (negative)
    for (uint8_t& byte : buf) byte = static_cast<uint8_t>(~byte);
  ByteView b(buf);

  uint32_t intg = precision - scale;
  size_t pos = 0;
  std::string integer, fraction;
  auto group = [&](uint32_t digits, uint32_t limit, uint32_t* v) {
    size_t n = DecimalGroupBytes(digits);
    *v = static_cast<uint32_t>(b.uint_be(pos, n));
    pos += n;
    return *v < limit;
  };
  uint32_t v = 0;
  if (intg % kDigitsPerGroup) {
    if (!group(intg % kDigitsPerGroup, kPowers10[intg % kDigitsPerGroup], &v)) return false;
    integer += std::to_string(v);
  }
  // At most 65 / 9 full groups: precision comes from the column definition.
  for (uint32_t g = 0; g < intg / kDigitsPerGroup; ++g) {
    if (!group(kDigitsPerGroup, kPowers10[9], &v)) return false;
    integer += Padded(v, kDigitsPerGroup);
  }
  for (uint32_t g = 0; g < scale / kDigitsPerGroup; ++g) {
    if (!group(kDigitsPerGroup, kPowers10[9], &v)) return false;
    fraction += Padded(v, kDigitsPerGroup);
  }
  if (scale % kDigitsPerGroup) {
    if (!group(scale % kDigitsPerGroup, kPowers10[scale % kDigitsPerGroup], &v)) return false;
    fraction += Padded(v, scale % kDigitsPerGroup);
  }

  size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
  *text = (negative && !zero ? "-" : "") + integer;
  if (scale > 0) *text += "." + fraction;
  return true;
}

}  // namespace qm
