// A table's definition from the InnoDB data dictionary alone, for a table
// whose .frm file is lost: SYS_COLUMNS gives the columns' names, storage
// types, lengths, collations and null flags, SYS_INDEXES and SYS_FIELDS the
// keys.
//
// What the dictionary does not keep is chosen as follows: integer display
// widths and ZEROFILL (the type's default width, no ZEROFILL); FLOAT and
// DOUBLE scales (none); DECIMAL precision and scale (not kept: the column
// is shown as its stored bytes, BINARY(n)); ENUM and SET members (both are
// stored as unsigned integers: shown as the member number or the bit set,
// an unsigned integer of the field's width); BIT's bit count (8 per stored
// byte); fractional-second digits of TIME, DATETIME and TIMESTAMP (the
// larger count their stored bytes allow: 2, 4 or 6); CHAR/VARCHAR lengths
// in characters (the byte length divided by the collation's longest
// character); TEXT versus BLOB (a collation other than binary makes TEXT);
// VIRTUAL columns (no stored bytes: left out); defaults and comments.
#ifndef QUARRIMEND_INNODB_DICTIONARY_DEFINITION_H_
#define QUARRIMEND_INNODB_DICTIONARY_DEFINITION_H_

#include <string>

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "innodb/system_tablespace.h"

namespace qm {

// The definition of the table the dictionary of system lists as
// dictionaryName ("database/table"). False, with *error saying why, when
// the dictionary does not list it or lists no column of it.
bool DefinitionFromDictionary(const SystemTablespace& system, const std::string& dictionaryName,
                              const CollationTable& collations, TableDefinition* def, std::string* error);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_DICTIONARY_DEFINITION_H_
