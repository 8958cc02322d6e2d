// The text definition files the server writes for views (.frm starting with
// TYPE=VIEW) and triggers (.TRG): a "TYPE=..." line, then one "key=value" line
// per parameter. String values escape backslash, line feed, NUL, Ctrl-Z and
// the single quote with a backslash (\\ \n \0 \z \'); list values are quoted
// items separated by one space: 'first' 'second'.
#ifndef QUARRIMEND_DEFINITIONS_DEFINITION_TEXT_H_
#define QUARRIMEND_DEFINITIONS_DEFINITION_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

// The value of the first line that starts with key (key includes the '='),
// without its line end; *found tells whether there was such a line.
ByteView FirstLineValue(ByteView file, std::string_view key, bool* found);

// The raw bytes of an escaped value with its escapes undone. A backslash
// before any other character, or at the end, is kept as it is.
std::string UnescapeValue(ByteView value);

// Splits a list value into its items, escapes undone, appending them to
// *items. Returns false when the value is not a well-formed list (an item not
// closed, text between items); *items then holds the items read before that.
bool ReadQuotedList(ByteView value, std::vector<std::string>* items);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_DEFINITION_TEXT_H_
