// The texts of a value: the record list's preview forms, and the exact form
// the server's SELECT returns.
#ifndef QUARRIMEND_ENGINE_VALUE_TEXT_H_
#define QUARRIMEND_ENGINE_VALUE_TEXT_H_

#include <string>

#include "engine/value.h"

namespace qm {

// The record list's text: "%f" floats, padded date and time parts, the
// hexadecimal form of binary data, and the placeholders "0x<Binarydata>"
// (binary strings of 100 bytes or more), "Large Blob Data" (BLOB and TEXT
// values of 1000 bytes or more), "Large Size Blob Data" (a value stored
// outside its record) and "Spatial Data"; "NULL" for NULL. In a save mode the
// placeholders give way to the full values.
std::string PreviewText(const Value& v, bool saveMode = false);

// The value as the server's SELECT returns it: "NULL", integers with their
// sign, DECIMAL digits, FLOAT/DOUBLE in the shortest text that reads back to
// the same number, YYYY-MM-DD, [-]HH:MM:SS[.ffffff], YYYY-MM-DD
// HH:MM:SS[.ffffff] (TIMESTAMP in UTC), YEAR as 4 digits, character data in
// UTF-8, binary strings, BLOBs, BIT and GEOMETRY as 0x + upper-case hex,
// ENUM/SET as their member texts.
std::string ExactText(const Value& v);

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

#endif  // QUARRIMEND_ENGINE_VALUE_TEXT_H_
