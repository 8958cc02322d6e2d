// ENUM and SET labels as a .frm file stores them, to UTF-8.
//
// Labels are written in the column's character set. For character sets whose
// characters take two or more bytes each (ucs2, utf16, utf16le, utf32) the
// server writes every label as upper-case hex digits of its bytes instead
// ("00E4" is U+00E4 in ucs2), so that the list separator cannot occur inside.
#ifndef QUARRIMEND_DEFINITIONS_ENUM_LABEL_H_
#define QUARRIMEND_DEFINITIONS_ENUM_LABEL_H_

#include <string>
#include <string_view>

#include "engine/collations.h"

namespace qm {

// The label text of stored bytes, for a column whose collation record is
// charset (a record of zeros when the collation is unknown: the bytes are
// then read as UTF-8, falling back to Windows-1252).
std::string EnumLabelToUtf8(std::string_view stored, const CHARSETDEF& charset);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_ENUM_LABEL_H_
