// Character data of any character set as UTF-8, and the value of a
// character or binary column.
#ifndef QUARRIMEND_VALUES_CHARACTER_H_
#define QUARRIMEND_VALUES_CHARACTER_H_

#include <string>
#include <string_view>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "values/value.h"

namespace qm {

// Character data of a character set (by its name in the collation table) as
// UTF-8: utf8/utf8mb3/utf8mb4 as they are, latin1 as Windows-1252, ucs2,
// utf16 and utf32 big-endian, utf16le, other sets through iconv; an unknown
// set: valid UTF-8 as it is, else Windows-1252.
std::string DecodeStoredText(std::string_view bytes, const std::string& charsetName);

// The name the C library's converters (iconv) know a character set by
// (latin1 as CP1252, as the server means it); null for the sets read without
// them (the Unicode ones) and for unknown ones.
const char* IconvCharsetName(const std::string& charsetName);
// A character or binary value of column c: kBinary for collation 63, else
// kString in UTF-8 (padded CHAR loses its trailing spaces when stripPad).
// The Into form writes over *out and reuses its memory.
void DecodeStringInto(const COLUMNDEF& c, const ByteView& bytes, const CollationTable& collations, bool stripPad,
                      Value* out);
inline Value StringValue(const COLUMNDEF& c, ByteView bytes, const CollationTable& collations, bool stripPad) {
  Value v;
  DecodeStringInto(c, bytes, collations, stripPad, &v);
  return v;
}

}  // namespace qm

#endif  // QUARRIMEND_VALUES_CHARACTER_H_
