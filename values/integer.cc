/*
 * Reads a 1- to 8-byte record integer as unsigned, or as signed with its sign extended from that
 * width.
 */
#include "values/integer.h"

namespace qm {

int64_t ReadSignedInteger(ByteView b, size_t width, IntegerEncoding encoding) {
  return SignExtend(ReadIntegerBits(b, width, encoding, true), width);
}

uint64_t ReadUnsignedInteger(ByteView b, size_t width, IntegerEncoding encoding) {
  return ReadIntegerBits(b, width, encoding, false);
}

}  // namespace qm
