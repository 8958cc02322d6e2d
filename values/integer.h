// Integers of a record as the storage engines write them: MyISAM
// little-endian, InnoDB big-endian with the sign bit of a signed value
// inverted (so that its bytes sort as the numbers do). The decoders read
// them in place, in the byte order given.
#ifndef QUARRIMEND_VALUES_INTEGER_H_
#define QUARRIMEND_VALUES_INTEGER_H_

#include <cstddef>
#include <cstdint>

#include "engine/byte_view.h"

namespace qm {

enum class ByteOrder : uint8_t { kLittleEndian, kBigEndian };

struct IntegerEncoding {
  ByteOrder order = ByteOrder::kLittleEndian;
  // The top bit of a signed value is stored inverted.
  bool signBitInverted = false;
};

// The width-byte (1..8) integer at the start of b, as the two's-complement
// bits of its value: read in the encoding's byte order, the sign bit turned
// back when the encoding inverts it and the value is signed. 0 when b holds
// fewer than width bytes or width is out of range.
inline uint64_t ReadIntegerBits(const ByteView& b, size_t width, IntegerEncoding encoding, bool isSigned) {
  if (width == 0 || width > 8) return 0;
  const bool bigEndian = encoding.order == ByteOrder::kBigEndian;
  uint64_t bits = bigEndian ? b.uint_be(0, width) : b.uint_le(0, width);
  if (isSigned && encoding.signBitInverted && b.has(0, width)) bits ^= uint64_t{1} << (8 * width - 1);
  return bits;
}
int64_t ReadSignedInteger(ByteView b, size_t width, IntegerEncoding encoding);
uint64_t ReadUnsignedInteger(ByteView b, size_t width, IntegerEncoding encoding);

// Sign-extends the low width bytes of v.
inline int64_t SignExtend(uint64_t v, size_t width) {
  if (width == 0 || width >= 8) return static_cast<int64_t>(v);
  const uint64_t sign = uint64_t{1} << (8 * width - 1);
  const uint64_t mask = (uint64_t{1} << (8 * width)) - 1;
  v &= mask;
  return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
}

}  // namespace qm

#endif  // QUARRIMEND_VALUES_INTEGER_H_
