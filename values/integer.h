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
uint64_t ReadIntegerBits(ByteView b, size_t width, IntegerEncoding encoding, bool isSigned);
int64_t ReadSignedInteger(ByteView b, size_t width, IntegerEncoding encoding);
uint64_t ReadUnsignedInteger(ByteView b, size_t width, IntegerEncoding encoding);

// Sign-extends the low width bytes of v.
int64_t SignExtend(uint64_t v, size_t width);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_INTEGER_H_
