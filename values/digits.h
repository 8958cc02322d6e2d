// Decimal digits written straight into a character buffer, two at a step:
// the formatters of DECIMAL texts, dates and times share them.
#ifndef QUARRIMEND_VALUES_DIGITS_H_
#define QUARRIMEND_VALUES_DIGITS_H_

#include <cstdint>
#include <cstring>

namespace qm {

// "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v (below 100) as two digits at out.
inline void PutTwoDigits(uint32_t v, char* out) { std::memcpy(out, kDigitPairs + 2 * v, 2); }

// Writes the low `digits` decimal digits of v at out, with leading zeros;
// returns the end.
inline char* PutPaddedDigits(uint64_t v, uint32_t digits, char* out) {
  uint32_t i = digits;
  for (; i >= 2; i -= 2, v /= 100) std::memcpy(out + i - 2, kDigitPairs + 2 * (v % 100), 2);
  if (i) out[0] = static_cast<char>('0' + v % 10);
  return out + digits;
}

}  // namespace qm

#endif  // QUARRIMEND_VALUES_DIGITS_H_
