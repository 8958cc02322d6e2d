// The texts of a value: the record list's preview forms, and the exact form
// the server's SELECT returns.
#ifndef QUARRIMEND_VALUES_VALUE_TEXT_H_
#define QUARRIMEND_VALUES_VALUE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "values/real_text.h"
#include "values/value.h"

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
// The same, appended to out.
void AppendExactText(const Value& v, std::string* out);
// True when the exact text of v is made by this formatter of digits, signs,
// separators and hex digits only (numbers, times, hex forms): no character
// a text output would have to escape. False for texts, labels and the old
// DECIMAL form, whose text is the stored characters.
bool ExactTextIsPlain(const Value& v);

// The exact text of a DATE, TIME, DATETIME or TIMESTAMP value (its parts as
// they stand: a TIMESTAMP's in UTC), appended to out; nothing for another
// kind.
void AppendTemporalText(const Value& v, std::string* out);
// The most bytes that text takes: a sign and seven parts of at most ten
// digits (the fraction six) with their separators.
constexpr size_t kTemporalTextBound = 80;
// The same text written at out, which has room for kTemporalTextBound
// bytes; returns its end.
char* PutTemporalText(const Value& v, char* out);

// A BIT(width) value as its stored bytes, big-endian: 1 to 8 of them.
std::string BitStoredBytes(uint64_t bits, uint32_t width);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_VALUE_TEXT_H_
