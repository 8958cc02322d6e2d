// FLOAT and DOUBLE values in the texts the server's SELECT gives them.
#ifndef QUARRIMEND_VALUES_REAL_TEXT_H_
#define QUARRIMEND_VALUES_REAL_TEXT_H_

#include <string>

namespace qm {

// A FLOAT (singlePrecision) or DOUBLE without fixed decimals as the server
// writes it: the shortest digits that read back to the number (at most 6
// significant digits for FLOAT), plain for numbers from 1e-15 up to 15-digit
// integers, else with an exponent ("1e30", "1.5e-16"); zero is "0".
std::string ServerRealText(double x, bool singlePrecision);

// A FLOAT(M,D) or DOUBLE(M,D) as the server writes it: rounded to exactly
// `decimals` digits after the point ("1.50", "1000000.000"); a value that
// rounds to zero has no sign.
std::string ServerFixedRealText(double x, unsigned decimals);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_REAL_TEXT_H_
