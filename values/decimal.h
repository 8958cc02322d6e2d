// DECIMAL in its packed binary form: groups of nine digits, big-endian, the
// sign in the top bit of the first byte (a negative value stored as the
// complement of its bytes). Its size is a rule of values/sql_type.h.
#ifndef QUARRIMEND_VALUES_DECIMAL_H_
#define QUARRIMEND_VALUES_DECIMAL_H_

#include <cstdint>
#include <string>

#include "engine/byte_view.h"

namespace qm {

// "[-]digits[.digits]" with exactly scale fraction digits. False (and "0")
// when a digit group is out of range.
bool FormatDecimal(const ByteView& packed, uint32_t precision, uint32_t scale, std::string* text);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_DECIMAL_H_
