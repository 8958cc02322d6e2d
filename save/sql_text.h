// SQL texts of recovered values and names: literals that read back as the
// identical value, and quoted identifiers. Nothing read from a data file can
// end a literal or an identifier early, whatever bytes it holds.
#ifndef QUARRIMEND_SAVE_SQL_TEXT_H_
#define QUARRIMEND_SAVE_SQL_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace qm {

// `name`, a backtick inside doubled.
std::string QuoteIdentifier(std::string_view name);
// 'text' with quotes, backslashes, NUL, line breaks and ^Z escaped.
std::string QuoteString(std::string_view text);

// Appends the literal of v: NULL; integers with their sign; DECIMAL digits;
// FLOAT/DOUBLE in round-trip precision; temporal values quoted (TIMESTAMP
// in UTC); character data as an escaped string (UTF-8); binary strings,
// BLOBs, BIT and GEOMETRY as X'..' ('' when empty); ENUM/SET as their member
// texts (the ENUM value of no member as 0). A value with nothing to write
// (kNone, kExternal, a damaged number) is NULL.
void AppendSqlLiteral(const Value& v, std::string* out);
// Appends an INSERT tuple: the literals of the row's values at `columns`, in
// that order, separated by commas and in parentheses; a column past the
// row's end gives NULL. False when a value stored outside its record was
// not read (kExternal, written as NULL).
bool AppendSqlTuple(const ValueRow& row, const std::vector<size_t>& columns, std::string* out);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SQL_TEXT_H_
