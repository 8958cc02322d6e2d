#include "values/integer.h"

namespace qm {

uint64_t ReadIntegerBits(ByteView b, size_t width, IntegerEncoding encoding, bool isSigned) {
  if (width == 0 || width > 8) return 0;
  bool bigEndian = encoding.order == ByteOrder::kBigEndian;
  uint64_t bits = bigEndian ? b.uint_be(0, width) : b.uint_le(0, width);
  if (isSigned && encoding.signBitInverted && b.has(0, width)) bits ^= uint64_t{1} << (8 * width - 1);
  return bits;
}

int64_t ReadSignedInteger(ByteView b, size_t width, IntegerEncoding encoding) {
  return SignExtend(ReadIntegerBits(b, width, encoding, true), width);
}

uint64_t ReadUnsignedInteger(ByteView b, size_t width, IntegerEncoding encoding) {
  return ReadIntegerBits(b, width, encoding, false);
}

int64_t SignExtend(uint64_t v, size_t width) {
  if (width == 0 || width >= 8) return static_cast<int64_t>(v);
  uint64_t sign = uint64_t{1} << (8 * width - 1);
  uint64_t mask = (uint64_t{1} << (8 * width)) - 1;
  v &= mask;
  return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
}

}  // namespace qm
